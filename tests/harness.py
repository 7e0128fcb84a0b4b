"""What the end-to-end harnesses share (the Windows saver's under Wine, tests/windows/e2e, and the
Linux hack's, tests/xscreensaver): waiting on conditions with time-outs, a test's own TMPDIR with
a watch that ends whatever the test started even when the test itself is killed, child processes
that die with the test, a private Xvfb owned as a child, turning stop signals into a clean
unwinding, clean-up steps that all run even when one fails, and vintrella-render's tick states
looked up by the digests of screenshots. Programs under test are passed in by path; nothing here
finds them.

Run as a program, `harness.py scope -- COMMAND...` runs COMMAND in a scope of its own (below)
and passes on its exit status: for tests whose own code does not open one."""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCRIPTS = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "scripts"))

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def dies_with_us():
    """A preexec_fn, made in the parent before the fork: the child must not outlive this process
    even if it is killed outright. A child whose parent died between the fork and the signal's
    setting would never get the signal: it ends at once."""
    parent = os.getpid()

    def prepare():
        _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
        if os.getppid() != parent:
            os._exit(1)
    return prepare


# ---------------------------------------------------------------------------------------------
# A test's scope: its TMPDIR, and nothing of it outliving it


def _environment_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        return f.read().split(b"\0")


def scope_processes(folder, exclude=()):
    """The living processes whose environment names folder as their TMPDIR: everything a scope's
    test started, however deep and however detached (a wineserver, an Xvfb, a browser)."""
    mark = b"TMPDIR=" + os.fsencode(folder)
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in exclude:
            continue
        try:
            if mark in _environment_of(entry) and not gone(int(entry)):
                found.append(int(entry))
        except OSError:
            pass  # ended meanwhile, or not ours to read
    return found


def sweep_scope(folder, timeout=10):
    """Kills every process of the scope and removes its folder."""
    exclude = {os.getpid(), os.getppid()}
    deadline = time.monotonic() + timeout
    while True:
        pids = scope_processes(folder, exclude)
        if not pids or time.monotonic() >= deadline:
            break
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.02)
    shutil.rmtree(folder, ignore_errors=True)


def _start_watch(folder):
    """A detached process that sweeps the scope once this process is gone, by whatever path: it
    waits for the end of a pipe whose only writer is this process (the write end is not
    inherited by the programs it starts). Returns the write end."""
    read_end, write_end = os.pipe()
    child = os.fork()
    if child == 0:  # pragma: no cover - runs in the watch
        try:
            os.close(write_end)
            os.setsid()  # out of the test's process group, which a runner may kill whole
            if os.fork() != 0:
                os._exit(0)
            # Out of the test's tree too, and holding none of its output: a runner that waits for
            # the end of the test's output must not wait for the watch.
            null = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(null, fd)
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                signal.signal(sig, signal.SIG_IGN)
            while os.read(read_end, 1):
                pass
            sweep_scope(folder)
        finally:
            os._exit(0)
    os.close(read_end)
    os.waitpid(child, 0)
    return write_end


class TestScope:
    """A test's own temporary folder, as TMPDIR of the test and of everything it starts (the
    sockets and caches that Wine, Xvfb and Chromium leave in TMPDIR land there), removed when
    the test ends, with every process still carrying it: on a normal end, on an exception, and
    when the test is killed outright (a detached watch does it then). Its name is short: the
    programs nest their own folders and sockets in it, and a socket's path has at most 107
    bytes."""

    def __init__(self):
        self.path = None
        self._watch = None
        self._saved = None

    def __enter__(self):
        outer = os.environ.get("TMPDIR") or tempfile.gettempdir()
        self.path = tempfile.mkdtemp(prefix="vt-", dir=outer)
        try:
            self._watch = _start_watch(self.path)
        except BaseException:
            shutil.rmtree(self.path, ignore_errors=True)
            raise
        self._saved = os.environ.get("TMPDIR")
        os.environ["TMPDIR"] = self.path
        tempfile.tempdir = None  # tempfile reads TMPDIR anew
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.path is None:
            return
        if self._saved is None:
            os.environ.pop("TMPDIR", None)
        else:
            os.environ["TMPDIR"] = self._saved
        tempfile.tempdir = None
        sweep_scope(self.path)
        os.close(self._watch)
        self.path = self._watch = None


def run_scoped(command):
    """Runs a command in a scope of its own and returns its exit status; a stop signal to us
    ends it, and the scope's sweep ends whatever it left."""
    stop_on_signals()
    with TestScope() as scope:
        child = subprocess.Popen(command, env=dict(os.environ, TMPDIR=scope.path),
                                 preexec_fn=dies_with_us())
        try:
            return child.wait()
        except KeyboardInterrupt:
            child.kill()
            child.wait()
            return 128 + signal.SIGTERM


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


CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The processor time a process has used so far, user and system, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime + stime


def run_seconds(pid):
    """The time the living threads of a process have run so far, in seconds, from the scheduler's
    nanosecond counts: finer than cpu_seconds's clock ticks, which sample a program that wakes
    briefly many times a second unevenly. A thread that has ended no longer counts, so this suits
    programs whose threads live as long as they do."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that has just ended
    return total / 1e9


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
    hold open); stopped by its pid when the test ends, or with its whole process group when it
    was started in a session of its own (own_session: a Wine program and what it starts)."""

    own_session = False

    def __init__(self, args, env, log_dir, name, stdin=None, preexec_fn=None,
                 own_session=False):
        os.makedirs(log_dir, exist_ok=True)
        self.args = [str(a) for a in args]
        self.own_session = own_session
        self.out_path = os.path.join(log_dir, f"{name}.out")
        self.err_path = os.path.join(log_dir, f"{name}.err")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.popen = subprocess.Popen(self.args, env=env, stdout=out, stderr=err,
                                          stdin=subprocess.DEVNULL if stdin is None else stdin,
                                          preexec_fn=preexec_fn or dies_with_us(),
                                          start_new_session=own_session)
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait_exit(self, timeout):
        """Waits for the process to end and returns its exit status; fails if it still runs."""
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Timeout(f"{' '.join(self.args)} still running after {timeout:.1f} s") from None

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        if self.running():
            try:
                if self.own_session:
                    os.killpg(self.pid, signal.SIGKILL)
                else:
                    self.popen.kill()
            except ProcessLookupError:
                pass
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
                                          stderr=log, preexec_fn=dies_with_us())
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


if __name__ == "__main__":
    if len(sys.argv) < 4 or sys.argv[1:3] != ["scope", "--"]:
        sys.exit("usage: harness.py scope -- COMMAND [ARGUMENT...]")
    sys.exit(run_scoped(sys.argv[3:]))
