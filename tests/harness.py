"""What the end-to-end harnesses share (the Windows saver's under Wine, tests/windows/e2e, and the
Linux hack's, tests/xscreensaver): waiting on conditions with time-outs, child processes that die
with the test, a private Xvfb owned as a child, turning stop signals into a clean unwinding,
clean-up steps that all run even when one fails, and vintrella-render's tick states looked up by
the digests of screenshots. Programs under test are passed in by path; nothing here finds them."""

import ctypes
import os
import select
import signal
import subprocess
import time

SCRIPTS = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "scripts"))

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def die_with_parent():
    """For preexec_fn: a child of ours must not outlive the test even if the test is killed
    outright."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class Timeout(AssertionError):
    pass


def wait_for(what, predicate, timeout, interval=0.02):
    """Polls predicate until it gives a true value and returns it; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Timeout(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def tick_seconds(speed):
    """The time between two ticks at a speed, as the saver's settings rule gives it."""
    return max(1001 - 40 * speed, 10) / 1000.0


def stop_on_signals(signals=(signal.SIGTERM, signal.SIGHUP, signal.SIGINT)):
    """Turns stop signals (ctest's time-out, a person) into KeyboardInterrupt, so that every
    clean-up on the way out runs."""

    def interrupted(signum, frame):
        raise KeyboardInterrupt(f"signal {signum}")

    for sig in signals:
        signal.signal(sig, interrupted)


class Cleanup:
    """Clean-up steps run in turn, each even when an earlier one failed; the first failure is
    raised once all have run."""

    def __init__(self):
        self.failure = None

    def step(self, action, *args, **kwargs):
        try:
            action(*args, **kwargs)
        except BaseException as e:  # a time-out, a missing process, an interrupt: go on
            if self.failure is None:
                self.failure = e

    def finish(self):
        if self.failure is not None:
            failure, self.failure = self.failure, None
            raise failure


# ---------------------------------------------------------------------------------------------
# Processes


def gone(pid):
    """Whether a process has ended: no longer there, or a zombie waiting for its parent."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def children_of(pid):
    """The pids of a process's living descendants."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (FileNotFoundError, ProcessLookupError):
                pass
    found, frontier = set(), {pid}
    while frontier:
        frontier = {child for child, parent in parents.items() if parent in frontier} - found
        found |= frontier
    return {p for p in found if not gone(p)}


def processes_running(executable):
    """The pids of living processes whose program is this file."""
    target = os.path.realpath(executable)
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == target and not gone(int(entry)):
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


class Process:
    """A child process with its output in files (not pipes, which lingering grandchildren would
    hold open); stopped by its pid when the test ends."""

    def __init__(self, args, env, log_dir, name, stdin=None, preexec_fn=die_with_parent):
        os.makedirs(log_dir, exist_ok=True)
        self.args = args
        self.out_path = os.path.join(log_dir, f"{name}.out")
        self.err_path = os.path.join(log_dir, f"{name}.err")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.popen = subprocess.Popen(args, env=env, stdout=out, stderr=err,
                                          stdin=subprocess.DEVNULL if stdin is None else stdin,
                                          preexec_fn=preexec_fn)
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait_exit(self, timeout):
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Timeout(f"{' '.join(self.args)} still running after {timeout:.1f} s") from None

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        if self.running():
            self.popen.kill()
        try:
            self.popen.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass


class XvfbServer:
    """A private Xvfb on a free display, started by scripts/xvfb-start --here as our own child,
    so that it dies with us even if we are killed outright."""

    def __init__(self, log_path, screen=None, extra=()):
        args = [os.path.join(SCRIPTS, "xvfb-start"), "--here"]
        if screen:
            args += [screen, *extra]
        self.log_path = log_path
        with open(log_path, "wb") as log:
            self.popen = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                          stderr=log, preexec_fn=die_with_parent)
        self.pid = self.popen.pid
        try:
            self.display = ":" + self._read_number(30)
        except BaseException:
            self.stop()
            raise

    def _read_number(self, timeout):
        out = self.popen.stdout.fileno()
        number = b""
        deadline = time.monotonic() + timeout
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([out], [], [], left)[0]:
                raise RuntimeError(f"Xvfb did not report its display; see {self.log_path}")
            chunk = os.read(out, 16)
            if not chunk:
                raise RuntimeError(f"Xvfb ended before it reported its display; see "
                                   f"{self.log_path}")
            number += chunk
        return number.decode().strip()

    def running(self):
        return self.popen.poll() is None

    def stop(self):
        if self.popen.poll() is None:
            self.popen.terminate()
            try:
                self.popen.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait()
        self.popen.stdout.close()


# ---------------------------------------------------------------------------------------------
# vintrella-render's tick states


class RenderStates:
    """vintrella-render's screen after every tick, 0 .. ticks, for one size and settings; looked
    up by the digest of a screenshot (the test tool's FNV-1a over the 0x00RRGGBB pixels). With
    screen_env, the digests are of each state as that display's visual shows it."""

    def __init__(self, render, tool, folder, width, height, count, size, ticks, picture=None,
                 screen_env=None):
        self.width, self.height, self.ticks, self.folder = width, height, ticks, folder
        args = [render, "--width", str(width), "--height", str(height), "--count", str(count),
                "--size", str(size), "--ticks", str(ticks), "--every", "--output", folder]
        if picture:
            args += ["--background", picture]
        subprocess.run(args, check=True)
        files = [self.file(i) for i in range(ticks + 1)]
        command = "screen-digest" if screen_env else "digest"
        out = subprocess.run([tool, command, str(width), str(height)] + files, check=True,
                             capture_output=True, text=True, env=screen_env).stdout
        self.ticks_of = {}
        for index, line in enumerate(out.splitlines()):
            self.ticks_of.setdefault(line.split()[0], []).append(index)

    def file(self, tick):
        return os.path.join(self.folder, f"{tick:04d}.png")
