"""The vintrella hack on private Xvfb servers: what it shows is, screenshot by screenshot, one of
vintrella-render's tick states; it ends cleanly; it refuses what it cannot do."""

import os
import signal
import subprocess
import time

import xhack
from xhack import HackTestCase, wait_for, watch_states

# Time-outs: how long a stopped hack may take to end, and how long a test waits for a screen.
END_TIMEOUT = 1.0
SCREEN_TIMEOUT = 20


class DrawsTheRenderStates(HackTestCase):
    """Every screenshot during a run equals one of the render's states for that size and those
    settings, in tick order, through at least one wipe."""

    SPEED = 20  # 201 ms a tick: slow enough to see each state, fast enough to wipe soon
    COUNT = 2   # a wipe every 3 crystals
    SIZE = 40

    def settings(self):
        return ["--count", str(self.COUNT), "--size", str(self.SIZE), "--speed", str(self.SPEED)]

    def states(self, width, height, picture=None):
        return self.session.render_states(os.path.join(self.session.tmp, "states"), width, height,
                                          self.COUNT, self.SIZE, ticks=80, picture=picture)

    def check_run(self, hack, states, started, drawable="root"):
        seen = watch_states(self.session, states, started, self.SPEED, self.COUNT, drawable)
        self.assertTrue(hack.running(), hack.stderr())
        return seen

    def test_own_window_over_black(self):
        self.session.start_xvfb("320x240x24")
        states = self.states(320, 240)
        started = time.monotonic()
        hack = self.session.start_hack("--fullscreen", *self.settings())
        self.check_run(hack, states, started)
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)

    def test_at_full_speed_every_frame_is_a_state(self):
        # Speed 25: a tick every 10 ms, shown at most once a display frame, so a frame holds one
        # tick or several drawn together; each screen is still one of the render's states.
        self.session.start_xvfb("320x240x24")
        states = self.session.render_states(os.path.join(self.session.tmp, "states"), 320, 240,
                                            self.COUNT, self.SIZE, ticks=800)
        started = time.monotonic()
        hack = self.session.start_hack("--fullscreen", "--count", str(self.COUNT), "--size",
                                       str(self.SIZE), "--speed", "25")
        seen = watch_states(self.session, states, started, 25, self.COUNT, min_states=20)
        self.assertTrue(hack.running(), hack.stderr())
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)
        # Never faster than the saver's 10 ms: by the last screenshot, no more ticks than that.
        self.assertLessEqual(max(seen), (time.monotonic() - started) / 0.010 + 1)

    def test_own_window_over_the_desktop(self):
        self.session.start_xvfb("320x240x24")
        self.session.tool("root-pattern")
        _, picture = self.session.shot(label="desktop")
        states = self.states(320, 240, picture)
        started = time.monotonic()
        hack = self.session.start_hack("--fullscreen", "--background", "desktop", *self.settings())
        self.check_run(hack, states, started)
        self.assert_stops_on(hack, signal.SIGINT, END_TIMEOUT)

    def run_in_window(self, extra_args, server_args=(), desktop=False):
        """The hack in a window the test made, away from the screen's corner. Over the desktop,
        as in a settings program's preview, the whole screen (the root and the window on it) is
        the picture, scaled to the window: half the screen's size here, so that the scaled
        picture is the screen's every other pixel."""
        self.session.start_xvfb("320x240x24", server_args)
        if desktop:
            self.session.tool("root-pattern")
        window = self.session.window(60, 40, 160, 120, colour="806040")
        picture = None
        if desktop:
            _, screen = self.session.shot(label="desktop")
            picture = os.path.join(self.session.tmp, "scaled.png")
            self.session.tool("halve", "320", "240", screen, picture)
        states = self.states(160, 120, picture)
        started = time.monotonic()
        args = ["--window-id", window.id, *self.settings()]
        if desktop:
            args += ["--background", "desktop"]
        hack = self.session.start_hack(*args, *extra_args)
        self.check_run(hack, states, started, drawable=window.id)
        return hack, window

    def test_given_window_over_black_ends_with_the_window(self):
        hack, window = self.run_in_window([])
        self.assertTrue(xhack.segment_ids_of(hack.pid), "MIT-SHM was not used")
        window.destroy()
        self.assert_clean_end(hack, END_TIMEOUT)

    def test_given_window_over_the_desktop(self):
        hack, window = self.run_in_window([], desktop=True)
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)

    def test_given_window_without_shared_memory(self):
        # The same pixels when every put goes through the connection.
        hack, window = self.run_in_window([], server_args=["-extension", "MIT-SHM"])
        self.assertEqual(xhack.segment_ids_of(hack.pid), set())
        window.destroy()
        self.assert_clean_end(hack, END_TIMEOUT)

    def test_root_over_what_it_showed(self):
        # --root without the daemon: the root window itself, over its own picture.
        self.session.start_xvfb("320x240x24")
        self.session.tool("root-pattern")
        _, picture = self.session.shot(label="desktop")
        states = self.states(320, 240, picture)
        started = time.monotonic()
        hack = self.session.start_hack("--root", "--background", "desktop", *self.settings())
        self.check_run(hack, states, started)
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)

    def test_saver_window_from_the_environment(self):
        # The daemon's way: the window's id, in decimal here, in $XSCREENSAVER_WINDOW.
        self.session.start_xvfb("320x240x24")
        window = self.session.window(0, 0, 240, 180)
        states = self.states(240, 180)
        started = time.monotonic()
        hack = self.session.start_hack(
            "--root", *self.settings(),
            env=self.session.env(XSCREENSAVER_WINDOW=str(int(window.id, 16))))
        self.check_run(hack, states, started, drawable=window.id)
        window.destroy()
        self.assert_clean_end(hack, END_TIMEOUT)


