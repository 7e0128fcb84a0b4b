#!/usr/bin/env python3
"""The real saver's screen, tick by tick, is vintrella-render's: on black, over a desktop picture,
and across the wipes."""

import hashlib
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import vintrella_e2e as e2e  # noqa: E402


class RenderMatch(e2e.SessionTestCase):
    def render_states(self, ticks, count, size, picture=None):
        """vintrella-render's screens after ticks 0 .. ticks for these settings on this screen."""
        s = self.session
        folder = os.path.join(s.artifacts, s.case, "render")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        background = "black"
        if picture is not None:
            background = os.path.join(s.artifacts, s.case, "desktop.png")
            picture.save(background)
        subprocess.run([s.render_exe, "--width", str(e2e.SCREEN_W), "--height", str(e2e.SCREEN_H), "--count",
                        str(count), "--size", str(size), "--background", background, "--ticks", str(ticks),
                        "--every", "--output", folder], check=True, timeout=120)
        return [e2e.Image.load(os.path.join(folder, f"{tick:04d}.png")) for tick in range(ticks + 1)]

    def assert_run_matches(self, count, size, ticks, picture=None):
        """Runs the saver at speed 1 (961 ms between ticks) and checks every settled screenshot
        against the rendered states, until it shows the state after the last tick."""
        s = self.session
        states = self.render_states(ticks, count, size, picture)
        self.assertEqual(states[0], picture or e2e.Image.filled(e2e.SCREEN_W, e2e.SCREEN_H, (0, 0, 0)),
                         "the rendered start is not the background")
        by_digest = {}
        for tick, state in enumerate(states):
            by_digest.setdefault(hashlib.sha256(state.rgb).digest(), tick)

        if picture is not None:
            s.set_root_picture(picture)
        s.write_ini(count=count, size=size, speed=1, background=1 if picture is None else 2)
        proc = self.start_saver()
        seen = []
        shot = None
        while not seen or seen[-1] < ticks:
            if shot is not None:
                s.wait_change(shot, 10, f"the tick after tick {seen[-1]}")
            shot = s.wait_stable(settle=0.2)
            tick = by_digest.get(hashlib.sha256(shot.rgb).digest())
            if tick is None:
                self.fail_unmatched(shot, states, seen)
            s.shot(f"tick-{tick}", shot)
            if seen and tick <= seen[-1]:
                self.fail(f"the screen went back from tick {seen[-1]} to tick {tick}")
            seen.append(tick)
        self.dismiss_with_key(proc)
        return seen

    def fail_unmatched(self, shot, states, seen):
        self.session.shot("unmatched", shot)
        after = seen[-1] if seen else 0
        nearest = min(range(after, len(states)), key=lambda t: len(shot.differing(states[t])))
        differ = sorted(shot.differing(states[nearest]))
        x, y = shot.xy(differ[0])
        self.fail(f"the screen after tick {after} is none of the rendered states; the nearest, tick {nearest}, "
                  f"differs in {len(differ)} pixels, first at ({x}, {y}): {shot.colour_at(differ[0])} on the "
                  f"screen, {states[nearest].colour_at(differ[0])} rendered")

    def test_black_wiped_after_every_second_crystal(self):
        # Count 1: a screen holds two crystals; ticks 3 and 5 wipe first.
        self.assert_run_matches(count=1, size=100, ticks=5)

    def test_desktop_picture_and_its_wipe(self):
        # Count 2 at the largest size: tick 4 wipes back to the picture captured at the start.
        self.assert_run_matches(count=2, size=250, ticks=5, picture=e2e.pattern_picture())

    def test_the_dialogs_default_count_and_size(self):
        self.assert_run_matches(count=50, size=100, ticks=4)


if __name__ == "__main__":
    sys.exit(e2e.run(__doc__))
