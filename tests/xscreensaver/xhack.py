"""Harness for the vintrella hack's end-to-end tests: private Xvfb servers, the hack and the test
tool as processes, and the tick states that vintrella-render gives for a size and settings.

Every process a test starts is recorded and stopped when the test ends, on every path. Waiting
is on conditions with time-outs. Screenshots are exact (XGetImage through x_test_tool) and are
compared with the render's states by pixel digests.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
XVFB_START = os.path.join(REPO, "scripts", "xvfb-start")

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    # A child of ours must not outlive the test even if the test is killed outright.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


# Paths of the programs under test, from the command line (see main()).
PATHS = argparse.Namespace(hack=None, render=None, tool=None, artifacts=None)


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
    return (1001 - 40 * speed) / 1000.0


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


def shm_segments_of(pids):
    """The shared-memory segments whose creator is one of pids, as the kernel lists them."""
    pids = {str(p) for p in pids}
    with open("/proc/sysvipc/shm") as f:
        header = f.readline().split()
        cpid = header.index("cpid")
        return [line.split() for line in f if line.split()[cpid] in pids]


def ipcs_creators():
    """Creator pids of all shared-memory segments, from ipcs."""
    out = subprocess.run(["ipcs", "-m", "-p"], check=True, capture_output=True, text=True).stdout
    pids = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 4 and fields[0].isdigit():
            pids.add(int(fields[2]))
    return pids


class Process:
    """A child process with its output in files; stopped by its pid when the test ends."""

    def __init__(self, args, env, log_dir, name, stdin=None):
        os.makedirs(log_dir, exist_ok=True)
        self.args = args
        self.out_path = os.path.join(log_dir, f"{name}.out")
        self.err_path = os.path.join(log_dir, f"{name}.err")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.popen = subprocess.Popen(args, env=env, stdout=out, stderr=err,
                                          stdin=subprocess.DEVNULL if stdin is None else stdin,
                                          preexec_fn=_die_with_parent)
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

    def blocks_stop_signals(self):
        """Whether the process already holds SIGTERM back (the hack's first step), so a signal
        sent now reaches its event loop rather than ending it outright."""
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith("SigBlk:"):
                        return int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)) != 0
        except FileNotFoundError:
            pass
        return False


class TestWindow:
    """A window made by x_test_tool, which keeps it while it runs and obeys commands."""

    def __init__(self, session, x, y, width, height, colour="404040"):
        self.width, self.height = width, height
        self.process = session.start(
            [PATHS.tool, "window", str(x), str(y), str(width), str(height), colour],
            name="window", stdin=subprocess.PIPE, stdout_pipe=True)
        line = self.process.popen.stdout.readline().decode().strip()
        if not line.startswith("0x"):
            raise AssertionError(f"the test window did not start: {self.process.stderr()}")
        self.id = line

    def command(self, text):
        self.process.popen.stdin.write((text + "\n").encode())
        self.process.popen.stdin.flush()
        answer = self.process.popen.stdout.readline().decode().strip()
        if answer != "ok":
            raise AssertionError(f"window command {text!r} answered {answer!r}")

    def resize(self, width, height):
        self.command(f"resize {width} {height}")
        self.width, self.height = width, height

    def destroy(self):
        self.command("destroy")


class PipedProcess(Process):
    """A Process whose stdout is a pipe to us (the test window's answers)."""

    def __init__(self, args, env, log_dir, name, stdin):
        os.makedirs(log_dir, exist_ok=True)
        self.args = args
        self.out_path = None
        self.err_path = os.path.join(log_dir, f"{name}.err")
        with open(self.err_path, "wb") as err:
            self.popen = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=err,
                                          stdin=stdin, preexec_fn=_die_with_parent)
        self.pid = self.popen.pid

    def stop(self):
        for stream in (self.popen.stdin, self.popen.stdout):
            if stream:
                stream.close()
        super().stop()


class RenderStates:
    """vintrella-render's screen after every tick, 0 .. ticks, for one size and settings; looked
    up by the digest of a screenshot."""

    def __init__(self, folder, width, height, count, size, ticks, picture=None):
        self.width, self.height, self.ticks, self.folder = width, height, ticks, folder
        args = [PATHS.render, "--width", str(width), "--height", str(height), "--count",
                str(count), "--size", str(size), "--ticks", str(ticks), "--every", "--output",
                folder]
        if picture:
            args += ["--background", picture]
        subprocess.run(args, check=True)
        files = [os.path.join(folder, f"{i:04d}.png") for i in range(ticks + 1)]
        out = subprocess.run([PATHS.tool, "digest", str(width), str(height)] + files, check=True,
                             capture_output=True, text=True).stdout
        self.ticks_of = {}
        for index, line in enumerate(out.splitlines()):
            self.ticks_of.setdefault(line.split()[0], []).append(index)

    def file(self, tick):
        return os.path.join(self.folder, f"{tick:04d}.png")


class Session:
    """One test's Xvfb servers, processes and artifacts; everything is stopped by close()."""

    def __init__(self, name):
        self.name = name
        self.tmp = tempfile.mkdtemp(prefix="vintrella-hack-")
        self.artifacts = os.path.join(PATHS.artifacts, name)
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts)
        self.processes = []
        self.servers = []
        self.display = None
        self.shots = 0

    # --- servers

    def start_xvfb(self, screen="320x240x24", extra=()):
        server_dir = os.path.join(self.tmp, f"xvfb{len(self.servers)}")
        subprocess.run([XVFB_START, server_dir, screen, *extra], check=True)
        with open(os.path.join(server_dir, "xvfb.pid")) as f:
            pid = int(f.read())
        self.servers.append(pid)
        with open(os.path.join(server_dir, "display")) as f:
            self.display = f.read().strip()
        return self.display

    def env(self, **extra):
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": self.display, "LANG": "C.UTF-8"}
        env.update(extra)
        return env

    # --- processes

    def start(self, args, name, env=None, stdin=None, stdout_pipe=False):
        env = env or self.env()
        if stdout_pipe:
            process = PipedProcess(args, env, self.artifacts, name, stdin)
        else:
            process = Process(args, env, self.artifacts, name, stdin)
        self.processes.append(process)
        return process

    def start_hack(self, *args, env=None, name="vintrella"):
        hack = self.start([PATHS.hack, *args], name=name, env=env)
        wait_for("the hack to hold its stop signals", hack.blocks_stop_signals, 10)
        return hack

    def tool(self, *args):
        result = subprocess.run([PATHS.tool, *args], env=self.env(), capture_output=True,
                                text=True)
        if result.returncode != 0:
            raise AssertionError(f"x_test_tool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout.strip()

    def window(self, x, y, width, height, colour="404040"):
        return TestWindow(self, x, y, width, height, colour)

    def shot(self, drawable="root", region=None, label="shot"):
        """An exact screenshot saved among the artifacts; returns (digest, path)."""
        self.shots += 1
        path = os.path.join(self.artifacts, f"{label}-{self.shots:04d}.png")
        region = [str(v) for v in region] if region else []
        return self.tool("shot", drawable, path, *region), path

    def top_windows(self):
        out = subprocess.run(["xwininfo", "-root", "-children"], env=self.env(), check=True,
                             capture_output=True, text=True).stdout
        return sorted(line.split()[0] for line in out.splitlines()
                      if line.strip().startswith("0x"))

    def close(self, passed):
        for process in reversed(self.processes):
            process.stop()
        for pid in reversed(self.servers):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                continue
            try:
                wait_for("Xvfb to end", lambda: gone(pid), 10)
            except Timeout:
                os.kill(pid, signal.SIGKILL)
        shutil.rmtree(self.tmp, ignore_errors=True)
        if passed and not os.environ.get("VINTRELLA_E2E_KEEP"):
            shutil.rmtree(self.artifacts, ignore_errors=True)


def watch_states(session, states, start_time, speed, count, drawable="root", min_states=4):
    """Takes screenshots while the hack runs and checks each against the render's states.

    Waits until the screen shows a state (the hack's start), then requires every screenshot to be
    a state, the states to come in tick order, at least one wipe (a state past count + 1) and
    min_states different states. Stops before the hack can have passed the rendered ticks."""
    wipe_tick = count + 2  # the first screen holds count + 1 crystals; this tick wipes
    budget = start_time + (states.ticks - 2) * tick_seconds(speed)

    unmatched = []

    def first_state():
        digest, path = session.shot(drawable)
        if digest in states.ticks_of:
            return [states.ticks_of[digest][0]]  # a list, true also for tick 0
        # Only the latest stays among the artifacts, to show what the screen was instead.
        for old in unmatched:
            os.remove(old)
        unmatched[:] = [path]
        return None

    seen = wait_for("the hack's first screen", first_state, 20)
    while not (max(seen) >= wipe_tick and len(set(seen)) >= min_states):
        if time.monotonic() > budget:
            raise AssertionError(f"saw only ticks {sorted(set(seen))} before the render's "
                                 f"{states.ticks} ticks could run out")
        digest, path = session.shot(drawable)
        ticks = [t for t in states.ticks_of.get(digest, []) if t >= seen[-1]]
        if not ticks:
            raise AssertionError(f"{path} is none of the render's states after tick {seen[-1]} "
                                 f"(ticks seen: {seen}; states in {states.folder})")
        seen.append(ticks[0])
        time.sleep(tick_seconds(speed) / 3)
    return seen


class HackTestCase(unittest.TestCase):
    """A test with a Session of its own, closed whether the test passes or fails."""

    def setUp(self):
        self.session = Session(f"{type(self).__name__}.{self._testMethodName}")

    def run(self, result=None):
        result = result or self.defaultTestResult()
        failures = len(result.failures) + len(result.errors)
        try:
            return super().run(result)
        finally:
            pass_now = len(result.failures) + len(result.errors) == failures
            if getattr(self, "session", None):
                self.session.close(pass_now)

    def assert_clean_end(self, process, timeout):
        status = process.wait_exit(timeout)
        self.assertEqual(status, 0, process.stderr())
        self.assertEqual(process.stderr(), "", "the hack wrote to stderr")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--hack", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--artifacts", required=True)
    args, rest = parser.parse_known_args()
    for key in ("hack", "render", "tool", "artifacts"):
        setattr(PATHS, key, os.path.abspath(getattr(args, key)))

    # Stop cleanly (closing every session) when ctest's time-out or a person stops us.
    def stop(signum, frame):
        raise KeyboardInterrupt(f"signal {signum}")

    signal.signal(signal.SIGTERM, stop)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
