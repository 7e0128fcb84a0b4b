"""End-to-end harness: runs the real Vintrell.scr under Wine on a private Xvfb display.

A Session owns a scope (a TMPDIR of its own, harness.TestScope), a Wine sandbox in it (a copy of
the build's ready prefix, its own Xvfb and wineserver: tests/windows/wine_sandbox.py) and every
process it starts; it stops all of them on every path, also on SIGTERM or SIGINT, and the
scope's watch ends what is left even if the test is killed outright. Tests run side by side. Waiting is always on a condition with a time-out (a
window appears, a process ends, the screen's pixels meet a predicate). Screenshots are taken by
ImageMagick's import as PPM and read with tests/images.py. The settings dialog's texts and boxes come from its own description,
exported by the vintrella_e2e_dialog_layout program of the build.
"""

import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import time
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tests"))
sys.path.insert(0, os.path.join(REPO, "tests", "windows"))
import harness  # noqa: E402
import wine_sandbox  # noqa: E402
from images import Image  # noqa: E402
# The shared helpers, also under this module's name for the tests that import them from here.
from harness import Cleanup, Timeout, dies_with_us, stop_on_signals, wait_for  # noqa: E402,F401

SCRIPTS = harness.SCRIPTS
SETTINGS = wine_sandbox.SETTINGS
SCREEN_W, SCREEN_H = (int(n) for n in SETTINGS["VINTRELLA_SCREEN"].split("x")[:2])
BUILD = os.path.join(REPO, "build", "windows")
DIALOG_LAYOUT_EXE = os.path.join(BUILD, "tests", "windows", "e2e", "vintrella_e2e_dialog_layout.exe")

# ---------------------------------------------------------------------------------------------
# Pictures


