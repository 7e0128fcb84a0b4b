"""vintrella under the real XScreenSaver daemon (Debian's xscreensaver), on a private Xvfb, run
as an unprivileged user whose ~/.xscreensaver lists only vintrella: activated, it shows the
render's tick states; deactivated, the hack is gone."""

import os
import re
import struct
import subprocess
import sys
import time
import zlib

import xhack
from saver_daemon import SaverDaemon, why_no_daemon_here, write_uniform_png
from xhack import HackTestCase, tick_seconds, wait_for, watch_states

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


class WithTheDesktopGrab(HackTestCase):
    """With "Grab Desktop Images" on, a locked screen too shows the hack over the desktop that
    the daemon grabbed before it locked."""

    def test_locked_over_the_desktop(self):
        width, height = SCREEN
        self.session.start_xvfb(f"{width}x{height}x24")
        self.session.tool("root-pattern")
        _, desktop = self.session.shot(label="desktop")
        daemon = SaverDaemon(self.session, self.paths.hack,
                             [f"--root {SETTINGS} --background desktop"], grab=True, lock=True)
        self.addCleanup(daemon.stop)
        daemon.start()
        over_desktop = self.session.render_states(os.path.join(self.session.tmp, "desktop"),
                                                  width, height, COUNT, SIZE, ticks=80,
                                                  picture=desktop)
        started = time.monotonic()
        daemon.command("-lock")
        (pid,) = wait_for("the daemon's hack", daemon.hacks, 20)
        watch_states(self.session, over_desktop, started, SPEED, COUNT)
        daemon.stop()
        wait_for("the hack to end", lambda: xhack.gone(pid), 10)
        self.assertNotIn("vintrella:", daemon.log_text(), "the hack complained")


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


def png_pixels(path):
    """The (red, green, blue) pixels of an 8-bit RGB PNG such as x_test_tool's shots."""
    with open(path, "rb") as f:
        data = f.read()
    position, idat, width, height = 8, b"", 0, 0
    while position < len(data):
        (length,) = struct.unpack(">I", data[position:position + 4])
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 2), f"{path}: not 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    raw = zlib.decompress(idat)
    stride = 3 * width
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, corner = previous[i], previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc
                                      else corner)) & 0xFF
        rows.append(line)
        previous = line
    return [tuple(row[i:i + 3]) for row in rows for i in range(0, stride, 3)]


def pattern_share(path):
    """How much of a shot is the root pattern's colours (red even, green odd), which neither
    black nor the crystals are."""
    pixels = png_pixels(path)
    return sum(1 for r, g, _ in pixels if r % 2 == 0 and g % 2 == 1) / len(pixels)


