"""A cross-built vintrella-render, run under the emulator, draws exactly what this machine's own
build draws: for each scenario every tick state, through wipes, has the same decoded pixels.

The pixels are compared through the screenshot tool's digests (FNV-1a over every decoded pixel,
read back with libpng), as the hack's tests compare screens with render states. A scenario that
differs leaves both series of PNG files among the artifacts.
"""

import argparse
import os
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ARGS = None


def write_picture(path, width, height):
    """An 8-bit RGB PNG whose every pixel differs from its neighbours in all three channels, so
    that a crystal's blending over it shows any difference in the arithmetic."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows += bytes(((x * 7 + y * 3) & 0xFF, (x * 5 + y * 11 + 40) & 0xFF,
                           (x * y + 90) & 0xFF))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
        f.write(chunk(b"IEND", b""))


# (width, height, count, size, ticks, picture): the first screen holds count + 1 crystals and
# tick count + 2 wipes it, so each runs through at least one wipe.
SCENARIOS = [
    (320, 240, 2, 40, 12, False),
    (97, 61, 1, 5, 10, False),
    (640, 480, 6, 250, 20, True),
    (7, 5, 1, 250, 6, True),
    (333, 777, 9, 150, 24, True),
    (1024, 768, 50, 100, 56, False),
]


class SamePixels(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vintrella-same-pixels-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)

    def states(self, command, folder, scenario, picture):
        width, height, count, size, ticks, _ = scenario
        args = [*command, "--width", str(width), "--height", str(height), "--count", str(count),
                "--size", str(size), "--ticks", str(ticks), "--every", "--output", folder]
        if picture:
            args += ["--background", picture]
        result = subprocess.run(args, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, f"{' '.join(args)}: {result.stderr}")
        files = [os.path.join(folder, f"{tick:04d}.png") for tick in range(ticks + 1)]
        out = subprocess.run([ARGS.digest_tool, "digest", str(width), str(height), *files],
                             check=True, capture_output=True, text=True, timeout=300).stdout
        return [line.split()[0] for line in out.splitlines()]

    def test_every_tick_state_of_each_scenario(self):
        cross = [*shlex.split(ARGS.emulator), ARGS.render]
        for scenario in SCENARIOS:
            width, height, count, size, ticks, with_picture = scenario
            name = f"{width}x{height}-count{count}-size{size}" + ("-picture" if with_picture else "")
            with self.subTest(name):
                folder = os.path.join(self.tmp, name)
                picture = None
                if with_picture:
                    os.makedirs(folder)
                    picture = os.path.join(folder, "picture.png")
                    write_picture(picture, width, height)
                native = self.states([ARGS.native_render], os.path.join(folder, "native"),
                                     scenario, picture)
                emulated = self.states(cross, os.path.join(folder, "cross"), scenario, picture)
                # Sanity: the series changes, so equal series say something.
                self.assertGreater(len(set(native)), 2, name)
                if native != emulated:
                    kept = os.path.join(ARGS.artifacts, name)
                    shutil.rmtree(kept, ignore_errors=True)
                    shutil.copytree(folder, kept)
                    first = next(t for t, (a, b) in enumerate(zip(native, emulated)) if a != b)
                    self.fail(f"{name}: tick {first} differs first; both series in {kept}")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--render", required=True, help="the cross-built vintrella-render")
    parser.add_argument("--emulator", required=True, help="the command line that runs it")
    parser.add_argument("--native-render", required=True)
    parser.add_argument("--digest-tool", required=True, help="x_test_tool, for its digests")
    parser.add_argument("--artifacts", required=True)
    ARGS, rest = parser.parse_known_args()
    for key in ("render", "native_render", "digest_tool", "artifacts"):
        setattr(ARGS, key, os.path.abspath(getattr(ARGS, key)))
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
