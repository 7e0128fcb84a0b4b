#!/usr/bin/env python3
"""Settings that stay: what the panel sets is kept by the browser and shown again on a later
visit; a fragment wins over what is kept; Reset goes back to the defaults and forgets; Copy link
gives an address that shows the same screen in a new tab as vintrella-render draws it; a change
keeps the address's other entries (fullscreen=1, kiosk=1, ...). The texts follow the browser's
language until one is chosen, which is kept; with reduced motion asked for, the default speed is
the lowest, and a speed that is set still wins."""

import os
import subprocess
import tempfile

from browser import Browser, Failure, arguments, page_url, read_png, run, wait_for, write_png

DEFAULTS = {"count": "50", "size": "100", "speed": "25", "background": "black", "scale": "css",
            "wakelock": "0"}


def fields(page):
    """What the panel shows, by the names the fragment uses."""
    return page.evaluate("""(() => { const f = (id) => document.getElementById(id);
        return { count: f('count').value, size: f('size').value, speed: f('speed').value,
                 background: f('black').checked ? 'black' : 'current',
                 scale: f('scale').value, lang: f('language').value,
                 wakelock: f('wakelock').checked ? '1' : '0' }; })()""")


def fragment(page):
    return page.evaluate("Object.fromEntries(new URLSearchParams(location.hash.slice(1)))")


def set_field(page, name, value):
    page.evaluate(f"""(() => {{ const e = document.getElementById('{name}');
        if (e.type === 'checkbox') e.checked = {'true' if value == '1' else 'false'};
        else e.value = '{value}';
        e.dispatchEvent(new Event('change')); }})()""")


def fresh(browser, args, fragment_text="", **kwargs):
    """A new tab on the page: what it shows comes from the browser's store and the fragment."""
    page = browser.new_page(640, 480, **kwargs)
    page.open(page_url(args.page, fragment_text))
    return page


def expect(what, got, want):
    wrong = {k: (got.get(k), v) for k, v in want.items() if got.get(k) != v}
    if wrong:
        raise Failure(f"{what}: (shown, wanted) {wrong}")


def check_kept(browser, args):
    page = fresh(browser, args)
    expect("a first visit", fields(page), {**DEFAULTS, "lang": "ru"})
    chosen = {"count": "200", "size": "37", "speed": "3", "scale": "device", "wakelock": "1"}
    for name, value in chosen.items():
        set_field(page, name, value)
    expect("the fragment after the changes", fragment(page), chosen)
    page.close()
    page = fresh(browser, args)  # no fragment: all from the store
    expect("a later visit", fields(page), chosen)
    if page.evaluate("vintrella.settings") != {"count": 200, "size": 37, "black": True,
                                                "speed": 3}:
        raise Failure(f"the kept settings are not the screen's: {page.evaluate('vintrella.settings')}")
    page.close()
    page = fresh(browser, args, "count=9&scale=css")  # the fragment wins, entry by entry
    expect("a link over the kept settings", fields(page), {**chosen, "count": "9", "scale": "css"})
    page.close()
    page = fresh(browser, args, "count=12&fullscreen=1&kiosk=1&other=x")
    set_field(page, "size", "40")
    got = fragment(page)
    expect("the address after a change", got, {"count": "12", "size": "40", "fullscreen": "1",
                                                "kiosk": "1", "other": "x"})
    page.evaluate("document.getElementById('reset').click()")
    expect("after Reset", fields(page), {**DEFAULTS, "lang": "ru"})
    expect("the address after Reset", fragment(page), {"fullscreen": "1", "kiosk": "1",
                                                        "other": "x"})
    for name in DEFAULTS:
        if name in fragment(page):
            raise Failure(f"Reset left {name} in the address")
    page.close()
    page = fresh(browser, args)
    expect("a visit after Reset", fields(page), {**DEFAULTS, "lang": "ru"})
    page.check_no_errors()
    page.close()
    print("kept: set and seen again; a fragment wins; Reset forgets; a change keeps other entries")


