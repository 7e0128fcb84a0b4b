"""vintrella --add-to-list: the hack into the daemon's list in ~/.xscreensaver, every other byte
kept, written whole or not at all; then the real daemon runs it from that list."""

import os
import re
import resource
import signal
import stat
import subprocess
import sys
import time

import xhack
from saver_daemon import SaverDaemon, why_no_daemon_here
from xhack import HackTestCase, wait_for

SYSTEM_DEFAULTS = "/etc/X11/app-defaults/XScreenSaver"
ENTRY = "\t\t\t\tvintrella --root\t\t\t    \\n"


def list_entries(text):
    """The entries of the last programs resource in the system's resource file, as the daemon
    reads them: a line ending in a backslash goes on; the key may name the class ("*programs")."""
    value = None
    logical = text.replace("\\\n", "")
    for line in logical.split("\n"):
        match = re.match(r"\s*(?:\S*[.*])?programs\s*:(.*)", line)
        if match and not line.lstrip().startswith(("!", "#")):
            value = match.group(1)
    if value is None:
        return None
    return [e.strip() for e in value.split("\\n") if e.strip()]


class AddsToTheList(HackTestCase):
    def setUp(self):
        super().setUp()
        self.home = os.path.join(self.session.tmp, "home")
        os.makedirs(self.home)
        self.config = os.path.join(self.home, ".xscreensaver")

    def add(self, limit_file_size=None):
        def child():
            if limit_file_size is not None:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_size, limit_file_size))

        return subprocess.run([self.paths.hack, "--add-to-list"],
                              env={"HOME": self.home, "PATH": "/usr/bin:/bin"},
                              capture_output=True, text=True, timeout=30, preexec_fn=child)

    def write(self, text, mode=0o644):
        with open(self.config, "w", newline="") as f:
            f.write(text)
        os.chmod(self.config, mode)

    def read(self, path=None):
        with open(path or self.config, newline="") as f:
            return f.read()

    def assert_only_the_file(self, *names):
        self.assertEqual(sorted(os.listdir(self.home)), sorted([".xscreensaver", *names]))

    def test_makes_the_file_from_the_system_list(self):
        with open(SYSTEM_DEFAULTS) as f:
            system = list_entries(f.read())
        self.assertTrue(system, f"no programs list in {SYSTEM_DEFAULTS}")
        for name, before in (("no file", None), ("empty file", "")):
            with self.subTest(name):
                if before is not None:
                    self.write(before)
                result = self.add()
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertIn("added", result.stdout)
                self.assertEqual(list_entries(self.read()), system + ["vintrella --root"])
                self.assert_only_the_file()
                os.remove(self.config)

    def test_keeps_every_other_byte_of_odd_files(self):
        cases = {
            "a list in the daemon's own form, with comments and other settings":
                ("# XScreenSaver Preferences File\ntimeout:\t0:05:00\n"
                 "! programs: not this one\nprograms:\t\t\\\n\t\tmaze --root\t\\n\\\n"
                 "- GL:\t\tsuperquadrics --root\t\\n\\\n\t\tdeco --root\t\\n\n\nlock:\tFalse\n",
                 "# XScreenSaver Preferences File\ntimeout:\t0:05:00\n"
                 "! programs: not this one\nprograms:\t\t\\\n\t\tmaze --root\t\\n\\\n"
                 "- GL:\t\tsuperquadrics --root\t\\n\\\n\t\tdeco --root\t\\n\\\n" + ENTRY +
                 "\n\nlock:\tFalse\n"),
            "a continuation at the end of the file, no newline":
                ("lock: False\nprograms: maze --root \\n deco --root\\",
                 "lock: False\nprograms: maze --root \\n deco --root \\n\\\n" + ENTRY + "\n"),
            "two backslashes at the end, which go on as one does":
                ("programs: maze\\\\\n  deco --root\n",
                 "programs: maze\\\\\n  deco --root \\n\\\n" + ENTRY + "\n"),
        }
        for name, (before, after) in cases.items():
            with self.subTest(name):
                self.write(before, mode=0o640)
                result = self.add()
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(self.read(), after)
                self.assertEqual(stat.S_IMODE(os.stat(self.config).st_mode), 0o640)
                self.assert_only_the_file()

    def test_already_listed_is_left_alone(self):
        # Listed and on: done already. Listed but switched off: not done, and how to switch it on.
        for text, status, needle in (
                ("programs: maze --root \\n\\\n  vintrella --root --count 9 \\n\n", 0, "already"),
                ("programs: \"Vintrella\" vintrella --root\n", 0, "already"),
                ("programs: - GL: /usr/libexec/xscreensaver/vintrella -root\n", 1,
                 "switched off; switch it on with vintrella --enable-in-list")):
            with self.subTest(text=text):
                self.write(text)
                before = os.stat(self.config)
                time.sleep(0.01)
                result = self.add()
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(needle, result.stdout + result.stderr)
                self.assertEqual(self.read(), text)
                after = os.stat(self.config)
                self.assertEqual((after.st_ino, after.st_mtime_ns),
                                 (before.st_ino, before.st_mtime_ns))

    def test_a_link_keeps_pointing_at_its_file(self):
        target = os.path.join(self.session.tmp, "dotfiles", "xscreensaver")
        os.makedirs(os.path.dirname(target))
        with open(target, "w") as f:
            f.write("programs: maze --root\n")
        os.symlink(target, self.config)
        result = self.add()
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(os.readlink(self.config), target)
        self.assertEqual(self.read(target), "programs: maze --root \\n\\\n" + ENTRY + "\n")
        self.assertEqual(os.listdir(os.path.dirname(target)), ["xscreensaver"])

    def test_what_it_cannot_change_gets_one_line(self):
        text = "programs: maze --root\n"
        cases = {
            "a read-only file": (lambda: self.write(text, mode=0o444), "is read-only"),
            "a folder in its place": (lambda: os.mkdir(self.config), "is not a regular file"),
            # The write fails halfway: the old file stays whole and the temporary one goes.
            "a failing write": (lambda: self.write(text), "cannot write"),
        }
        for name, (make, needle) in cases.items():
            with self.subTest(name):
                make()
                result = self.add(limit_file_size=len(text) if name == "a failing write" else None)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertIn(needle, result.stderr)
                self.assertTrue(result.stderr.startswith("vintrella: "), result.stderr)
                self.assert_only_the_file()
                if os.path.isdir(self.config):
                    os.rmdir(self.config)
                else:
                    self.assertEqual(self.read(), text)
                    os.chmod(self.config, 0o644)
                    os.remove(self.config)


