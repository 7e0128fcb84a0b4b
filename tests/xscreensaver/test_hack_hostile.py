"""The vintrella hack against what a hostile or failing environment does: a server that dies or
stops, a storm of resizes, signals at any moment, windows and pictures of any size, too little
memory. Each ends in one clear line and a known status, or in a clean stop, and leaves no
shared-memory segment behind."""

import os
import random
import signal
import subprocess
import time

import xhack
from xhack import CuttingProxy, HackTestCase, request_boundaries, wait_for, watch_states

SCREEN_TIMEOUT = 20
LOST_LINE = "vintrella: lost the connection to the X server\n"


class ServerGoes(HackTestCase):
    def test_a_server_killed_while_the_segment_is_attached_leaves_none(self):
        # The segment exists and is ours, and the server has not attached it yet: the server dies
        # during that window, held open by a slow shmat.
        self.session.start_xvfb("1024x768x24")
        server = self.session.servers[-1].pid
        tracer = self.session.start(
            ["strace", "-f", "-o", "/dev/null", "-e", "trace=shmat", "-e",
             "inject=shmat:delay_exit=2000000", self.paths.hack, "--root"], name="strace")
        hack = wait_for("the hack under strace",
                        lambda: sorted(xhack.children_of(tracer.pid)), 10)[0]
        ours = wait_for("the hack's segment",
                        lambda: xhack.segment_ids_of(hack, before=tracer.segments_before), 10)
        os.kill(server, signal.SIGKILL)
        self.assertEqual(tracer.wait_exit(10), 1, tracer.stderr())
        self.assertEqual(tracer.stderr(), LOST_LINE)
        self.assertEqual(xhack.wait_freed(ours), set())

    def test_a_server_killed_at_any_moment_gives_one_line_and_status_1(self):
        rng = random.Random(18)
        for run in range(50):
            with self.subTest(run=run):
                self.session.start_xvfb("640x480x24")
                server = self.session.servers[-1].pid
                hack = self.session.start_hack("--fullscreen", "--speed", "25", "--count", "500",
                                               "--size", "250", name=f"hack{run}")
                ours = wait_for("the hack's segment", lambda: xhack.segment_ids_of(hack.pid), 10,
                                interval=0.002)
                time.sleep(rng.uniform(0, 0.6))  # the moment of the kill
                os.kill(server, signal.SIGKILL)
                self.assertEqual((hack.wait_exit(10), hack.stderr()), (1, LOST_LINE))
                self.assertEqual(xhack.wait_freed(ours), set())

    def test_a_server_gone_at_any_request_of_the_start_or_the_end_gives_our_line(self):
        # Through a proxy that cuts the connection as a dying server would: at every request the
        # hack sends from the connection's set-up to its first screen, and from a stop signal to
        # its closing of the display. Xlib's own message must never be what is printed.
        session = self.session
        session.start_xvfb("320x240x24")
        proxy = CuttingProxy(session.display)
        self.addCleanup(proxy.close)
        args = ["--fullscreen", "--background", "desktop", "--speed", "1"]
        env = session.env(DISPLAY=proxy.display)

        def run(name, cut_at=None, stop=False):
            proxy.serve_one()
            if cut_at is not None and not stop:
                proxy.arm(cut_at)
            hack = session.start([self.paths.hack, *args], name=name, env=env)
            if stop:
                # Its first screen is up at speed 1, and nothing more is sent for 961 ms.
                wait_for("the hack's shared image", lambda: xhack.segment_ids_of(hack.pid),
                         SCREEN_TIMEOUT, interval=0.005)
                wait_for("the hack's first screen to be sent", lambda: quiet(0.2), SCREEN_TIMEOUT)
                before = len(proxy.sent)
                if cut_at is not None:
                    proxy.arm(cut_at)
                hack.popen.send_signal(signal.SIGTERM)
            else:
                before = 0
            status = hack.wait_exit(10)
            proxy.finish()
            return status, hack.stderr(), before

        def quiet(seconds):
            size = len(proxy.sent)
            time.sleep(seconds)
            return len(proxy.sent) == size

        # One whole run first, to learn where the requests begin.
        status, err, start_bytes = run("whole", stop=True)
        self.assertEqual((status, err), (-signal.SIGTERM, ""))
        stream = bytes(proxy.sent)
        starts = request_boundaries(stream[:start_bytes])
        ends = [b - start_bytes for b in request_boundaries(stream) if b >= start_bytes]
        self.assertGreater(len(starts), 10, "too few requests seen to cut at")
        self.assertGreater(len(ends), 2, "too few requests seen after the stop")
        cases = [("start", cut, False) for cut in sorted({*starts, 1, 6, starts[1] + 2})]
        cases += [("end", cut, True) for cut in ends]
        for phase, cut, stop in cases:
            with self.subTest(phase=phase, cut=cut):
                status, err, _ = run(f"{phase}-{cut}", cut, stop)
                self.assertNotIn("X connection", err)
                self.assertNotIn("XIO", err)
                if phase == "start":
                    # Cut in the set-up, the display cannot be opened; past it, the connection
                    # is lost. One line either way.
                    self.assertEqual(status, 1, err)
                    self.assertIn(err, (LOST_LINE,
                                        f'vintrella: cannot open display "{proxy.display}"\n'))
                else:
                    self.assertIn((status, err), ((1, LOST_LINE), (-signal.SIGTERM, "")))

    def test_a_stop_while_the_server_is_stopped_still_ends_it(self):
        self.session.start_xvfb("320x240x24")
        server = self.session.servers[-1].pid
        hack = self.session.start_hack("--fullscreen", "--speed", "25")
        wait_for("the hack's segment", lambda: xhack.segment_ids_of(hack.pid), SCREEN_TIMEOUT)
        os.kill(server, signal.SIGSTOP)
        try:
            hack.popen.send_signal(signal.SIGTERM)
            self.assertEqual(hack.wait_exit(1.0), -signal.SIGTERM, hack.stderr())
        finally:
            os.kill(server, signal.SIGCONT)
        self.assertEqual(hack.stderr(), "")


