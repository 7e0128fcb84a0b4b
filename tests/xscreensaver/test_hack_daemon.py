"""vintrella under the real XScreenSaver daemon (Debian's xscreensaver), on a private Xvfb, run
as an unprivileged user whose ~/.xscreensaver lists only vintrella: activated, it shows the
render's tick states; deactivated, the hack is gone."""

import os
import pwd
import shutil
import subprocess
import time

import xhack
from xhack import HackTestCase, RenderStates, wait_for, watch_states

SCREEN = (400, 300)
COUNT, SIZE, SPEED = 2, 40, 20
SETTINGS = f"--count {COUNT} --size {SIZE} --speed {SPEED}"

# The daemon refuses to run as root; "nobody" is on every Debian system.
FALLBACK_USER = "vintrella-saver"

CONFIG = f"""\
mode: one
selected: 0
timeout: 0:30:00
cycle: 0:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: \\
  vintrella --root {SETTINGS} \\n\\
  vintrella --root {SETTINGS} --background desktop \\n
"""


class SaverUser:
    """An unprivileged account for the daemon: ourselves when we are not root, else "nobody",
    else one made for the test and removed after it."""

    def __init__(self):
        self.created = None
        if os.geteuid() != 0:
            entry = pwd.getpwuid(os.geteuid())
        else:
            try:
                entry = pwd.getpwnam("nobody")
            except KeyError:
                subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                                "/usr/sbin/nologin", FALLBACK_USER], check=True)
                self.created = FALLBACK_USER
                entry = pwd.getpwnam(FALLBACK_USER)
        self.uid, self.gid, self.name = entry.pw_uid, entry.pw_gid, entry.pw_name

    def remove(self):
        if self.created:
            subprocess.run(["userdel", self.created], check=True)


class UnderTheDaemon(HackTestCase):
    def setUp(self):
        super().setUp()
        self.user = SaverUser()
        self.addCleanup(self.user.remove)
        root = os.path.join(self.session.tmp, "saver")
        self.home = os.path.join(root, "home")
        self.bin = os.path.join(root, "bin")
        os.makedirs(self.home)
        os.makedirs(self.bin)
        # Our build tree may be closed to the user: the hack goes where the user can run it.
        self.hack = os.path.join(self.bin, "vintrella")
        shutil.copy(xhack.PATHS.hack, self.hack)
        for path in (self.session.tmp, root, self.bin, self.hack):
            os.chmod(path, 0o755)
        with open(os.path.join(self.home, ".xscreensaver"), "w") as f:
            f.write(CONFIG)
        self.log = os.path.join(self.home, "xscreensaver.log")
        for path in (self.home, os.path.join(self.home, ".xscreensaver")):
            os.chown(path, self.user.uid, self.user.gid)
        self.daemon = None

    def tearDown(self):
        if self.daemon:
            self.stop_daemon()
        if os.path.exists(self.log):
            shutil.copy(self.log, self.session.artifacts)

    def user_env(self):
        return {"HOME": self.home, "DISPLAY": self.session.display, "LANG": "C.UTF-8",
                "PATH": f"{self.bin}:/usr/bin:/bin", "USER": self.user.name,
                "LOGNAME": self.user.name}

    def as_user(self, args, **kwargs):
        return subprocess.run(args, env=self.user_env(), user=self.user.uid,
                              group=self.user.gid, extra_groups=[], capture_output=True,
                              text=True, timeout=30, **kwargs)

    def command(self, *args):
        result = self.as_user(["xscreensaver-command", *args])
        self.assertEqual(result.returncode, 0, result.stderr)

    def start_daemon(self):
        with open(os.path.join(self.session.artifacts, "daemon.err"), "wb") as err:
            self.daemon = subprocess.Popen(
                ["xscreensaver", "--no-splash", "--log", self.log], env=self.user_env(),
                user=self.user.uid, group=self.user.gid, extra_groups=[], cwd=self.home,
                stdin=subprocess.DEVNULL, stdout=err, stderr=err)
        wait_for("the daemon to answer",
                 lambda: self.as_user(["xscreensaver-command", "-time"]).returncode == 0, 30,
                 interval=0.1)

    def stop_daemon(self):
        helpers = xhack.children_of(self.daemon.pid)
        if self.daemon.poll() is None:
            self.as_user(["xscreensaver-command", "-exit"])
            try:
                self.daemon.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait(timeout=10)
        try:
            wait_for("the daemon's helpers to end",
                     lambda: all(xhack.gone(p) for p in helpers), 10)
        finally:
            for pid in helpers:
                if not xhack.gone(pid):
                    os.kill(pid, 9)
        self.daemon = None

    def run_hack(self, activate, states):
        """Activates the daemon, checks the screen against the states, deactivates it and checks
        that the hack has ended."""
        started = time.monotonic()
        self.command(*activate)
        (pid,) = wait_for("the daemon's hack", lambda: xhack.processes_running(self.hack), 20)
        with open(f"/proc/{pid}/environ", "rb") as f:
            environment = dict(item.split(b"=", 1) for item in f.read().split(b"\0") if item)
        self.assertIn(b"XSCREENSAVER_WINDOW", environment)
        # The daemon's window covers the screen: the screen is what the hack shows.
        watch_states(self.session, states, started, SPEED, COUNT)
        self.command("-deactivate")
        wait_for("the hack to end", lambda: xhack.gone(pid), 10)
        self.assertEqual(xhack.processes_running(self.hack), [])

    def test_activate_shows_the_render_states_and_deactivate_ends_the_hack(self):
        width, height = SCREEN
        self.session.start_xvfb(f"{width}x{height}x24")
        self.session.tool("root-pattern")
        _, desktop = self.session.shot(label="desktop")
        self.start_daemon()

        black = RenderStates(os.path.join(self.session.tmp, "black"), width, height, COUNT, SIZE,
                             ticks=80)
        with self.subTest("black, the first program"):
            self.run_hack(["-activate"], black)
        # Over the desktop the daemon grabbed before it blanked the screen.
        over_desktop = RenderStates(os.path.join(self.session.tmp, "desktop"), width, height,
                                    COUNT, SIZE, ticks=80, picture=desktop)
        with self.subTest("desktop, the second program"):
            self.run_hack(["-select", "2"], over_desktop)

        self.stop_daemon()
        with open(self.log, errors="replace") as f:
            log = f.read()
        self.assertNotIn("vintrella:", log, "the hack complained")
        self.assertIn('forked "vintrella --root', log)


if __name__ == "__main__":
    xhack.main()