def pattern_picture(seed=0):
    """A full-screen picture that cannot be mistaken for a crystal pixel nor for black: 32x32
    blocks of varied colours, red always even and green always odd (never red = green). Pictures
    of two seeds differ in every pixel."""
    row_blocks = []
    for by in range(SCREEN_H // 32):
        row = bytearray()
        for bx in range(SCREEN_W // 32):
            r = (40 + 6 * bx + 10 * seed) % 250 & ~1
            g = (41 + 8 * by + 4 * bx) % 250 | 1
            b = (60 + 12 * ((bx + 2 * by + seed) % 16)) % 256
            row += bytes((r, g, b)) * 32
        row_blocks.append(bytes(row) * 32)
    return Image(SCREEN_W, SCREEN_H, b"".join(row_blocks))


def is_crystal_colour(rgb):
    r, g, b = rgb
    return r == g and 192 <= r <= 239 and r <= b <= 255


# ---------------------------------------------------------------------------------------------
# Processes


def drawn(caption):
    """A caption as it is drawn: a single "&" marks the accelerator and is not drawn."""
    return re.sub("&(.)", r"\1", caption)


class DialogLayout:
    """The settings dialog as its description states it: caption, client size, and the
    controls by name, each with kind, caption, box (left, top, width, height in the client area)
    and alignment."""

    def __init__(self, data):
        self.caption = data["caption"]
        self.client = tuple(data["client"])
        self.controls = {c["name"]: c for c in data["controls"]}

    def of_kind(self, kind):
        return [c for c in self.controls.values() if c["kind"] == kind]

    def box(self, name):
        return tuple(self.controls[name]["box"])


class Session:
    """A private Xvfb, the Wine environment and the processes of one end-to-end test."""

    def __init__(self, name, exe, state, artifacts, keep_artifacts=False, dialog_layout_exe=None):
        self.name = name
        self.exe = os.path.abspath(exe) if exe else None
        self.state = os.path.abspath(state)
        self.prefix = None
        self.artifacts = os.path.abspath(artifacts)
        self.keep_artifacts = keep_artifacts
        self.display = None
        self.scope = None
        self.sandbox = None
        self.processes = []
        self.env = None
        self.case = "session"
        self.launched = 0
        self.root_picture = None
        self.text_extent_exe = None
        self.render_exe = None
        self.dialog_layout_exe = dialog_layout_exe
        self._dialog = None
        self._root = None

    # -- life ----------------------------------------------------------------------------------

    def __enter__(self):
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts, exist_ok=True)
        try:
            self.scope = harness.TestScope().__enter__()
            self.sandbox = wine_sandbox.WineSandbox(self.state, self.scope.path,
                                                    log_dir=self.artifacts).__enter__()
            self.prefix, self.display, self.env = self.sandbox.prefix, self.sandbox.display, self.sandbox.env
            self._warm_up()
            if self.dialog_layout_exe:
                self._read_dialog_layout()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Stops the processes, then the sandbox (its wineserver and Xvfb), then the scope, which
        removes the prefix copy and the TMPDIR: each step runs even when an earlier one fails (a
        wineserver that does not end in time, say)."""
        cleanup = Cleanup()
        for p in self.processes:
            cleanup.step(p.stop)
        self.processes = []
        if self.sandbox is not None:
            cleanup.step(self.sandbox.close)
            self.sandbox = None
        if self.scope is not None:
            cleanup.step(self.scope.close)
            self.scope = None
        cleanup.finish()

    def _warm_up(self):
        # Start Wine's desktop process on our display before the program is timed.
        # Output to a file, not a pipe: the Wine processes it starts hold their output open until
        # the server ends, and a pipe would not reach its end before then.
        log_path = os.path.join(self.artifacts, "wine-warm.log")
        with open(log_path, "wb") as log:
            warm = subprocess.run(["wine", "cmd", "/c", "exit", "0"], env=self.env, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT, timeout=120)
        if warm.returncode != 0:
            with open(log_path, "rb") as log:
                output = log.read().decode("utf-8", "replace")
            raise RuntimeError(f"wine does not start in {self.prefix} (exit code {warm.returncode}):\n{output}")

    def _read_dialog_layout(self):
        # Before any test runs, so that no program under test sees this one.
        if not os.path.exists(self.dialog_layout_exe):
            raise RuntimeError(f"{self.dialog_layout_exe} does not exist: build the windows preset")
        # Files rather than pipes, for the reason given in _warm_up.
        out_path = os.path.join(self.artifacts, "dialog-layout.json")
        err_path = os.path.join(self.artifacts, "dialog-layout.log")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            done = subprocess.run(["wine", self.dialog_layout_exe], env=self.env, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err, timeout=120)
        if done.returncode != 0:
            with open(err_path, "rb") as err:
                raise RuntimeError(f"{self.dialog_layout_exe} failed (exit code {done.returncode}):\n"
                                   + err.read().decode("utf-8", "replace"))
        with open(out_path, "rb") as out:
            self._dialog = DialogLayout(json.loads(out.read().decode("utf-8")))

    @property
    def dialog(self):
        """The settings dialog's layout (a DialogLayout), as the build's exporter printed it."""
        if self._dialog is None:
            raise RuntimeError("this session was opened without the dialog layout exporter")
        return self._dialog

    # -- program -------------------------------------------------------------------------------

    def launch(self, *args, program=None):
        """Starts the program (Vintrell.scr unless another is named) with the given arguments."""
        program = program or self.exe
        self.launched += 1
        # A session of its own, whose group is killed: the Windows process and what it starts.
        proc = harness.Process(["wine", program, *args], self.env, os.path.join(self.artifacts, self.case),
                               f"wine-{self.launched}", own_session=True)
        self.processes.append(proc)
        return proc

    def stop_processes(self):
        for p in self.processes:
            p.stop()
        self.processes = []

    # -- settings file ---------------------------------------------------------------------------

    @property
    def ini_path(self):
        return os.path.join(self.prefix, "drive_c", "windows", "Vintrell.ini")

    def write_ini(self, count=50, size=100, speed=25, background=1):
        lines = ["[Config]", f"Vintrella={count}", f"Size={size}", f"Speed={speed}", f"Background={background}"]
        with open(self.ini_path, "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))

    def remove_ini(self):
        # Wine finds the file whatever the case of its name: remove every spelling of it.
        folder = os.path.dirname(self.ini_path)
        for name in os.listdir(folder) if os.path.isdir(folder) else []:
            if name.lower() == "vintrell.ini":
                os.remove(os.path.join(folder, name))

    # -- X ---------------------------------------------------------------------------------------

    def x(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, stdin=subprocess.DEVNULL, capture_output=True, check=check,
                              timeout=60)

    def xdotool(self, *args):
        self.x("xdotool", *[str(a) for a in args])

    def grab(self):
        out = self.x("import", "-display", self.display, "-window", "root", "-depth", "8", "ppm:-").stdout
        return Image.from_ppm(out)

    def shot(self, label, image=None):
        """Saves a screenshot (the given one or a fresh one) into this case's artifacts and returns it."""
        image = image or self.grab()
        image.save(os.path.join(self.artifacts, self.case, label + ".png"))
        return image

    def set_root_picture(self, image):
        """Puts a picture on the root window (the desktop Wine captures) and waits until it shows."""
        path = os.path.join(self.artifacts, "root.ppm")
        image.save(path)
        # ImageMagick's display sets the root background and ends (with status 1 on this system).
        self.x("display", "-display", self.display, "-window", "root", path, check=False)
        wait_for("the root picture", lambda: self.grab() == image, 20, 0.1)
        os.remove(path)
        self.root_picture = image

    def black_desktop(self):
        black = Image.filled(SCREEN_W, SCREEN_H, (0, 0, 0))
        if self.root_picture != black:
            self.set_root_picture(black)

    def visible_windows(self):
        """Mapped top-level windows as (id, name, x, y, width, height)."""
        ids = self.x("xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", "", check=False).stdout.split()
        root = self._root_id()
        found = []
        for wid in ids:
            if int(wid) == root:
                continue
            info = self.x("xwininfo", "-id", wid.decode(), check=False)
            if info.returncode != 0:
                continue
            found.append((int(wid),) + _parse_xwininfo(info.stdout.decode("utf-8", "replace")))
        return found

    def _root_id(self):
        if self._root is None:
            out = self.x("xwininfo", "-root").stdout.decode()
            self._root = int(re.search(r"Window id: (0x[0-9a-f]+)", out).group(1), 16)
        return self._root

    def find_window(self, name_part):
        for w in self.visible_windows():
            if name_part in w[1]:
                return w
        return None

    def wait_window(self, name_part, timeout=30):
        return wait_for(f"a window named like {name_part!r}", lambda: self.find_window(name_part), timeout, 0.1)

    def covering_window(self):
        """The mapped window that covers the whole screen, if any."""
        for w in self.visible_windows():
            if w[2:] == (0, 0, SCREEN_W, SCREEN_H):
                return w
        return None

    def mouse_to(self, x, y):
        self.xdotool("mousemove", x, y)
        wait_for(f"the pointer at ({x}, {y})", lambda: self.pointer() == (x, y), 10)

    def pointer(self):
        out = self.x("xdotool", "getmouselocation", "--shell").stdout.decode()
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    # -- waiting on the screen -------------------------------------------------------------------

    def wait_screen(self, what, predicate, timeout, interval=0.05):
        """Polls screenshots until predicate(image) holds; keeps the last one if it never does."""
        last = [None]

        def check():
            last[0] = self.grab()
            return last[0] if predicate(last[0]) else None

        try:
            return wait_for(what, check, timeout, interval)
        except Timeout:
            if last[0] is not None:
                self.shot("timeout-" + re.sub(r"\W+", "-", what).strip("-")[:60], last[0])
            raise

    def wait_change(self, reference, timeout, what="the screen to change"):
        return self.wait_screen(what, lambda img: img != reference, timeout)

    def wait_stable(self, settle=0.25, timeout=20):
        """Waits until two screenshots `settle` seconds apart are equal, and returns that picture."""
        previous = [self.grab()]

        def check():
            time.sleep(settle)
            current = self.grab()
            same = current == previous[0]
            previous[0] = current
            return current if same else None

        return wait_for("the screen to hold still", check, timeout, 0)


def _parse_xwininfo(text):
    m = re.search(r'Window id: 0x[0-9a-f]+ "(.*)"\s*$', text, re.M)
    name = m.group(1) if m else ""

    def field(label):
        return int(re.search(label + r":\s*(-?\d+)", text).group(1))

    return name, field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")


# ---------------------------------------------------------------------------------------------
# Test cases and the runner


class SessionTestCase(unittest.TestCase):
    """A test case on the module's Session: each case starts clean (no settings file, the pointer
    in the middle of the screen, a black desktop) and stops what it started, also on failure."""

    session = None
    maxDiff = None
    shard = (0, 1)  # (index, count): this run's share of the long tables

    @classmethod
    def shard_of(cls, total, seed=20110611):
        """The numbers (from 0, in order) of the table entries in this run's share: the table
        dealt out in a seeded order, so that each share holds entries of every kind, and every
        entry is in exactly one share, so the shares together run the whole table."""
        index, count = cls.shard
        order = random.Random(seed).sample(range(total), total)
        return sorted(order[index::count])

    def setUp(self):
        s = self.session
        s.case = self.id().split(".", 1)[-1]
        s.stop_processes()
        s.remove_ini()
        s.mouse_to(SCREEN_W // 2, SCREEN_H // 2)
        s.black_desktop()
        self.addCleanup(s.remove_ini)
        self.addCleanup(s.stop_processes)

    def launch(self, *args):
        return self.session.launch(*args)

    def assert_exits_zero(self, proc, timeout, what):
        code = proc.wait_exit(timeout)
        self.assertEqual(code, 0, f"exit code of {what}")

    def start_saver(self):
        """Starts "/S" and waits until it covers the screen; returns the process."""
        proc = self.launch("/S")
        self.wait_saver(proc)
        return proc

    def wait_saver(self, proc, timeout=30):
        wait_for("the saver window to cover the screen", lambda: self.session.covering_window() or not proc.running(),
                 timeout, 0.1)
        self.assertTrue(proc.running(), "the saver ended by itself")

    def dismiss_with_key(self, proc, what="the saver"):
        self.session.xdotool("key", "x")
        self.assert_exits_zero(proc, 20, what + " dismissed by a key")


def _shard(text):
    m = re.fullmatch(r"(\d+)/(\d+)", text)
    if not m or not 1 <= int(m.group(1)) <= int(m.group(2)):
        raise argparse.ArgumentTypeError(f"not K/N with 1 <= K <= N: {text!r}")
    return int(m.group(1)) - 1, int(m.group(2))


def run(description):
    """Parses the common arguments, opens the Session and runs the calling script's test cases."""
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--exe", default=os.path.join(BUILD, "Vintrell.scr"))
    parser.add_argument("--state", default=os.environ.get("VINTRELLA_WINE_STATE", os.path.join(BUILD, "wine")),
                        help="the Wine state folder, which holds the Wine prefix")
    parser.add_argument("--text-extent", default=os.path.join(BUILD, "tests", "windows", "e2e", "vintrella_e2e_text_extent.exe"),
                        help="the helper that measures texts in the dialog's font (vintrella_e2e_text_extent.exe)")
    parser.add_argument("--render", default=os.path.join(BUILD, "native-render", "vintrella-render"),
                        help="the native vintrella-render that the screenshots are compared with")
    parser.add_argument("--dialog-layout", default=DIALOG_LAYOUT_EXE,
                        help="the helper that prints the dialog's layout (vintrella_e2e_dialog_layout.exe)")
    parser.add_argument("--artifacts", default=os.path.join(BUILD, "e2e-artifacts", name))
    parser.add_argument("--keep", action="store_true", default=bool(os.environ.get("VINTRELLA_E2E_KEEP")),
                        help="keep the screenshots also when every case passes")
    parser.add_argument("--shard", default="1/1", type=_shard,
                        help="K/N: run only the K-th of N shares of the long tables (cycles, command lines)")
    parser.add_argument("cases", nargs="*", help="test cases, as Class or Class.test_name (default: all)")
    args = parser.parse_args()

    stop_on_signals()
    if not os.path.exists(args.exe):
        print(f"{name}: {args.exe} does not exist", file=sys.stderr)
        return 1
    module = sys.modules["__main__"]
    loader = unittest.TestLoader()
    suite = loader.loadTestsFromNames(args.cases, module) if args.cases else loader.loadTestsFromModule(module)
    SessionTestCase.shard = args.shard
    session = Session(name, args.exe, args.state, args.artifacts, args.keep, args.dialog_layout)
    session.text_extent_exe = args.text_extent
    session.render_exe = args.render
    ok = False
    try:
        with session:
            SessionTestCase.session = session
            result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
            ok = result.wasSuccessful()
    except KeyboardInterrupt as e:
        print(f"{name}: interrupted ({e})", file=sys.stderr)
    finally:
        if ok and not session.keep_artifacts:
            shutil.rmtree(args.artifacts, ignore_errors=True)
        elif not ok:
            print(f"{name}: screenshots and logs kept in {args.artifacts}")
    return 0 if ok else 1
