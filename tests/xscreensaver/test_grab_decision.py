"""Whether vintrella shows the desktop when XScreenSaver runs it is XScreenSaver's decision: for
each ~/.xscreensaver below, the hack over the daemon's window shows the daemon's screenshot
exactly when the installed xscreensaver-getimage, asked at test time, reads "Grab Desktop Images"
as on; otherwise it shows black and says so once on stderr."""

import os
import re
import signal
import struct
import subprocess
import tempfile
import zlib

import xhack
from xhack import HackTestCase, wait_for

LOADER = "/usr/libexec/xscreensaver/xscreensaver-getimage"
WINDOW = (200, 150)
ON = b"grabDesktopImages: True\n"
BLACK_LINE = "vintrella: the background is black"

# (name, the file's bytes, or None for no file: the system's defaults decide)
CASES = [
    ("on", ON),
    ("off", b"grabDesktopImages: False\n"),
    ("no file", None),
    ("empty file", b""),
    ("other settings only", b"lock: False\ntimeout: 0:10:00\n"),
    ("on, later 0", ON + b"grabDesktopImages: 0\n"),
    ("on, later False with a comment", ON + b"grabDesktopImages: False ! private\n"),
    ("on, later Fals", ON + b"grabDesktopImages: Fals\n"),
    ("on, later an empty value", ON + b"grabDesktopImages:\n"),
    ("on, later off", ON + b"grabDesktopImages: off\n"),
    ("off, later on", b"grabDesktopImages: False\n" + ON),
    ("on twice", ON + ON),
    ("space before the colon", b"grabDesktopImages : True\n"),
    ("star", b"*grabDesktopImages: True\n"),
    ("class-qualified", b"XScreenSaver.grabDesktopImages: True\n"),
    ("name-qualified", b"xscreensaver.grabDesktopImages: True\n"),
    ("capital G", b"GrabDesktopImages: True\n"),
    ("lower-case key", b"grabdesktopimages: True\n"),
    ("value true", b"grabDesktopImages: true\n"),
    ("value TRUE", b"grabDesktopImages: TRUE\n"),
    ("value yes", b"grabDesktopImages: yes\n"),
    ("value on", b"grabDesktopImages: on\n"),
    ("value 1", b"grabDesktopImages: 1\n"),
    ("True with a trailing comment", b"grabDesktopImages: True ! yes\n"),
    ("continuation of the line before", b"lock: False \\\ngrabDesktopImages: True\n"),
    ("continuation of a comment", b"! a note \\\ngrabDesktopImages: True\n"),
    ("value continued on the next line", b"grabDesktopImages: Tr\\\nue\n"),
    ("commented out with !", b"! grabDesktopImages: True\n"),
    ("commented out with #", b"# grabDesktopImages: True\n"),
    ("tab after the colon", b"grabDesktopImages:\tTrue\n"),
    ("tabs and spaces around", b" \tgrabDesktopImages:\t True \t\n"),
    ("no space after the colon", b"grabDesktopImages:True\n"),
    ("leading spaces", b"   grabDesktopImages: True\n"),
    ("CRLF", b"grabDesktopImages: True\r\n"),
    ("CRLF, later off", b"grabDesktopImages: True\r\ngrabDesktopImages: False\r\n"),
    ("BOM", b"\xef\xbb\xbfgrabDesktopImages: True\n"),
    ("BOM before another line", b"\xef\xbb\xbflock: False\ngrabDesktopImages: True\n"),
    ("no newline at the end", b"grabDesktopImages: True"),
    ("True False", b"grabDesktopImages: True False\n"),
]


def write_black_png(path, width, height):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = (b"\0" + b"\0\0\0" * width) * height
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def loader_reads_grab_on(session, home):
    """What the installed loader reads as "Grab Desktop Images" from this home's file."""
    window = session.window(300, 0, 16, 16)
    try:
        result = subprocess.run([LOADER, "--verbose", "--no-video", "--no-images", window.id],
                                env=session.env(HOME=home), capture_output=True, text=True,
                                timeout=30)
    finally:
        window.process.stop()
    found = re.search(r"grabDesktopImages:\s+(True|False)", result.stderr)
    if not found:
        raise AssertionError(f"{LOADER} gave no reading: {result.stderr!r}")
    return found.group(1) == "True"