class NewScreenOnResize(HackTestCase):
    def test_a_larger_window_starts_over_the_picture_at_its_new_size(self):
        session = self.session
        session.start_xvfb("320x240x24")
        session.tool("root-pattern")
        window = session.window(0, 0, 160, 120)
        # The desktop picture, as the hack will capture it, scaled to both sizes: half the
        # screen, then the screen's own size.
        large, screen = session.shot("root", label="picture-large")
        halved = os.path.join(session.tmp, "halved.png")
        session.tool("halve", "320", "240", screen, halved)
        small = session.tool("digest", "160", "120", halved).split()[0]
        blank, _ = session.shot(window.id, label="blank")
        hack = session.start_hack("--window-id", window.id, "--background", "desktop",
                                  "--speed", "1", "--count", "1")
        # The start screen at the small size; then neither it nor the window before the hack's
        # start, but a crystal on it.
        wait_for("the picture at the first size",
                 lambda: session.shot(window.id, label="start")[0] == small, SCREEN_TIMEOUT,
                 interval=0.05)
        wait_for("the first crystal",
                 lambda: session.shot(window.id, label="before")[0] not in (blank, small),
                 SCREEN_TIMEOUT, interval=0.1)
        window.resize(320, 240)
        # A new screen's first crystal is 961 ms away at speed 1: its start is there to be seen.
        wait_for("the picture at the new size, without crystals",
                 lambda: session.shot(window.id, label="after")[0] == large, SCREEN_TIMEOUT,
                 interval=0.05)
        self.assertTrue(hack.running(), hack.stderr())
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)


def xdotool(session, *args):
    return subprocess.run(["xdotool", *args], env=session.env(), check=True, capture_output=True,
                          text=True).stdout


def hack_window(session, hack):
    """The id of the hack's own window, once it has one."""
    return wait_for("the hack's window", lambda: subprocess.run(
        ["xdotool", "search", "--pid", str(hack.pid)], env=session.env(), capture_output=True,
        text=True).stdout.split(), SCREEN_TIMEOUT)[0]


