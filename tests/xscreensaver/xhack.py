"""Harness for the vintrella hack's end-to-end tests: private Xvfb servers, the hack and the test
tool as processes, and the tick states that vintrella-render gives for a size and settings.

Every process a test starts is recorded and stopped when the test ends, on every path. Waiting
is on conditions with time-outs. Screenshots are exact (XGetImage through x_test_tool) and are
compared with the render's states by pixel digests.
"""

import argparse
import os
import random
import resource
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402
# The shared helpers, also under this module's name for the tests that import them from here.
from harness import (Cleanup, Timeout, children_of, dies_with_us, gone,  # noqa: E402,F401
                     processes_running, stop_on_signals, tick_seconds, wait_for)


def limited(address_space_mb):
    """What a child runs before its program: dies_with_us, and at most this much address space
    when a limit is given."""
    with_us = dies_with_us()

    def prepare():
        with_us()
        if address_space_mb:
            size = address_space_mb * 1024 * 1024
            resource.setrlimit(resource.RLIMIT_AS, (size, size))
    return prepare


class Paths(argparse.Namespace):
    """The programs under test and the artifacts folder, as the test's command line names them:
    hack, render, tool, artifacts."""


# The paths main() read, for callers that name them through the module rather than through
# their Session or test case.
PATHS = Paths(hack=None, render=None, tool=None, artifacts=None)


def _shm_table():
    with open("/proc/sysvipc/shm") as f:
        header = f.readline().split()
        return [dict(zip(header, line.split())) for line in f]


def shm_segments_of(pids):
    """The shared-memory segments whose creator is one of pids, as the kernel lists them: each a
    dict of /proc/sysvipc/shm's columns (shmid, cpid, nattch, ...)."""
    pids = {str(p) for p in pids}
    return [segment for segment in _shm_table() if segment["cpid"] in pids]


_SHM_DEST = 0o1000  # the mode bit of a segment marked for removal


def segments_left_by(pids, settle=2.0):
    """The shared-memory segments that these processes made and that nothing will free: attached
    by no one and not marked for removal. Call once the processes, and the servers they used,
    have ended; what is listed then stays for good.

    A segment made before a process started is another's (as for segment_ids_of). The machine
    reuses pids, and another program's process may have one of these pids now; its segment is
    attached or marked for removal, but for the moment between making and attaching it: a
    segment only counts once it has stayed unattached and unmarked for settle seconds."""
    def unowned():
        table = _shm_table()
        return {segment["shmid"] for pid in pids for segment in table
                if segment["cpid"] == str(pid) and segment["nattch"] == "0"
                and not int(segment["perms"], 8) & _SHM_DEST
                and segment["shmid"] not in _segments_before.get(pid, ())}

    first = unowned()
    if not first:
        return set()
    try:
        wait_for("the segments to be taken", lambda: not (first & unowned()), settle)
        return set()
    except Timeout:
        return first & unowned()


def shm_segment_ids():
    """The ids of every shared-memory segment there is, as the kernel lists them."""
    return {segment["shmid"] for segment in _shm_table()}


# For each process a test started, the segments there were just before: the machine reuses pids
# (32768 of them), so a segment that an earlier holder of the same pid made and that lives on
# (attached by its server, or leaked) must not pass for this process's.
_segments_before = {}


def note_segments_before(pid, ids):
    """Notes the segments there were just before this process started (for a process that a test
    starts by itself rather than through Process)."""
    _segments_before[pid] = ids


def segment_ids_of(pid, before=None):
    """The ids of the segments this process made. The kernel does not reuse a segment's id for a
    long while, unlike a pid: what existed before the process started (before, or what Process
    noted at its start) was made by another."""
    before = _segments_before.get(pid, set()) if before is None else before
    return {segment["shmid"] for segment in shm_segments_of([pid])} - before


def wait_freed(ids, timeout=10.0):
    """Waits until none of these segments exists any longer and gives those that still do after
    the time-out. A segment marked for removal goes once the last process attached to it has
    let go, and that can come a moment after the process has been reaped (its memory is torn
    down by whoever holds the last reference, a reader of its /proc files say); one that was
    never marked stays for good."""
    try:
        wait_for("the segments to be freed", lambda: not (ids & shm_segment_ids()), timeout)
    except Timeout:
        pass
    return ids & shm_segment_ids()


