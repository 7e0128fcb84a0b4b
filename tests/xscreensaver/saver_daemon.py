"""The real XScreenSaver daemon (Debian's xscreensaver) on a Session's display, run as an
unprivileged user with a ~/.xscreensaver of our own that lists only vintrella programs."""

import os
import pwd
import shutil
import struct
import subprocess
import tempfile
import zlib

import xhack
from xhack import wait_for

# Used only when running as root on a system without "nobody" (every Debian system has it).
FALLBACK_USER = "vintrella-saver"


def why_no_daemon_here():
    """Why this machine cannot run the daemon at all, or None: it refuses to run as root, and no
    other user can reach anything when the file system's root itself is closed to them (as in a
    chroot made under a private temporary folder). That is no fault of the hack."""
    if os.geteuid() == 0 and not os.stat("/").st_mode & 0o001:
        return ("the root directory is closed to unprivileged users "
                f"(mode {os.stat('/').st_mode & 0o777:o}), and XScreenSaver refuses to run as root")
    return None


class SaverUser:
    """An unprivileged account for the daemon, which refuses to run as root: ourselves when we
    are not root, else "nobody", else one made for the purpose and removed afterwards."""

    def __init__(self):
        self.created = None
        if os.geteuid() != 0:
            entry = pwd.getpwuid(os.geteuid())
        else:
            try:
                entry = pwd.getpwnam("nobody")
            except KeyError:
                subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                                "/usr/sbin/nologin", FALLBACK_USER], check=True)
                self.created = FALLBACK_USER
                entry = pwd.getpwnam(FALLBACK_USER)
        self.uid, self.gid, self.name = entry.pw_uid, entry.pw_gid, entry.pw_name

    def can_enter(self, directory):
        """Whether this user may pass through the directory (search permission)."""
        info = os.stat(directory)
        if info.st_uid == self.uid:
            return bool(info.st_mode & 0o100)
        if info.st_gid == self.gid:
            return bool(info.st_mode & 0o010)
        return bool(info.st_mode & 0o001)

    def check_reaches(self, path):
        """Fails with the reason when a directory on the way to path is closed to this user."""
        directory = os.path.dirname(os.path.abspath(path))
        while True:
            if not self.can_enter(directory):
                mode = os.stat(directory).st_mode & 0o777
                raise AssertionError(f"user {self.name} cannot enter {directory} (mode {mode:o}), "
                                     f"so the daemon cannot run {path}")
            if directory == "/":
                return
            directory = os.path.dirname(directory)

    def remove(self):
        if self.created:
            subprocess.run(["userdel", self.created], check=True)
            self.created = None


