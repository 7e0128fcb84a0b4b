"""Compares two release folders byte for byte and says where they differ."""

import os

CHUNK = 1 << 16


def first_difference(path_a, path_b):
    """The offset of the first byte where the two files differ, or None when they are the same.
    A file that is a prefix of the other differs at the shorter one's length."""
    offset = 0
    with open(path_a, "rb") as a, open(path_b, "rb") as b:
        while True:
            chunk_a, chunk_b = a.read(CHUNK), b.read(CHUNK)
            if chunk_a == chunk_b:
                if not chunk_a:
                    return None
                offset += len(chunk_a)
                continue
            for i, (x, y) in enumerate(zip(chunk_a, chunk_b)):
                if x != y:
                    return offset + i
            return offset + min(len(chunk_a), len(chunk_b))


def compare_folders(folder_a, folder_b):
    """One line for each file that is missing from either folder or differs, naming the file and
    the first differing offset; an empty list when the folders hold the same bytes."""
    names_a, names_b = set(os.listdir(folder_a)), set(os.listdir(folder_b))
    problems = [f"{name}: only in {folder_a}" for name in sorted(names_a - names_b)]
    problems += [f"{name}: only in {folder_b}" for name in sorted(names_b - names_a)]
    for name in sorted(names_a & names_b):
        offset = first_difference(os.path.join(folder_a, name), os.path.join(folder_b, name))
        if offset is not None:
            problems.append(f"{name}: differs from byte {offset} (0x{offset:x}) on")
    return problems
