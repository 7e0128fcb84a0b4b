#!/usr/bin/env python3
"""The settings dialog on screen: its Russian texts, readable and whole, and the "Тест..." button."""

import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import vintrella_e2e as e2e  # noqa: E402

# The texts, boxes (left, top, width, height in the client area) and alignments come from the
# dialog's description (session.dialog).
RADIO_MARK = 16  # the round mark and the gap before the caption
BUTTON_MARGIN = 4  # left of the buttons by this much, the settings end


def button_column(dialog):
    """Client x where the buttons begin: left of it are the settings."""
    return min(c["box"][0] for c in dialog.of_kind("button")) - BUTTON_MARGIN


def is_ink(rgb):
    return sum(rgb) < 3 * 128


def ink_columns(img, box):
    """The columns of a box as tuples of ink flags, left to right."""
    x0, y0, w, h = box
    return [tuple(is_ink(img.pixel(x0 + x, y0 + y)) for y in range(h)) for x in range(w)]


def runs(columns, gap):
    """Groups of inked columns separated by at least `gap` blank ones: (first, last, columns)."""
    found, start, blank = [], None, 0
    for i, column in enumerate(columns + [()] * gap):
        if any(column):
            if start is None:
                start = i
            blank = 0
        elif start is not None:
            blank += 1
            if blank == gap:
                end = i - gap
                found.append((start, end, columns[start : end + 1]))
                start = None
    return found