class SharedImageOnResize(HackTestCase):
    """After each resize the hack has one shared image, of the new size, and shows the new
    screen's start: the old image's segment is let go every time."""

    SIZES = ((200, 150), (120, 90), (300, 220), (64, 48), (250, 100))

    def check_resizes(self, hack, drawable, resize):
        wait_for("the hack's shared image", lambda: xhack.segment_ids_of(hack.pid),
                 SCREEN_TIMEOUT)
        for width, height in self.SIZES:
            with self.subTest(size=(width, height)):
                resize(width, height)
                start = self.session.render_states(
                    os.path.join(self.session.tmp, f"start-{width}x{height}"), width, height, 50,
                    40, ticks=0)
                # At speed 1 the new screen's first crystal is 961 ms away.
                wait_for(f"the start screen at {width}x{height}",
                         lambda: self.session.shot(drawable, label="resized")[0]
                         in start.ticks_of, SCREEN_TIMEOUT, interval=0.05)
                self.assertEqual(xhack.shared_mappings(hack.pid), 1)
        self.assertTrue(hack.running(), hack.stderr())
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)

    def test_its_own_window(self):
        session = self.session
        session.start_xvfb("320x240x24")
        hack = session.start_hack("--speed", "1", "--size", "40")
        window = hack_window(session, hack)
        self.check_resizes(hack, window, lambda w, h: xdotool(
            session, "windowsize", "--sync", window, str(w), str(h)))

    def test_a_given_window(self):
        session = self.session
        session.start_xvfb("320x240x24")
        window = session.window(0, 0, 160, 120)
        hack = session.start_hack("--window-id", window.id, "--speed", "1", "--size", "40")
        self.check_resizes(hack, window.id, window.resize)


class Uncovered(HackTestCase):
    """A window mapped over the hack's window, away from its corner, and taken away again: the
    part it covered is drawn again, so the next screenshot is a render state."""

    COUNT, SIZE, SPEED = 50, 60, 20  # no wipe while the test looks: a hole would stay

    def check_uncover(self, drawable, states):
        def latest_tick():
            ticks = states.ticks_of.get(self.session.shot(drawable, label="before")[0])
            return max(ticks) if ticks else None

        wait_for("crystals on the part to be covered", lambda: (latest_tick() or 0) >= 8,
                 SCREEN_TIMEOUT, interval=0.05)
        cover = self.session.window(70, 50, 200, 150, colour="00ff00")
        cover.destroy()
        # Sooner than a wipe, which would hide a hole by drawing everything again.
        wait_for("a render state after the cover went",
                 lambda: self.session.shot(drawable, label="uncovered")[0] in states.ticks_of,
                 2.0, interval=0.05)

    def test_its_own_and_a_given_window_over_black_and_the_desktop(self):
        session = self.session
        for own, desktop in ((True, False), (True, True), (False, False), (False, True)):
            with self.subTest(own=own, desktop=desktop):
                session.start_xvfb("320x240x24")
                if desktop:
                    session.tool("root-pattern")
                args = ["--count", str(self.COUNT), "--size", str(self.SIZE), "--speed",
                        str(self.SPEED)] + (["--background", "desktop"] if desktop else [])
                picture = None
                if own:
                    width, height, drawable = 320, 240, "root"
                    args.append("--fullscreen")
                    if desktop:
                        _, picture = session.shot(label="desktop")
                else:
                    # Over the desktop, half the screen: the scaled picture is every other pixel.
                    width, height = (160, 120) if desktop else (320, 240)
                    window = session.window(0, 0, width, height, colour="806040")
                    drawable = window.id
                    args += ["--window-id", window.id]
                    if desktop:
                        _, screen = session.shot(label="desktop")
                        picture = os.path.join(session.tmp, "scaled.png")
                        session.tool("halve", "320", "240", screen, picture)
                states = session.render_states(
                    os.path.join(session.tmp, f"states-{own}-{desktop}"), width, height,
                    self.COUNT, self.SIZE, ticks=60, picture=picture)
                hack = session.start_hack(*args)
                self.check_uncover(drawable, states)
                self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)


class FirstCrystal(HackTestCase):
    def test_the_start_holds_one_interval_after_the_window_maps(self):
        # Speed 1: 961 ms between ticks, and before the first.
        session = self.session
        session.start_xvfb("320x240x24")
        states = session.render_states(os.path.join(session.tmp, "states"), 320, 240, 50, 100,
                                       ticks=3)
        hack = session.start_hack("--fullscreen", "--speed", "1")
        wait_for("the window's start screen",
                 lambda: session.shot()[0] in states.ticks_of and
                 states.ticks_of[session.shot()[0]] == [0], SCREEN_TIMEOUT, interval=0.01)
        mapped = time.monotonic()
        wait_for("the first crystal",
                 lambda: 1 in states.ticks_of.get(session.shot()[0], []), SCREEN_TIMEOUT,
                 interval=0.01)
        held = time.monotonic() - mapped
        self.assertGreater(held, 0.8, "the first crystal came before one interval")
        self.assertLess(held, 2.0)
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)


