#!/usr/bin/env python3
"""The page on a phone (390 x 844 CSS pixels at device scale 3, touch): the panel starts closed as
a button, opens on a tap and then fits the screen, every target at least 44 CSS pixels high; and
each pixel scale gives vintrella-render's pixels at its own resolution, the desktop's size as
blocks of 3 x 3 device pixels."""

import os
import subprocess
import tempfile

from browser import Browser, Failure, arguments, page_url, read_png, run, wait_for, write_png

WIDTH, HEIGHT, SCALE = 390, 844, 3
TARGET = 44  # CSS pixels: the least a finger hits reliably


def phone(browser, fragment, manual_ticks=False):
    page = browser.new_page(None, None, manual_ticks=manual_ticks)
    page.send("Emulation.setDeviceMetricsOverride",
              {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": SCALE, "mobile": True})
    page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    page.open(page_url(browser.page_path, fragment))
    return page


def tap(page, x, y):
    point = [{"x": x, "y": y}]
    page.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
    page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def check_panel(browser):
    page = phone(browser, "")
    closed = page.evaluate("""(() => { const p = document.getElementById('panel');
        const r = p.querySelector('summary').getBoundingClientRect();
        return [p.open, r.x, r.y, r.width, r.height]; })()""")
    if closed[0] or closed[4] < TARGET or closed[1] + closed[3] > WIDTH:
        raise Failure(f"closed panel: [open, x, y, width, height] of its button {closed}")
    tap(page, closed[1] + closed[3] / 2, closed[2] + closed[4] / 2)
    wait_for("the panel open", lambda: page.evaluate("document.getElementById('panel').open"), 30)
    box = page.evaluate("""(() => { const r = document.getElementById('panel')
        .getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })()""")
    if box[0] < 0 or box[1] < 0 or box[2] > WIDTH or box[3] > HEIGHT:
        raise Failure(f"the open panel {box} does not fit the {WIDTH} x {HEIGHT} screen")
    small = page.evaluate(f"""[...document.querySelectorAll(
        '#panel summary, #panel button, #panel select, #panel input:not([type=file]), #panel label')]
        .map((e) => [e.id || e.textContent.trim().slice(0, 20),
                     (e.closest('label') || e).getBoundingClientRect().height])
        .filter(([, height]) => height < {TARGET})""")
    if small:
        raise Failure(f"targets under {TARGET} CSS px: {small}")
    page.check_no_errors()
    page.close()
    print(f"panel: closed to a button, opens on a tap into {box}, targets at least {TARGET} px")


def check_pixels(browser, args, tmp):
    ticks = 2
    for pixels, block in (("css", SCALE), ("device", 1)):
        page = phone(browser, f"scale={pixels}", manual_ticks=True)
        width, height = WIDTH * SCALE // block, HEIGHT * SCALE // block
        if page.evaluate("vintrella.size") != {"width": width, "height": height}:
            raise Failure(f"{pixels}: the screen is {page.evaluate('vintrella.size')}")
        page.evaluate(f"vintrella.step({ticks})")
        w, h, got = page.canvas_rgba()
        frames = os.path.join(tmp, pixels)
        subprocess.run([args.render, "--width", str(width), "--height", str(height),
                        "--ticks", str(ticks), "--output", frames, "--every"], check=True)
        _, _, want = read_png(os.path.join(frames, f"{ticks:04d}.png"))
        if (w, h) != (width, height) or got != want:
            write_png(os.path.join(args.artifacts, f"phone-{pixels}.png"), w, h, got)
            raise Failure(f"{pixels}: the canvas differs from vintrella-render's ({args.artifacts})")
        placed = page.evaluate("""(() => { const r = document.getElementById('screen')
            .getBoundingClientRect(); return [r.width, r.height]; })()""")
        if [round(placed[0] * SCALE), round(placed[1] * SCALE)] != [width * block, height * block]:
            raise Failure(f"{pixels}: the canvas covers {placed} CSS pixels")
        page.check_no_errors()
        page.close()
        print(f"{pixels} pixels: vintrella-render's {width} x {height}, each {block} x {block} "
              "device pixels")


def main():
    args = arguments(__doc__.splitlines()[0])
    with tempfile.TemporaryDirectory() as tmp, Browser() as browser:
        browser.page_path = args.page
        check_panel(browser)
        check_pixels(browser, args, tmp)


if __name__ == "__main__":
    run(main)