class TheDaemonRunsIt(HackTestCase):
    def test_added_to_a_new_file_the_daemon_runs_it(self):
        if reason := why_no_daemon_here():
            self.skipTest(reason)
        session = self.session
        session.start_xvfb("320x240x24")
        daemon = SaverDaemon(session, self.paths.hack, None)
        self.addCleanup(daemon.stop)
        added = daemon.as_user([daemon.hack, "--add-to-list"])
        self.assertEqual((added.returncode, added.stderr), (0, ""))
        with open(daemon.config) as f:
            entries = list_entries(f.read())
        self.assertEqual(entries[-1], "vintrella --root")
        daemon.start()
        daemon.command("-select", str(len(entries)))
        # The daemon finds "vintrella" on its PATH: the tree's copy, unless a package put one
        # into /usr/libexec/xscreensaver, which it searches first.
        installed = "/usr/libexec/xscreensaver/vintrella"
        programs = [daemon.hack] + ([installed] if os.path.exists(installed) else [])
        (pid,) = wait_for("the daemon's vintrella",
                          lambda: [p for program in programs
                                   for p in xhack.processes_running(program)], 20)
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            self.assertEqual(f.read().split(b"\0")[1:-1], [b"--root"])
        daemon.command("-deactivate")
        wait_for("the hack to end", lambda: xhack.gone(pid), 10)
        daemon.stop()
        self.assertIn('forked "vintrella --root"', daemon.log_text())
        self.assertNotIn("vintrella:", daemon.log_text())


if __name__ == "__main__":
    xhack.main()
