#!/usr/bin/env python3
"""The page needs nothing but itself: one file of at most 300 KB with no test hook in it; opened
from disk with the network off, and from a plain static web server, it ticks, asks for nothing
beyond its own file (its module is inside it) and reports no error."""

import http.server
import os
import threading
from functools import partial

from browser import Browser, Failure, arguments, page_url, run, wait_for


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def check(page, url, own):
    page.open(url)
    wait_for(f"ticks from {url}", lambda: page.evaluate("vintrella.ticks") >= 20, 30)
    requests = [r["request"]["url"] for r in page.events("Network.requestWillBeSent")]
    foreign = [u for u in requests if not (u.startswith(own) or u.startswith("data:"))]
    if foreign or not requests:
        raise Failure(f"{url}: asked for {foreign or 'nothing at all, not even itself'}")
    page.check_no_errors()
    print(f"{url.split('#')[0]}: ticking, {len(requests)} requests, all its own")


MAX_BYTES = 300 * 1024

# What the tests' hook gives a page, and the hooks the page once had: none of it ships.
HOOK_NAMES = ["window.vintrella", "vintrellaManualTicks", "tickTimes", "vintrellaHookOptions"]


def check_file(path):
    size = os.path.getsize(path)
    if size > MAX_BYTES:
        raise Failure(f"the page is {size} bytes, more than {MAX_BYTES}")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    shipped = [name for name in HOOK_NAMES if name in text]
    if shipped:
        raise Failure(f"the page holds test hooks: {shipped}")
    print(f"{os.path.basename(path)}: {size} bytes, no test hook")


def main():
    args = arguments(__doc__.splitlines()[0])
    check_file(args.page)
    with Browser() as browser:
        page = browser.new_page(640, 480, offline=True)
        own = page_url(args.page)
        check(page, page_url(args.page, "speed=25"), own)
        page.close()

        handler = partial(QuietHandler, directory=os.path.dirname(args.page))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            page = browser.new_page(640, 480)
            own = f"http://127.0.0.1:{server.server_port}/{os.path.basename(args.page)}"
            check(page, own + "#speed=25", own)
            page.close()
        finally:
            server.shutdown()
            server.server_close()
            thread.join(timeout=10)


if __name__ == "__main__":
    run(main)
