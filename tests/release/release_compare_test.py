"""The release comparison names the file and the first differing byte."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import release_compare  # noqa: E402


class FirstDifferenceTest(unittest.TestCase):
    def test_offsets(self):
        long = bytes(range(256)) * 600  # longer than one chunk read
        cases = [
            ("same bytes", b"abc", b"abc", None),
            ("both empty", b"", b"", None),
            ("first byte", b"xbc", b"abc", 0),
            ("last byte", b"abx", b"abc", 2),
            ("past the first chunk", long, long[:100000] + b"\xff" + long[100001:], 100000),
            ("one is a prefix", b"abc", b"abcdef", 3),
            ("one is empty", b"", b"a", 0),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            a, b = os.path.join(tmp, "a"), os.path.join(tmp, "b")
            for label, bytes_a, bytes_b, offset in cases:
                with self.subTest(label):
                    with open(a, "wb") as f:
                        f.write(bytes_a)
                    with open(b, "wb") as f:
                        f.write(bytes_b)
                    self.assertEqual(release_compare.first_difference(a, b), offset)
                    self.assertEqual(release_compare.first_difference(b, a), offset)


class CompareFoldersTest(unittest.TestCase):
    def test_messages(self):
        with tempfile.TemporaryDirectory() as tmp:
            a, b = os.path.join(tmp, "a"), os.path.join(tmp, "b")
            os.mkdir(a)
            os.mkdir(b)
            for folder, files in ((a, {"Vintrell.scr": b"MZ\x90\x00", "SHA256SUMS": b"x",
                                       "vintrella.html": b"<html>"}),
                                  (b, {"Vintrell.scr": b"MZ\x90\x01", "SHA256SUMS": b"x",
                                       "extra.deb": b""})):
                for name, data in files.items():
                    with open(os.path.join(folder, name), "wb") as f:
                        f.write(data)
            self.assertEqual(release_compare.compare_folders(a, b), [
                f"vintrella.html: only in {a}",
                f"extra.deb: only in {b}",
                "Vintrell.scr: differs from byte 3 (0x3) on",
            ])
            self.assertEqual(release_compare.compare_folders(a, a), [])


if __name__ == "__main__":
    unittest.main()
