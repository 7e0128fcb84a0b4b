#!/usr/bin/env python3
"""The page's canvas after each of the first ticks, stepped through the test's clock, equals
vintrella-render's screen for that tick at the screen's size: at 640 x 480 and at odd sizes, at
device scale factors 1, 1.5, 2 and 3 in device pixels and in the pixels a desktop shows (then each
drawn as a whole block of device pixels), through wipes, and over a picture."""

import base64
import os
import subprocess
import tempfile

from browser import Browser, Failure, arguments, page_url, read_png, run, wait_for, write_png

# CSS size, device scale factor, pixel scale, count, size, ticks, picture: a count of 2 or 3
# wipes within the ticks checked.
SCENARIOS = [
    ("640x480", 640, 480, 1, "css", 3, 100, 9, False),
    ("odd", 333, 247, 1, "device", 2, 60, 7, False),
    ("scale2", 161, 121, 2, "device", 50, 250, 4, False),
    ("scale2-wipes", 320, 241, 2, "device", 2, 100, 7, False),
    ("scale1.5", 333, 247, 1.5, "device", 3, 80, 5, False),
    ("scale1.5-css", 333, 247, 1.5, "css", 3, 80, 5, False),
    ("scale3-css", 130, 95, 3, "css", 3, 40, 5, False),
    ("scale3-device", 130, 95, 3, "device", 3, 40, 5, False),
    ("picture", 640, 480, 1, "css", 2, 100, 7, True),
    ("picture-scale2-css", 200, 150, 2, "css", 2, 60, 5, True),
]


def screen_size(css, scale, pixels):
    """The screen's pixels along one side, and how many device pixels each spans: the device
    pixels (halves up, as Math.round has it), or those in blocks of the whole scale."""
    device = int(css * scale + 0.5)
    block = max(1, int(scale)) if pixels == "css" else 1
    return device // block, block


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


def check(browser, args, tmp, name, css_w, css_h, scale, pixels, count, size, ticks, picture):
    page = browser.new_page(css_w, css_h, scale, manual_ticks=True)
    page.open(page_url(args.page, f"count={count}&size={size}&scale={pixels}"))
    (width, block), (height, _) = screen_size(css_w, scale, pixels), screen_size(css_h, scale,
                                                                                 pixels)
    shown = page.evaluate("vintrella.size")
    if shown != {"width": width, "height": height}:
        raise Failure(f"{name}: the screen is {shown}, not {width} x {height}")
    # Each of the screen's pixels covers exactly block x block device pixels, unsmoothed.
    placed = page.evaluate("""(() => { const c = document.getElementById('screen');
        const r = c.getBoundingClientRect(); return [r.width * devicePixelRatio,
        r.height * devicePixelRatio, getComputedStyle(c).imageRendering]; })()""")
    want = [width * block, height * block, "pixelated" if block > 1 else "auto"]
    if [round(placed[0]), round(placed[1]), placed[2]] != want:
        raise Failure(f"{name}: the canvas covers {placed}, not {want} device pixels")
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
        # The picture as the module got it, scaled by the page.
        rgba = base64.b64decode(page.evaluate("vintrella.pictureBase64()"))
        if len(rgba) != width * height * 4:
            raise Failure(f"{name}: the scaled picture has {len(rgba)} bytes")
        scaled = os.path.join(tmp, f"{name}-scaled.png")
        write_png(scaled, width, height, rgba)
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
            name, css_w, css_h, scale, pixels = scenario[:5]
            print(f"{name}: {screen_size(css_w, scale, pixels)[0]} x "
                  f"{screen_size(css_h, scale, pixels)[0]} ({pixels} pixels at scale {scale}), "
                  f"ticks 0..{scenario[7]} match")


if __name__ == "__main__":
    run(main)
