#!/usr/bin/env python3
"""Keeping the screen on: with the setting on, the page holds a screen wake lock while the saver
shows, full screen or in the tab from the address, and lets go of it when the saver ends; with
it off, it asks for none; where the browser refuses, the page goes on and says so in one line,
once, with no console error."""

from browser import Browser, Failure, arguments, page_url, run, wait_for

# Every lock the page asks for, as the browser gives it, so that the test sees whether it is held.
WATCH_LOCKS = """
window.locksAsked = [];
if (navigator.wakeLock) {
  const request = navigator.wakeLock.request.bind(navigator.wakeLock);
  navigator.wakeLock.request = (...args) => {
    const asked = request(...args);
    asked.then((lock) => locksAsked.push(lock), () => locksAsked.push(null));
    return asked;
  };
}
"""

REFUSED = "Браузер не даёт держать экран включённым"


def locks(page):
    """For each lock asked for: held, released, or refused."""
    return page.evaluate("""locksAsked.map((lock) =>
        lock === null ? 'refused' : lock.released ? 'released' : 'held')""")


def full_screen(page, on):
    if on:
        page.key("f", "KeyF", 70)
    else:
        page.key("a", "KeyA", 65)  # any key ends the saver
    # Full screen as the person sees it: the panel hidden in it, shown out of it.
    wait_for(f"full screen {'on' if on else 'off'}",
             lambda: page.evaluate("""[!!document.fullscreenElement,
        getComputedStyle(document.getElementById('panel')).display === 'none']""") == [on, on], 30)


def check(browser, args, setting, granted, want_in, want_after):
    browser.send("Browser.setPermission", {"permission": {"name": "screen-wake-lock"},
                                           "setting": "granted" if granted else "denied"})
    page = browser.new_page(640, 480)
    page.send("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_LOCKS})
    page.open(page_url(args.page, f"wakelock={setting}"))
    what = f"setting {setting}, {'granted' if granted else 'refused'}"
    full_screen(page, True)
    wait_for(f"{what}: locks {want_in} (now {locks(page)})", lambda: locks(page) == want_in, 30)
    full_screen(page, False)
    wait_for(f"{what}: locks {want_after} after leaving (now {locks(page)})",
             lambda: locks(page) == want_after, 30)
    message = page.evaluate("vintrella.message")
    if message != (REFUSED if want_in == ["refused"] else ""):
        raise Failure(f"{what}: the message is {message!r}")
    if want_in == ["refused"]:
        page.evaluate("document.getElementById('message').textContent = ''")
        full_screen(page, True)
        wait_for("the second request", lambda: len(locks(page)) == 2, 30)
        full_screen(page, False)
        if page.evaluate("vintrella.message") != "":
            raise Failure(f"{what}: the refusal was said twice")
    page.check_no_errors()
    page.close()
    print(f"{what}: in full screen {want_in}, after {want_after}")


def check_tab_saver(browser, args):
    browser.send("Browser.setPermission", {"permission": {"name": "screen-wake-lock"},
                                           "setting": "granted"})
    for fragment, after in (("fullscreen=1&kiosk=1&wakelock=1", ["held"]),
                            ("fullscreen=1&wakelock=1", ["released"])):
        page = browser.new_page(640, 480)
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_LOCKS})
        page.open(page_url(args.page, fragment))
        wait_for(f"#{fragment}: a lock (now {locks(page)})", lambda: locks(page) == ["held"], 30)
        page.key("a", "KeyA", 65)  # ends the tab's saver, unless a kiosk's
        wait_for(f"#{fragment}: locks {after} after a key (now {locks(page)})",
                 lambda: locks(page) == after, 30)
        page.check_no_errors()
        page.close()
        print(f"#{fragment}: the lock held while the saver shows; after a key {after}")


def main():
    args = arguments(__doc__.splitlines()[0])
    with Browser() as browser:
        check(browser, args, "1", True, ["held"], ["released"])
        check(browser, args, "0", True, [], [])
        check(browser, args, "1", False, ["refused"], ["refused"])
        check_tab_saver(browser, args)


if __name__ == "__main__":
    run(main)