def write_uniform_png(path, width, height, rgb):
    """A PNG of one colour, such as a picture for the daemon's image folder."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = (b"\0" + bytes(rgb) * width) * height
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def config_text(programs, grab=True, lock=False, images=None):
    """A ~/.xscreensaver that runs the first program on activation, at once and without fading,
    locks only when asked to and may (lock) or never does, grabs the desktop for the hacks or
    not (grab: its "Grab Desktop Images"), chooses random images from a folder or not (images:
    the folder), and lists these programs and nothing else."""
    lines = "".join(f"  {program} \\n\\\n" for program in programs).rstrip("\\\n") + "\n"
    chosen = (f"chooseRandomImages: True\nimageDirectory: {images}\n" if images
              else "chooseRandomImages: False\n")
    return ("mode: one\nselected: 0\ntimeout: 0:30:00\ncycle: 0:00:00\n"
            f"lock: {lock}\ngrabDesktopImages: {grab}\n" + chosen +
            "fade: False\nunfade: False\nsplash: False\ndpmsEnabled: False\n"
            "programs: \\\n" + lines)


class SaverDaemon:
    def __init__(self, session, hack, programs, grab=True, lock=False, images=None):
        """programs: the hack's arguments, one string for each programs line; None for no
        ~/.xscreensaver at all."""
        self.session = session
        self.process = None
        self.user = SaverUser()
        try:
            self._prepare(hack, programs, grab, lock, images)
        except BaseException:
            self.user.remove()
            raise

    def _prepare(self, hack, programs, grab, lock, images):
        session = self.session
        root = self.root = tempfile.mkdtemp(prefix="saver", dir=session.tmp)
        self.home = os.path.join(root, "home")
        self.bin = os.path.join(root, "bin")
        os.makedirs(self.home)
        os.makedirs(self.bin)
        # The build tree may be closed to the user: the hack goes where the user can run it.
        self.hack = os.path.join(self.bin, "vintrella")
        shutil.copy(hack, self.hack)
        # Named by its path: the daemon puts its own folder of hacks first on the PATH, where
        # an installed vintrella would be found instead.
        self.programs = None
        if programs is not None:
            self.programs = [f"{self.hack} {arguments}" for arguments in programs]
        for path in (session.tmp, root, self.bin, self.hack):
            os.chmod(path, 0o755)
        self.config = os.path.join(self.home, ".xscreensaver")
        if self.programs is not None:
            with open(self.config, "w") as f:
                f.write(config_text(self.programs, grab, lock, images))
            os.chown(self.config, self.user.uid, self.user.gid)
        self.log = os.path.join(self.home, "xscreensaver.log")
        os.chown(self.home, self.user.uid, self.user.gid)
        for path in (shutil.which("xscreensaver") or "/usr/bin/xscreensaver", self.hack):
            self.user.check_reaches(path)

    def env(self):
        return {"HOME": self.home, "DISPLAY": self.session.display, "LANG": "C.UTF-8",
                "PATH": f"{self.bin}:/usr/bin:/bin", "USER": self.user.name,
                "LOGNAME": self.user.name}

    def as_user(self, args):
        return subprocess.run(args, env=self.env(), user=self.user.uid, group=self.user.gid,
                              extra_groups=[], capture_output=True, text=True, timeout=30)

    def command(self, *args):
        result = self.as_user(["xscreensaver-command", *args])
        if result.returncode != 0:
            raise AssertionError(f"xscreensaver-command {' '.join(args)}: {result.stderr}")

    def start(self):
        with open(os.path.join(self.session.artifacts, "daemon.err"), "wb") as err:
            self.process = subprocess.Popen(
                ["xscreensaver", "--no-splash", "--log", self.log], env=self.env(),
                user=self.user.uid, group=self.user.gid, extra_groups=[], cwd=self.home,
                stdin=subprocess.DEVNULL, stdout=err, stderr=err)
        wait_for("the daemon to answer",
                 lambda: self.as_user(["xscreensaver-command", "-time"]).returncode == 0, 30,
                 interval=0.1)

    def hacks(self):
        """The pids of the hack processes the daemon runs now."""
        return xhack.processes_running(self.hack)

    def log_text(self):
        if not os.path.exists(self.log):
            return ""
        with open(self.log, errors="replace") as f:
            return f.read()

    def stop(self):
        """Ends the daemon and every helper it started; keeps its log among the artifacts."""
        try:
            if self.process is None:
                return
            helpers = xhack.children_of(self.process.pid)
            if self.process.poll() is None:
                self.as_user(["xscreensaver-command", "-exit"])
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    # A locked screen refuses -exit; on SIGTERM the daemon still ends its helpers.
                    self.process.terminate()
                    try:
                        self.process.wait(timeout=10)
                    except subprocess.TimeoutExpired:
                        self.process.kill()
                        self.process.wait(timeout=10)
            self.process = None
            try:
                wait_for("the daemon's helpers to end",
                         lambda: all(xhack.gone(p) for p in helpers), 10)
            finally:
                for pid in helpers:
                    if not xhack.gone(pid):
                        os.kill(pid, 9)
        finally:
            if os.path.exists(self.log):
                shutil.copy(self.log, os.path.join(self.session.artifacts,
                                                   f"{os.path.basename(self.root)}.log"))
            self.user.remove()
