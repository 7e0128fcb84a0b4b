#!/usr/bin/env python3
"""Hostile trials against the vintrella hack, each kind on a private Xvfb of its own and all kinds
at once: random command lines, windows up to 32767 x 32767, 1 000-resize storms, every depth,
broken screenshot pixmaps, server kills while it draws, signal bursts, 100 hacks on one display
and a soak. Prints a table of crashes (death by a signal it was not sent, or an abort), hangs (no
end within the time a stop allows), other faults (an unexpected status or more than one line on
stderr), and the shared-memory segments left; exits 1 unless all are 0.

    hack_probe.py --hack vintrella --tool x_test_tool [--scale 1.0] [--seed 18]

--scale 1 runs the full counts (about 12 minutes, a 10-minute soak); CTest runs a small scale."""
import argparse
import collections
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import xhack

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("--hack", required=True)
parser.add_argument("--tool", required=True)
parser.add_argument("--scale", type=float, default=1.0)
parser.add_argument("--seed", type=int, default=18)
options = parser.parse_args()
HACK, TOOL = os.path.abspath(options.hack), os.path.abspath(options.tool)
tmp = tempfile.mkdtemp(prefix="vintrella-probe-")
rng = random.Random(options.seed)
scale = options.scale
hacks = []  # every hack started, to find any that did not end
servers = []
rows = collections.OrderedDict()


def row(name):
    return rows.setdefault(name, {"trials": 0, "crashes": 0, "hangs": 0, "bad": 0, "notes": set()})


def server(screen="640x480x24", extra=()):
    """A private Xvfb, a child of the trial's thread that dies with it; and its display."""
    fd, log = tempfile.mkstemp(dir=tmp, prefix="xvfb-", suffix=".log")
    os.close(fd)
    xvfb = xhack.harness.XvfbServer(log, screen, extra)
    servers.append(xvfb)
    return xvfb, xvfb.display


def stop_server(xvfb):
    """Ends the server and waits until it has: the segments it attached are let go by then."""
    if xvfb.running():
        os.kill(xvfb.pid, signal.SIGCONT)
    xvfb.stop()


def env(display, **extra):
    e = {"PATH": "/usr/bin:/bin", "DISPLAY": display, "HOME": tmp}
    e.update(extra)
    return e


def start(args, display, **extra):
    before = xhack.shm_segment_ids()
    p = subprocess.Popen([HACK, *args], env=env(display, **extra), stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                         preexec_fn=xhack.limited(None))
    hacks.append(p)
    xhack.note_segments_before(p.pid, before)
    return p


CRASH_SIGNALS = {-signal.SIGSEGV, -signal.SIGABRT, -signal.SIGBUS, -signal.SIGFPE, -signal.SIGILL,
                 -signal.SIGPIPE, 134, 139, 141}


def judge(name, p, allowed, timeout=3.0, stop=signal.SIGTERM):
    r = row(name)
    r["trials"] += 1
    if p.poll() is None and stop is not None:
        p.send_signal(stop)
    try:
        status = p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        r["hangs"] += 1
        p.kill()
        p.wait()
        return
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    stops = (-signal.SIGTERM, -signal.SIGINT, -signal.SIGHUP, -signal.SIGKILL)
    if status in CRASH_SIGNALS or (status < 0 and status not in stops):
        r["crashes"] += 1
        r["notes"].add(f"status {status}: {err[:80]!r}")
    elif status not in allowed or len(err.splitlines()) > 1:
        r["bad"] += 1
        r["notes"].add(f"status {status}: {err[:100]!r}")


def command_lines(n):
    xvfb, display = server("320x240x24")
    words = ["--count", "--size", "--speed", "--background", "--root", "--window-id",
             "--fullscreen", "--display", "--help", "-count", "-root", "--", "=", "black",
             "desktop", "0", "1", "-1", "25", "250", "500", "99999999999", "0x", "0x1", "abc", "",
             " ", "--count=3", "--speed=26", "--size=5", "--window-id=0x3fffff0",
             "--background=desktop", "-fullscreen"]
    for _ in range(n):
        # Never another display: each trial stays on its own server.
        args = [a for a in (rng.choice(words) for _ in range(rng.randint(0, 6)))
                if not a.startswith("--display")]
        p = start(args, display)
        time.sleep(rng.uniform(0, 0.02))
        judge("random command lines", p, {0, 1, 2, -15})
    stop_server(xvfb)


def big_windows(n):
    xvfb, display = server("320x240x24")
    sides = [1, 2, 100, 16384, 16385, 32767]
    for _ in range(n):
        w, h = (rng.choice(sides + [rng.randint(1, 32767)]) for _ in range(2))
        if w <= 16384 and h <= 16384:
            h = min(h, 4096)  # within the bound a window costs real memory: keep the host alive
        win, wid = window(display, w, h)
        p = start(["--window-id", wid, "--background", rng.choice(["black", "desktop"])], display)
        time.sleep(0.3)
        judge("windows up to 32767²", p, {1, -15}, timeout=5)
        close(win)
    stop_server(xvfb)


def window(display, width, height):
    """A test window and its id; closing its stdin ends it."""
    win = subprocess.Popen([TOOL, "window", "0", "0", str(width), str(height), "202020"],
                           env=env(display), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           preexec_fn=xhack.limited(None))
    return win, win.stdout.readline().decode().strip()


def command(win, text):
    win.stdin.write(f"{text}\n".encode())
    win.stdin.flush()
    if win.stdout.readline().decode().strip() != "ok":
        raise RuntimeError(f"the test window did not take {text!r}")


def close(win):
    win.stdin.close()
    win.wait()


