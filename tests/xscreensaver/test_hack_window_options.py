"""The options every XScreenSaver hack takes, with one dash or two: its own window (--window),
its place and size (--geometry), the visual (--visual), --install, --sync and the frame-rate line
(--fps); --mono and --delay refused with the reason. In a plain window the hack runs until the
window is closed or q or Escape is pressed, as Debian's hacks do; only --fullscreen, which stands
for the saver, ends on the saver's input rule."""

import os
import re
import signal
import subprocess
import time

from xhack import HackTestCase, tick_seconds, wait_for, watch_states

END_TIMEOUT = 1.0
SCREEN_TIMEOUT = 20
COUNT, SIZE, SPEED = 2, 40, 20
SETTINGS = ["--count", str(COUNT), "--size", str(SIZE), "--speed", str(SPEED)]


def window_info(session, window):
    """xwininfo's facts about a window: place, size, visual id and class."""
    which = ["-root"] if window == "root" else ["-id", window]
    out = subprocess.run(["xwininfo", *which], env=session.env(), check=True,
                         capture_output=True, text=True, timeout=30).stdout

    def field(label):
        return re.search(label + r":\s*(\S+)", out).group(1)

    return {"x": int(field("Absolute upper-left X")), "y": int(field("Absolute upper-left Y")),
            "width": int(field("Width")), "height": int(field("Height")),
            "visual": int(field("Visual"), 16), "class": field("Visual Class")}


class WindowOptions(HackTestCase):
    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.session.env(), check=True)

    def hack_window(self, hack):
        return wait_for("the hack's window", lambda: subprocess.run(
            ["xdotool", "search", "--pid", str(hack.pid)], env=self.session.env(),
            capture_output=True, text=True).stdout.split(), SCREEN_TIMEOUT)[0]

    def states(self, width, height, as_screen=False):
        return self.session.render_states(os.path.join(self.session.tmp, f"states-{width}"),
                                          width, height, COUNT, SIZE, ticks=80,
                                          as_screen=as_screen)

    def stop(self, hack):
        self.assertTrue(hack.running(), hack.stderr())
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)

    def test_one_dash_or_two_draws_the_render_states(self):
        self.session.start_xvfb("320x240x24")
        states = self.states(160, 120)
        for dashes in ("-", "--"):
            with self.subTest(dashes=dashes):
                started = time.monotonic()
                hack = self.session.start_hack(
                    *[dashes + option for option in ("root", "window", "install", "sync")],
                    dashes + "visual", "default", dashes + "geometry", "160x120+0+0", *SETTINGS)
                window = self.hack_window(hack)
                watch_states(self.session, states, started, SPEED, COUNT, drawable=window)
                self.stop(hack)

    def test_geometry_places_and_sizes_the_window(self):
        self.session.start_xvfb("320x240x24")
        cases = {"200x150+30+20": (30, 20, 200, 150), "100x80-0-0": (220, 160, 100, 80),
                 "+10+5": (10, 5, 320, 240)}
        for geometry, (x, y, width, height) in cases.items():
            with self.subTest(geometry=geometry):
                hack = self.session.start_hack("--geometry", geometry, *SETTINGS)
                window = self.hack_window(hack)
                info = wait_for("the window in place", lambda: (
                    lambda i: i if (i["x"], i["y"]) == (x, y) else None)(
                        window_info(self.session, window)), SCREEN_TIMEOUT)
                self.assertEqual((info["width"], info["height"]), (width, height))
                self.stop(hack)

    def test_visual_by_class_and_by_id(self):
        session = self.session
        session.start_xvfb("320x240x16")
        default = window_info(session, "root")
        cases = {"TrueColor": None, hex(default["visual"]): default["visual"],
                 str(default["visual"]): default["visual"]}
        for visual, expected in cases.items():
            with self.subTest(visual=visual):
                hack = session.start_hack("--visual", visual, "--geometry", "160x120", *SETTINGS)
                info = window_info(session, self.hack_window(hack))
                self.assertEqual(info["class"], "TrueColor")
                if expected is not None:
                    self.assertEqual(info["visual"], expected)
                self.assertTrue(hack.running(), hack.stderr())
                hack.popen.send_signal(signal.SIGTERM)
                self.assertEqual(hack.wait_exit(END_TIMEOUT), -signal.SIGTERM, hack.stderr())
        # A visual the server does not have: one line, and nothing drawn.
        before = session.top_windows()
        result = subprocess.run([self.paths.hack, "--visual", "0x7777"], env=session.env(),
                                capture_output=True, text=True, timeout=10)
        self.assertEqual((result.returncode, result.stderr),
                         (1, "vintrella: there is no visual 0x7777 on this screen\n"))
        self.assertEqual(session.top_windows(), before)

    def test_fps_draws_a_line_in_the_corner_over_the_render_states(self):
        session = self.session
        session.start_xvfb("320x240x24")
        width, height, line = 320, 240, 24
        states = self.states(width, height)
        above = {}
        out = subprocess.run([self.paths.tool, "region-digest", str(width), str(height), "0", "0",
                              str(width), str(height - line)]
                             + [states.file(t) for t in range(states.ticks + 1)],
                             check=True, capture_output=True, text=True).stdout
        for tick, row in enumerate(out.splitlines()):
            above.setdefault(row.split()[0], tick)
        hack = session.start_hack("--fullscreen", "--fps", *SETTINGS)
        started = time.monotonic()
        seen = []
        while len(set(seen)) < 4:
            self.assertLess(time.monotonic() - started, states.ticks * tick_seconds(SPEED) / 2)
            digest, path = session.shot("root", (0, 0, width, height - line), label="above")
            if digest in above:
                seen.append(above[digest])
            time.sleep(tick_seconds(SPEED) / 2)
        # The corner has the line's pure white, which no crystal and no black screen has.
        _, corner = session.shot("root", (0, height - line, 120, line), label="corner")
        ppm = subprocess.run(["convert", corner, "-depth", "8", "rgb:-"], check=True,
                             capture_output=True).stdout
        pixels = [ppm[i:i + 3] for i in range(0, len(ppm), 3)]
        self.assertIn(b"\xff\xff\xff", pixels, corner)
        self.stop(hack)


