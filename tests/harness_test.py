"""The shared harness's clean-up: every step runs even when one fails, as when `wineserver -k`
times out, and the first failure is the one reported."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class CleanupRunsEveryStep(unittest.TestCase):
    def test_a_failing_step_does_not_skip_the_rest(self):
        ran = []
        cleanup = harness.Cleanup()
        cleanup.step(ran.append, "processes")
        cleanup.step(subprocess.run, ["sleep", "5"], timeout=0.05)  # the wineserver that hangs
        cleanup.step(ran.append, "settings file")
        cleanup.step(lambda: 1 / 0)
        cleanup.step(ran.append, "Xvfb")
        with self.assertRaises(subprocess.TimeoutExpired):
            cleanup.finish()
        self.assertEqual(ran, ["processes", "settings file", "Xvfb"])
        cleanup.finish()  # reported once

    def test_nothing_failed_nothing_raised(self):
        cleanup = harness.Cleanup()
        cleanup.step(lambda: None)
        cleanup.finish()


if __name__ == "__main__":
    unittest.main(verbosity=2)
