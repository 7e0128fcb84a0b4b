"""Debian's Chromium, headless, driven over its DevTools protocol with Debian's websocket client;
and the PNG reading and writing that the web tests compare pixels with.

A Browser is one Chromium with a profile of its own in a temporary folder; a Page is one tab of
it. Every page records console errors and uncaught exceptions, which fail the test at the end."""

import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# The tests' one wait and one PNG codec, also under this module's name for the tests that import
# them from here.
from harness import Timeout, wait_for  # noqa: E402,F401
from images import read_png, write_png  # noqa: E402,F401

CHROMIUM = "/usr/bin/chromium"


class Failure(Exception):
    pass


class Browser:
    """display: an X display to show the browser on (a window); without one, headless."""

    def __init__(self, extra_args=(), display=None, language="ru-RU", environment=None):
        self.profile = tempfile.mkdtemp(prefix="vintrella-chromium-")
        mode = [] if display else ["--headless=new"]
        args = [CHROMIUM, *mode, f"--user-data-dir={self.profile}",
                "--remote-debugging-port=0", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--mute-audio",
                "--disable-features=Translate,MediaRouter,OptimizationHints",
                *language_args(language), *extra_args]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        args.append("about:blank")
        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        env = dict(os.environ)
        if display:
            env["DISPLAY"] = display
        env.update(environment or {})  # a headless browser's screen capture reads DISPLAY
        env.update(private_temporary(self.profile))
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True, env=env)
        self.socket = None
        try:
            port_file = os.path.join(self.profile, "DevToolsActivePort")
            wait_for("Chromium's DevTools port", lambda: self._port_file_ready(port_file), 60)
            with open(port_file) as f:
                port, path = f.read().split()[:2]
            self.socket = websocket.create_connection(f"ws://127.0.0.1:{port}{path}",
                                                      timeout=60, suppress_origin=True)
        except BaseException:
            self.close()
            raise
        self.next_id = 0
        self.events = []

    def _port_file_ready(self, path):
        if self.process.poll() is not None:
            raise Failure(f"Chromium ended early with status {self.process.returncode}")
        if not os.path.exists(path):
            return False
        with open(path) as f:
            return len(f.read().split()) >= 2

    def send(self, method, params=None, session=None, timeout=60):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        deadline = time.monotonic() + timeout
        while True:
            reply = self._receive(max(0.1, deadline - time.monotonic()))
            if reply is None:
                if time.monotonic() > deadline:
                    raise Failure(f"{method}: no answer within {timeout} s")
                continue
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise Failure(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def _receive(self, timeout):
        self.socket.settimeout(timeout)
        try:
            text = self.socket.recv()
        except websocket.WebSocketTimeoutException:
            return None
        message = json.loads(text)
        if "method" in message:
            self.events.append(message)
        return message

    def pump(self):
        """Takes in the events that have arrived, without waiting."""
        while self._receive(0.001) is not None:
            pass

    def new_page(self, width, height, scale=1, manual_ticks=False, offline=False):
        """A new tab; width, height and scale emulate its screen (None: the window's own)."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, target, session, width, height, scale, manual_ticks, offline)

    def close(self):
        if self.socket:
            try:
                self.socket.close()
            except OSError:
                pass
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=20)
        # Helpers of the browser may outlive it for a moment; they are in its process group.
        try:
            wait_for("Chromium's helpers to end", lambda: not _group_alive(self.process.pid), 20)
        except Timeout:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _group_alive(group):
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False


class Page:
    def __init__(self, browser, target, session, width, height, scale, manual_ticks, offline):
        self.browser = browser
        self.target = target
        self.session = session
        self.requests = []
        for domain in ("Page", "Runtime", "Log", "Network", "DOM"):
            self.send(f"{domain}.enable")
        if width:
            self.resize(width, height, scale)
        inject_page_hook(self, manual_clock=manual_ticks)
        if offline:
            self.send("Network.emulateNetworkConditions",
                      {"offline": True, "latency": 0, "downloadThroughput": -1,
                       "uploadThroughput": -1})

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def resize(self, width, height, scale=1):
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale,
                   "mobile": False})

    def events(self, method):
        self.browser.pump()
        return [e["params"] for e in self.browser.events
                if e.get("sessionId") == self.session and e["method"] == method]

    def errors(self):
        """Console errors, uncaught exceptions and the browser's own error entries so far."""
        found = []
        for entry in self.events("Runtime.consoleAPICalled"):
            if entry["type"] in ("error", "assert"):
                found.append("console: " + " ".join(str(a.get("value", a.get("description")))
                                                    for a in entry["args"]))
        for entry in self.events("Runtime.exceptionThrown"):
            details = entry["exceptionDetails"]
            found.append("exception: " + details.get("exception", {}).get(
                "description", details.get("text", "")))
        for entry in self.events("Log.entryAdded"):
            if entry["entry"]["level"] == "error":
                found.append("log: " + entry["entry"]["text"])
        return found

    def check_no_errors(self):
        errors = self.errors()
        if errors:
            raise Failure("the page reported errors:\n  " + "\n  ".join(errors))

    def open(self, url):
        self.send("Page.navigate", {"url": url})
        wait_for(f"the first screen of {url}",
                 lambda: self.evaluate("!!(window.vintrella && window.vintrella.screens > 0)"), 60)

    def evaluate(self, expression, timeout=60):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def canvas_rgba(self):
        """The canvas's pixels as RGBA bytes, with its width and height."""
        width, height, data = self.evaluate("""(() => {
            const c = document.getElementById('screen');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 0x8000) {
              s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
            }
            return [c.width, c.height, btoa(s)];
        })()""")
        return width, height, base64.b64decode(data)

    def mouse(self, kind, x, y, button="none", buttons=0):
        self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                               "buttons": buttons, "clickCount": 1})

    def key(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "windowsVirtualKeyCode": key_code,
                                                 "text": key if kind == "keyDown" else ""})

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})