class PlainWindowEnds(HackTestCase):
    """Without --fullscreen: only the close box, q or Escape; a key, a button or a move do not."""

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.session.env(), check=True)

    def start(self):
        self.xdotool("mousemove", "100", "100")
        hack = self.session.start_hack("--speed", "25")
        window = wait_for("the hack's window", lambda: subprocess.run(
            ["xdotool", "search", "--pid", str(hack.pid)], env=self.session.env(),
            capture_output=True, text=True).stdout.split(), SCREEN_TIMEOUT)[0]
        first, _ = self.session.shot(window)
        wait_for("crystals", lambda: self.session.shot(window)[0] != first, SCREEN_TIMEOUT)
        return hack, window

    def test_input_that_leaves_it_running(self):
        self.session.start_xvfb("320x240x24")
        hack, window = self.start()
        for command in (["key", "a"], ["key", "space"], ["click", "1"], ["click", "3"],
                        ["mousemove", "200", "200"]):
            self.xdotool(*command)
        before, _ = self.session.shot(window)
        wait_for("more crystals", lambda: self.session.shot(window)[0] != before, SCREEN_TIMEOUT)
        self.assertTrue(hack.running(), hack.stderr())
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)

    def test_q_escape_and_the_close_box_end_it(self):
        self.session.start_xvfb("320x240x24")
        for name in ("q", "Q", "Escape", "close box"):
            with self.subTest(name):
                hack, window = self.start()
                if name == "close box":
                    self.session.tool("close", window)
                else:
                    self.xdotool("key", name)
                self.assert_clean_end(hack, END_TIMEOUT)


class RefusesWithTheReason(HackTestCase):
    def test_mono_and_delay(self):
        self.session.start_xvfb("320x240x24")
        before = self.session.top_windows()
        for args, needle in ((["-mono"], "--mono"), (["--mono"], "--mono"),
                             (["-delay", "20000"], "--delay"), (["--delay=0"], "--delay"),
                             (["--geometry", "wide"], "--geometry"),
                             (["--visual", "Purple"], "--visual")):
            with self.subTest(args=args):
                result = subprocess.run([self.paths.hack, *args], env=self.session.env(),
                                        capture_output=True, text=True, timeout=10)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertIn(needle, result.stderr)
        self.assertEqual(self.session.top_windows(), before)

    def test_an_input_only_window_on_every_depth(self):
        # Such a window has no depth of its own: one line says what is wrong with it, before any
        # note about colours.
        for depth in (24, 16, 8):
            with self.subTest(depth=depth):
                self.session.start_xvfb(f"320x240x{depth}")
                window = self.session.window(0, 0, 100, 80, colour="input-only")
                result = subprocess.run([self.paths.hack, "--window-id", window.id],
                                        env=self.session.env(), capture_output=True, text=True,
                                        timeout=10)
                self.assertEqual(
                    (result.returncode, result.stderr),
                    (1, f"vintrella: window {window.id} cannot be drawn on: it is an input-only "
                        "(InputOnly) window\n"))

    def test_the_colour_note_names_the_screens_depth_and_class(self):
        for depth, visual in ((16, "16-bit TrueColor"), (8, "8-bit PseudoColor")):
            with self.subTest(depth=depth):
                self.session.start_xvfb(f"320x240x{depth}")
                window = self.session.window(0, 0, 100, 80)
                hack = self.session.start_hack("--window-id", window.id,
                                               name=f"hack{depth}")
                note = f"vintrella: colours are approximate on this {visual} visual\n"
                wait_for("the colour note", lambda: hack.stderr() == note or hack.stderr(), 10)
                self.assertEqual(hack.stderr(), note)


if __name__ == "__main__":
    import xhack

    xhack.main()
