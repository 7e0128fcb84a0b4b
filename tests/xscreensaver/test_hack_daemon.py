"""vintrella under the real XScreenSaver daemon (Debian's xscreensaver), on a private Xvfb, run
as an unprivileged user whose ~/.xscreensaver lists only vintrella: activated, it shows the
render's tick states; deactivated, the hack is gone."""

import os
import re
import sys
import time

import xhack
from saver_daemon import SaverDaemon, why_no_daemon_here
from xhack import HackTestCase, wait_for, watch_states

SCREEN = (400, 300)
COUNT, SIZE, SPEED = 2, 40, 20
SETTINGS = f"--count {COUNT} --size {SIZE} --speed {SPEED}"
ARGUMENTS = [f"--root {SETTINGS}", f"--root {SETTINGS} --background desktop"]


class UnderTheDaemon(HackTestCase):
    def setUp(self):
        super().setUp()
        self.daemon = SaverDaemon(self.session, self.paths.hack, ARGUMENTS)
        self.addCleanup(self.daemon.stop)

    def run_hack(self, activate, states):
        """Activates the daemon, checks the screen against the states, deactivates it and checks
        that the hack has ended."""
        started = time.monotonic()
        self.daemon.command(*activate)
        (pid,) = wait_for("the daemon's hack", self.daemon.hacks, 20)
        with open(f"/proc/{pid}/environ", "rb") as f:
            environment = dict(item.split(b"=", 1) for item in f.read().split(b"\0") if item)
        self.assertIn(b"XSCREENSAVER_WINDOW", environment)
        # The daemon's window covers the screen: the screen is what the hack shows.
        watch_states(self.session, states, started, SPEED, COUNT)
        self.daemon.command("-deactivate")
        wait_for("the hack to end", lambda: xhack.gone(pid), 10)
        self.assertEqual(self.daemon.hacks(), [])

    def test_activate_shows_the_render_states_and_deactivate_ends_the_hack(self):
        width, height = SCREEN
        self.session.start_xvfb(f"{width}x{height}x24")
        self.session.tool("root-pattern")
        _, desktop = self.session.shot(label="desktop")
        self.daemon.start()

        black = self.session.render_states(os.path.join(self.session.tmp, "black"), width,
                                           height, COUNT, SIZE, ticks=80)
        with self.subTest("black, the first program"):
            self.run_hack(["-activate"], black)
        # Over the desktop the daemon grabbed before it blanked the screen.
        over_desktop = self.session.render_states(os.path.join(self.session.tmp, "desktop"),
                                                  width, height, COUNT, SIZE, ticks=80,
                                                  picture=desktop)
        with self.subTest("desktop, the second program"):
            self.run_hack(["-select", "2"], over_desktop)

        self.daemon.stop()
        log = self.daemon.log_text()
        self.assertNotIn("vintrella:", log, "the hack complained")
        # The daemon ran the tree's two vintrella programs, and no other hack.
        forked = re.findall(r'forked "([^"]*)"', log)
        self.assertEqual([f for f in forked if f != "xscreensaver-gl-visual"],
                         self.daemon.programs, log)


class WithoutTheDesktopGrab(HackTestCase):
    """With the daemon's "Grab Desktop Images" off, the user's privacy setting, the desktop is
    never shown, even with --background desktop and on a locked screen: black and crystals, and
    one line in the daemon's log to say why."""

    def test_black_and_crystals_only(self):
        width, height = SCREEN
        for command in ("-activate", "-lock"):
            with self.subTest(command=command):
                self.session.start_xvfb(f"{width}x{height}x24")
                self.session.tool("root-pattern")
                daemon = SaverDaemon(self.session, self.paths.hack,
                                     [f"--root {SETTINGS} --background desktop"], grab=False)
                self.addCleanup(daemon.stop)
                daemon.start()
                black = self.session.render_states(
                    os.path.join(self.session.tmp, f"black{command}"), width, height, COUNT,
                    SIZE, ticks=80)
                started = time.monotonic()
                daemon.command(command)
                (pid,) = wait_for("the daemon's hack", daemon.hacks, 20)
                watch_states(self.session, black, started, SPEED, COUNT)
                # A locked screen asks for a password to deactivate; ending the daemon ends all.
                daemon.stop()
                wait_for("the hack to end", lambda: xhack.gone(pid), 10)
                # Said once, in the daemon's log: why the background is black.
                lines = [line for line in daemon.log_text().splitlines()
                         if line.startswith("vintrella:")]
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("the background is black", lines[0])


# The exit status that tells CTest this machine cannot run the test (SKIP_RETURN_CODE).
CANNOT_RUN_HERE = 77

if __name__ == "__main__":
    if reason := why_no_daemon_here():
        print(f"hack_daemon: cannot run here: {reason}")
        sys.exit(CANNOT_RUN_HERE)
    xhack.main()