HOOK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_hook.js")


def private_temporary(profile):
    """The browser's temporary files (its singleton socket folder) inside its profile, which
    close() removes, rather than left behind in the test's TMPDIR."""
    folder = os.path.join(profile, "tmp")
    os.makedirs(folder, exist_ok=True)
    return {"TMPDIR": folder}


def language_args(language):
    """The browser's language, which the page follows until its own is chosen."""
    return [f"--lang={language}", f"--accept-lang={language},{language.split('-')[0]}"]


def inject_page_hook(page, manual_clock=False, **options):
    """Gives every document of the page window.vintrella (page_hook.js) before its scripts run:
    counts of screens and ticks, and with manual_clock the page's timers stepped by the test.
    options go to the hook as they are (failImageData: n)."""
    settings = {"manualClock": manual_clock, **options}
    with open(HOOK) as f:
        source = f.read()
    return page.send("Page.addScriptToEvaluateOnNewDocument",
                     {"source": f"window.vintrellaHookOptions = {json.dumps(settings)};\n"
                                + source})["identifier"]


# PNG: 8-bit RGB or RGBA, not interlaced, which is what vintrella-render and Chromium write.

def arguments(description):
    import argparse
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--page", required=True, help="build/web/vintrella.html")
    parser.add_argument("--render", required=True, help="the native vintrella-render")
    parser.add_argument("--artifacts", required=True, help="where failures leave their pictures")
    args = parser.parse_args()
    args.page = os.path.abspath(args.page)
    os.makedirs(args.artifacts, exist_ok=True)
    return args


def page_url(page, fragment=""):
    return "file://" + page + (("#" + fragment) if fragment else "")


def run(test):
    """Runs test() and turns a Failure or a time-out into one line and exit status 1."""
    try:
        test()
    except (Failure, Timeout) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
    print("ok")
