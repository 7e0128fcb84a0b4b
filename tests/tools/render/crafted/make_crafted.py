#!/usr/bin/env python3
"""Writes the crafted PNG pictures of this folder: hostile or broken files for a screen of 8 x 6.

Run it from anywhere; it rewrites every file it knows into its own folder, or with --check says
which files differ from what it would write. The cases that read
them, with what each must give, are in crafted_cases.tsv beside this folder.
"""
import pathlib
import struct
import sys
import zlib

WIDTH, HEIGHT = 8, 6
HERE = pathlib.Path(__file__).resolve().parent
SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(name, data, length=None, crc=None):
    """One chunk; length and crc may lie."""
    body = name + data
    return (struct.pack(">I", len(data) if length is None else length) + body +
            struct.pack(">I", zlib.crc32(body) if crc is None else crc))


def ihdr(width=WIDTH, height=HEIGHT, depth=8, colour=2, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))


def rgb_rows(width=WIDTH, height=HEIGHT):
    """Filter byte 0 and a gradient, row by row."""
    rows = b""
    for y in range(height):
        rows += b"\0" + b"".join(bytes(((x * 30) & 0xFF, (y * 40) & 0xFF, 0x80)) for x in range(width))
    return rows


def idat(rows):
    return chunk(b"IDAT", zlib.compress(rows, 9))


IEND = chunk(b"IEND", b"")


def png(*chunks):
    return SIGNATURE + b"".join(chunks)


def with_crc_flipped(data, name):
    """The file with the checksum of its first chunk called name spoiled."""
    at = data.index(name)
    length = struct.unpack(">I", data[at - 4:at])[0]
    end = at + 4 + length
    return data[:end] + bytes([data[end] ^ 0x55]) + data[end + 1:]


def declares(name, length, filler=600):
    """A chunk that says it holds length bytes and holds a few hundred, then nothing."""
    return png(ihdr(), struct.pack(">I", length) + name + b"x" * filler)


def bomb():
    """The picture's rows, then many megabytes more of zeros in the same zlib stream."""
    compressor = zlib.compressobj(9)
    data = compressor.compress(rgb_rows())
    zeros = bytes(1 << 20)
    for _ in range(16):
        data += compressor.compress(zeros)
    data += compressor.flush()
    return png(ihdr(), chunk(b"IDAT", data), IEND)


def main():
    good = png(ihdr(), idat(rgb_rows()), IEND)
    z = zlib.compress(rgb_rows(), 9)
    text = chunk(b"tEXt", b"Comment\0a picture for the tests")
    pictures = {
        "good": good,
        "good_with_text": png(ihdr(), text, idat(rgb_rows()), IEND),
        "good_split_idat": png(ihdr(), *(chunk(b"IDAT", z[i:i + 7]) for i in range(0, len(z), 7)),
                               IEND),
        "good_bad_crc_in_text": with_crc_flipped(png(ihdr(), text, idat(rgb_rows()), IEND),
                                                 b"tEXt"),
        "good_thousands_of_text_chunks": png(ihdr(), *([text] * 3000), idat(rgb_rows()), IEND),
        "good_zlib_bomb": bomb(),
        "empty": b"",
        "not_png": b"GIF89a" + bytes(40),
        "signature_only": SIGNATURE,
        "cut_in_ihdr": good[:20],
        "cut_in_idat": good[:len(good) - len(IEND) - 10],
        "cut_before_iend": good[:len(good) - len(IEND)],
        "bad_crc_in_ihdr": with_crc_flipped(good, b"IHDR"),
        "bad_crc_in_idat": with_crc_flipped(good, b"IDAT"),
        "text_declares_2_gib": declares(b"tEXt", 0x7FFFFFFF),
        "ztxt_declares_2_gib": declares(b"zTXt", 0x7FFFFFFF),
        "iccp_declares_2_gib": declares(b"iCCP", 0x7FFFFFFF),
        "private_chunk_declares_2_gib": declares(b"prVt", 0x7FFFFFFF),
        "idat_declares_2_gib": declares(b"IDAT", 0x7FFFFFFF),
        "chunk_length_over_31_bits": declares(b"tEXt", 0x80000000),
        "iccp_of_9_mib": png(ihdr(), chunk(b"iCCP", b"p\0\0" + zlib.compress(bytes(9 << 20), 9)),
                             idat(rgb_rows()), IEND),
        "over_the_bound": png(ihdr(16385, 1), idat(rgb_rows(16385, 1)), IEND),
        "largest_header": png(ihdr(0x7FFFFFFF, 0x7FFFFFFF), idat(rgb_rows()), IEND),
        "zero_width": png(ihdr(0), idat(b""), IEND),
        "depth_of_3": png(ihdr(depth=3), idat(rgb_rows()), IEND),
        "palette_without_plte": png(ihdr(colour=3), idat(bytes(HEIGHT * (WIDTH + 1))), IEND),
        "idat_not_zlib": png(ihdr(), chunk(b"IDAT", b"this is not zlib data"), IEND),
        "idat_rows_missing": png(ihdr(), idat(rgb_rows()[:20]), IEND),
        "bad_row_filter": png(ihdr(), idat(b"\x07" + rgb_rows()[1:]), IEND),
        "no_idat": png(ihdr(), IEND),
        "no_ihdr": png(idat(rgb_rows()), IEND),
        # After the rows: chunks that are only checked, never decompressed.
        "bad_chunk_type_after_rows": png(ihdr(), idat(rgb_rows()), chunk(b"x\nyz", b""), IEND),
        "bad_crc_in_a_second_idat": png(ihdr(), idat(rgb_rows()),
                                        chunk(b"IDAT", b"\0\0", crc=1), IEND),
        "good_text_after_rows": png(ihdr(), idat(rgb_rows()), chunk(b"tEXt", b"k\0after"), IEND),
    }
    if sys.argv[1:] == ["--check"]:
        stale = [name for name, data in pictures.items()
                 if not (HERE / (name + ".png")).is_file() or
                 (HERE / (name + ".png")).read_bytes() != data]
        extra = sorted(set(path.stem for path in HERE.glob("*.png")) - set(pictures))
        for name in stale:
            print(f"crafted: {name}.png is not what make_crafted.py makes")
        for name in extra:
            print(f"crafted: {name}.png is not made by make_crafted.py")
        return 1 if stale or extra else 0
    for name, data in pictures.items():
        (HERE / (name + ".png")).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
