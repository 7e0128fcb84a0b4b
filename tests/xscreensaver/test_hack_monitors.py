"""vintrella on two monitors of different sizes under the real XScreenSaver daemon, which runs a
hack on each monitor, each on a window of its own: each window shows the render's states at its
own size, over black and over its own monitor's part of the desktop."""

import os
import subprocess
import sys
import time

import xhack
from saver_daemon import SaverDaemon, why_no_daemon_here
from xhack import HackTestCase, wait_for, watch_states

SCREEN = (720, 300)
# Side by side, of different sizes: the right one leaves part of the screen to neither.
MONITORS = {"left": (0, 0, 400, 300), "right": (400, 0, 320, 240)}
COUNT, SIZE, SPEED = 2, 40, 20
SETTINGS = f"--count {COUNT} --size {SIZE} --speed {SPEED}"
MONITOR_TOOL = None  # given on the command line


def saver_windows(session, daemon):
    """The daemon's hacks by the place of the window each draws on: {(x, y, w, h): window}."""
    windows = {}
    for pid in daemon.hacks():
        with open(f"/proc/{pid}/environ", "rb") as f:
            environment = dict(item.split(b"=", 1) for item in f.read().split(b"\0") if item)
        window = environment[b"XSCREENSAVER_WINDOW"].decode()
        out = subprocess.run(["xwininfo", "-id", window], env=session.env(), check=True,
                             capture_output=True, text=True).stdout
        values = {key.strip(): value.strip() for key, _, value in
                  (line.partition(":") for line in out.splitlines()) if value}
        place = tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                               "Width", "Height"))
        windows[place] = window
    return windows


class OnTwoMonitors(HackTestCase):
    def test_each_monitor_shows_the_states_at_its_size_over_its_own_desktop(self):
        session = self.session
        session.start_xvfb(f"{SCREEN[0]}x{SCREEN[1]}x24")
        subprocess.run([MONITOR_TOOL, *(str(v) for name, place in MONITORS.items()
                                        for v in (name, *place))],
                       env=session.env(), check=True, capture_output=True)
        session.tool("root-pattern")
        # Each monitor's own part of the desktop, as the daemon grabs it before it blanks.
        pictures = {name: session.shot(region=place, label=f"desktop-{name}")[1]
                    for name, place in MONITORS.items()}
        daemon = SaverDaemon(session, self.paths.hack,
                             [f"--root {SETTINGS}", f"--root {SETTINGS} --background desktop"])
        self.addCleanup(daemon.stop)
        daemon.start()
        for background, command in (("black", ["-activate"]), ("desktop", ["-select", "2"])):
            with self.subTest(background=background):
                states = {name: session.render_states(
                    os.path.join(session.tmp, f"{background}-{name}"), place[2], place[3],
                    COUNT, SIZE, ticks=120,
                    picture=pictures[name] if background == "desktop" else None)
                    for name, place in MONITORS.items()}
                started = time.monotonic()
                old = set(daemon.hacks())
                daemon.command(*command)
                windows = wait_for("a new hack on each monitor",
                                   lambda: len(set(daemon.hacks()) - old) == len(MONITORS)
                                   and len(daemon.hacks()) == len(MONITORS)
                                   and saver_windows(session, daemon), 20)
                self.assertEqual(sorted(windows), sorted(MONITORS.values()))
                for name, place in MONITORS.items():
                    watch_states(session, states[name], started, SPEED, COUNT,
                                 drawable=windows[place])
        daemon.stop()
        log = daemon.log_text()
        self.assertIn("screens in use: 2", log)
        self.assertNotIn("vintrella:", log, "the hack complained")


# The exit status that tells CTest this machine cannot run the test (SKIP_RETURN_CODE).
CANNOT_RUN_HERE = 77

if __name__ == "__main__":
    if reason := why_no_daemon_here():
        print(f"hack_monitors: cannot run here: {reason}")
        sys.exit(CANNOT_RUN_HERE)
    if "--monitor-tool" not in sys.argv[:-1]:
        sys.exit("usage: test_hack_monitors.py --monitor-tool PATH [xhack options]")
    at = sys.argv.index("--monitor-tool")
    MONITOR_TOOL = os.path.abspath(sys.argv[at + 1])
    del sys.argv[at:at + 2]
    xhack.main()
