"""Installing the hack: `cmake --install` and the .deb from CPack both put the program where
Debian's xscreensaver runs hacks from and its settings description where the settings program
reads them, and nothing else."""

import argparse
import os
import shlex
import subprocess
import sys
import tempfile
import unittest
from xml.etree import ElementTree

HACK = "usr/libexec/xscreensaver/vintrella"
XML = "usr/share/xscreensaver/config/vintrella.xml"
BUILD = None
# The Debian architecture the build is for, and the command line that runs its programs here
# (empty for a build for this machine).
ARCHITECTURE = "amd64"
EMULATOR = []
# ELF e_machine of each architecture's programs.
ELF_MACHINES = {"amd64": 62, "arm64": 183}


def elf_machine(path):
    with open(path, "rb") as f:
        header = f.read(20)
    if header[:4] != b"\x7fELF":
        return None
    return int.from_bytes(header[18:20], "big" if header[5] == 2 else "little")


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, f), root)
                  for d, _, names in os.walk(root) for f in names)


class Install(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="vintrella-install-")
        self.addCleanup(self.tmp.cleanup)

    def check_tree(self, root):
        self.assertEqual(files_under(root), [HACK, XML])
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

    def test_cmake_install(self):
        root = os.path.join(self.tmp.name, "root")
        subprocess.run(["cmake", "--install", BUILD], env={**os.environ, "DESTDIR": root},
                       check=True, capture_output=True)
        self.check_tree(root)

    def test_debian_package(self):
        out = os.path.join(self.tmp.name, "package")
        subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                        "-B", out], check=True, capture_output=True)
        (deb,) = [os.path.join(out, f) for f in os.listdir(out) if f.endswith(".deb")]
        version = subprocess.run(["dpkg-deb", "-f", deb, "Version"], check=True,
                                 capture_output=True, text=True).stdout.strip()
        self.assertEqual(os.path.basename(deb), f"vintrella_{version}_{ARCHITECTURE}.deb")
        listing = subprocess.run(["dpkg-deb", "-c", deb], check=True, capture_output=True,
                                 text=True).stdout
        modes = {line.split()[-1].lstrip("./"): line.split()[0] for line in listing.splitlines()}
        self.assertEqual(modes.get(HACK), "-rwxr-xr-x", listing)
        self.assertEqual(modes.get(XML), "-rw-r--r--", listing)
        self.assertEqual(sorted(p for p, m in modes.items() if not m.startswith("d")), [HACK, XML])
        fields = subprocess.run(["dpkg-deb", "-f", deb, "Package", "Architecture", "Depends",
                                 "Description"],
                                check=True, capture_output=True, text=True).stdout
        self.assertIn("Package: vintrella", fields)
        self.assertIn(f"Architecture: {ARCHITECTURE}\n", fields)
        self.assertIn("libx11-6", fields)
        self.assertNotIn(";", fields)
        root = os.path.join(self.tmp.name, "unpacked")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        self.check_tree(root)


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
