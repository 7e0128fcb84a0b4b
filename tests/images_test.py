"""The tests' PNG codec: every row filter and both colour types read back to the pixels that were
stored, as an independent writer (ImageMagick) stores them too."""

import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import images  # noqa: E402


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filtered_png(width, height, pixels, channels, row_filter, colour=None):
    """A PNG whose every row is stored with the given filter (0 None .. 4 Paeth)."""
    stride = width * channels
    raw, previous = bytearray(), bytes(stride)
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride]
        out = bytearray()
        for i, x in enumerate(row):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][row_filter]
            out.append((x - predictor) & 0xFF)
        raw += bytes([row_filter]) + out
        previous = row

    def chunk(kind, body):
        crc = struct.pack(">I", zlib.crc32(kind + body))
        return struct.pack(">I", len(body)) + kind + body + crc

    colour = colour if colour is not None else 6 if channels == 4 else 2
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


class ReadsWhatWasStored(unittest.TestCase):
    def test_every_filter_and_colour_type(self):
        r = random.Random(7)
        width, height = 7, 5
        # Any bytes, and a few values only, which give the Paeth predictor its ties.
        for stored, values in ((3, range(256)), (4, range(256)), (3, (0, 2, 6, 128)),
                               (4, (0, 2, 6, 255))):
            pixels = bytes(r.choice(values) for _ in range(width * height * stored))
            rgb = b"".join(pixels[i:i + 3] for i in range(0, len(pixels), stored))
            rgba = b"".join(rgb[i:i + 3] + (pixels[i // 3 * 4 + 3:i // 3 * 4 + 4] if stored == 4
                                               else b"\xff") for i in range(0, len(rgb), 3))
            for row_filter in range(5):
                png = filtered_png(width, height, pixels, stored, row_filter)
                for channels, expected in ((3, rgb), (4, rgba)):
                    with self.subTest(stored=stored, values=values, row_filter=row_filter,
                                      channels=channels):
                        self.assertEqual(images.read_png(png, channels), (width, height, expected))

    def test_what_it_writes_and_what_imagemagick_writes(self):
        r = random.Random(11)
        width, height = 64, 48
        # Smooth gradients with noise: ImageMagick chooses a mix of filters for them.
        rgb = bytes((x * 3 + y + r.randrange(4)) & 0xFF
                    for y in range(height) for x in range(width * 3))
        with tempfile.TemporaryDirectory() as folder:
            ours, theirs = os.path.join(folder, "ours.png"), os.path.join(folder, "theirs.png")
            images.write_png(ours, width, height, rgb, channels=3)
            subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                            "PNG24:" + theirs], input=rgb, check=True, timeout=60)
            for path in (ours, theirs):
                with self.subTest(writer=os.path.basename(path)):
                    self.assertEqual(images.read_png(path, 3), (width, height, rgb))
                    self.assertEqual(images.Image.load(path).rgb, rgb)

    def test_refuses_what_it_does_not_read(self):
        grey = filtered_png(2, 2, bytes(4), 1, 0, colour=0)
        for data in (b"GIF89a", grey):
            with self.subTest(data=data[:8]):
                with self.assertRaises(ValueError):
                    images.read_png(data)


if __name__ == "__main__":
    unittest.main(verbosity=2)
