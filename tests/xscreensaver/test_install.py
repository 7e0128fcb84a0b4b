"""Installing the hack: `cmake --install` and the .deb from CPack both put the program where
Debian's xscreensaver runs hacks from, its settings description where the settings program reads
them, its man page, changelog and copyright where Debian keeps them, and nothing else; the
package passes lintian and the program is built hardened."""

import argparse
import gzip
import os
import pwd
import re
import shlex
import subprocess
import sys
import tempfile
import unittest
from xml.etree import ElementTree

HACK = "usr/libexec/xscreensaver/vintrella"
XML = "usr/share/xscreensaver/config/vintrella.xml"
MAN = "usr/share/man/man6/vintrella.6.gz"
CHANGELOG = "usr/share/doc/vintrella/changelog.gz"
COPYRIGHT = "usr/share/doc/vintrella/copyright"
FILES = sorted([HACK, XML, MAN, CHANGELOG, COPYRIGHT])
BUILD = None
# The Debian architecture the build is for, and the command line that runs its programs here
# (empty for a build for this machine).
ARCHITECTURE = "amd64"
EMULATOR = []
# ELF e_machine of each architecture's programs.
ELF_MACHINES = {"amd64": 62, "arm64": 183}
# The user who tries the documented commands: anyone but root.
NOBODY = pwd.getpwnam("nobody")


def elf_machine(path):
    with open(path, "rb") as f:
        header = f.read(20)
    if header[:4] != b"\x7fELF":
        return None
    return int.from_bytes(header[18:20], "big" if header[5] == 2 else "little")


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, f), root)
                  for d, _, names in os.walk(root) for f in names)


def private_mounts_work():
    """Whether a mount namespace of this process's own can make its root private: not in a
    chroot whose root is no mount point, nor where the kernel refuses the namespace."""
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                           capture_output=True, text=True, timeout=60)
    return probe.returncode == 0


