#!/usr/bin/env python3
"""Full screen and the saver's dismissal rule: the key F (by its place on any layout) or the
"Тест..." button enters full screen with the panel and the cursor hidden; then a key, a mouse
button, a touch, or a pointer move of more than 5 device pixels from where full screen began ends
it; a move of 5 does not, nor does the wheel or a side button. The address's fullscreen=1 shows
the saver in the tab until the same dismissal, unless kiosk=1; and the panel steps aside after a
while without input and comes back on a move or a key."""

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
    ("6 px after entering by the button", 1, "button", ("move", 6, 0), True),
]

# layout, the key event of the key where F is on a US keyboard (or not), whether it enters
LAYOUTS = [
    ("Russian", "а", "KeyF", 70, True),
    ("German", "f", "KeyF", 70, True),
    ("French", "f", "KeyF", 70, True),
    ("Dvorak: an f, but on the key of Y", "f", "KeyY", 89, False),
]

# fragment, the input after the first move (from START), whether the panel comes back
WINDOW_SAVER = [
    ("fullscreen=1", ("key",), True),
    ("fullscreen=1", ("move", 6, 0), True),
    ("fullscreen=1", ("move", 5, 5), False),
    ("fullscreen=1", ("button", "left"), True),
    ("fullscreen=1&kiosk=1", ("key",), False),
    ("fullscreen=1&kiosk=1", ("button", "left"), False),
    ("kiosk=1&fullscreen=1", ("move", 200, 0), False),
]

IDLE_MS = 5000  # the page's time without input before its panel steps aside


def looks(page):
    return page.evaluate("""[!!document.fullscreenElement,
        getComputedStyle(document.getElementById('panel')).display,
        getComputedStyle(document.getElementById('screen')).cursor]""")


def enter(page, how):
    """Enters full screen by the key, the pointer not yet seen, or by a click on the button with
    the pointer last seen elsewhere; returns where the saver's start is, in CSS pixels, which in
    full screen are the screen's: for the key, the first move, which must not end it."""
    if how == "key":
        page.key("f", "KeyF", 70)
        start = None
    else:
        x, y = page.evaluate("""(() => {
            const button = document.getElementById('test');
            button.scrollIntoView({ block: 'nearest' });
            const r = button.getBoundingClientRect();
            return [r.x + r.width / 2, r.y + r.height / 2]; })()""")
        page.mouse("mouseMoved", 600, 400)  # seen far from where the click comes
        # Where the click is on the screen: headless Chromium puts the window off the screen's
        # corner, and full screen then at it.
        page.evaluate("""document.addEventListener('click', (e) => {
            window.clickedAt = [e.screenX, e.screenY]; }, { once: true, capture: true })""")
        page.mouse("mousePressed", x, y, "left", 1)
        page.mouse("mouseReleased", x, y, "left", 0)
        start = tuple(wait_for("the click", lambda: page.evaluate("window.clickedAt"), 30))
    wait_for(f"full screen with the panel and the pointer hidden (now {looks(page)})",
             lambda: looks(page) == [True, "none", "none"], 30)
    if start is None:
        page.mouse("mouseMoved", *START)
        start = START
    return start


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
    # Tall enough that the button's place on the screen, below the window's corner, is inside it.
    page = browser.new_page(800, 700, scale)
    page.open(page_url(args.page))
    start = enter(page, how)
    act(page, action, start)
    if ends:
        wait_for(f"{name} to end it", lambda: not page.evaluate("vintrella.fullScreen"), 30)
        wait_for(f"{name}: the panel after the end (now {looks(page)})",
                 lambda: looks(page)[1] != "none", 30)
    else:
        time.sleep(0.3)  # the end, had it come, would have come by now
        if not page.evaluate("vintrella.fullScreen"):
            raise Failure(f"{name}: ended full screen, which it must not")
        act(page, ("key",), start)  # and the page still listens: a key ends it
        wait_for("a key to end it", lambda: not page.evaluate("vintrella.fullScreen"), 30)
    print(f"{name}: {'ends' if ends else 'does not end'} full screen")
    page.check_no_errors()
    page.close()


def check_layouts(browser, args):
    for layout, key, code, key_code, enters in LAYOUTS:
        page = browser.new_page(640, 480)
        page.open(page_url(args.page))
        page.key(key, code, key_code)
        if enters:
            wait_for(f"F on the {layout} layout", lambda: page.evaluate("vintrella.fullScreen"), 30)
        else:
            # A key that enters does so at once: a tick of the page's clock later it has.
            page.evaluate("new Promise((done) => setTimeout(done, 300))")
            if page.evaluate("vintrella.fullScreen"):
                raise Failure(f"{layout}: entered full screen")
        print(f"{layout}: {'enters' if enters else 'does not enter'} full screen")
        page.check_no_errors()
        page.close()
    page = browser.new_page(640, 480)
    page.open(page_url(args.page))
    hint = page.evaluate("document.getElementById('panel').innerText")
    if "F — полный экран" not in hint:
        raise Failure(f"the panel does not show the shortcut: {hint!r}")
    page.close()


def panel_shown(page):
    return page.evaluate("""(() => { const s = getComputedStyle(document.getElementById('panel'));
        return s.display !== 'none' && s.visibility !== 'hidden'; })()""")


def check_window_saver(browser, args):
    for fragment, action, back in WINDOW_SAVER:
        page = browser.new_page(640, 480)
        page.open(page_url(args.page, fragment))
        if panel_shown(page) or looks(page)[2] != "none":
            raise Failure(f"#{fragment}: the panel or the pointer shows")
        page.mouse("mouseMoved", *START)
        act(page, action, START)
        if back:
            wait_for(f"#{fragment}: the panel after {action}", lambda: panel_shown(page), 30)
            if "fullscreen=1" not in page.evaluate("location.hash"):
                raise Failure(f"#{fragment}: the dismissal took fullscreen=1 from the address")
        else:
            page.evaluate("new Promise((done) => setTimeout(done, 300))")
            if panel_shown(page):
                raise Failure(f"#{fragment}: {action} brought the panel back")
        print(f"#{fragment}, {action}: the panel {'comes back' if back else 'stays hidden'}")
        page.check_no_errors()
        page.close()


def check_idle(browser, args):
    page = browser.new_page(640, 480, manual_ticks=True)
    page.open(page_url(args.page))
    page.mouse("mouseMoved", 500, 400)
    page.evaluate(f"vintrella.advance({IDLE_MS - 100})")
    if not panel_shown(page):
        raise Failure("the panel stepped aside too soon")
    page.evaluate("vintrella.advance(200)")
    wait_for("the idle panel to step aside", lambda: not panel_shown(page), 30)
    page.mouse("mouseMoved", 510, 400)
    wait_for("the panel back on a move", lambda: panel_shown(page), 30)
    page.evaluate(f"vintrella.advance({IDLE_MS + 100})")
    wait_for("the panel to step aside again", lambda: not panel_shown(page), 30)
    page.key("a", "KeyA", 65)
    wait_for("the panel back on a key", lambda: panel_shown(page), 30)
    print("the panel steps aside without input and comes back on a move or a key")
    page.check_no_errors()
    page.close()


def main():
    args = arguments(__doc__.splitlines()[0])
    with Browser() as browser:
        check_layouts(browser, args)
        check_window_saver(browser, args)
        check_idle(browser, args)
        for case in CASES:
            check(browser, args, *case)


if __name__ == "__main__":
    run(main)