class TheDaemonsDecision(HackTestCase):
    def start_screen(self):
        """The patterned desktop, and the digests of the two backgrounds a window over its corner
        may start with."""
        session = self.session
        session.start_xvfb("400x300x24")
        session.tool("root-pattern")
        picture, _ = session.shot(region=(0, 0, *WINDOW), label="picture")
        black_png = os.path.join(session.tmp, "black.png")
        write_black_png(black_png, *WINDOW)
        black = session.tool("digest", str(WINDOW[0]), str(WINDOW[1]), black_png).split()[0]
        return picture, black

    def daemon_window(self, depth=""):
        """A new window as the daemon's, grey until a hack draws on it, with the daemon's grab of
        the desktop named on it (of another depth when given)."""
        window = self.session.window(0, 0, *WINDOW)
        window.command(f"screenshot 400 300 {depth}".strip())
        return window

    def start_shows(self, window, picture, black, home, name):
        """Runs the hack over the daemon's window until its start shows; gives which background
        it shows and its stderr, once the hack and the window have ended."""
        session = self.session
        hack = session.start_hack("--root", "--background", "desktop", "--speed", "1",
                                  name=name,
                                  env=session.env(HOME=home, XSCREENSAVER_WINDOW=window.id))
        # The start shows the whole background; the first crystal comes about a second later.
        shown = wait_for(f"{name}: the hack's start",
                         lambda: {picture: "desktop", black: "black"}.get(
                             session.shot(window.id, label=name)[0]), 20)
        hack.popen.send_signal(signal.SIGTERM)
        self.assertEqual(hack.wait_exit(5), -signal.SIGTERM, hack.stderr())
        window.process.stop()
        return shown, hack.stderr()

    def test_a_grab_of_another_depth_is_refused_as_black(self):
        # The window is 24-bit; a grab of another depth is never read as if it matched.
        for depth in ("24", "1", "8", "16", "32"):
            with self.subTest(depth=depth):
                self.session.close(True)
                self.session = xhack.Session(f"{self.id()}.{depth}", self.paths)
                picture, black = self.start_screen()
                window = self.daemon_window(depth)
                home = os.path.join(self.session.tmp, "home")
                os.makedirs(home)
                with open(os.path.join(home, ".xscreensaver"), "wb") as f:
                    f.write(ON)
                shown, err = self.start_shows(window, picture, black, home, f"depth{depth}")
                if depth == "24":
                    self.assertEqual((shown, err), ("desktop", ""))
                else:
                    self.assertEqual(shown, "black")
                    self.assertEqual(err.count(BLACK_LINE), 1, err)

    def test_the_desktop_shows_exactly_when_the_loader_allows_it(self):
        session = self.session
        picture, black = self.start_screen()
        results = []
        for number, (name, text) in enumerate(CASES):
            home = os.path.join(session.tmp, f"home{number}")
            os.makedirs(home)
            if text is not None:
                with open(os.path.join(home, ".xscreensaver"), "wb") as f:
                    f.write(text)
            allowed = loader_reads_grab_on(session, home)
            shown, err = self.start_shows(self.daemon_window(), picture, black, home,
                                          f"case{number}")
            said = err.count(BLACK_LINE)
            results.append((name, allowed, shown, said))
        print(f"{len(results)} cases; the loader allowed the desktop in "
              f"{sum(1 for r in results if r[1])}")
        wrong = [r for r in results if r[2] != ("desktop" if r[1] else "black")
                 or r[3] != (0 if r[1] else 1)]
        self.assertEqual(wrong, [], "(case, loader allows, hack shows, black lines said)")
        self.assertTrue(any(r[1] for r in results) and not all(r[1] for r in results),
                        "the table must hold both decisions")


class WhenTheLoaderFails(HackTestCase):
    """A loader that fails, says nothing or hangs leaves the saver on black with one line that
    says why, or, when a stop comes meanwhile, ends the hack by the signal with the loader."""

    # (name, the fake loader's shell script, the line's end; None: the loader hangs)
    CASES = [
        ("exits with 3", "exit 3", "xscreensaver-getimage failed (status 3)"),
        ("killed", "kill -9 $$", "xscreensaver-getimage failed (status 137)"),
        ("draws nothing", "exit 0", "(Advanced: Grab Desktop Images, Choose Random Images)"),
    ]

    def fake_loader(self, script):
        folder = tempfile.mkdtemp(dir=self.session.tmp)
        path = os.path.join(folder, "xscreensaver-getimage")
        with open(path, "w") as f:
            f.write(f"#!/bin/sh\n{script}\n")
        os.chmod(path, 0o755)
        return folder

    def start_over(self, window, script, name):
        home = os.path.join(self.session.tmp, f"home-{name}")
        os.makedirs(home)
        with open(os.path.join(home, ".xscreensaver"), "wb") as f:
            f.write(ON)
        env = self.session.env(HOME=home, XSCREENSAVER_WINDOW=window.id)
        env["PATH"] = self.fake_loader(script) + ":" + env["PATH"]
        return self.session.start_hack("--root", "--background", "desktop", "--speed", "1",
                                       name=name, env=env)

    def test_black_and_the_reason(self):
        session = self.session
        session.start_xvfb("400x300x24")
        session.tool("root-pattern")
        black_png = os.path.join(session.tmp, "black.png")
        write_black_png(black_png, *WINDOW)
        black = session.tool("digest", str(WINDOW[0]), str(WINDOW[1]), black_png).split()[0]
        for number, (name, script, ending) in enumerate(self.CASES):
            with self.subTest(loader=name):
                # A new window each time, grey until the hack draws: the last one's black stays.
                window = session.window(0, 0, *WINDOW)
                window.command("screenshot 400 300")
                hack = self.start_over(window, script, f"hack{number}")
                wait_for("the hack's black start",
                         lambda: session.shot(window.id, label="case")[0] == black, 20)
                hack.popen.send_signal(signal.SIGTERM)
                self.assertEqual(hack.wait_exit(5), -signal.SIGTERM, hack.stderr())
                lines = hack.stderr().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(BLACK_LINE) and lines[0].endswith(ending),
                                lines[0])
                window.process.stop()

    def test_a_stop_while_the_loader_hangs_ends_both(self):
        self.session.start_xvfb("400x300x24")
        window = self.session.window(0, 0, *WINDOW)
        hack = self.start_over(window, "exec sleep 60", "hack")
        loader = wait_for("the loader to run", lambda: xhack.children_of(hack.pid), 10)
        hack.popen.send_signal(signal.SIGTERM)
        self.assertEqual(hack.wait_exit(5), -signal.SIGTERM, hack.stderr())
        self.assertEqual(hack.stderr(), "")
        self.assertTrue(all(xhack.gone(pid) for pid in loader), loader)


if __name__ == "__main__":
    xhack.main()
