#!/usr/bin/env python3
"""The page needs nothing but itself: opened from disk with the network off, and from a plain
static web server, it ticks, asks for nothing beyond its own file (its module is inside it) and
reports no error."""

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


def main():
    args = arguments(__doc__.splitlines()[0])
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