def shared_mappings(pid):
    """How many System V shared-memory mappings the process has."""
    with open(f"/proc/{pid}/maps") as f:
        return sum(1 for line in f if "/SYSV" in line)


class Process(harness.Process):
    """A child process with its output in files; stopped by its pid when the test ends."""

    def __init__(self, args, env, log_dir, name, stdin=None, address_space_mb=None):
        self.segments_before = shm_segment_ids()
        super().__init__(args, env, log_dir, name, stdin, preexec_fn=limited(address_space_mb))
        _segments_before[self.pid] = self.segments_before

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
            [session.paths.tool, "window", str(x), str(y), str(width), str(height), colour],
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
        self.segments_before = shm_segment_ids()
        self.out_path = None
        self.err_path = os.path.join(log_dir, f"{name}.err")
        with open(self.err_path, "wb") as err:
            self.popen = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=err,
                                          stdin=stdin, preexec_fn=limited(None))
        self.pid = self.popen.pid
        _segments_before[self.pid] = self.segments_before

    def stop(self):
        for stream in (self.popen.stdin, self.popen.stdout):
            if stream:
                stream.close()
        super().stop()


def x_socket_address(number):
    """The abstract socket that X clients on Linux try first for display :number."""
    return f"\0/tmp/.X11-unix/X{number}"


class CuttingProxy:
    """A display of its own in front of a real server: it passes one client's bytes both ways and,
    once armed, cuts the connection (both sides at once) when the server has been sent a given
    number of the client's bytes, as a server that goes away at that moment. It also records what
    the client sent, so that the cuts can fall at the boundaries of its requests.

    Listens on an abstract socket, locked as X servers lock a display number, so that no server
    that starts meanwhile takes the number; nothing is left on the file system once closed."""

    def __init__(self, server_display):
        self.server_number = int(server_display.lstrip(":").split(".")[0])
        self.listener = None
        rng = random.Random()
        for _ in range(200):
            number = rng.randrange(2000, 30000)
            lock = f"/tmp/.X{number}-lock"
            try:
                fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                continue
            with os.fdopen(fd, "w") as f:
                f.write(f"{os.getpid():>10}\n")
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                listener.bind(x_socket_address(number))
            except OSError:
                listener.close()
                os.remove(lock)
                continue
            listener.listen(4)
            self.listener, self.lock, self.display = listener, lock, f":{number}"
            break
        else:
            raise RuntimeError("no free display number for the proxy")
        self.sent = bytearray()  # the client's bytes, as passed on
        self.cut_at = None
        self.cut = threading.Event()
        self.thread = None

    def serve_one(self):
        """Takes the next client, in the background."""
        self.sent = bytearray()
        self.cut.clear()
        self.thread = threading.Thread(target=self._relay, daemon=True)
        self.thread.start()

    def arm(self, more):
        """Cuts once the server has had this many more of the client's bytes (0: at once)."""
        self.cut_at = len(self.sent) + more

    def _relay(self):
        if not select.select([self.listener], [], [], 30)[0]:
            return
        client, _ = self.listener.accept()
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            server.connect(x_socket_address(self.server_number))
            while True:
                if self.cut_at is not None and len(self.sent) >= self.cut_at:
                    self.cut.set()
                    return
                ready = select.select([client, server], [], [], 0.05)[0]
                if client in ready:
                    data = client.recv(65536)
                    if not data:
                        return
                    if self.cut_at is not None:
                        data = data[:max(self.cut_at - len(self.sent), 0)]
                    server.sendall(data)
                    self.sent += data
                if server in ready:
                    data = server.recv(65536)
                    if not data:
                        return
                    client.sendall(data)
        except OSError:
            pass  # the client or the server went first
        finally:
            # An abortive close, as a dying server's: the client sees its connection end.
            for end in (client, server):
                end.close()

    def finish(self):
        """Waits for the current client's relay to end."""
        if self.thread is not None:
            self.thread.join(timeout=30)
        self.cut_at = None

    def close(self):
        if self.listener is not None:
            self.listener.close()
            os.remove(self.lock)
            self.listener = None


