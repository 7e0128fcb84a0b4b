#!/usr/bin/env python3
"""The page's canvas after each of the first ticks, stepped through the page's test hook, equals
vintrella-render's screen for that tick at the canvas's device size: at 640 x 480 and at odd
sizes, at device scale factors 1 and 2, through wipes, and over a picture."""

import base64
import os
import subprocess
import tempfile

from browser import Browser, Failure, arguments, page_url, read_png, run, wait_for, write_png

# CSS size, device scale factor, count, size, ticks, picture: the device size is CSS x scale,
# rounded; a count of 2 or 3 wipes within the ticks checked.
SCENARIOS = [
    ("640x480", 640, 480, 1, 3, 100, 9, False),
    ("odd", 333, 247, 1, 2, 60, 7, False),
    ("scale2", 161, 121, 2, 50, 250, 4, False),
    ("scale2-wipes", 320, 241, 2, 2, 100, 7, False),
    ("scale1.5", 333, 247, 1.5, 3, 80, 5, False),
    ("picture", 640, 480, 1, 2, 100, 7, True),
]


def device(css, scale):
    """Device pixels as the page counts them: halves up, as Math.round has it."""
    return int(css * scale + 0.5)


def test_picture(path):
    """A picture of another shape than the canvas, so that covering it scales and crops."""
    width, height = 300, 170
    rgba = bytearray()
    for y in range(height):
        for x in range(width):
            rgba += bytes(((x * 255) // width, (y * 255) // height, ((x ^ y) & 0x3F) * 4, 255))
    write_png(path, width, height, bytes(rgba))


def differing_pixels(a, b):
    return sum(1 for i in range(0, len(a), 4) if a[i:i + 3] != b[i:i + 3])


def check(browser, args, tmp, name, css_w, css_h, scale, count, size, ticks, picture):
    page = browser.new_page(css_w, css_h, scale, manual_ticks=True)
    page.open(page_url(args.page, f"count={count}&size={size}"))
    width, height = device(css_w, scale), device(css_h, scale)
    shown = page.evaluate("vintrella.size")
    if shown != {"width": width, "height": height}:
        raise Failure(f"{name}: the canvas is {shown}, not {width} x {height} device pixels")
    render = [args.render, "--width", str(width), "--height", str(height), "--count", str(count),
              "--size", str(size), "--ticks", str(ticks), "--every"]
    if picture:
        source = os.path.join(tmp, f"{name}-source.png")
        test_picture(source)
        root = page.send("DOM.getDocument")["root"]["nodeId"]
        node = page.send("DOM.querySelector", {"nodeId": root, "selector": "#picture"})["nodeId"]
        page.send("DOM.setFileInputFiles", {"nodeId": node, "files": [source]})
        wait_for("the screen over the picture", lambda: page.evaluate("vintrella.screens") == 2, 30)
        if page.evaluate("vintrella.settings.black"):
            raise Failure(f"{name}: a chosen picture did not make the background the picture")
        url = page.evaluate("vintrella.pictureDataUrl()")
        scaled = os.path.join(tmp, f"{name}-scaled.png")
        w, h, rgba = read_png(base64.b64decode(url.split(",", 1)[1]))
        if (w, h) != (width, height):
            raise Failure(f"{name}: the scaled picture is {w} x {h}")
        write_png(scaled, w, h, rgba)
        render += ["--background", scaled]
    frames = os.path.join(tmp, name)
    subprocess.run(render + ["--output", frames], check=True)
    for tick in range(ticks + 1):
        if tick > 0:
            page.evaluate("vintrella.step(1)")
        w, h, got = page.canvas_rgba()
        _, _, want = read_png(os.path.join(frames, f"{tick:04d}.png"))
        if (w, h) != (width, height) or got != want:
            prefix = os.path.join(args.artifacts, f"{name}-tick{tick}")
            write_png(prefix + "-page.png", w, h, got)
            write_png(prefix + "-render.png", width, height, want)
            raise Failure(f"{name}: tick {tick} differs from vintrella-render in "
                          f"{differing_pixels(got, want) if len(got) == len(want) else 'size'} "
                          f"pixels (pictures in {args.artifacts})")
    write_png(os.path.join(args.artifacts, f"{name}-last.png"), width, height, got)
    if page.evaluate("vintrella.ticks") != ticks:
        raise Failure(f"{name}: the page ran ticks of its own beside the stepped ones")
    page.check_no_errors()
    page.close()


def main():
    args = arguments(__doc__.splitlines()[0])
    with tempfile.TemporaryDirectory() as tmp, Browser() as browser:
        for scenario in SCENARIOS:
            check(browser, args, tmp, *scenario)
            print(f"{scenario[0]}: {device(scenario[1], scenario[3])} x "
                  f"{device(scenario[2], scenario[3])}, ticks 0..{scenario[6]} match")


if __name__ == "__main__":
    run(main)
