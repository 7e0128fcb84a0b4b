"""The pictures the tests compare: one PNG codec (8-bit RGB and RGBA, every row filter) for the
files that vintrella-render writes, the browser's screenshots and the pictures the tests make,
and an RGB picture with the comparisons the end-to-end tests make on screenshots (read from the
binary PPM that ImageMagick's `import` writes)."""

import os
import re
import struct
import zlib


def read_png(path_or_bytes, channels=4):
    """(width, height, pixels) of an 8-bit RGB or RGBA PNG, the pixels as RGBA bytes (channels
    4; an RGB picture gets alpha 255) or as RGB bytes (channels 3; the alpha is dropped)."""
    data = path_or_bytes
    if isinstance(path_or_bytes, str):
        with open(path_or_bytes, "rb") as f:
            data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"PNG kind not read here (depth {depth}, colour {colour})")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    stored = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * stored
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        if kind == 1:
            for i in range(stored, stride):
                row[i] = (row[i] + row[i - stored]) & 0xFF
        elif kind == 2:
            row = bytearray((x + y) & 0xFF for x, y in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                a = row[i - stored] if i >= stored else 0
                row[i] = (row[i] + (a + previous[i]) // 2) & 0xFF
        elif kind == 4:
            for i in range(stride):
                if i >= stored:
                    a, c = row[i - stored], previous[i - stored]
                else:
                    a = c = 0
                b = previous[i]
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(row))
        previous = row
    pixels = b"".join(rows)
    if stored == 3 and channels == 4:
        rgba = bytearray(width * height * 4)
        rgba[0::4], rgba[1::4], rgba[2::4] = pixels[0::3], pixels[1::3], pixels[2::3]
        rgba[3::4] = b"\xff" * (width * height)
        pixels = bytes(rgba)
    elif stored == 4 and channels == 3:
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[0::4], pixels[1::4], pixels[2::4]
        pixels = bytes(rgb)
    return width, height, pixels


def write_png(path, width, height, pixels, channels=4):
    """Writes RGBA bytes (channels 4) or RGB bytes (channels 3) as an 8-bit PNG."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    stride = width * channels
    raw = b"".join(b"\x00" + pixels[y * stride:(y + 1) * stride] for y in range(height))
    colour = 6 if channels == 4 else 2
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


class Image:
    """An RGB picture, 8 bits a channel, rows top to bottom."""

    def __init__(self, width, height, rgb):
        assert len(rgb) == width * height * 3
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    @classmethod
    def from_ppm(cls, data):
        fields, at = [], 0
        while len(fields) < 4:
            m = re.compile(rb"\s*(#[^\n]*\n\s*)*(\S+)").match(data, at)
            if not m:
                raise ValueError("not a PPM picture")
            fields.append(m.group(2))
            at = m.end()
        magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
        if magic != b"P6" or maxval != 255:
            raise ValueError(f"unexpected PPM header {fields}")
        at += 1  # the single white space after the header
        return cls(width, height, data[at : at + width * height * 3])

    @classmethod
    def load(cls, path):
        """Reads a PNG (8-bit RGB or RGBA; the alpha is dropped) or a binary PPM."""
        with open(path, "rb") as f:
            data = f.read()
        if data.startswith(b"P6"):
            return cls.from_ppm(data)
        return cls(*read_png(data, channels=3))

    @classmethod
    def filled(cls, width, height, colour):
        return cls(width, height, bytes(colour) * (width * height))

    def to_ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.rgb

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if path.endswith(".ppm"):
            with open(path, "wb") as f:
                f.write(self.to_ppm())
            return
        write_png(path, self.width, self.height, self.rgb, channels=3)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i : i + 3])

    def crop(self, x, y, w, h):
        rows = [self.rgb[((y + r) * self.width + x) * 3 : ((y + r) * self.width + x + w) * 3] for r in range(h)]
        return Image(w, h, b"".join(rows))

    def __eq__(self, other):
        same_size = isinstance(other, Image) and (self.width, self.height) == (other.width, other.height)
        return same_size and self.rgb == other.rgb

    def _nonzero_pixels(self, data):
        found = set()
        for m in re.finditer(rb"[^\x00]+", data):
            found.update(range(m.start() // 3, (m.end() - 1) // 3 + 1))
        return found

    def differing(self, other):
        """Indices (y * width + x) of the pixels that differ between two pictures of one size."""
        assert (self.width, self.height) == (other.width, other.height)
        n = len(self.rgb)
        x = int.from_bytes(self.rgb, "big") ^ int.from_bytes(other.rgb, "big")
        return self._nonzero_pixels(x.to_bytes(n, "big"))

    def not_colour(self, colour):
        """Indices of the pixels whose colour is not the given one."""
        if tuple(colour) == (0, 0, 0):
            return self._nonzero_pixels(self.rgb)
        return self.differing(Image.filled(self.width, self.height, colour))

    def colour_at(self, index):
        return tuple(self.rgb[index * 3 : index * 3 + 3])

    def xy(self, index):
        return index % self.width, index // self.width
