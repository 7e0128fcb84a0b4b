#!/usr/bin/env python3
"""What ends the running saver and what does not: mouse moves, keys, buttons, the wheel."""

import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import vintrella_e2e as e2e  # noqa: E402

START = (500, 400)

# xdotool commands that end the saver (each in a run of its own).
DISMISSING = [
    ("move 6 right", ["mousemove", START[0] + 6, START[1]]),
    ("move 6 left", ["mousemove", START[0] - 6, START[1]]),
    ("move 6 down", ["mousemove", START[0], START[1] + 6]),
    ("move 6 up", ["mousemove", START[0], START[1] - 6]),
    ("move 6 on both axes", ["mousemove", START[0] + 6, START[1] + 6]),
    ("key x", ["key", "x"]),
    ("key Escape", ["key", "Escape"]),
    ("key Return", ["key", "Return"]),
    ("key Shift", ["key", "Shift_L"]),
    ("left button", ["click", 1]),
    ("middle button", ["click", 2]),
    ("right button", ["click", 3]),
]

# Inputs that leave it running: (name, done before the start, done while it runs, then what
# ends it after all).
KEY = [["key", "x"]]
NOT_DISMISSING = [
    ("move 5 on both axes, every corner", [],
     [["mousemove", START[0] + 5, START[1] + 5], ["mousemove", START[0] - 5, START[1] - 5],
      ["mousemove", START[0] + 5, START[1] - 5], ["mousemove", START[0] - 5, START[1] + 5]], KEY),
    ("left button release", [["mousedown", 1]], [["mouseup", 1]], KEY),
    ("right and middle button releases", [["mousedown", 3], ["mousedown", 2]], [["mouseup", 3], ["mouseup", 2]],
     KEY),
    ("wheel", [], [["click", 4], ["click", 5]], KEY),
    ("Alt", [], [["key", "Alt_L"]], KEY),
    ("F10", [], [["key", "F10"]], KEY),
    # Alt held over another key: both come as system keys. Letting go of Alt after another key
    # comes as an ordinary key release, which ends it like any other.
    ("Alt combination", [], [["keydown", "Alt_L"], ["key", "x"]], [["keyup", "Alt_L"]]),
]


class Dismissal(e2e.SessionTestCase):
    def setUp(self):
        super().setUp()
        # Fast small crystals: the screen changes every tick, which shows the saver still runs.
        self.session.write_ini(count=500, size=20, speed=25, background=1)

    def start(self):
        self.session.mouse_to(*START)
        return self.start_saver()

    def assert_still_running(self, proc, after):
        # Three fresh screen changes: the program went through its message loop, with the
        # input already queued, at least twice since the input was given.
        s = self.session
        img = s.grab()
        for _ in range(3):
            img = s.wait_change(img, 10, f"the saver to draw on after {after}")
        self.assertTrue(proc.running(), f"the saver ended after {after}")
        self.assertIsNotNone(s.covering_window(), f"the saver stopped covering the screen after {after}")

    def test_inputs_that_end_it(self):
        for name, command in DISMISSING:
            with self.subTest(name):
                try:
                    proc = self.start()
                    self.assert_still_running(proc, "its start")
                    self.session.xdotool(*command)
                    self.assert_exits_zero(proc, 10, f"the saver after {name}")
                    self.assertIsNone(self.session.covering_window())
                finally:
                    self.session.stop_processes()

    def test_inputs_that_do_not(self):
        s = self.session
        for name, before, during, end in NOT_DISMISSING:
            with self.subTest(name):
                # Buttons and keys held down by the case, to let go of should it fail half-way.
                held = [c for c in before + during if c[0] in ("mousedown", "keydown")]
                try:
                    for command in before:
                        s.xdotool(*command)
                    proc = self.start()
                    self.assert_still_running(proc, "its start")
                    for command in during:
                        s.xdotool(*command)
                        if command[0] == "mouseup":
                            held.remove(["mousedown", command[1]])
                        self.assert_still_running(proc, " ".join(map(str, command)))
                    for command in end:
                        s.xdotool(*command)
                        if command[0] == "keyup":
                            held.remove(["keydown", command[1]])
                    self.assert_exits_zero(proc, 10, f"the saver at the end of {name}")
                finally:
                    s.stop_processes()
                    for command in held:
                        s.xdotool(command[0].replace("down", "up"), command[1])


if __name__ == "__main__":
    sys.exit(e2e.run(__doc__))
