"""The shared harness: clean-up steps that all run even when one fails, as when `wineserver -k`
times out, and the first failure is the one reported; a test's scope, whose folder and processes
are gone once the test ends, by whatever path it ends; the two processor-time counters."""

import os
import signal
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class CleanupRunsEveryStep(unittest.TestCase):
    def test_a_failing_step_does_not_skip_the_rest(self):
        ran = []
        cleanup = harness.Cleanup()
        cleanup.step(ran.append, "processes")
        cleanup.step(subprocess.run, ["sleep", "5"], timeout=0.05)  # the wineserver that hangs
        cleanup.step(ran.append, "settings file")
        cleanup.step(lambda: 1 / 0)
        cleanup.step(ran.append, "Xvfb")
        with self.assertRaises(subprocess.TimeoutExpired):
            cleanup.finish()
        self.assertEqual(ran, ["processes", "settings file", "Xvfb"])
        cleanup.finish()  # reported once

    def test_nothing_failed_nothing_raised(self):
        cleanup = harness.Cleanup()
        cleanup.step(lambda: None)
        cleanup.finish()


# A test in a scope of its own: it starts a detached child (a session of its own, as a wineserver
# or an Xvfb started by a script is), says the scope's folder and the child's pid, and then ends
# as the argument says.
SCOPED_TEST = textwrap.dedent("""
    import os, subprocess, sys, time
    sys.path.insert(0, sys.argv[1])
    import harness
    with harness.TestScope() as scope:
        child = subprocess.Popen(["sleep", "300"], start_new_session=True)
        with open(os.path.join(scope.path, "socket-of-a-server"), "w"):
            pass
        print(scope.path, child.pid, os.environ["TMPDIR"] == scope.path, flush=True)
        if sys.argv[2] == "raises":
            raise RuntimeError("the test failed")
        if sys.argv[2] == "killed":
            time.sleep(300)
""")


class ScopeLeavesNothing(unittest.TestCase):
    def setUp(self):
        # The scopes of this test are made in a folder of its own, to see that nothing else is
        # left there.
        self.outer = tempfile.mkdtemp(prefix="harness-test-")
        self.addCleanup(os.rmdir, self.outer)

    def run_scoped_test(self, how):
        env = dict(os.environ, TMPDIR=self.outer)
        probe = subprocess.Popen([sys.executable, "-B", "-c", SCOPED_TEST,
                                  os.path.dirname(harness.__file__), how],
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(probe.wait)
        self.addCleanup(probe.kill)
        folder, pid, tmpdir_set = probe.stdout.readline().decode().split()
        self.addCleanup(lambda: harness.gone(int(pid)) or os.kill(int(pid), signal.SIGKILL))
        self.assertEqual(tmpdir_set, "True", "the test's TMPDIR is not its scope's folder")
        self.assertTrue(os.path.isdir(folder))
        if how == "killed":
            probe.kill()  # as a runner's time-out does: no clean-up of its own runs
        probe.wait(timeout=30)
        probe.stdout.close()
        return folder, int(pid)

    def test_every_end_removes_the_folder_and_ends_the_processes(self):
        for how in ("ends", "raises", "killed"):
            with self.subTest(the_test=how):
                folder, pid = self.run_scoped_test(how)
                harness.wait_for("the scope's child to end", lambda: harness.gone(pid), 20)
                harness.wait_for("the scope's folder to go", lambda: not os.path.exists(folder), 20)
                self.assertEqual(os.listdir(self.outer), [])

    def test_the_scope_command_passes_on_the_status_and_leaves_nothing(self):
        env = dict(os.environ, TMPDIR=self.outer)
        for status in (0, 3):
            with self.subTest(status=status):
                done = subprocess.run(
                    [sys.executable, "-B", harness.__file__, "scope", "--", "sh", "-c",
                     f'setsid sleep 300 & echo "$TMPDIR" $!; exit {status}'],
                    env=env, stdout=subprocess.PIPE, timeout=60)
                folder, pid = done.stdout.decode().split()
                self.assertEqual(done.returncode, status)
                self.assertEqual(os.path.dirname(folder), self.outer)
                self.assertEqual(os.listdir(self.outer), [])
                harness.wait_for("the command's detached child to end",
                                 lambda: harness.gone(int(pid)), 20)


class ProcessorTime(unittest.TestCase):
    # Two threads that each run until they have used 0.3 s of their own processor time, then wait,
    # still alive: both counters must see the 0.6 s of both, however loaded the machine is.
    BUSY = textwrap.dedent("""
        import sys, threading, time
        done = threading.Event()
        spun = threading.Barrier(3)
        def spin():
            while time.thread_time() < 0.3:
                pass
            spun.wait()
            done.wait()
        threads = [threading.Thread(target=spin) for _ in range(2)]
        for t in threads:
            t.start()
        spun.wait()
        print("spun", flush=True)
        sys.stdin.read()
        done.set()
    """)

    def test_both_counters_see_every_thread(self):
        child = subprocess.Popen([sys.executable, "-c", self.BUSY], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(child.stdout.readline().strip(), "spun")
            precise, ticks = harness.run_seconds(child.pid), harness.cpu_seconds(child.pid)
        finally:
            child.stdin.close()
            child.wait(timeout=10)
        self.assertGreaterEqual(precise, 0.6)
        self.assertLess(precise, 1.5)
        self.assertAlmostEqual(precise, ticks, delta=0.1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
