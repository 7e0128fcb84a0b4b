#!/usr/bin/env python3
"""Failures said as they are: a picture too large to decode is said to be too large, with its
size and the bound, not "not a picture"; a screen above the module's bound is refused by the
module and said so, the page going on at the last size that worked, and the message goes once a
later screen draws; running out of memory for a screen's image is caught, said in one line, and
the page goes on at the last size that worked."""

import os
import struct
import tempfile
import zlib

from browser import Browser, Failure, arguments, page_url, run, wait_for, write_png

# The module's bound on a screen, which a picture shares, as the Russian texts write it.
MAX_PIXELS = "40\u00a0000\u00a0000"


def huge_png(path, side):
    """A valid black RGB PNG of side x side, its rows compressed a few megabytes small."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    packer = zlib.compressobj(9)
    row = bytes(side * 3 + 1)
    idat = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", idat) + chunk(b"IEND", b""))


def choose(page, path):
    root = page.send("DOM.getDocument")["root"]["nodeId"]
    node = page.send("DOM.querySelector", {"nodeId": root, "selector": "#picture"})["nodeId"]
    page.send("DOM.setFileInputFiles", {"nodeId": node, "files": [path]})


def check_picture(browser, args, tmp):
    huge = os.path.join(tmp, "bomb30000.png")
    huge_png(huge, 30000)
    small = os.path.join(tmp, "small.png")
    write_png(small, 4, 3, bytes(range(48)))
    page = browser.new_page(640, 480)
    page.open(page_url(args.page))
    screens = page.evaluate("vintrella.screens")
    choose(page, huge)
    want = f"Слишком большая картинка: bomb30000.png (30000 × 30000; не больше {MAX_PIXELS} точек)"
    message = wait_for("a message for the bomb", lambda: page.evaluate("vintrella.message"), 60)
    if message != want:
        raise Failure(f"a 30000 x 30000 PNG of {os.path.getsize(huge)} bytes: {message!r}")
    if page.evaluate("[vintrella.screens, vintrella.settings.black]") != [screens, True]:
        raise Failure("the refused picture changed the screen")
    choose(page, small)
    wait_for("the small picture", lambda: page.evaluate("vintrella.screens") == screens + 1, 30)
    if page.evaluate("vintrella.message") != "":
        raise Failure(f"the message stays after a picture worked: {page.evaluate('vintrella.message')!r}")
    page.check_no_errors()
    page.close()
    print(f"a 30000 x 30000 PNG of {os.path.getsize(huge)} bytes: \"{want}\", gone after a picture")


def check_screen(browser, args):
    page = browser.new_page(640, 480)
    page.open(page_url(args.page, "scale=device"))
    page.resize(40000, 40000)
    want = f"Экран 40000 × 40000 слишком велик (не больше {MAX_PIXELS} точек)"
    wait_for(f"the message for a 40000 x 40000 screen (now {page.evaluate('vintrella.message')!r})",
             lambda: page.evaluate("vintrella.message") == want, 60)
    refused, size = page.evaluate("[vintrella.refused, vintrella.size]")
    if refused != 1 or size != {"width": 640, "height": 480}:
        raise Failure(f"the module refused {refused} screens; the page went on at {size}")
    ticks = page.evaluate("vintrella.ticks")
    wait_for("ticks at the last size that worked",
             lambda: page.evaluate("vintrella.ticks") > ticks + 3, 30)
    page.resize(800, 600)
    wait_for("a screen of 800 x 600",
             lambda: page.evaluate("vintrella.size") == {"width": 800, "height": 600}, 30)
    if page.evaluate("vintrella.message") != "":
        raise Failure(f"the refusal stays on the page: {page.evaluate('vintrella.message')!r}")
    page.check_no_errors()
    page.close()
    print("a 40000 x 40000 screen: refused by the module and said; gone once 800 x 600 draws")


def check_memory(browser, args):
    for scale in (1, 3):
        page = browser.new_page(400, 300, scale)
        page.open(page_url(args.page, "scale=device"))
        before = page.evaluate("vintrella.size")
        page.evaluate("vintrella.failImageData = 1")
        page.resize(500, 350, scale)
        want = f"Не хватает памяти для экрана {500 * scale} × {350 * scale}"
        wait_for(f"the memory message (now {page.evaluate('vintrella.message')!r})",
                 lambda: page.evaluate("vintrella.message") == want, 30)
        wait_for("the screen back at the last size that worked",
                 lambda: page.evaluate("vintrella.size") == before, 30)
        ticks = page.evaluate("vintrella.ticks")
        wait_for("ticks after it", lambda: page.evaluate("vintrella.ticks") > ticks + 3, 30)
        if page.evaluate("vintrella.message.split('\\n').length") != 1:
            raise Failure("the memory message is not one line")
        page.check_no_errors()
        page.close()
        print(f"out of memory at scale {scale}: \"{want}\", the page goes on at {before}")


def main():
    args = arguments(__doc__.splitlines()[0])
    with tempfile.TemporaryDirectory() as tmp, Browser() as browser:
        check_screen(browser, args)
        check_memory(browser, args)
        check_picture(browser, args, tmp)


if __name__ == "__main__":
    run(main)
