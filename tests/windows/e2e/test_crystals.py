#!/usr/bin/env python3
"""The crystals on the running saver: repeatable, count + 1 to a screen, colours in range."""

import math
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import vintrella_e2e as e2e  # noqa: E402

BLACK = (0, 0, 0)


class Crystals(e2e.SessionTestCase):
    def record_ticks(self, ticks, label="tick"):
        """The screen after each of the next `ticks` ticks, once that tick's drawing holds still.
        Meant for speed 1, where a tick comes every 961 ms."""
        s = self.session
        shots = []
        img = s.grab()
        for n in range(ticks):
            s.wait_change(img, 10, f"tick {n + 1} to draw")
            img = s.wait_stable(settle=0.2)
            s.shot(f"{label}-{n + 1}", img)
            shots.append(img)
        return shots

    def assert_crystal_colours(self, img, background=BLACK):
        pixels = img.not_colour(background)
        wrong = [i for i in pixels if not e2e.is_crystal_colour(img.colour_at(i))]
        if wrong:
            x, y = img.xy(wrong[0])
            self.session.shot("wrong-colours", img)
            self.fail(f"{len(wrong)} of {len(pixels)} crystal pixels out of range, e.g. ({x}, {y}) = "
                      f"{img.colour_at(wrong[0])}")
        return pixels

    def test_two_runs_draw_the_same(self):
        s = self.session
        size = 100
        s.write_ini(count=500, size=size, speed=1, background=1)
        runs = []
        for _ in range(2):
            proc = self.start_saver()
            self.assertFalse(s.grab().not_colour(BLACK), "the saver did not start on black")
            runs.append(self.record_ticks(3, f"run-{len(runs) + 1}-tick"))
            self.dismiss_with_key(proc)
        for n, (first, second) in enumerate(zip(*runs), 1):
            if first != second:
                self.fail(f"after tick {n} the runs differ in {len(first.differing(second))} pixels")
        # From seed 0 on a 1024 x 768 window the first crystal stands at x = 0 (the first draw is
        # always 0) and y = 768 * 134775814 / 2^32 = 24; its branches reach at most about twice
        # its length (size + 8) from there, plus the spikes.
        crystal = self.assert_crystal_colours(runs[0][0])
        self.assertTrue(e2e.is_crystal_colour(runs[0][0].pixel(0, 24)), "no crystal at (0, 24)")
        reach = 2 * (size + 8) + 25
        far = [runs[0][0].xy(i) for i in crystal if math.dist(runs[0][0].xy(i), (0, 24)) > reach]
        self.assertEqual(far[:5], [], "the first crystal reaches too far from (0, 24)")
        self.assert_crystal_colours(runs[0][-1])

    def test_a_screen_holds_count_plus_one_crystals(self):
        s = self.session
        for count in (1, 2):
            with self.subTest(count=count):
                s.write_ini(count=count, size=60, speed=1, background=1)
                proc = self.start_saver()
                shots = self.record_ticks(2 * (count + 1) + 1, f"count-{count}-tick")
                self.dismiss_with_key(proc)
                drawn = [self.assert_crystal_colours(img) for img in shots]
                for tick in range(2, len(shots) + 1):
                    before, after = drawn[tick - 2], drawn[tick - 1]
                    kept = len(before & after) / len(before)
                    if (tick - 1) % (count + 1) == 0:
                        self.assertLess(kept, 0.5, f"count {count}: no wipe before tick {tick}")
                    else:
                        self.assertEqual(kept, 1.0, f"count {count}: crystals lost at tick {tick}")

    def test_colours_stay_in_range(self):
        s = self.session
        s.write_ini(count=500, size=250, speed=25, background=1)
        proc = self.start_saver()
        tenth = e2e.SCREEN_W * e2e.SCREEN_H // 10
        # Crystal pixels have no zero channel: the zero bytes tell how much is still black.
        img = s.wait_screen("crystals on a tenth of the screen",
                            lambda img: (len(img.rgb) - img.rgb.count(0)) // 3 > tenth, 60, 0.2)
        s.shot("crowded", img)
        self.assert_crystal_colours(img)
        self.dismiss_with_key(proc)


if __name__ == "__main__":
    sys.exit(e2e.run(__doc__))
