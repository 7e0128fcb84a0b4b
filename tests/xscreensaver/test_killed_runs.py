"""A hack test or benchmark that is killed from outside (a ctest time-out, a person's kill -9)
leaves no X server, and nothing else it started, running.

Each run is started with a TMPDIR of its own, which every process it starts inherits, detached
or not; once one of its Xvfb servers runs, the run's top process alone is killed with SIGKILL,
so no clean-up of its own can run. Then every process that carries that TMPDIR must end.

    test_killed_runs.py --hack H --tool T --render R --build BUILD"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
START_TIMEOUT = 60
END_TIMEOUT = 10
PATHS = argparse.Namespace()


def carriers(folder):
    """The living processes whose TMPDIR is folder, each as (pid, program name)."""
    mark = b"TMPDIR=" + os.fsencode(folder)
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if mark not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue  # ended meanwhile
        if not harness.gone(int(entry)):
            found.append((int(entry), name))
    return found


class KilledRuns(unittest.TestCase):
    def run_killed(self, name, command):
        folder = tempfile.mkdtemp(prefix=f"vintrella-killed-{name}-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        # Whatever a failing product leaves is ended here, so that the next test starts clean.
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid, _ in carriers(folder)])
        env = dict(os.environ, TMPDIR=folder)
        with open(os.path.join(folder, "run.log"), "wb") as log:
            run = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT)
        try:
            servers = harness.wait_for(
                f"an Xvfb of {name}",
                lambda: [pid for pid, program in carriers(folder) if program == "Xvfb"],
                START_TIMEOUT)
        finally:
            run.kill()
            run.wait()
        try:
            harness.wait_for(f"the end of what {name} started", lambda: not carriers(folder),
                             END_TIMEOUT)
        except harness.Timeout:
            self.fail(f"left running after {name} was killed: {carriers(folder)} "
                      f"(its servers were {servers})")

    def test_the_hostile_probe(self):
        self.run_killed("probe", [sys.executable, "-B", os.path.join(HERE, "hack_probe.py"),
                                  "--hack", PATHS.hack, "--tool", PATHS.tool, "--scale", "0.02"])

    def test_an_end_to_end_test(self):
        self.run_killed("e2e", [sys.executable, "-B", os.path.join(HERE, "test_hack_xvfb.py"),
                                "--hack", PATHS.hack, "--tool", PATHS.tool, "--render",
                                PATHS.render, "--artifacts", PATHS.artifacts,
                                "FirstCrystal"])

    def test_the_cpu_benchmark(self):
        self.run_killed("cpu", [sys.executable, "-B",
                                os.path.join(ROOT, "benchmarks", "xscreensaver", "hack_cpu.py"),
                                "--hack", PATHS.hack, "--seconds", "5", "--others"])

    def test_the_benchmarks(self):
        benchmark = os.path.join(PATHS.build, "benchmarks", "xscreensaver",
                                 "crystal_to_screen_benchmark")
        if not os.access(benchmark, os.X_OK):
            self.skipTest(f"this tree builds no benchmarks ({benchmark})")
        self.run_killed("benchmarks", [os.path.join(ROOT, "benchmarks", "xscreensaver", "run"),
                                       "--smoke", "--build", PATHS.build])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("hack", "tool", "render", "build", "artifacts"):
        parser.add_argument(f"--{option}", required=True)
    args, rest = parser.parse_known_args()
    for key, value in vars(args).items():
        setattr(PATHS, key, os.path.abspath(value))
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
