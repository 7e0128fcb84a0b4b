#!/usr/bin/env python3
"""The desktop by consent: on a private Xvfb with a patterned root, the "Экран..." button takes
one frame of the screen the browser's capture picks (answered by its command line), stops the
capture at once, and makes it the background, scaled exactly as the page scales a chosen picture
of the same screen; a page that asks for the current screen in its address does not capture
without the click; and where the capture is declined, the file chooser opens, with no console
error."""

import base64
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import XvfbServer  # noqa: E402

from browser import Browser, Failure, arguments, page_url, run, wait_for, write_png  # noqa: E402

SCREEN = (640, 480)
PAGE = (640, 400)  # of another shape than the screen, so that covering it crops; wide enough
# for the panel to start open

# Every capture the page asks for and its tracks, so that the test sees that none stays live.
WATCH_CAPTURE = """
window.captures = [];
if (navigator.mediaDevices && navigator.mediaDevices.getDisplayMedia) {
  const real = navigator.mediaDevices.getDisplayMedia.bind(navigator.mediaDevices);
  navigator.mediaDevices.getDisplayMedia = (...args) => {
    // As the browser answers when the person declines (headless Chromium has no picker to
    // decline in: unanswered, it waits for ever).
    const asked = window.declineCapture
      ? Promise.reject(new DOMException("Permission denied", "NotAllowedError"))
      : real(...args);
    const capture = { tracks: null, refused: false };
    captures.push(capture);
    asked.then((stream) => { capture.tracks = stream.getTracks(); },
               () => { capture.refused = true; });
    return asked;
  };
}
"""


def root_picture(path):
    """Squares of 16 pixels in colours far apart, so that a shift, a wrong scale or a crop shows
    along their edges; squares, because the capture's video frames carry colour at half the
    resolution."""
    width, height = SCREEN
    rgba = bytearray()
    for y in range(height):
        for x in range(width):
            i, j = x // 16, y // 16
            rgba += bytes(((i * 97 + j * 31) & 0xFF, (i * 53 + j * 151) & 0xFF,
                           ((i ^ j) * 71) & 0xFF, 255))
    write_png(path, width, height, bytes(rgba))


def far_pixels(a, b, tolerance=24):
    """Pixels of which a channel differs by more than the capture's colour conversion gives."""
    return sum(1 for i in range(0, len(a), 4)
               if max(abs(a[i + c] - b[i + c]) for c in range(3)) > tolerance)


def click(page, selector):
    x, y = page.evaluate(f"""(() => {{ const e = document.querySelector('{selector}');
        e.scrollIntoView({{ block: 'nearest' }}); const r = e.getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2]; }})()""")
    page.mouse("mouseMoved", x, y)
    page.mouse("mousePressed", x, y, "left", 1)
    page.mouse("mouseReleased", x, y, "left", 0)


def new_page(browser, args, fragment="", decline=False):
    page = browser.new_page(*PAGE)
    page.send("Page.addScriptToEvaluateOnNewDocument",
              {"source": f"window.declineCapture = {'true' if decline else 'false'};\n"
                         + WATCH_CAPTURE})
    page.open(page_url(args.page, fragment))
    return page


def check_capture(args, tmp, display, root):
    with Browser(["--auto-select-desktop-capture-source=Entire screen"],
                 environment={"DISPLAY": display}) as browser:
        page = new_page(browser, args, "background=current")
        if page.evaluate("captures.length") != 0 or page.evaluate("vintrella.settings.black"):
            raise Failure("the page captured, or its background is not the current screen, "
                          "before any click")
        screens = page.evaluate("vintrella.screens")
        click(page, "#capture")
        wait_for("a screen over the captured frame",
                 lambda: page.evaluate("vintrella.screens") == screens + 1, 30)
        taken = base64.b64decode(page.evaluate("vintrella.pictureBase64()"))
        live = page.evaluate("""captures.flatMap((c) => c.tracks || [])
            .filter((t) => t.readyState !== 'ended').map((t) => t.label)""")
        if page.evaluate("captures.length") != 1 or live:
            raise Failure(f"{page.evaluate('captures.length')} captures; live tracks: {live}")
        page.check_no_errors()
        page.close()

        # The same screen as a chosen picture, scaled by the page to the same screen.
        page = new_page(browser, args)
        root_node = page.send("DOM.getDocument")["root"]["nodeId"]
        node = page.send("DOM.querySelector",
                         {"nodeId": root_node, "selector": "#picture"})["nodeId"]
        screens = page.evaluate("vintrella.screens")
        page.send("DOM.setFileInputFiles", {"nodeId": node, "files": [root]})
        wait_for("a screen over the chosen picture",
                 lambda: page.evaluate("vintrella.screens") == screens + 1, 30)
        chosen = base64.b64decode(page.evaluate("vintrella.pictureBase64()"))
        page.check_no_errors()
        page.close()
        # A video frame's colours come through a conversion to YUV and back: near, not equal.
        far = far_pixels(taken, chosen) if len(taken) == len(chosen) else len(chosen)
        print(f"capture: {far} of {PAGE[0] * PAGE[1]} pixels off the chosen picture by more "
              f"than the colour conversion")
        if far > PAGE[0] * PAGE[1] // 200:
            write_png(os.path.join(args.artifacts, "captured.png"), *PAGE, taken)
            write_png(os.path.join(args.artifacts, "chosen.png"), *PAGE, chosen)
            raise Failure(f"the captured background differs from the root's picture scaled as a "
                          f"picture ({args.artifacts})")
    print("capture: one frame of the root, scaled as a picture; no track left live; "
          "none before the click")


def check_declined(args, display):
    with Browser(environment={"DISPLAY": display}) as browser:
        page = new_page(browser, args, decline=True)
        page.send("Page.setInterceptFileChooserDialog", {"enabled": True})
        click(page, "#capture")
        wait_for("the file chooser", lambda: page.events("Page.fileChooserOpened"), 30)
        refused = page.evaluate("captures.map((c) => c.refused)")
        if refused != [True]:
            raise Failure(f"the captures asked for were refused: {refused}")
        page.check_no_errors()
        page.close()
    print("declined: the file chooser opens")


def main():
    args = arguments(__doc__.splitlines()[0])
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "root.png")
        root_picture(root)
        server = XvfbServer(os.path.join(tmp, "xvfb.log"), f"{SCREEN[0]}x{SCREEN[1]}x24")
        try:
            # ImageMagick's display sets the root's background and ends (status 1 here).
            subprocess.run(["display", "-display", server.display, "-window", "root", root],
                           check=False)
            check_capture(args, tmp, server.display, root)
            check_declined(args, server.display)
        finally:
            server.stop()


if __name__ == "__main__":
    run(main)
