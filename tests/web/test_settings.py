#!/usr/bin/env python3
"""The settings: the panel's labels and each control's range and default; the address's fragment
brought into range by the dialog's rules, garbage read as the default; a change in the panel or
the fragment, and a new window size, starting a new screen; a dropped or chosen file that is not
a picture getting one line on the page while the screen goes on."""

import os
import tempfile

from browser import Browser, Failure, arguments, page_url, run, wait_for, write_png

LABELS = ["Число снежинок (1-500)", "Размер снежинок (5-250)", "черный экран", "текущий экран",
          "Низкая", "Высокая", "Тест...", "Плотность заполнения", "Фон", "Скорость",
          'Параметры заставки "Vintrella"']

# control: min, max, default
CONTROLS = {"count": ("1", "500", "50"), "size": ("5", "250", "100"), "speed": ("1", "25", "25")}

# fragment: count, size, speed, and whether the panel and the pointer are hidden
FRAGMENTS = [
    ("", 50, 100, 25, False),
    ("count=999&size=1&speed=0", 500, 5, 25, False),
    ("count=0&size=251&speed=26", 1, 250, 25, False),
    ("count=-7&size=99999999999&speed=13", 1, 100, 13, False),
    ("count=abc&size=&speed=fast", 50, 100, 25, False),
    ("count=12.5&size=%20&speed=1", 50, 100, 1, False),
    ("count=0x20&size=$40&speed=24", 32, 64, 24, False),
    ("count=12&size=34&speed=5&fullscreen=1", 12, 34, 5, True),
]


def shown(page):
    return page.evaluate("""(() => {
        const s = vintrella.settings;
        const f = (id) => document.getElementById(id);
        return [s.count, s.size, s.speed, +f('count').value, +f('size').value, +f('speed').value,
                getComputedStyle(f('panel')).display === 'none',
                getComputedStyle(f('screen')).cursor === 'none'];
    })()""")


def check_panel(page):
    texts = page.evaluate("""[...document.querySelectorAll(
        'summary, legend, label span, label, span, button')].map(e => e.textContent.trim())""")
    for label in LABELS:
        if label not in texts:
            raise Failure(f"the panel has no label \"{label}\"")
    untitled = page.evaluate("""[...document.querySelectorAll(
        '#panel input, #panel button, #panel summary, #panel legend')]
        .filter(e => !e.closest('[title]')).map(e => e.outerHTML)""")
    if untitled:
        raise Failure(f"no English title for: {untitled}")
    for name, (low, high, default) in CONTROLS.items():
        got = page.evaluate(f"""(() => {{ const e = document.getElementById('{name}');
            return [e.min, e.max, e.value]; }})()""")
        if got != [low, high, default]:
            raise Failure(f"{name}: min, max, value are {got}, not {[low, high, default]}")
    if not page.evaluate("document.getElementById('black').checked"):
        raise Failure("the black background is not the default")


def check_fragments(browser, args):
    page = browser.new_page(640, 480, manual_ticks=True)
    page.open(page_url(args.page))
    check_panel(page)
    for fragment, count, size, speed, hidden in FRAGMENTS:
        # Through a blank page, so that each is a fresh load, not a change of the fragment.
        page.send("Page.navigate", {"url": "about:blank"})
        wait_for("a blank page", lambda: page.evaluate("location.href") == "about:blank", 30)
        page.open(page_url(args.page, fragment))
        want = [count, size, speed, count, size, speed, hidden, hidden]
        if shown(page) != want:
            raise Failure(f"#{fragment}: settings, fields, hidden panel and pointer are "
                          f"{shown(page)}, not {want}")
    print(f"{len(FRAGMENTS)} fragments read by the dialog's rules")
    page.check_no_errors()
    page.close()


def set_field(page, name, value):
    page.evaluate(f"""(() => {{ const e = document.getElementById('{name}');
        e.value = '{value}'; e.dispatchEvent(new Event('change')); }})()""")