class Dialog(e2e.SessionTestCase):
    def open_dialog(self):
        s = self.session
        proc = self.launch("/C")
        window = s.wait_window(s.dialog.caption)
        img = s.wait_stable()
        return proc, window, img

    def client_origin(self, window):
        """The client area's top-left corner on the screen, from the window's outer size: the frame
        is as wide on the left, right and bottom; the rest at the top is the title bar."""
        _, _, x, y, w, h = window
        cw, ch = self.session.dialog.client
        border = (w - cw) // 2
        self.assertEqual((w - cw) % 2, 0, f"uneven frame: window {w} wide around a {cw} wide client")
        self.assertGreater(h - ch - 2 * border, 0, "no title bar")
        return x + border, y + h - ch - border

    def on_screen(self, origin, box):
        return (origin[0] + box[0], origin[1] + box[1]) + tuple(box[2:])

    def measure(self, texts):
        """The face that "MS Sans Serif" -11 with the Cyrillic set resolves to here, and the texts' widths."""
        s = self.session
        out = subprocess.run(["wine", s.text_extent_exe], input="".join(t + "\n" for t in texts).encode(),
                             env=s.env, capture_output=True, timeout=120, check=True).stdout.decode().splitlines()
        self.assertEqual(len(out), len(texts) + 1, f"the helper printed {out}")
        return out[0].strip(), [int(w) for w in out[1:]]

    def test_texts_are_whole_and_readable(self):
        s = self.session
        # Each caption with the room its control gives it, and where on the client area it stands.
        captions = [(e2e.drawn(c["caption"]), tuple(c["box"]), c["box"][2], c["alignment"]) for c in s.dialog.of_kind("label")]
        captions += [(e2e.drawn(c["caption"]), (b[0] + RADIO_MARK, b[1], b[2] - RADIO_MARK, b[3]), b[2] - RADIO_MARK, "left")
                     for c in s.dialog.of_kind("radio button") for b in [c["box"]]]
        captions += [(e2e.drawn(c["caption"]), (b[0] + 5, b[1] + 5, b[2] - 10, b[3] - 10), b[2] - 4, "centre")
                     for c in s.dialog.of_kind("button") for b in [c["box"]]]
        groups = [(e2e.drawn(c["caption"]), None, c["box"][2] - 16, None) for c in s.dialog.of_kind("group box")]
        face, widths = self.measure([c[0] for c in captions + groups])
        for (text, _, room, _), width in zip(captions + groups, widths):
            self.assertLessEqual(width, room, f"{text!r} is {width} px wide in {face!r}, the face this prefix gives "
                                 f"\"MS Sans Serif\" -11 with the Cyrillic set, where the dialog has {room} px")

        proc, window, img = self.open_dialog()
        s.shot("dialog", img)
        _, name, x, y, w, h = window
        s.shot("dialog-alone", img.crop(x, y, w, h))
        self.assertEqual(name, s.dialog.caption)
        origin = self.client_origin(window)
        self.assertLessEqual(abs(x + w // 2 - e2e.SCREEN_W // 2), 1, "not centred across the screen")
        self.assertLessEqual(abs(y + h // 2 - e2e.SCREEN_H // 2), 1, "not centred down the screen")
        for (text, box, _, align), width in zip(captions, widths):
            with self.subTest(text):
                columns = ink_columns(img, self.on_screen(origin, box))
                inked = [i for i, c in enumerate(columns) if any(c)]
                self.assertTrue(inked, f"{text!r} is not on the screen")
                first, last = inked[0], inked[-1]
                # The whole text: as wide on the screen as the font makes it (give or take the
                # blank edges of its first and last letters).
                self.assertLessEqual(abs((last - first + 1) - width), 3,
                                     f"{text!r} shows {last - first + 1} px of its {width}")
                if align == "left":
                    self.assertLessEqual(first, 2, f"{text!r} does not start at the left of its box")
                if align == "right":
                    self.assertGreaterEqual(last, box[2] - 3, f"{text!r} does not end at the right of its box")
                # Letters, not one replacement glyph over and over (boxes, question marks).
                glyphs = [g[2] for g in runs(columns[first : last + 1], 1)][:5]
                self.assertGreaterEqual(len(set(map(tuple, glyphs))), min(3, len(glyphs)),
                                        f"{text!r}: the same glyph over and over")
        s.xdotool("key", "Escape")
        self.assert_exits_zero(proc, 20, "the dialog closed with Esc")

    def test_test_button_runs_the_saver_and_keeps_the_dialog(self):
        s = self.session
        desktop = e2e.pattern_picture()
        s.set_root_picture(desktop)
        # Values other than the defaults, "текущий экран" among them, and a slow speed so that the
        # saver's first picture can be looked at before a crystal lands on it.
        s.write_ini(count=7, size=33, speed=3, background=2)
        with open(s.ini_path, "rb") as f:
            stored = f.read()
        proc, window, before = self.open_dialog()
        s.shot("before", before)
        origin = self.client_origin(window)
        _, _, x, y, w, _ = window

        def click(box):
            bx, by, bw, bh = self.on_screen(origin, box)
            s.mouse_to(bx + bw // 2, by + bh // 2)
            s.xdotool("click", 1)

        def run_and_dismiss(label, expected_background, aside):
            click(s.dialog.box("TestBtn"))
            e2e.wait_for("the saver to cover the screen", s.covering_window, 20, 0.1)
            covered = s.shot(label)
            wrong = [i for i in covered.differing(expected_background) - aside
                     if not e2e.is_crystal_colour(covered.colour_at(i))]
            self.assertEqual(len(wrong), 0, f"{label}: neither the expected background nor crystals")
            s.xdotool("key", "x")
            e2e.wait_for("the saver to go", lambda: not s.covering_window(), 20, 0.1)
            self.assertTrue(proc.running(), "the program ended with the saver")
            shown = s.find_window(s.dialog.caption)
            self.assertIsNotNone(shown, "the dialog is gone")
            self.assertEqual(shown[2:], window[2:], "the dialog moved")
            return s.wait_stable()

        # The saver over the screen as it was, but for the dialog's title bar (no longer the
        # active window when the desktop is captured) and its buttons (the focus is on "Тест...").
        column = button_column(s.dialog)
        client_height = s.dialog.client[1]
        aside = set()
        for yy in range(y, origin[1] + client_height):
            left = x if yy < origin[1] else origin[0] + column
            aside.update(range(yy * e2e.SCREEN_W + left, yy * e2e.SCREEN_W + x + w))
        after = run_and_dismiss("saver-over-the-screen", before, aside)
        s.shot("after", after)
        settings = (origin[0], origin[1], column, client_height)
        self.assertEqual(after.crop(*settings), before.crop(*settings),
                         "the dialog's settings look different after the saver")

        # A choice made in the dialog and not saved applies to the next run; Esc then drops it.
        click(s.dialog.box("BlackScrRadioButton"))
        run_and_dismiss("saver-on-black", e2e.Image.filled(e2e.SCREEN_W, e2e.SCREEN_H, (0, 0, 0)), set())
        s.xdotool("key", "Escape")
        self.assert_exits_zero(proc, 20, "the dialog closed with Esc")
        with open(s.ini_path, "rb") as f:
            self.assertEqual(f.read(), stored, "the settings file changed without \"OK\"")


if __name__ == "__main__":
    sys.exit(e2e.run(__doc__))
