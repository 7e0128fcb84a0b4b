#!/usr/bin/env python3
"""Builds the 32 x 32, 16-colour application icon from its text picture.

Each character of icon.txt is one pixel; the legend below maps it to an entry of the standard
16-colour palette.  Usage: make_icon.py icon.txt out.ico
"""
import struct
import sys

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
LEGEND = {'.': 4, 's': 7, 'c': 14, 'w': 15}  # navy ground, silver, aqua, white
SIZE = 32


def read_picture(path):
    with open(path, encoding='ascii') as f:
        rows = [line.rstrip('\n') for line in f if line.strip()]
    if len(rows) != SIZE or any(len(r) != SIZE for r in rows):
        sys.exit(f'{path}: the picture must be {SIZE} lines of {SIZE} characters')
    try:
        return [[LEGEND[ch] for ch in row] for row in rows]
    except KeyError as e:
        sys.exit(f'{path}: character {e} is not in the legend')


def icon_bytes(pixels):
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor = b''
    for row in reversed(pixels):  # DIB rows run bottom-up
        xor += bytes((row[i] << 4) | row[i + 1] for i in range(0, SIZE, 2))
    and_mask = bytes(SIZE * SIZE // 8)  # every pixel opaque; rows are already 4-byte aligned
    image = header + palette + xor + and_mask
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: make_icon.py icon.txt out.ico')
    data = icon_bytes(read_picture(sys.argv[1]))
    with open(sys.argv[2], 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