class Stops(HackTestCase):
    def test_a_resize_storm_then_a_stop(self):
        for limit in ((1920, 1080), (3000, 3000)):
            with self.subTest(limit=limit):
                self.session.start_xvfb("640x480x24")
                window = self.session.window(0, 0, 200, 150)
                hack = self.session.start_hack("--window-id", window.id, "--speed", "25")
                wait_for("the hack's segment", lambda: xhack.segment_ids_of(hack.pid),
                         SCREEN_TIMEOUT)
                # Answered once the server has made every resize: the events wait for the hack.
                window.command(f"storm 1000 {limit[0]} {limit[1]}")
                self.assert_stops_on(hack, signal.SIGTERM, 0.5)

    def test_each_stop_signal_ends_it_by_that_signal(self):
        # Death by the signal itself, after the clean-up, whatever the moment: an exit with
        # status 128 + N is another thing to the daemon and to a shell.
        self.session.start_xvfb("320x240x24")
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            for moment in ("starting", "drawing", "twice"):
                with self.subTest(signal=signum.name, moment=moment):
                    hack = self.session.start_hack("--fullscreen", "--speed", "25",
                                                   name=f"{signum.name}-{moment}")
                    if moment != "starting":
                        wait_for("the hack's segment", lambda: xhack.segment_ids_of(hack.pid),
                                 SCREEN_TIMEOUT)
                    hack.popen.send_signal(signum)
                    if moment == "twice":
                        hack.popen.send_signal(signum)
                    self.assertEqual((hack.wait_exit(2), hack.stderr()), (-signum, ""))

    def test_a_stop_in_the_first_moments(self):
        # Before the hack holds its stop signals, the signal's own action ends it the same way.
        self.session.start_xvfb("320x240x24")
        windows = self.session.top_windows()
        rng = random.Random(5)
        for run in range(30):
            with self.subTest(run=run):
                hack = self.session.start([self.paths.hack, "--fullscreen"], name=f"hack{run}")
                time.sleep(rng.uniform(0, 0.03))  # the moment of the stop
                hack.popen.send_signal(signal.SIGTERM)
                self.assertEqual((hack.wait_exit(2), hack.stderr()), (-signal.SIGTERM, ""))
        self.assertEqual(self.session.top_windows(), windows)