def preview_hack(daemon):
    """The hack that the settings program runs in its preview, and the window it gives it: the
    one with --window-id, and the variable set too."""
    for pid in daemon.hacks():
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read().decode().split("\0")
            with open(f"/proc/{pid}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except FileNotFoundError:
            continue
        if "--window-id" in args[:-1] and any(e.startswith(b"XSCREENSAVER_WINDOW=")
                                              for e in environment):
            return pid, args[args.index("--window-id") + 1]
    return None


def visible_part(session, window):
    """The part of the screen that a mapped window covers, as (x, y, width, height); None while it
    is unmapped (the image loader unmaps it for a moment to grab what lies under it)."""
    out = subprocess.run(["xwininfo", "-id", window], env=session.env(), capture_output=True,
                         text=True).stdout
    values = {key.strip(): value.strip() for key, _, value in
              (line.partition(":") for line in out.splitlines()) if value}
    if values.get("Map State") != "IsViewable":
        return None
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    width, height = int(values["Width"]), int(values["Height"])
    screen_width, screen_height = (int(v) for v in session_screen(session))
    width, height = min(width, screen_width - x), min(height, screen_height - y)
    return (x, y, width, height) if width > 0 and height > 0 else None


def session_screen(session):
    out = subprocess.run(["xdpyinfo"], env=session.env(), capture_output=True, text=True,
                         check=True).stdout
    return re.search(r"dimensions:\s+(\d+)x(\d+)", out).groups()


class InTheSettingsPreview(HackTestCase):
    """xscreensaver-settings runs the selected hack in its preview with --window-id and
    XSCREENSAVER_WINDOW set: the desktop shows there exactly when "Grab Desktop Images" is on."""

    def test_the_desktop_shows_only_with_grabbing_on(self):
        for grab in (True, False):
            with self.subTest(grab=grab):
                self.session.close(True)
                self.session = xhack.Session(f"{self.id()}.{grab}", self.paths)
                session = self.session
                session.start_xvfb("800x600x24")
                session.tool("root-pattern")
                daemon = SaverDaemon(session, self.paths.hack,
                                     [f"--root {SETTINGS} --background desktop"], grab=grab)
                self.addCleanup(daemon.stop)
                daemon.start()
                err_path = os.path.join(session.artifacts, "settings.err")
                with open(err_path, "wb") as err:
                    settings = subprocess.Popen(
                        ["xscreensaver-settings"], env=daemon.env(), user=daemon.user.uid,
                        group=daemon.user.gid, extra_groups=[], cwd=daemon.home,
                        stdin=subprocess.DEVNULL, stdout=err, stderr=err)
                try:
                    pid, window = wait_for("the preview's hack",
                                           lambda: preview_hack(daemon), 30)
                    region = wait_for("the preview on the screen",
                                      lambda: visible_part(session, window), 20)
                    if grab:
                        wait_for("the desktop in the preview",
                                 lambda: pattern_share(session.shot(region=region,
                                                                    label="preview")[1]) > 0.5,
                                 20)
                    else:
                        def said():
                            with open(err_path, errors="replace") as f:
                                return "vintrella: the background is black" in f.read()
                        wait_for("the hack's line on black", said, 20)
                        # Once it has said so, it has shown its start: black and crystals.
                        for _ in range(3):
                            _, shot = session.shot(region=region, label="preview")
                            self.assertLess(pattern_share(shot), 0.01, shot)
                            time.sleep(tick_seconds(SPEED))
                finally:
                    settings.terminate()
                    settings.wait(timeout=10)
                wait_for("the preview's hack to end", lambda: xhack.gone(pid), 10)
                daemon.stop()


class WithRandomImages(HackTestCase):
    """With "Choose Random Images" from a folder of two pictures and grabbing off, the hack shows
    one of the two, covering the whole screen, under the crystals: never the desktop."""

    # Of a size the daemon's file chooser takes (at least 500 x 500), and square, so that
    # covering a 4:3 screen cuts it and fitting it would leave black bars.
    PICTURES = {"red": (200, 40, 30), "blue": (30, 40, 200)}

    def test_one_of_the_pictures_covers_the_screen(self):
        width, height = SCREEN
        session = self.session
        session.start_xvfb(f"{width}x{height}x24")
        session.tool("root-pattern")
        folder = os.path.join(session.tmp, "pictures")
        os.makedirs(folder)
        os.chmod(session.tmp, 0o755)
        covered = {}
        for name, rgb in self.PICTURES.items():
            write_uniform_png(os.path.join(folder, f"{name}.png"), 600, 600, rgb)
            covered[name] = os.path.join(session.tmp, f"{name}-screen.png")
            write_uniform_png(covered[name], width, height, rgb)
        os.chmod(folder, 0o755)
        # A crystal a second: the first screen, the picture alone, is there to be seen.
        speed = 1
        daemon = SaverDaemon(session, self.paths.hack,
                             [f"--root --count {COUNT} --size {SIZE} --speed {speed} "
                              "--background desktop"], grab=False, images=folder)
        self.addCleanup(daemon.stop)
        daemon.start()
        digests = {session.tool("digest", str(width), str(height), path).split()[0]: name
                   for name, path in covered.items()}
        started = time.monotonic()
        daemon.command("-activate")
        (pid,) = wait_for("the daemon's hack", daemon.hacks, 20)
        shown = wait_for("one of the pictures over the whole screen",
                         lambda: digests.get(session.shot(label="start")[0]), 30)
        states = session.render_states(os.path.join(session.tmp, shown), width, height, COUNT,
                                       SIZE, ticks=12, picture=covered[shown])
        watch_states(session, states, started, speed, COUNT, min_states=3)
        daemon.stop()
        wait_for("the hack to end", lambda: xhack.gone(pid), 10)
        self.assertNotIn("vintrella:", daemon.log_text(), "the hack complained")


# The exit status that tells CTest this machine cannot run the test (SKIP_RETURN_CODE).
CANNOT_RUN_HERE = 77

if __name__ == "__main__":
    if reason := why_no_daemon_here():
        print(f"hack_daemon: cannot run here: {reason}")
        sys.exit(CANNOT_RUN_HERE)
    xhack.main()