class OwnWindow(HackTestCase):
    """What its own window tells a window manager and shows of the pointer."""

    def properties(self, window):
        out = subprocess.run(["xprop", "-id", window], env=self.session.env(), check=True,
                             capture_output=True, text=True).stdout
        return {line.split("(")[0]: line for line in out.splitlines()
                if line and not line[0].isspace()}

    def test_its_properties(self):
        session = self.session
        session.start_xvfb("320x240x24")
        for args, fullscreen in (([], False), (["--fullscreen"], True)):
            with self.subTest(args=args):
                hack = session.start_hack(*args, "--speed", "1")
                props = self.properties(hack_window(session, hack))
                cases = {
                    "WM_PROTOCOLS": "WM_DELETE_WINDOW",
                    "WM_CLASS": '"vintrella", "Vintrella"',
                    "WM_NAME": '"Vintrella"',
                    "_NET_WM_PID": f"= {hack.pid}",
                }
                for name, wanted in cases.items():
                    with self.subTest(property=name):
                        self.assertIn(name, props)
                        self.assertIn(wanted, props[name])
                if fullscreen:
                    self.assertIn("_NET_WM_STATE_FULLSCREEN", props.get("_NET_WM_STATE", ""))
                else:
                    self.assertNotIn("_NET_WM_STATE", props)
                self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)

    def test_its_cursor_is_empty(self):
        session = self.session
        session.start_xvfb("320x240x24")
        xdotool(session, "mousemove", "100", "100")
        # The root's cursor shows: the check can tell an empty cursor from another.
        self.assertGreater(int(session.tool("cursor-pixels")), 0)
        hack = session.start_hack("--fullscreen", "--speed", "1")
        hack_window(session, hack)
        wait_for("the empty cursor", lambda: session.tool("cursor-pixels") == "0", SCREEN_TIMEOUT)
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)


class EndsCleanly(HackTestCase):
    """In its own window it ends on a key, a button, a move of more than 5 pixels, and the
    window's closing or destruction; a move of 5 pixels or the wheel leave it running."""

    def xdotool(self, *args):
        xdotool(self.session, *args)

    def hack_window(self, hack):
        return hack_window(self.session, hack)

    def own_window(self):
        """A running hack in its own full-screen window, with the pointer at (100, 100)."""
        self.xdotool("mousemove", "100", "100")
        before, _ = self.session.shot()
        black = self.session.render_states(os.path.join(self.session.tmp, "black"), 320, 240, 50,
                                           100, ticks=0)
        hack = self.session.start_hack("--fullscreen", "--speed", "25")
        window = self.hack_window(hack)
        # Crystals on the screen: the hack has started, and watches the input from now on.
        not_yet = {before, *black.ticks_of}
        wait_for("crystals", lambda: self.session.shot(window)[0] not in not_yet, SCREEN_TIMEOUT)
        return hack, window

    def test_inputs_that_end_it(self):
        self.session.start_xvfb("320x240x24")
        cases = {
            "key": [["key", "a"]],
            "left button": [["click", "1"]],
            "middle button": [["click", "2"]],
            "right button": [["click", "3"]],
            "six pixels right": [["mousemove", "106", "100"]],
            "six pixels up": [["mousemove", "100", "94"]],
        }
        for name, commands in cases.items():
            with self.subTest(name):
                hack, _ = self.own_window()
                for command in commands:
                    self.xdotool(*command)
                self.assert_clean_end(hack, END_TIMEOUT)

    def test_inputs_that_do_not(self):
        self.session.start_xvfb("320x240x24")
        hack, window = self.own_window()
        for command in (["mousemove", "105", "95"], ["mousemove", "95", "105"], ["click", "4"],
                        ["click", "5"]):
            self.xdotool(*command)
        # Still drawing after those: the screen goes on changing and the process is there.
        before, _ = self.session.shot(window)
        wait_for("more crystals", lambda: self.session.shot(window)[0] != before, SCREEN_TIMEOUT)
        self.assertTrue(hack.running(), hack.stderr())
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)

    def test_closing_and_destroying_the_window(self):
        self.session.start_xvfb("320x240x24")
        for name in ("close box", "destroyed"):
            with self.subTest(name):
                hack, window = self.own_window()
                if name == "close box":
                    self.session.tool("close", window)
                else:
                    self.xdotool("windowclose", window)
                self.assert_clean_end(hack, END_TIMEOUT)

    def test_stops_at_full_speed_without_shared_memory(self):
        # Without MIT-SHM nothing makes the loop wait between ticks that come faster than they
        # are drawn; a stop must still get through.
        self.session.start_xvfb("320x240x24", ["-extension", "MIT-SHM"])
        hack = self.session.start_hack("--fullscreen", "--speed", "25", "--size", "250")
        first, _ = self.session.shot()
        wait_for("crystals", lambda: self.session.shot()[0] != first, SCREEN_TIMEOUT)
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)

    def test_start_stop_cycles_leave_nothing_behind(self):
        session = self.session
        session.start_xvfb("320x240x24")
        windows_before = session.top_windows()
        segments, pids = set(), []
        ends = ("SIGTERM", "SIGINT", "destroy")
        for cycle in range(200):
            end = ends[cycle % len(ends)]
            own = cycle % 2 == 0
            window = None if own else session.window(10, 10, 160, 120)
            args = ["--speed", "25"] + (["--window-id", window.id] if window else [])
            if cycle % 4 < 2:
                args += ["--background", "desktop"]
            hack = session.start_hack(*args)
            # Running for real: its shared image is attached.
            pids.append(hack.pid)
            segments |= wait_for(f"cycle {cycle}'s shared image",
                                 lambda: xhack.segment_ids_of(hack.pid), SCREEN_TIMEOUT,
                                 interval=0.005)
            if end == "destroy":
                target = window.id if window else self.hack_window(hack)
                self.xdotool("windowclose", target)
            else:
                hack.popen.send_signal(getattr(signal, end))
            status = hack.wait_exit(5)
            # A stop signal ends it by that signal, after its clean-up; the window's end, with 0.
            expected = -getattr(signal, end) if end != "destroy" else 0
            self.assertEqual((cycle, end, own, status, hack.stderr()),
                             (cycle, end, own, expected, ""))
            for process in session.processes:
                process.stop()
            session.processes.clear()
        self.assertEqual(session.top_windows(), windows_before)
        # The server may not yet have read the last hack's end; once it has gone too, a segment
        # that a hack marked for removal is freed, and one that it did not stays for good.
        session.servers[-1].stop()
        self.assertEqual(xhack.wait_freed(segments), set())
        # Only this run's: other tests may run the same hack beside it.
        self.assertEqual([pid for pid in pids if not xhack.gone(pid)], [])


