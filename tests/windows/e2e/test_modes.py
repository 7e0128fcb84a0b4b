#!/usr/bin/env python3
"""The command-line switches and the one-instance guard of the real program."""

import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import vintrella_e2e as e2e  # noqa: E402

# What each switch brings up: the saver covering the screen, the settings dialog, or nothing.
SWITCHES = [
    (["/S"], "saver"),
    (["/s"], "saver"),
    (["/S", "extra"], "saver"),
    (["/C"], "dialog"),
    (["/c"], "dialog"),
    (["/c:1234"], "dialog"),
    ([], "dialog"),
    (["-s"], "dialog"),
    (["s"], "dialog"),
    (["/P", "1234"], "none"),
    (["/p"], "none"),
    (["/A", "55"], "none"),
    (["/a"], "none"),
]

SECOND_COPIES = [["/S"], ["/C"], []]


class Switches(e2e.SessionTestCase):
    def check_nothing_shows(self, proc, label):
        # It must end at once; until it does, the (black) screen stays untouched.
        deadline = time.monotonic() + 20
        while proc.running() and time.monotonic() < deadline:
            img = self.session.grab()
            drawn = img.not_colour((0, 0, 0))
            if drawn:
                self.session.shot(label, img)
            self.assertEqual(len(drawn), 0, "pixels drawn on the screen")
        self.assert_exits_zero(proc, 1, "a copy that shows nothing")
        self.assertEqual(self.session.visible_windows(), [])

    def check_dialog(self, proc, label):
        s = self.session
        s.wait_window(s.dialog.caption)
        s.shot(label)
        self.assertIsNone(s.covering_window(), "the saver covers the screen in configuration mode")
        self.assertTrue(proc.running())
        s.xdotool("key", "Escape")
        self.assert_exits_zero(proc, 20, "the dialog closed with Esc")

    def check_saver(self, proc, label):
        s = self.session
        self.wait_saver(proc)
        s.shot(label)
        self.assertIsNone(s.find_window(s.dialog.caption), "the dialog shows in saver mode")
        self.dismiss_with_key(proc)
        self.assertIsNone(s.covering_window(), "the saver window stays after the program ended")

    def test_each_switch(self):
        check = {"none": self.check_nothing_shows, "dialog": self.check_dialog, "saver": self.check_saver}
        for n, (args, expected) in enumerate(SWITCHES, 1):
            with self.subTest(args=args, expected=expected):
                try:
                    check[expected](self.launch(*args), f"switch-{n:02d}")
                finally:
                    self.session.stop_processes()


class SecondCopy(e2e.SessionTestCase):
    def check_second_copies_end(self, first, still_as_before):
        for args in SECOND_COPIES:
            with self.subTest(second=args):
                second = self.launch(*args)
                self.assert_exits_zero(second, 20, f"a second copy {args} while one runs")
                self.assertTrue(first.running(), "the first copy ended when a second one started")
                still_as_before()

    def test_while_the_saver_runs(self):
        s = self.session
        first = self.start_saver()
        self.check_second_copies_end(first, lambda: (
            self.assertIsNone(s.find_window(s.dialog.caption), "a dialog came up"),
            self.assertIsNotNone(s.covering_window(), "the saver stopped covering the screen")))
        self.dismiss_with_key(first, "the first copy")

    def test_while_the_dialog_is_open(self):
        s = self.session
        first = self.launch("/C")
        s.wait_window(s.dialog.caption)
        before = s.wait_stable()
        s.shot("dialog-before", before)

        def unchanged():
            after = s.grab()
            if after != before:
                s.shot("dialog-after", after)
            self.assertEqual(len(after.differing(before)), 0, "the screen changed")
            self.assertIsNone(s.covering_window())

        self.check_second_copies_end(first, unchanged)
        s.xdotool("key", "Escape")
        self.assert_exits_zero(first, 20, "the first copy's dialog closed with Esc")


if __name__ == "__main__":
    sys.exit(e2e.run(__doc__))