def run(*args, **kwargs):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, timeout=120,
                          **kwargs).stdout


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="vintrella-install-")
        out = os.path.join(cls.tmp.name, "package")
        run("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", out)
        (cls.deb,) = [os.path.join(out, f) for f in os.listdir(out) if f.endswith(".deb")]
        cls.unpacked = os.path.join(cls.tmp.name, "unpacked")
        run("dpkg-deb", "-x", cls.deb, cls.unpacked)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def check_tree(self, root):
        self.assertEqual(files_under(root), FILES)
        self.assertTrue(os.access(os.path.join(root, HACK), os.X_OK))
        self.assertEqual(elf_machine(os.path.join(root, HACK)), ELF_MACHINES[ARCHITECTURE])
        # The installed program runs, and the description is the one in the sources.
        result = subprocess.run([*EMULATOR, os.path.join(root, HACK), "--help"],
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("--background", result.stdout)
        # A settings description the settings program can read: well formed, with the three
        # numbers and the background choice.
        settings = ElementTree.parse(os.path.join(root, XML)).getroot()
        self.assertEqual((settings.tag, settings.get("name")), ("screensaver", "vintrella"))
        self.assertEqual(settings.find("command").get("arg"), "--root")
        self.assertEqual({n.get("id"): n.get("type") for n in settings.iter("number")},
                         {"count": "spinbutton", "size": "slider", "speed": "slider"})
        options = [(o.get("id"), o.get("arg-set")) for o in settings.find("select")]
        self.assertEqual(options, [("black", None), ("desktop", "--background desktop")])
        self.assertEqual([(b.get("id"), b.get("_label"), b.get("arg-set"))
                          for b in settings.iter("boolean")],
                         [("showfps", "Show frame rate", "--fps")])
        self.check_man_page(os.path.join(root, MAN), result.stdout)

    def check_man_page(self, path, usage):
        # What the settings program's Documentation button shows: man formats it without a
        # warning, and it names every option the program's usage names.
        page = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True,
                              timeout=60, env={**os.environ, "MANWIDTH": "80", "LANG": "C.UTF-8"})
        self.assertEqual((page.returncode, page.stderr), (0, ""))
        self.assertRegex(page.stdout, r"NAME\s+vintrella\s+-\s+crystals")
        for option in sorted(set(re.findall(r"^\s+(--[a-z-]+)", usage, re.M))):
            with self.subTest(option=option):
                self.assertIn(option, page.stdout)

    def test_cmake_install(self):
        with tempfile.TemporaryDirectory(prefix="vintrella-install-") as tmp:
            root = os.path.join(tmp, "root")
            run("cmake", "--install", BUILD, env={**os.environ, "DESTDIR": root})
            self.check_tree(root)

    def test_debian_package(self):
        version = run("dpkg-deb", "-f", self.deb, "Version").strip()
        self.assertEqual(os.path.basename(self.deb), f"vintrella_{version}_{ARCHITECTURE}.deb")
        listing = run("dpkg-deb", "-c", self.deb)
        modes = {line.split()[-1].lstrip("./"): line.split()[0] for line in listing.splitlines()}
        self.assertEqual(modes.get(HACK), "-rwxr-xr-x", listing)
        for path in (XML, MAN, CHANGELOG, COPYRIGHT):
            self.assertEqual(modes.get(path), "-rw-r--r--", listing)
        self.assertEqual(sorted(p for p, m in modes.items() if not m.startswith("d")), FILES)
        fields = dict(line.split(": ", 1) for line in run(
            "dpkg-deb", "-f", self.deb, "Package", "Architecture", "Depends").splitlines())
        self.assertEqual((fields["Package"], fields["Architecture"]), ("vintrella", ARCHITECTURE))
        # Computed from the binary's needs: versioned where the libraries' symbols say so.
        depends = dict(re.fullmatch(r"(\S+)(?: \((.*)\))?", d.strip()).groups()
                       for d in fields["Depends"].split(","))
        self.assertRegex(depends.get("libc6") or "", r"^>= 2\.\d+$", fields["Depends"])
        self.assertRegex(depends.get("libstdc++6") or "", r"^>= ", fields["Depends"])
        self.assertIn("libx11-6", depends)
        self.assertIn("libxext6", depends)
        with gzip.open(os.path.join(self.unpacked, CHANGELOG), "rt") as f:
            self.assertRegex(f.readline(), r"^vintrella \(\d+\.\d+\.\d+\) unstable; ")
        self.check_tree(self.unpacked)

    def test_each_documented_command_works_as_a_user_would_type_it(self):
        # The man page's and the package description's commands, each run as written by an
        # unprivileged user with a login's PATH, on this system with the package's files laid
        # over /usr in a mount namespace of its own: the first step must not need the program
        # on PATH.
        if os.geteuid() != 0:
            self.skipTest("laying the package over /usr takes root")
        if not private_mounts_work():
            self.skipTest("a chroot's root is no mount point, so no mount namespace can keep the "
                          "package's files private to this test")
        if EMULATOR:
            self.skipTest("a user runs the package's program on its own machine; the native "
                          "build's package runs these")
        page = subprocess.run(["man", "-l", os.path.join(self.unpacked, MAN)],
                              capture_output=True, text=True, timeout=60, check=True,
                              env={**os.environ, "MANWIDTH": "200", "LANG": "C.UTF-8"}).stdout
        description = run("dpkg-deb", "-f", self.deb, "Description")
        command_line = re.compile(r"\s*(/usr/libexec/xscreensaver/)?vintrella( --[a-z-]+)+\s*")
        # In the order a reader meets them: the uninstall's come after the first step.
        commands = list(dict.fromkeys(line.strip() for text in (page, description)
                                      for line in text.splitlines()
                                      if command_line.fullmatch(line)))
        self.assertIn(f"/{HACK} --add-to-list", commands)
        self.assertIn(f"/{HACK} --remove-from-list", commands)
        home = tempfile.mkdtemp(prefix="vintrella-user-", dir=self.tmp.name)
        os.chmod(self.tmp.name, 0o755)
        os.chown(home, NOBODY.pw_uid, NOBODY.pw_gid)
        script = ("set -e; mount -t overlay overlay -o lowerdir=\"$1/usr\":/usr /usr; shift; "
                  "exec setpriv --reuid=\"$1\" --regid=\"$2\" --clear-groups -- "
                  "env -i HOME=\"$3\" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games "
                  "LANG=C.UTF-8 sh -c \"$4\"")
        for command in commands + ["man vintrella >/dev/null"]:
            with self.subTest(command=command):
                result = subprocess.run(
                    ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh",
                     self.unpacked, str(NOBODY.pw_uid), str(NOBODY.pw_gid), home, command],
                    capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                listed = os.path.join(home, ".xscreensaver")
                if command.endswith(("--add-to-list", "--remove-from-list")):
                    with open(listed) as f:
                        entries = re.findall(r"(?m)^\s*vintrella --root\b", f.read())
                    self.assertEqual(len(entries), command.endswith("--add-to-list"), command)

    def test_lintian_finds_nothing(self):
        # Every tag lintian knows, down to the pedantic and the experimental ones.
        # Its scratch files go to a folder of this test's, which goes with it: lintian leaves
        # some behind.
        scratch = tempfile.mkdtemp(prefix="lintian-", dir=self.tmp.name)
        result = subprocess.run(["lintian", "--pedantic", "--display-info",
                                 "--display-experimental", "--tag-display-limit", "0", self.deb],
                                capture_output=True, text=True, timeout=300,
                                env={**os.environ, "TMPDIR": scratch})
        tags = [line for line in result.stdout.splitlines() if re.match(r"^[EWIPXO]: ", line)]
        self.assertEqual(tags, [], result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_program_is_hardened(self):
        program = os.path.join(self.unpacked, HACK)
        header = run("readelf", "--file-header", "--dynamic", "--program-headers", program)
        self.assertRegex(header, r"Type:\s+DYN", "not a position-independent executable")
        self.assertRegex(header, r"FLAGS_1\)\s+Flags:.*\bPIE\b")
        self.assertRegex(header, r"\bBIND_NOW\b")
        self.assertIn("GNU_RELRO", header)
        symbols = run("readelf", "--dyn-syms", "--wide", program)
        self.assertIn("__stack_chk_fail", symbols)
        self.assertRegex(symbols, r"__\w+_chk@", "no fortified libc call")
        sections = run("readelf", "--section-headers", "--wide", program)
        self.assertNotIn(".comment", sections)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--architecture", default=ARCHITECTURE, choices=sorted(ELF_MACHINES))
    parser.add_argument("--emulator", default="")
    args, rest = parser.parse_known_args()
    BUILD = os.path.abspath(args.build)
    ARCHITECTURE = args.architecture
    EMULATOR = shlex.split(args.emulator)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
