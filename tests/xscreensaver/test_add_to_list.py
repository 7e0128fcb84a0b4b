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
kListed = "vintrella --root"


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


# Neutral lines at the top of the table's files, so that the daemon blanks without fading.
QUICK = "fade: False\nunfade: False\n"


def entries_run(daemon, positions):
    """What the daemon runs for each entry of its list at these 1-based positions, in order,
    from its own log: it reads its list afresh at each blanking, and -select N runs entry N."""
    ran = []
    for position in positions:
        before = len(forked(daemon))
        daemon.command("-select", str(position))
        ran.append(wait_for(f"the daemon to run entry {position}",
                            lambda: forked(daemon)[before:], 30)[0])
    daemon.command("-deactivate")
    # The next blanking starts a new xscreensaver-gfx, which reads the file again.
    wait_for("the daemon to unblank", lambda: not daemon_gfx(daemon), 30)
    return ran


def forked(daemon):
    return [command for command in re.findall(r'forked "([^"]*)" in pid', daemon.log_text())
            if command != "xscreensaver-gl-visual"]


def daemon_gfx(daemon):
    """The daemon's xscreensaver-gfx, which runs while the screen is blanked."""
    found = []
    for pid in xhack.children_of(daemon.process.pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"xscreensaver-gfx" in f.read():
                    found.append(pid)
        except OSError:
            pass  # gone meanwhile
    return found


def system_list():
    with open(SYSTEM_DEFAULTS) as f:
        return [re.sub(r'^-?\s*(\S+:\s)?\s*("[^"]*"\s*)?', "", e) for e in list_entries(f.read())]


class TheDaemonReadsTheList(HackTestCase):
    """Each file of the table before and after a list job, as the real daemon reads it: the old
    list plus exactly one "vintrella --root" at its end, or the file byte for byte as it was and a
    status that says so."""

    def setUp(self):
        super().setUp()
        if reason := why_no_daemon_here():
            self.skipTest(reason)
        self.session.start_xvfb("320x240x24")
        self.daemon = SaverDaemon(self.session, self.paths.hack, None)
        self.addCleanup(self.daemon.stop)
        self.daemon.start()

    def put(self, text):
        config = self.daemon.config
        if os.path.lexists(config):
            os.remove(config)
        if text is not None:
            with open(config, "w", newline="") as f:
                f.write(text)
            os.chown(config, self.daemon.user.uid, self.daemon.user.gid)

    def contents(self):
        if not os.path.exists(self.daemon.config):
            return None
        with open(self.daemon.config, "rb") as f:
            return f.read()

    def check(self, name, text, old, job="--add-to-list", outcome="added"):
        """old: the list the daemon reads in text, by its commands; "system" for the daemon's
        own. outcome: "added", "removed", "as it was" (status 0, file unchanged) or "refused"."""
        with self.subTest(name):
            system = system_list()
            if old == "system":
                old, positions = system, [1, 2, len(system)]
            else:
                positions = list(range(1, len(old) + 1))
            self.put(text)
            self.assertEqual(entries_run(self.daemon, positions), [old[p - 1] for p in positions],
                             "the daemon reads another list than the table says")
            before = self.contents()
            result = self.daemon.as_user([self.daemon.hack, job])
            after = self.contents()
            if outcome in ("as it was", "refused"):
                self.assertEqual(after, before, "the file changed")
                self.assertEqual(result.returncode, 0 if outcome == "as it was" else 1,
                                 result.stdout + result.stderr)
                return result
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            new = old + [kListed] if outcome == "added" else [e for e in old if e != kListed]
            checked = positions + [len(new)] if outcome == "added" else range(1, len(new) + 1)
            self.assertEqual(entries_run(self.daemon, checked), [new[p - 1] for p in checked])
            return result

    def test_the_daemon_reads_the_edited_list(self):
        a, b, c = "qix --root --count 1", "qix --root --count 2", "qix --root --count 3"
        table = [
            ("no file", None, "system"),
            ("an empty file", "", "system"),
            ("a list", QUICK + f"programs: {a} \\n\\\n  {b} \\n\n", [a, b]),
            ("Programs with a capital P", QUICK + f"Programs: {a} \\n {b}\n", [a, b]),
            ("blanks before the key", QUICK + f" \tPROGRAMS:{a}\n", [a]),
            ("xscreensaver.programs, which the daemon ignores",
             QUICK + f"xscreensaver.programs: {a}\n", "system"),
            ("XScreenSaver.programs", QUICK + f"XScreenSaver.programs: {a}\n", "system"),
            ("*programs", QUICK + f"*programs: {a}\n", "system"),
            ("a blank before the colon", QUICK + f"programs : {a}\n", "system"),
            ("programs after a comment that goes on", QUICK + f"! note \\\nprograms: {a}\n",
             "system"),
            ("two lists, the last read", QUICK + f"programs: {a}\nprograms: {b} \\n {c}\n", [b, c]),
            ("vintrella in a list not read", QUICK + f"programs: vintrella --root\nprograms: {a}\n",
             [a]),
            ("an empty last list", QUICK + f"programs: {a}\nprograms:\n", "system"),
            ("a continuation at the end, no newline", QUICK + f"programs: {a} \\n {b}\\", [a, b]),
            # The backslash left of the two escapes the "o" after it, as any other character.
            ("two backslashes at a line's end", QUICK + f"programs: {a} \\n qix --ro\\\\\not\n",
             [a, "qix --root"]),
            ("carriage returns", QUICK.replace("\n", "\r\n") + f"programs: {a} \\n {b}\r\n",
             [a, b]),
            ("switched off and a visual", QUICK + f"programs: - GL: {a} \\n {b}\n", [a, b]),
        ]
        for name, text, old in table:
            self.check(name, text, old)

    def test_listed_already_changes_nothing(self):
        a = "qix --root --count 1"
        for name, text, old, status in (
                ("under a name", QUICK + f'programs: {a} \\n "Vintrella" vintrella --root\n',
                 [a, kListed], "as it was"),
                ("with options", QUICK + f"programs: vintrella --root --count 9 \\n {a}\n",
                 ["vintrella --root --count 9", a], "as it was"),
                ("switched off", QUICK + f"programs: {a} \\n - vintrella --root\n",
                 [a, kListed], "refused")):
            result = self.check(name, text, old, outcome=status)
            if status == "refused":
                self.assertIn("switched off; switch it on with vintrella --enable-in-list",
                              result.stderr)

    def test_switched_on_and_taken_out(self):
        a = "qix --root --count 1"
        text = QUICK + f"programs: {a} \\n\\\n - vintrella --root \\n\\\n  maze --root\n"
        self.put(text)
        result = self.daemon.as_user([self.daemon.hack, "--enable-in-list"])
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        with open(self.daemon.config) as f:
            self.assertEqual(f.read(), text.replace(" - vintrella", "  vintrella"))
        self.check("taken out", text, [a, kListed, "maze --root"], "--remove-from-list", "removed")
        with open(self.daemon.config) as f:
            self.assertEqual(f.read(), QUICK + f"programs: {a} \\n\\\n  maze --root\n")
        self.check("taken out of a list it is not in", self.contents().decode(),
                   [a, "maze --root"], "--remove-from-list", "as it was")

    def test_refused_while_the_settings_program_is_open(self):
        text = QUICK + "programs: qix --root\n"
        self.put(text)
        daemon = self.daemon
        settings = subprocess.Popen(["xscreensaver-settings"], env=daemon.env(),
                                    user=daemon.user.uid, group=daemon.user.gid, extra_groups=[],
                                    cwd=daemon.home, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for("the settings window", lambda: "XScreenSaver" in subprocess.run(
                ["xwininfo", "-root", "-tree"], env=daemon.env(), capture_output=True,
                text=True).stdout, 30)
            for job in ("--add-to-list", "--enable-in-list"):
                with self.subTest(job):
                    before = self.contents()
                    result = daemon.as_user([daemon.hack, job])
                    self.assertEqual((result.returncode, result.stdout, result.stderr),
                                     (1, "", "vintrella: close xscreensaver-settings first: "
                                             "it would write its own list over this one\n"))
                    self.assertEqual(self.contents(), before)
        finally:
            settings.terminate()
            settings.wait(timeout=10)
        result = daemon.as_user([daemon.hack, "--add-to-list"])
        self.assertEqual((result.returncode, result.stderr), (0, ""))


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
        # The daemon's xscreensaver-gfx may take its stop signal up to 5 s late when the stop
        # comes just after it started the hack (seen in 3 of 50 runs beside each other); the
        # hack ends only then, and a loaded machine adds to that.
        daemon.command("-deactivate")
        wait_for("the hack to end", lambda: xhack.gone(pid), 30)
        daemon.stop()
        self.assertIn('forked "vintrella --root"', daemon.log_text())
        self.assertNotIn("vintrella:", daemon.log_text())


if __name__ == "__main__":
    xhack.main()
