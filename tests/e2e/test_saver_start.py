#!/usr/bin/env python3
"""The saver's start: a second of nothing, then the whole screen, black or the desktop as it was."""

import sys
import time

import vintrella_e2e as e2e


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
        self.assertEqual(s.covering_window()[2:], (0, 0, e2e.SCREEN_W, e2e.SCREEN_H))
        self.assertTrue(proc.running())
        self.dismiss_with_key(proc)
        s.wait_screen("the desktop again", lambda img: img == desktop, 10)

    def test_current_screen_is_the_desktop_as_it_was(self):
        s = self.session
        captured, later = e2e.pattern_picture(0), e2e.pattern_picture(1)
        s.set_root_picture(captured)
        # Count 1 at full speed: the screen is wiped back to its background every other tick.
        s.write_ini(count=1, size=60, speed=25, background=2)
        proc = self.start_saver()
        # Change the live desktop under the saver: the saver keeps showing, and wiping back to,
        # the picture taken at its start.
        s.x("display", "-display", s.display, "-window", "root", self._save(later), check=False)
        wipes_seen = self._watch_wipes(captured, ticks=40)
        self.assertGreater(wipes_seen, 0, "the screen was never wiped back to the captured desktop")
        self.dismiss_with_key(proc)
        s.wait_screen("the changed desktop after the saver", lambda img: img == later, 10)

    def _save(self, image):
        path = f"{self.session.artifacts}/{self.session.case}/later.ppm"
        image.save(path)
        return path

    def _watch_wipes(self, background, ticks):
        """Checks `ticks` screenshots: each pixel shows the background or a crystal. Returns how many
        of them had fewer crystal pixels than the one before (a wipe in between)."""
        s = self.session
        wipes, last_count, previous = 0, None, None
        for n in range(ticks):
            img = s.wait_change(previous, 10) if previous else s.grab()
            crystal = img.differing(background)
            wrong = [i for i in crystal if not e2e.is_crystal_colour(img.colour_at(i))]
            if wrong:
                s.shot(f"wrong-{n}", img)
                x, y = img.xy(wrong[0])
                self.fail(f"{len(wrong)} pixels are neither the captured desktop nor a crystal, "
                          f"e.g. ({x}, {y}) = {img.colour_at(wrong[0])}")
            if last_count is not None and len(crystal) < last_count:
                wipes += 1
            last_count, previous = len(crystal), img
        s.shot("last", previous)
        return wipes


if __name__ == "__main__":
    sys.exit(e2e.run(__doc__))
