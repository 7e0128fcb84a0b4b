#!/usr/bin/env python3
"""vintrella-render on file systems that this machine's own never are: no O_TMPFILE, writes that
take a few bytes at a time, a disk that fills at the last flush (a preloaded shim gives each),
and a new file's mode under the user's umask.

Usage: test_file_faults.py --render /path/to/vintrella-render --shim /path/to/libfs_fault_shim.so
"""
import argparse
import os
import stat
import subprocess
import sys
import tempfile
import unittest

ARGS = None
TIME_LIMIT = 60
SCREEN = ["--width", "160", "--height", "120", "--count", "4"]


def render(output, *more, faults=None, umask=0o022):
    env = dict(os.environ)
    if faults is not None:
        env["LD_PRELOAD"] = ARGS.shim
        env.update(faults)
    return subprocess.run([ARGS.render, *SCREEN, *more, "--output", output], env=env,
                          capture_output=True, text=True, timeout=TIME_LIMIT,
                          preexec_fn=lambda: os.umask(umask))


def read(path):
    with open(path, "rb") as f:
        return f.read()


class FileFaults(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="vintrella-render-faults-")
        self.addCleanup(self.dir.cleanup)
        self.reference = self.path("reference.png")
        done = render(self.reference, "--ticks", "30")
        self.assertEqual((done.returncode, done.stderr), (0, ""))

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def names(self):
        return sorted(os.listdir(self.dir.name))

    def test_a_new_file_gets_the_umask_and_the_same_bytes_on_every_path(self):
        cases = [
            ("unnamed scratch", {}, 0o027, 0o640),
            ("named scratch", {"VINTRELLA_FAULT_NO_TMPFILE": "1"}, 0o077, 0o600),
            ("named, a byte a write", {"VINTRELLA_FAULT_NO_TMPFILE": "1",
                                       "VINTRELLA_FAULT_WRITE_MAX": "1"}, 0o002, 0o664),
            ("unnamed, 5 bytes a write", {"VINTRELLA_FAULT_WRITE_MAX": "5"}, 0o022, 0o644),
        ]
        for name, faults, umask, mode in cases:
            with self.subTest(name):
                output = self.path("new.png")
                done = render(output, "--ticks", "30", faults=faults, umask=umask)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertEqual(read(output), read(self.reference))
                self.assertEqual(stat.S_IMODE(os.stat(output).st_mode), mode)
                self.assertEqual(self.names(), ["new.png", "reference.png"])
                os.remove(output)

    def test_a_failing_write_or_last_flush_keeps_the_old_file(self):
        cases = [
            ("the close fails, unnamed", {"VINTRELLA_FAULT_CLOSE": "1"},
             "No space left on device"),
            ("the close fails, named", {"VINTRELLA_FAULT_CLOSE": "1",
                                        "VINTRELLA_FAULT_NO_TMPFILE": "1"},
             "No space left on device"),
            ("the flush fails, named", {"VINTRELLA_FAULT_FSYNC": "1",
                                        "VINTRELLA_FAULT_NO_TMPFILE": "1"},
             "Input/output error"),
            ("a write fails, named", {"VINTRELLA_FAULT_WRITE_FAIL": "3000",
                                      "VINTRELLA_FAULT_NO_TMPFILE": "1"},
             "No space left on device"),
        ]
        for name, faults, why in cases:
            with self.subTest(name):
                output = self.path("old.png")
                with open(output, "wb") as f:
                    f.write(read(self.reference))
                os.chmod(output, 0o604)
                done = render(output, "--ticks", "7", faults=faults)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr,
                                 f"vintrella-render: cannot write {output}: {why}\n")
                self.assertEqual(read(output), read(self.reference))
                self.assertEqual(stat.S_IMODE(os.stat(output).st_mode), 0o604)
                self.assertEqual(self.names(), ["old.png", "reference.png"])

    def test_every_tick_on_a_file_system_without_unnamed_files(self):
        frames = self.path("frames")
        done = render(frames, "--ticks", "5", "--every",
                      faults={"VINTRELLA_FAULT_NO_TMPFILE": "1", "VINTRELLA_FAULT_WRITE_MAX": "64"})
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(sorted(os.listdir(frames)), [f"{tick:04d}.png" for tick in range(6)])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--render", required=True)
    parser.add_argument("--shim", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
