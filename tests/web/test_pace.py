#!/usr/bin/env python3
"""The page's pace, on the page's clock: one tick every max(1001 - 40 x speed, 10) ms, never two
closer than that; nothing while the page is hidden, and the ticks again once it is shown."""

import time

from browser import Browser, Failure, arguments, page_url, run, wait_for

# speed, ticks to see, the interval; how late a tick may come on a busy machine, in ms.
CASES = [(1, 4, 961), (20, 8, 201), (25, 100, 10)]
LATE = 150


def gaps(page, count):
    times = page.evaluate(f"vintrella.tickTimes.slice(-{count})")
    return [b - a for a, b in zip(times, times[1:])]


def check_speed(browser, args, speed, ticks, interval):
    page = browser.new_page(640, 480)
    page.open(page_url(args.page, f"speed={speed}"))
    wait_for(f"{ticks} ticks at speed {speed}", lambda: page.evaluate("vintrella.ticks") >= ticks,
             ticks * (interval + LATE) / 1000 + 10)
    seen = gaps(page, ticks)
    if min(seen) < interval:
        raise Failure(f"speed {speed}: ticks {min(seen):.2f} ms apart, closer than {interval} ms")
    # Each gap is the interval plus the timer's lateness; at speed 25 a whole tick's drawing too.
    slack = sorted(seen)[len(seen) // 2] - interval
    if slack > LATE:
        raise Failure(f"speed {speed}: ticks {interval} + {slack:.1f} ms apart (median)")
    print(f"speed {speed}: {len(seen)} gaps of {min(seen):.1f} .. {max(seen):.1f} ms "
          f"(interval {interval} ms)")
    page.check_no_errors()
    page.close()


def check_hidden(browser, args):
    page = browser.new_page(640, 480)
    page.open(page_url(args.page, "speed=25"))
    wait_for("the first ticks", lambda: page.evaluate("vintrella.ticks") >= 5, 30)
    window = browser.send("Browser.getWindowForTarget", {"targetId": page.target})["windowId"]

    def state(name):
        browser.send("Browser.setWindowBounds",
                     {"windowId": window, "bounds": {"windowState": name}})
    state("minimized")
    wait_for("the page to be hidden", lambda: page.evaluate("document.hidden"), 30)
    before = page.evaluate("vintrella.ticks")
    time.sleep(1)  # forty ticks' time at speed 25
    during = page.evaluate("vintrella.ticks")
    if during != before:
        raise Failure(f"the hidden page ran {during - before} ticks in 1 s")
    state("normal")
    wait_for("the page to be shown again", lambda: not page.evaluate("document.hidden"), 30)
    wait_for("ticks after showing", lambda: page.evaluate("vintrella.ticks") >= during + 5, 30)
    print("hidden: no ticks in 1 s; shown again: ticking")
    page.check_no_errors()
    page.close()


def main():
    args = arguments(__doc__.splitlines()[0])
    with Browser() as browser:
        for case in CASES:
            check_speed(browser, args, *case)
        check_hidden(browser, args)


if __name__ == "__main__":
    run(main)