def check_copy_link(browser, args, tmp):
    for name in ("clipboard-read", "clipboard-write"):
        browser.send("Browser.setPermission", {"permission": {"name": name}, "setting": "granted"})
    page = browser.new_page(320, 240)
    page.send("Emulation.setFocusEmulationEnabled", {"enabled": True})
    page.open(page_url(args.page))
    for name, value in {"count": "3", "size": "60", "speed": "7"}.items():
        set_field(page, name, value)
    page.evaluate("localStorage.clear()")  # so that only the link can carry them
    page.evaluate("document.getElementById('copy').click()")
    wait_for("the link copied",
             lambda: page.evaluate("vintrella.message") == "Ссылка скопирована", 30)
    link = page.evaluate("navigator.clipboard.readText()")
    page.close()
    shown = browser.new_page(333, 201, manual_ticks=True)
    shown.open(link)
    expect(f"the copied link {link}", fields(shown), {"count": "3", "size": "60", "speed": "7"})
    ticks = 6
    shown.evaluate(f"vintrella.step({ticks})")
    width, height, got = shown.canvas_rgba()
    frames = os.path.join(tmp, "link")
    subprocess.run([args.render, "--width", str(width), "--height", str(height), "--count", "3",
                    "--size", "60", "--ticks", str(ticks), "--output", frames, "--every"],
                   check=True)
    _, _, want = read_png(os.path.join(frames, f"{ticks:04d}.png"))
    if got != want:
        write_png(os.path.join(args.artifacts, "link-page.png"), width, height, got)
        raise Failure(f"the copied link's screen differs from vintrella-render's ({args.artifacts})")
    shown.check_no_errors()
    shown.close()
    print(f"copy link: {link.split('#')[1]} shows vintrella-render's screen at {width} x {height}")


TEXTS = {"ru": ["Тест...", "Копировать ссылку", "Сбросить", "Число снежинок (1-500)"],
         "en": ["Test...", "Copy link", "Reset", "Crystals before the screen is wiped (1-500)"]}


def check_language(args):
    # browser's language, then the texts the page shows before and after choosing the other one
    for language, first, other in (("ru-RU", "ru", "en"), ("en-US", "en", "ru"),
                                   ("de-DE", "en", "ru")):
        with Browser(language=language) as browser:
            page = fresh(browser, args)

            def texts():
                return page.evaluate("document.getElementById('panel').innerText")

            for text in TEXTS[first]:
                if text not in texts():
                    raise Failure(f"{language}: no \"{text}\" on the panel: {texts()!r}")
            if page.evaluate("document.documentElement.lang") != first:
                raise Failure(f"{language}: the document's language is not {first}")
            set_field(page, "language", other)
            page.close()
            page = fresh(browser, args)
            for text in TEXTS[other]:
                if text not in texts():
                    raise Failure(f"{language}, {other} chosen: no \"{text}\": {texts()!r}")
            page.check_no_errors()
            page.close()
        print(f"language: {language} shows {first}; {other} chosen is kept")


def check_reduced_motion(browser, args):
    for given, want in (("", 1), ("speed=25", 25), ("speed=13", 13)):
        page = browser.new_page(320, 240)
        page.send("Emulation.setEmulatedMedia",
                  {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
        page.open(page_url(args.page, given))
        wait_for("the clock", lambda: page.evaluate("vintrella.speed") is not None, 30)
        got = [page.evaluate("+document.getElementById('speed').value"),
               page.evaluate("vintrella.speed")]
        if got != [want, want]:
            raise Failure(f"reduced motion, #{given}: field and clock speed {got}, not {want}")
        page.check_no_errors()
        page.close()
    # A change of another setting keeps the speed a default: without reduced motion, 25 again.
    page = browser.new_page(320, 240)
    page.send("Emulation.setEmulatedMedia",
              {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
    page.open(page_url(args.page))
    page.evaluate("localStorage.clear()")
    set_field(page, "count", "20")
    if "speed" in fragment(page) or "lang" in fragment(page):
        raise Failure(f"a change of the count wrote the defaults too: {fragment(page)}")
    page.close()
    page = fresh(browser, args)
    expect("the speed without reduced motion after a change", fields(page),
           {"count": "20", "speed": "25"})
    page.close()
    print("reduced motion: speed 1 by default; a given speed wins; a default stays a default")


def main():
    args = arguments(__doc__.splitlines()[0])
    with tempfile.TemporaryDirectory() as tmp:
        with Browser() as browser:
            check_kept(browser, args)
            check_copy_link(browser, args, tmp)
            check_reduced_motion(browser, args)
        check_language(args)


if __name__ == "__main__":
    run(main)