class Bounds(HackTestCase):
    def run_refused(self, args, limit_mb=None, env=None):
        result = subprocess.run([self.paths.hack, *args], env=env or self.session.env(),
                                capture_output=True, text=True, timeout=30,
                                preexec_fn=xhack.limited(limit_mb))
        return result.returncode, result.stderr

    def test_a_window_past_the_bound_is_refused(self):
        self.session.start_xvfb("320x240x24")
        for width, height in ((32767, 32767), (16385, 100), (100, 16385)):
            with self.subTest(size=(width, height)):
                window = self.session.window(0, 0, width, height)
                status, err = self.run_refused(["--window-id", window.id])
                self.assertEqual(status, 1, err)
                self.assertEqual(err, f"vintrella: the drawing area is {width}x{height} pixels; "
                                 "the most this hack draws on is 16384x16384\n")
                window.destroy()

    def test_a_window_at_the_bound_is_drawn_on(self):
        # 16384 on either side is still within; the other side small, to cost little memory.
        self.session.start_xvfb("320x240x24")
        for width, height in ((16384, 60), (60, 16384)):
            with self.subTest(size=(width, height)):
                window = self.session.window(0, 0, width, height)
                hack = self.session.start_hack("--window-id", window.id, "--speed", "25")
                wait_for("the hack's shared image", lambda: xhack.segment_ids_of(hack.pid),
                         SCREEN_TIMEOUT)
                self.assertTrue(hack.running(), hack.stderr())
                self.assert_stops_on(hack, signal.SIGTERM, 1.0)
                window.destroy()

    def test_a_resize_past_the_bound_ends_it(self):
        self.session.start_xvfb("320x240x24")
        window = self.session.window(0, 0, 200, 150)
        hack = self.session.start_hack("--window-id", window.id, "--speed", "25")
        wait_for("the hack's segment", lambda: xhack.segment_ids_of(hack.pid), SCREEN_TIMEOUT)
        window.resize(16385, 150)
        self.assertEqual(hack.wait_exit(5), 1)
        self.assertEqual(hack.stderr(), "vintrella: the drawing area is 16385x150 pixels; "
                         "the most this hack draws on is 16384x16384\n")

    def test_too_little_memory_is_one_line(self):
        # 16000 x 12000 is within the bound, but its images do not fit in 300 MB.
        self.session.start_xvfb("320x240x24")
        window = self.session.window(0, 0, 16000, 12000)
        for background in ("black", "desktop"):
            with self.subTest(background=background):
                status, err = self.run_refused(
                    ["--window-id", window.id, "--background", background], limit_mb=300)
                self.assertEqual((status, err), (1, "vintrella: out of memory\n"))

    def test_a_huge_screenshot_is_read_only_where_the_window_shows_it(self):
        # The daemon's grab may be any size; only the window's part of it is read, so the hack
        # runs in little memory over the right picture.
        session = self.session
        session.start_xvfb("320x240x24")
        session.tool("root-pattern")
        # The pattern's top-left corner, which is also the grab's.
        _, picture = session.shot(region=(0, 0, 200, 150), label="picture")
        window = session.window(0, 0, 200, 150)
        window.command("screenshot 6000 6000")
        states = session.render_states(os.path.join(session.tmp, "states"), 200, 150, 2, 40,
                                       ticks=80, picture=picture)
        started = time.monotonic()
        # As under the daemon, with its "Grab Desktop Images" on.
        home = os.path.join(session.tmp, "home")
        os.makedirs(home)
        with open(os.path.join(home, ".xscreensaver"), "w") as f:
            f.write("grabDesktopImages: True\n")
        hack = session.start_hack("--root", "--background", "desktop", "--count", "2", "--size",
                                  "40", "--speed", "20", address_space_mb=100,
                                  env=session.env(XSCREENSAVER_WINDOW=window.id, HOME=home))
        watch_states(session, states, started, 20, 2, drawable=window.id)
        self.assert_stops_on(hack, signal.SIGTERM, 1.0)


if __name__ == "__main__":
    xhack.main()
