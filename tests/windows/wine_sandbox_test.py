"""What lets the Windows tests run side by side: a test's prefix copy, into which its writes go
without reaching the ready prefix that every test copies; a sandboxed program whose output ends
with it, held by no Wine process it started (a wineserver that inherited a test's output kept
the runner waiting for it until the last Wine program of the machine's run ended); and the
shards of the long tables, which together run every case once."""

import fcntl
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "e2e"))
import vintrella_e2e as e2e  # noqa: E402
import wine_sandbox  # noqa: E402


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def read(path):
    with open(path) as f:
        return f.read()


class PrefixCopy(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.source = os.path.join(folder.name, "ready")
        self.copy = os.path.join(folder.name, "copy")
        # A prefix in small: what Wine writes in place, and what it only reads.
        self.written = ["system.reg", "user.reg", ".update-timestamp", "drive_c/windows/win.ini",
                        "drive_c/users/root/Temp/note.txt", "drive_c/users/root/AppData/state.dat"]
        self.read_only = ["drive_c/windows/system32/user32.dll",
                          "drive_c/windows/Fonts/sserifer.fon"]
        for name in self.written + self.read_only:
            write(os.path.join(self.source, name), "ready " + name)
        write(os.path.join(self.source, "wineserver"), "wine-ready")  # its server's folder
        os.makedirs(os.path.join(self.source, "dosdevices"))
        os.symlink("../drive_c", os.path.join(self.source, "dosdevices", "c:"))
        wine_sandbox.copy_prefix(self.source, self.copy)

    def test_what_a_test_writes_stays_in_its_copy(self):
        for name in self.written:
            with self.subTest(name=name):
                with open(os.path.join(self.copy, name), "w") as f:  # in place, as Wine does
                    f.write("changed by a test")
                self.assertEqual(read(os.path.join(self.source, name)), "ready " + name)

    def test_what_wine_only_reads_is_shared_and_links_stay_links(self):
        for name in self.read_only:
            with self.subTest(name=name):
                self.assertTrue(os.path.samefile(os.path.join(self.source, name),
                                                 os.path.join(self.copy, name)))
        self.assertFalse(os.path.exists(os.path.join(self.copy, "wineserver")))
        drive = os.path.join(self.copy, "dosdevices", "c:")
        self.assertEqual(os.readlink(drive), "../drive_c")
        self.assertEqual(os.path.realpath(drive),
                         os.path.join(os.path.realpath(self.copy), "drive_c"))


class SandboxedRun(unittest.TestCase):
    def test_the_status_is_passed_on_and_the_output_ends_with_the_run(self):
        outer = tempfile.mkdtemp(prefix="wine-sandbox-test-")
        self.addCleanup(os.rmdir, outer)
        env = dict(os.environ, TMPDIR=outer)
        for status in (0, 3):
            with self.subTest(status=status):
                run = subprocess.Popen([sys.executable, "-B", wine_sandbox.__file__, "run", "--",
                                        "cmd", "/c", f"echo ran & exit {status}"],
                                       env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
                self.assertEqual(run.wait(timeout=120), status)
                # Once the run has ended, nothing may hold its output open: it is at its end now.
                fcntl.fcntl(run.stdout, fcntl.F_SETFL, os.O_NONBLOCK)
                output = b""
                while chunk := run.stdout.read():
                    output += chunk
                run.stdout.close()
                self.assertIn(b"ran", output)
                self.assertEqual(os.listdir(outer), [], "the run left something in TMPDIR")


class Shards(unittest.TestCase):
    def test_the_shards_of_a_table_run_each_case_once(self):
        for total, count in [(200, 5), (500, 4), (7, 3), (3, 5), (1, 1)]:
            with self.subTest(total=total, shards=count):
                shares = []
                for index in range(count):
                    e2e.SessionTestCase.shard = (index, count)
                    shares.append(e2e.SessionTestCase.shard_of(total))
                self.assertEqual(sorted(n for share in shares for n in share), list(range(total)))
                self.assertLessEqual(max(map(len, shares)) - min(map(len, shares)), 1)
        e2e.SessionTestCase.shard = (0, 1)

    def test_each_share_of_the_cycles_holds_every_input(self):
        # The cycles take their input in turn by number: a share of numbers alike in one way
        # would leave the other inputs untried in its shard.
        for index in range(5):
            e2e.SessionTestCase.shard = (index, 5)
            with self.subTest(shard=index + 1):
                self.assertEqual({n % 4 for n in e2e.SessionTestCase.shard_of(200)}, {0, 1, 2, 3})
        e2e.SessionTestCase.shard = (0, 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