class EveryVisual(HackTestCase):
    """On every depth the server offers, the screen is the render's states as that visual shows
    them: each channel at the visual's bits on TrueColor, the colours themselves on an 8-bit
    colour map while it has room. Only a visual with fewer than 8 bits a channel says, once, that
    colours are approximate."""

    COUNT, SIZE, SPEED = 2, 40, 20
    DEPTHS = {8: "", 15: "approximate", 16: "approximate", 24: "", 30: ""}

    def run_at(self, depth, desktop):
        session = self.session
        try:
            session.start_xvfb(f"320x240x{depth}")
        except RuntimeError as e:
            self.skipTest(f"this Xvfb offers no depth {depth}: {e}")
        picture = None
        if desktop:
            session.tool("root-pattern")
            _, picture = session.shot(label="desktop")
        states = session.render_states(os.path.join(session.tmp, f"states-{depth}-{desktop}"),
                                       320, 240, self.COUNT, self.SIZE, ticks=80,
                                       picture=picture, as_screen=True)
        started = time.monotonic()
        args = ["--fullscreen", "--count", str(self.COUNT), "--size", str(self.SIZE),
                "--speed", str(self.SPEED)] + (["--background", "desktop"] if desktop else [])
        hack = session.start_hack(*args)
        watch_states(session, states, started, self.SPEED, self.COUNT)
        self.assertTrue(hack.running(), hack.stderr())
        hack.popen.send_signal(signal.SIGTERM)
        self.assertEqual(hack.wait_exit(END_TIMEOUT), -signal.SIGTERM, hack.stderr())
        note = "vintrella: colours are approximate on this"
        lines = hack.stderr().splitlines()
        if self.DEPTHS[depth]:
            self.assertEqual(len(lines), 1, hack.stderr())
            self.assertTrue(lines[0].startswith(note) and f"{depth}-bit" in lines[0], lines)
        else:
            self.assertEqual(lines, [])

    def test_depth_8(self):
        self.run_at(8, desktop=False)

    def test_depth_8_with_more_colours_than_cells(self):
        # Hundreds of crystals in their many shades fill the colour map: the nearest colours
        # from then on, said once, and the hack goes on drawing.
        session = self.session
        session.start_xvfb("320x240x8")
        hack = session.start_hack("--fullscreen", "--count", "500", "--size", "250",
                                  "--speed", "25")
        wait_for("the note on stderr", lambda: hack.stderr() or not hack.running(), SCREEN_TIMEOUT)
        before, _ = session.shot()
        wait_for("more crystals", lambda: session.shot()[0] != before, SCREEN_TIMEOUT)
        self.assertTrue(hack.running(), hack.stderr())
        hack.popen.send_signal(signal.SIGTERM)
        self.assertEqual(hack.wait_exit(END_TIMEOUT), -signal.SIGTERM, hack.stderr())
        self.assertEqual(hack.stderr(),
                         "vintrella: colours are approximate on this 8-bit PseudoColor visual\n")

    def test_depth_15(self):
        self.run_at(15, desktop=False)

    def test_depth_16_over_the_desktop(self):
        self.run_at(16, desktop=True)

    def test_depth_24(self):
        self.run_at(24, desktop=False)

    def test_depth_30_over_the_desktop(self):
        self.run_at(30, desktop=True)


