#!/usr/bin/env python3
"""The saver's start: a second of nothing, then the whole screen, black or the desktop as it was."""

import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import vintrella_e2e as e2e  # noqa: E402


class Start(e2e.SessionTestCase):
    def test_black_after_a_second_of_nothing(self):
        s = self.session
        desktop = e2e.pattern_picture()
        s.set_root_picture(desktop)
        # Speed 1: the first crystal comes 961 ms after the start, so the screen stays black a while.
        s.write_ini(speed=1, background=1)
        started = time.monotonic()
        proc = self.launch("/S")
        seen = []

        def black():
            img = s.grab()
            seen.append((time.monotonic() - started, img))
            return not img.not_colour((0, 0, 0))

        e2e.wait_for("the saver to turn the screen black", black, 30, 0.02)
        covered_after = seen[-1][0]
        s.shot("black", seen[-1][1])
        for at, img in seen[:-1]:
            if img != desktop:
                s.shot("before-start", img)
                self.fail(f"the screen changed {at:.2f} s after the launch, before the saver started")
        # The start is one second after the window is shown; the launch itself adds to that.
        self.assertGreaterEqual(covered_after, 0.95, "the saver covered the screen without waiting")
        self.assertIsNotNone(s.covering_window(), "black, but no window covers the screen")
        self.assertTrue(proc.running())
        self.dismiss_with_key(proc)
        s.wait_screen("the desktop again", lambda img: img == desktop, 10)

    def test_current_screen_is_the_desktop_as_it_was(self):
        s = self.session
        captured, later = e2e.pattern_picture(0), e2e.pattern_picture(1)
        s.set_root_picture(captured)
        # Count 1: the screen is wiped back to its background every other tick, 601 ms apart.
        s.write_ini(count=1, size=60, speed=10, background=2)
        proc = self.start_saver()
        first = s.grab()
        self.assert_background_or_crystals(first, captured, "first")
        self.assertLess(len(first.differing(captured)), e2e.SCREEN_W * e2e.SCREEN_H // 20,
                        "the saver did not start over the desktop")
        # Change the live desktop under the saver: the saver keeps showing, and wiping back to,
        # the picture taken at its start.
        s.x("display", "-display", s.display, "-window", "root", self._save(later), check=False)
        s.root_picture = later
        wipes = 0
        previous, count = first, len(first.differing(captured))
        for n in range(1, 7):
            img = s.wait_change(previous, 10, f"tick {n} to draw")
            crystal = self.assert_background_or_crystals(img, captured, n)
            wipes += len(crystal) < count
            previous, count = img, len(crystal)
        s.shot("last", previous)
        self.assertGreater(wipes, 0, "the screen was never wiped back to the captured desktop")
        self.dismiss_with_key(proc)
        s.wait_screen("the changed desktop after the saver", lambda img: img == later, 10)

    def assert_background_or_crystals(self, img, background, label):
        """Every pixel shows the background or a crystal; returns the crystals' pixels."""
        crystal = img.differing(background)
        wrong = [i for i in crystal if not e2e.is_crystal_colour(img.colour_at(i))]
        if wrong:
            self.session.shot(f"wrong-{label}", img)
            x, y = img.xy(wrong[0])
            self.fail(f"{len(wrong)} pixels are neither the captured desktop nor a crystal, "
                      f"e.g. ({x}, {y}) = {img.colour_at(wrong[0])}")
        return crystal

    def _save(self, image):
        path = f"{self.session.artifacts}/{self.session.case}/later.ppm"
        image.save(path)
        return path


if __name__ == "__main__":
    sys.exit(e2e.run(__doc__))