def check_changes(browser, args):
    page = browser.new_page(640, 480, manual_ticks=True)
    page.open(page_url(args.page))
    screens = page.evaluate("vintrella.screens")
    # field, typed, read
    for name, typed, want in [("count", "600", 500), ("count", "", 50), ("size", "4", 5),
                              ("size", "77", 77), ("speed", "1", 1)]:
        set_field(page, name, typed)
        screens += 1
        if page.evaluate("vintrella.screens") != screens:
            raise Failure(f"{name} = {typed!r} did not start a new screen")
        got = page.evaluate(f"[vintrella.settings.{name}, +document.getElementById('{name}').value,"
                            f" new URLSearchParams(location.hash.slice(1)).get('{name}')]")
        if got != [want, want, str(want)]:
            raise Failure(f"{name} = {typed!r}: setting, field, fragment are {got}, not {want}")
    page.evaluate("location.hash = '#count=7&size=8&speed=9'")
    wait_for("a new screen for the new fragment",
             lambda: page.evaluate("vintrella.screens") == screens + 1, 30)
    if shown(page)[:3] != [7, 8, 9]:
        raise Failure(f"after the fragment changed, the settings are {shown(page)[:3]}")
    page.resize(500, 400)
    wait_for("a screen at the new window size",
             lambda: page.evaluate("vintrella.size") == {"width": 500, "height": 400}, 30)
    if page.evaluate("vintrella.screens") != screens + 2:
        raise Failure("a new window size did not start exactly one new screen")
    print("changes in the panel, the fragment and the window size start new screens")
    page.check_no_errors()
    page.close()


def check_files(browser, args, tmp):
    text = os.path.join(tmp, "notes.txt")
    with open(text, "w") as f:
        f.write("not a picture\n")
    broken = os.path.join(tmp, "broken.png")
    with open(broken, "w") as f:
        f.write("not a PNG either\n")
    picture = os.path.join(tmp, "picture.png")
    write_png(picture, 4, 3, bytes(range(48)))
    page = browser.new_page(640, 480)
    page.open(page_url(args.page))
    root = page.send("DOM.getDocument")["root"]["nodeId"]
    node = page.send("DOM.querySelector", {"nodeId": root, "selector": "#picture"})["nodeId"]

    def drop(path):
        data = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            page.send("Input.dispatchDragEvent", {"type": kind, "x": 400, "y": 300, "data": data})

    def choose(path):
        page.send("DOM.setFileInputFiles", {"nodeId": node, "files": [path]})

    for way, give in (("dropped", drop), ("chosen", choose)):
        for path in (text, broken):
            name = os.path.basename(path)
            page.evaluate("document.getElementById('message').textContent = ''")
            screens, ticks = page.evaluate("[vintrella.screens, vintrella.ticks]")
            give(path)
            message = wait_for(f"a message for the {way} {name}",
                               lambda: page.evaluate("vintrella.message"), 30)
            if message != f"Не картинка: {name}" or "\n" in message:
                raise Failure(f"{way} {name}: the message is {message!r}")
            wait_for(f"the screen to go on after the {way} {name}",
                     lambda: page.evaluate("vintrella.ticks") >= ticks + 3, 30)
            if page.evaluate("[vintrella.screens, vintrella.settings.black]") != [screens, True]:
                raise Failure(f"the {way} {name} changed the screen")
        screens = page.evaluate("vintrella.screens")
        give(picture)
        wait_for(f"a screen over the {way} picture",
                 lambda: page.evaluate("vintrella.screens") == screens + 1, 30)
        if page.evaluate("[vintrella.settings.black, vintrella.message]") != [False, ""]:
            raise Failure(f"the {way} picture did not become the background")
        page.evaluate("document.getElementById('black').click()")
        wait_for("the black background", lambda: page.evaluate("vintrella.settings.black"), 30)
        print(f"{way}: a text and a broken picture get one line, a picture becomes the background")
    page.check_no_errors()
    page.close()


def main():
    args = arguments(__doc__.splitlines()[0])
    with tempfile.TemporaryDirectory() as tmp, Browser() as browser:
        check_fragments(browser, args)
        check_changes(browser, args)
        check_files(browser, args, tmp)


if __name__ == "__main__":
    run(main)
