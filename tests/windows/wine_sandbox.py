"""A Wine environment of one test's own, so that the Windows tests run side by side: a copy of the
build's ready prefix (its Windows directory, and so Vintrell.ini, and its registry are the test's
alone), a private Xvfb and the copy's own wineserver, all inside the test's scope (harness.py),
which removes them on every path.

The copy hard-links the prefix's programs, libraries and fonts, which Wine only reads, and copies
what Wine writes in place (profile files, the users' folders); the registry, which the wineserver
saves through a new file renamed over the old, is copied too, so that nothing of a test reaches
the ready prefix or another test.

Run as a program, `wine_sandbox.py run -- PROGRAM.exe [ARGUMENT...]` runs a Windows program in a
sandbox of its own and passes on its exit code: the Windows build's emulator for its test
programs. The ready prefix comes from $VINTRELLA_WINE_STATE (scripts/wine-env); with
VINTRELLA_WINE_DPI=N, from its sibling set to N dots per inch; with VINTRELLA_TEST_DISPLAY, the
program shows on that display instead of a private Xvfb."""

import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.abspath(os.path.join(os.path.dirname(__file__), "..")))
import harness  # noqa: E402

SCRIPTS = harness.SCRIPTS


def read_settings(path=os.path.join(SCRIPTS, "wine-settings")):
    """The NAME=value lines of the shell file that the scripts source."""
    settings = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, sep, value = line.partition("=")
            if not sep or not re.fullmatch(r"[A-Za-z_]\w*", name):
                raise ValueError(f"{path}:{number}: not a NAME=value line: {line!r}")
            settings[name] = value
    return settings


SETTINGS = read_settings()

# What Wine may write in place: copied, never linked; and the wineserver's record of its socket
# folder, which belongs to the ready prefix's own server.
_WRITTEN_SUFFIXES = (".reg", ".ini", ".log", ".txt")
_WRITTEN_FOLDERS = (os.path.join("drive_c", "users"),)
_SERVER_RECORD = "wineserver"


def ready_prefix(state, dpi=None):
    """The build's ready prefix (made by scripts/wine-prefix if it is not there yet)."""
    prefix = os.path.join(os.path.abspath(state), SETTINGS["VINTRELLA_PREFIX_DIR"])
    args = [os.path.join(SCRIPTS, "wine-prefix")]
    if dpi and int(dpi) != 96:
        prefix += f"-dpi{int(dpi)}"
        args += [prefix, "--dpi", str(int(dpi))]
    else:
        args += [prefix]
    subprocess.run(args, check=True, timeout=600)
    return prefix


def copy_prefix(source, target):
    """A prefix of its own at target: files that Wine only reads linked, the rest copied (the
    prefix's own files at its top, the registry, profiles, the users' folders)."""
    for folder, dirs, files in os.walk(source):
        relative = os.path.relpath(folder, source)
        into = os.path.normpath(os.path.join(target, relative))
        os.makedirs(into, exist_ok=True)
        written = relative == "." or relative.startswith(_WRITTEN_FOLDERS)
        for name in dirs + files:
            origin, copy = os.path.join(folder, name), os.path.join(into, name)
            if relative == "." and name == _SERVER_RECORD:
                continue
            if os.path.islink(origin):
                os.symlink(os.readlink(origin), copy)
                if name in dirs:
                    dirs.remove(name)  # a link to a folder (dosdevices' drives): not walked
            elif name in files:
                if written or name.lower().endswith(_WRITTEN_SUFFIXES):
                    shutil.copy2(origin, copy)
                else:
                    os.link(origin, copy)


class WineSandbox:
    """A prefix copy in folder (the test's scope), a private Xvfb unless a display is given, and
    the copy's wineserver, started before the program so that its output goes to a log and not
    to the test's; env is the environment for the Wine processes of the test."""

    def __init__(self, state, folder, log_dir=None, dpi=None, display=None):
        self.state, self.folder = state, folder
        self.log_dir = log_dir or folder
        self.dpi, self.display = dpi, display
        self.prefix = os.path.join(folder, SETTINGS["VINTRELLA_PREFIX_DIR"])
        self.xvfb = None
        self.env = None
        self._server = False

    def __enter__(self):
        try:
            copy_prefix(ready_prefix(self.state, self.dpi), self.prefix)
            if not self.display:
                self.xvfb = harness.XvfbServer(os.path.join(self.log_dir, "xvfb.log"))
                self.display = self.xvfb.display
            self.env = dict(os.environ, **SETTINGS, DISPLAY=self.display, WINEPREFIX=self.prefix,
                            TMPDIR=self.folder)
            self.env.pop("XAUTHORITY", None)
            self.env.pop("VINTRELLA_WINE_DPI", None)
            with open(os.path.join(self.log_dir, "wineserver.log"), "ab") as log:
                # -p: it stays between the test's Wine runs, until close() ends it.
                subprocess.run(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL,
                               stdout=log, stderr=subprocess.STDOUT, check=True, timeout=30)
            self._server = True
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Ends the wineserver with every Wine process of the copy, then the Xvfb; each step runs
        even when the one before failed."""
        cleanup = harness.Cleanup()
        if self._server:
            self._server = False
            cleanup.step(self._end_server)
        if self.xvfb is not None:
            cleanup.step(self.xvfb.stop)
            self.xvfb = None
        cleanup.finish()

    def _end_server(self):
        with open(os.path.join(self.log_dir, "wineserver.log"), "ab") as log:
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                           stderr=subprocess.STDOUT, timeout=30)
            subprocess.run(["wineserver", "-w"], env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                           stderr=subprocess.STDOUT, timeout=30)


def run(command):
    """Runs a Windows program in a sandbox of its own; returns its exit code."""
    harness.stop_on_signals()
    state = os.environ.get("VINTRELLA_WINE_STATE")
    if not state:
        sys.exit("wine_sandbox: VINTRELLA_WINE_STATE must name the state folder "
                 "(see scripts/wine-env)")
    with harness.TestScope() as scope:
        with WineSandbox(state, scope.path, dpi=os.environ.get("VINTRELLA_WINE_DPI"),
                         display=os.environ.get("VINTRELLA_TEST_DISPLAY")) as sandbox:
            program = subprocess.Popen(["wine", *command], env=sandbox.env,
                                       stdin=subprocess.DEVNULL,
                                       preexec_fn=harness.dies_with_us())
            try:
                return program.wait()
            except KeyboardInterrupt:
                program.kill()
                program.wait()
                return 128 + 15


if __name__ == "__main__":
    if len(sys.argv) < 4 or sys.argv[1:3] != ["run", "--"]:
        sys.exit("usage: wine_sandbox.py run -- PROGRAM.exe [ARGUMENT...]")
    sys.exit(run(sys.argv[3:]))