def request_boundaries(stream):
    """The offsets in a client's byte stream at which each request begins: the connection's set-up
    first, then each request by its length (in the client's byte order; a length of 0 is a big
    request, whose length follows)."""
    if len(stream) < 12:
        return [0]
    order = "<" if stream[0:1] == b"l" else ">"
    name, data = struct.unpack(order + "HH", stream[6:10])
    offset = 12 + (name + 3) // 4 * 4 + (data + 3) // 4 * 4
    bounds = [0, offset]
    while offset + 4 <= len(stream):
        (units,) = struct.unpack(order + "H", stream[offset + 2:offset + 4])
        if units == 0 and offset + 8 <= len(stream):
            (units,) = struct.unpack(order + "I", stream[offset + 4:offset + 8])
        if units == 0:
            break
        offset += 4 * units
        bounds.append(offset)
    return [b for b in bounds if b <= len(stream)]


class RenderStates(harness.RenderStates):
    """The render's tick states (see harness.RenderStates) by this test's render and tool."""

    def __init__(self, folder, width, height, count, size, ticks, picture=None, paths=None,
                 screen_env=None):
        paths = paths or PATHS
        super().__init__(paths.render, paths.tool, folder, width, height, count, size, ticks,
                         picture, screen_env)


class Session:
    """One test's Xvfb servers, processes and artifacts; everything is stopped by close()."""

    def __init__(self, name, paths):
        self.name = name
        self.paths = paths
        self.tmp = tempfile.mkdtemp(prefix="vintrella-hack-")
        self.artifacts = os.path.join(paths.artifacts, name)
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts)
        self.processes = []
        self.servers = []
        self.display = None
        self.shots = 0

    # --- servers

    def start_xvfb(self, screen="320x240x24", extra=()):
        log = os.path.join(self.artifacts, f"xvfb{len(self.servers)}.log")
        server = harness.XvfbServer(log, screen, extra)
        self.servers.append(server)
        self.display = server.display
        return self.display

    def env(self, **extra):
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": self.display, "LANG": "C.UTF-8"}
        env.update(extra)
        return env

    # --- processes

    def start(self, args, name, env=None, stdin=None, stdout_pipe=False, address_space_mb=None):
        env = env or self.env()
        if stdout_pipe:
            process = PipedProcess(args, env, self.artifacts, name, stdin)
        else:
            process = Process(args, env, self.artifacts, name, stdin, address_space_mb)
        self.processes.append(process)
        return process

    def start_hack(self, *args, env=None, name="vintrella", address_space_mb=None):
        hack = self.start([self.paths.hack, *args], name=name, env=env,
                          address_space_mb=address_space_mb)
        wait_for("the hack to hold its stop signals", hack.blocks_stop_signals, 10)
        return hack

    def tool(self, *args):
        result = subprocess.run([self.paths.tool, *args], env=self.env(), capture_output=True,
                                text=True)
        if result.returncode != 0:
            raise AssertionError(f"x_test_tool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout.strip()

    def window(self, x, y, width, height, colour="404040"):
        return TestWindow(self, x, y, width, height, colour)

    def render_states(self, folder, width, height, count, size, ticks, picture=None,
                      as_screen=False):
        """The render's tick states; as_screen: as this display's visual shows them."""
        return RenderStates(folder, width, height, count, size, ticks, picture, self.paths,
                            self.env() if as_screen else None)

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
        """Stops every process and server and removes the temporary files: each step runs even
        when an earlier one fails."""
        cleanup = Cleanup()
        for process in reversed(self.processes):
            cleanup.step(process.stop)
        for server in reversed(self.servers):
            cleanup.step(server.stop)
        cleanup.step(shutil.rmtree, self.tmp, ignore_errors=True)
        if passed and not os.environ.get("VINTRELLA_E2E_KEEP"):
            cleanup.step(shutil.rmtree, self.artifacts, ignore_errors=True)
        cleanup.finish()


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

    paths = None  # given by main()

    def setUp(self):
        self.session = Session(f"{type(self).__name__}.{self._testMethodName}", self.paths)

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

    def assert_stops_on(self, process, signum, timeout):
        """Sends the stop signal; the hack must clean up and die of it, as hacks do, silently."""
        process.popen.send_signal(signum)
        status = process.wait_exit(timeout)
        self.assertEqual(status, -signum, process.stderr())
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
    HackTestCase.paths = PATHS
    # Stop cleanly (closing every session) when ctest's time-out or a person stops us.
    stop_on_signals((signal.SIGTERM,))
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