class FrameRateLine(HackTestCase):
    """--fps: a line in the window's bottom-left corner, 4 pixels in, over what is drawn."""

    def test_the_line_is_inside_the_window_and_gives_each_second_afresh(self):
        session = self.session
        session.start_xvfb("320x240x24")
        window = session.window(30, 20, 200, 150)

        def lines(*texts):
            out = session.tool("text-line", "200", "150", "4", *texts)
            return {line.split()[0]: (text, tuple(int(v) for v in line.split()[1:]))
                    for text, line in zip(texts, out.splitlines())}

        start = lines("FPS: ...")
        ((_, (_, place)),) = start.items()
        # Speed 1: a frame each 961 ms, two in each figure's span of 1.92 s. A figure counted
        # from the start (4 frames and more in 1.92 s) would read 2.1 and up.
        figures = lines(*(f"FPS: {tenths / 10:.1f}" for tenths in range(5, 12)))

        def line_now():
            digest, _ = session.shot(window.id, region=place, label="line")
            return digest

        hack = session.start_hack("--window-id", window.id, "--fps", "--speed", "1")
        wait_for("the line's first text", lambda: line_now() in start, SCREEN_TIMEOUT)
        wait_for("a figure", lambda: line_now() not in start, SCREEN_TIMEOUT)
        deadline = time.monotonic() + 4
        while time.monotonic() < deadline:
            digest = line_now()
            self.assertIn(digest, figures, "the line shows no figure of about 1 frame a second")
            time.sleep(0.1)
        self.assertTrue(hack.running(), hack.stderr())
        self.assert_stops_on(hack, signal.SIGTERM, END_TIMEOUT)


class Refuses(HackTestCase):
    def test_a_bad_command_line_draws_nothing(self):
        self.session.start_xvfb("320x240x24")
        before = self.session.top_windows()
        picture, _ = self.session.shot()
        for args, needle in ((["--size", "999"], "--size takes a whole number from 5 to 250"),
                             (["--speed", "fast"], "--speed takes a whole number from 1 to 25"),
                             (["--count", "0", "--fullscreen"], "--count"),
                             (["--windows"], "unknown option"),
                             (["--display", ""], "--display takes a display name"),
                             (["--display="], "--display takes a display name")):
            with self.subTest(args=args):
                result = subprocess.run([self.paths.hack, *args], env=self.session.env(),
                                        capture_output=True, text=True, timeout=10)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertIn(needle, result.stderr)
                self.assertEqual(result.stdout, "")
        self.assertEqual(self.session.top_windows(), before)
        self.assertEqual(self.session.shot()[0], picture)

    def test_a_window_that_is_not_there(self):
        self.session.start_xvfb("320x240x24")
        hack = self.session.start([self.paths.hack, "--window-id", "0x3fffff0"], name="hack")
        self.assertEqual(hack.wait_exit(10), 1)
        self.assertEqual(hack.stderr(), "vintrella: there is no window 0x3fffff0\n")


if __name__ == "__main__":
    xhack.main()