def storms(n):
    xvfb, display = server("640x480x24")
    for _ in range(n):
        win, wid = window(display, 200, 150)
        p = start(["--window-id", wid, "--speed", "25"], display)
        time.sleep(0.2)
        command(win, f"storm 1000 {rng.choice(['1920 1080', '3000 3000'])}")
        judge("1 000-resize storms, then SIGTERM", p, {-15}, timeout=0.5)
        close(win)
    stop_server(xvfb)


def depths():
    for depth in (8, 15, 16, 24, 30):
        try:
            xvfb, display = server(f"320x240x{depth}")
        except RuntimeError:  # this Xvfb offers no such depth
            continue
        for args in ([], ["--root"], ["--fullscreen", "--background", "desktop"]):
            p = start(args, display)
            time.sleep(0.3)
            judge("every depth (8, 15, 16, 24, 30)", p, {0, 1, -15})
        stop_server(xvfb)


def broken_pixmaps(n):
    xvfb, display = server("320x240x24")
    home = os.path.join(tmp, "grabhome")
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(home, ".xscreensaver"), "w") as f:
        f.write("grabDesktopImages: True\n")
    for i in range(n):
        win, wid = window(display, 200, 150)
        kind = i % 4
        if kind == 0:
            command(win, f"screenshot {rng.randint(1, 5000)} {rng.randint(1, 5000)}")
        else:
            value = {1: "0x3fffff0", 2: "0", 3: wid}[kind]  # none, zero, a window not a pixmap
            subprocess.run(["xprop", "-id", wid, "-f", "_SCREENSAVER_SCREENSHOT", "32x", "-set",
                            "_SCREENSAVER_SCREENSHOT", value], env=env(display), check=True)
        p = start(["--root", "--background", "desktop"], display, XSCREENSAVER_WINDOW=wid,
                  HOME=home)
        time.sleep(0.3)
        judge("broken screenshot pixmaps", p, {-15})
        close(win)
    stop_server(xvfb)


def server_kills(n):
    for _ in range(n):
        xvfb, display = server("1920x1080x24")
        p = start(["--fullscreen", "--speed", "25", "--count", "500", "--size", "250"], display)
        time.sleep(rng.uniform(0.2, 1.5))
        os.kill(xvfb.pid, signal.SIGKILL)
        judge("server kills while drawing", p, {1}, timeout=5, stop=None)
        stop_server(xvfb)


def signal_bursts(n):
    xvfb, display = server("320x240x24")
    for _ in range(n):
        p = start(["--fullscreen", "--speed", "25"], display)
        time.sleep(rng.uniform(0, 0.3))
        for _ in range(rng.randint(1, 30)):
            try:
                p.send_signal(rng.choice([signal.SIGTERM, signal.SIGINT, signal.SIGHUP]))
            except ProcessLookupError:
                break
        judge("signal bursts", p, {-15, -2, -1}, stop=None)
    stop_server(xvfb)


def hundred(n_rounds):
    for _ in range(n_rounds):
        xvfb, display = server("640x480x24")
        ps = [start(["--fullscreen" if i % 2 else "--root", "--speed", "25"], display)
              for i in range(100)]
        time.sleep(3)
        for p in ps:
            judge("100 hacks on one display", p, {-15, 1}, timeout=10)
        stop_server(xvfb)


def soak(seconds):
    xvfb, display = server("1920x1080x24")
    p = start(["--fullscreen", "--background", "desktop"], display)
    rss = []
    end = time.monotonic() + seconds
    while time.monotonic() < end and p.poll() is None:
        with open(f"/proc/{p.pid}/status") as f:
            rss += [int(line.split()[1]) for line in f if line.startswith("VmRSS")]
        time.sleep(5)
    judge(f"soak ({seconds:.0f} s)", p, {-15})
    row(f"soak ({seconds:.0f} s)")["notes"].add(
        f"RSS kB first {rss[0]} last {rss[-1]} max {max(rss)}")
    stop_server(xvfb)


def s(n):
    return max(1, int(n * scale))


jobs = [lambda: command_lines(s(4000)), lambda: big_windows(s(100)), lambda: storms(s(30)),
        depths, lambda: broken_pixmaps(s(100)), lambda: server_kills(s(710)),
        lambda: signal_bursts(s(200)), lambda: hundred(s(3)), lambda: soak(600 * scale)]
failures = []


def guarded(job):
    def run():
        try:
            job()
        except BaseException as error:  # a probe step that breaks is a failed run, not a pass
            failures.append(error)
            raise
    return run


threads = [threading.Thread(target=guarded(j)) for j in jobs]
started = time.monotonic()
for t in threads:
    t.start()
for t in threads:
    t.join()
if failures:
    sys.exit(f"hack_probe: a trial could not run: {failures[0]!r}")
# Every server gone, and waited for, before the count: a segment that a hack marked for removal
# is freed once its server has let it go, so what is left now was never marked.
running = [p.pid for p in hacks if p.poll() is None]
for xvfb in servers:
    stop_server(xvfb)
left = xhack.segments_left_by([p.pid for p in hacks])
shutil.rmtree(tmp, ignore_errors=True)
print(f"{'trial':<40} {'runs':>6} {'crashes':>8} {'hangs':>6} {'other':>6}")
faults = len(left) + len(running)
for name, r in rows.items():
    faults += r["crashes"] + r["hangs"] + r["bad"]
    notes = "; ".join(sorted(r["notes"]))[:300]
    print(f"{name:<40} {r['trials']:>6} {r['crashes']:>8} {r['hangs']:>6} {r['bad']:>6}  {notes}")
print(f"segments left by the {len(hacks)} hacks: {len(left)}; hacks still running: "
      f"{len(running)}; {time.monotonic() - started:.0f} s")
sys.exit(1 if faults else 0)
