#!/usr/bin/env python3
"""CPU of the vintrella hack plus the X server, beside Debian's line hacks and beside the hack's
floor build (its ticks wake on the same clock and draw nothing), each drawing on the root of a
private Xvfb of its own: the sum of both processes' user and system time over a span, as a share
of one core, and its ratio to the floor's.

    hack_cpu.py --hack build/native/src/xscreensaver/vintrella
                [--floor build/native/benchmarks/xscreensaver/vintrella-idle-ticks]
                [--seconds 20] [--screen 1920x1080x24] [--speed 25 ...]
                [--others deco helix qix]

Every program runs at its defaults over black, but vintrella also at the slower speeds given.
Without --floor there is no floor row and no ratio."""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEBIAN_HACKS = "/usr/libexec/xscreensaver"
sys.path.insert(0, os.path.join(REPO, "tests"))
from harness import XvfbServer, cpu_seconds, dies_with_us  # noqa: E402


def measure(argv, screen, seconds, tmp, name):
    # The server and the program are our children and die with us, however we end.
    xvfb = XvfbServer(os.path.join(tmp, f"xvfb-{name}.log"), screen)
    server = xvfb.pid
    process = None
    try:
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": xvfb.display, "HOME": tmp}
        process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                   preexec_fn=dies_with_us())
        time.sleep(1)  # past the start: the window, the image, the first screen
        if process.poll() is not None:
            raise SystemExit(f"{name} ended early with status {process.returncode}")
        start = time.monotonic()
        program_before, server_before = cpu_seconds(process.pid), cpu_seconds(server)
        time.sleep(seconds)
        program_after, server_after = cpu_seconds(process.pid), cpu_seconds(server)
        span = time.monotonic() - start
        return (program_after - program_before) / span, (server_after - server_before) / span
    finally:
        if process:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)
        xvfb.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hack", required=True)
    parser.add_argument("--floor")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--screen", default="1920x1080x24")
    parser.add_argument("--speed", type=int, nargs="+", default=[25])
    parser.add_argument("--others", nargs="*", default=["deco", "helix", "qix"])
    args = parser.parse_args()
    hack = os.path.abspath(args.hack)
    runs = []
    if args.floor:
        runs.append(("floor, speed 25", [os.path.abspath(args.floor), "--root", "--speed", "25"]))
    runs += [(f"vintrella, speed {speed}", [hack, "--root", "--speed", str(speed)])
             for speed in args.speed]
    for other in args.others:
        path = os.path.join(DEBIAN_HACKS, other)
        if not os.access(path, os.X_OK):
            raise SystemExit(f"no {path}: install xscreensaver-data and xscreensaver-data-extra")
        runs.append((other, [path, "-root"]))

    print(f"{'program':<20} {'own %':>7} {'Xvfb %':>7} {'total %':>7} {'/ floor':>7}"
          f"   (of one core, over {args.seconds:g} s on {args.screen})")
    floor_total = None
    totals = {}
    with tempfile.TemporaryDirectory() as tmp:
        for index, (name, argv) in enumerate(runs):
            own, server = measure(argv, args.screen, args.seconds, tmp, str(index))
            total = own + server
            totals[name] = total
            if args.floor and floor_total is None:
                floor_total = total
            ratio = f"{total / floor_total:7.2f}" if floor_total else f"{'-':>7}"
            print(f"{name:<20} {100 * own:>7.2f} {100 * server:>7.2f} {100 * total:>7.2f} {ratio}")
            sys.stdout.flush()
    # The hack beside its best-known peer of the same run, as well as beside its floor.
    if totals.get("qix"):
        for name, total in totals.items():
            if name.startswith("vintrella"):
                print(f"{name} / qix: {total / totals['qix']:.2f}")


if __name__ == "__main__":
    main()
