#!/usr/bin/env python3
"""Full screen and the saver's dismissal rule: the key F or the "Тест..." button enters full
screen with the panel and the cursor hidden; then a key, a mouse button, a touch, or a pointer
move of more than 5 device pixels from where full screen began ends it; a move of 5 does not, nor
does the wheel or a side button."""

import time

from browser import Browser, Failure, arguments, page_url, run, wait_for

START = (200, 150)  # where the pointer first moves in full screen

# name, device scale factor, how to enter, the input, whether it ends full screen
CASES = [
    ("move 5 px right", 1, "key", ("move", 5, 0), False),
    ("move 5 px up and left", 1, "key", ("move", -5, -5), False),
    ("move 6 px right", 1, "key", ("move", 6, 0), True),
    ("move 6 px up", 1, "key", ("move", 0, -6), True),
    ("2 CSS px at scale 2: 4 device px", 2, "key", ("move", 2, 0), False),
    ("3 CSS px at scale 2: 6 device px", 2, "key", ("move", 0, 3), True),
    ("key", 1, "key", ("key",), True),
    ("left button", 1, "key", ("button", "left"), True),
    ("right button", 1, "key", ("button", "right"), True),
    ("middle button", 1, "button", ("button", "middle"), True),
    ("back button", 1, "key", ("button", "back"), False),
    ("wheel", 1, "key", ("wheel",), False),
    ("touch", 1, "key", ("touch",), True),
    ("after entering by the button", 1, "button", ("move", 4, 4), False),
]


def looks(page):
    return page.evaluate("""[!!document.fullscreenElement,
        getComputedStyle(document.getElementById('panel')).display,
        getComputedStyle(document.getElementById('screen')).cursor]""")


def enter(page, how):
    """Enters full screen by the key, the pointer not yet seen, or by the button."""
    if how == "key":
        page.key("f", "KeyF", 70)
    else:
        x, y = page.evaluate("""(() => {
            const r = document.getElementById('test').getBoundingClientRect();
            return [r.x + r.width / 2, r.y + r.height / 2]; })()""")
        page.mouse("mouseMoved", x, y)
        page.mouse("mousePressed", x, y, "left", 1)
        page.mouse("mouseReleased", x, y, "left", 0)
    wait_for("full screen", lambda: page.evaluate("vintrella.fullScreen"), 30)
    shown = looks(page)
    if shown != [True, "none", "none"]:
        raise Failure(f"in full screen: [fullscreen, panel display, cursor] is {shown}")


def pointer_start(page, scale):
    """Where full screen began, in the page's CSS pixels, which in full screen are the screen's.
    The page takes the first move as the start when it had not seen the pointer before."""
    start = page.evaluate("vintrella.pointerStart")
    if not start:
        page.mouse("mouseMoved", *START)
        start = wait_for("the start point", lambda: page.evaluate("vintrella.pointerStart"), 30)
    return start["x"] / scale, start["y"] / scale


def act(page, action, start):
    kind = action[0]
    x, y = start
    if kind == "move":
        page.mouse("mouseMoved", x + action[1], y + action[2])
    elif kind == "key":
        page.key("a", "KeyA", 65)
    elif kind == "button":
        buttons = {"left": 1, "right": 2, "middle": 4, "back": 8}[action[1]]
        page.mouse("mousePressed", x, y, action[1], buttons)
        page.mouse("mouseReleased", x, y, action[1], 0)
    elif kind == "wheel":
        page.send("Input.dispatchMouseEvent", {"type": "mouseWheel", "x": x, "y": y,
                                               "deltaX": 0, "deltaY": 120})
    elif kind == "touch":
        point = [{"x": x, "y": y}]
        page.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def check(browser, args, name, scale, how, action, ends):
    page = browser.new_page(640, 480, scale)
    page.open(page_url(args.page))
    enter(page, how)
    start = pointer_start(page, scale)
    act(page, action, start)
    if ends:
        wait_for(f"{name} to end it", lambda: not page.evaluate("vintrella.fullScreen"), 30)
        shown = looks(page)
        if shown[0] or shown[1] == "none":
            raise Failure(f"{name}: after the end, [fullscreen, panel display, cursor] is {shown}")
    else:
        time.sleep(0.3)  # the end, had it come, would have come by now
        if not page.evaluate("vintrella.fullScreen"):
            raise Failure(f"{name}: ended full screen, which it must not")
        act(page, ("key",), start)  # and the page still listens: a key ends it
        wait_for("a key to end it", lambda: not page.evaluate("vintrella.fullScreen"), 30)
    print(f"{name}: {'ends' if ends else 'does not end'} full screen")
    page.check_no_errors()
    page.close()


def main():
    args = arguments(__doc__.splitlines()[0])
    with Browser() as browser:
        for case in CASES:
            check(browser, args, *case)


if __name__ == "__main__":
    run(main)
