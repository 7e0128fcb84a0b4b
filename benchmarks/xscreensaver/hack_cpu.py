#!/usr/bin/env python3
"""CPU of the vintrella hack plus the X server, beside Debian's line hacks and beside the hack's
floor build (its ticks wake on the same clock and draw nothing), each drawing on the root of a
private Xvfb of its own: the sum of both processes' processor time over a span, as a share of one
core, and its ratio to the floor's; the median of several rounds, each round running every
program once, in the opposite order to the round before.

    hack_cpu.py --hack build/native/src/xscreensaver/vintrella
                [--before OTHER_BUILD/src/xscreensaver/vintrella]
                [--floor build/native/benchmarks/xscreensaver/vintrella-idle-ticks]
                [--unshown build/native/benchmarks/xscreensaver/vintrella-unshown-ticks]
                [--seconds 20] [--rounds 3] [--screen 1920x1080x24] [--speed 25 ...]
                [--others deco helix qix]

Every program runs at its defaults over black, but vintrella also at the slower speeds given;
--before adds another build of the hack at speed 25, to compare two builds in one run; --unshown
the build that draws its ticks and shows none (the hack less it is what showing costs, it less the
floor what drawing costs). Without --floor there is no floor row and no ratio. The time is the scheduler's own count in
nanoseconds of every thread, not the 10 ms steps of user and system time, which a program that
wakes briefly 50 times a second makes a coarse and uneven sample."""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEBIAN_HACKS = "/usr/libexec/xscreensaver"
sys.path.insert(0, os.path.join(REPO, "tests"))
from harness import XvfbServer, dies_with_us, run_seconds  # noqa: E402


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
        program_before, server_before = run_seconds(process.pid), run_seconds(server)
        time.sleep(seconds)
        program_after, server_after = run_seconds(process.pid), run_seconds(server)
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
    parser.add_argument("--before")
    parser.add_argument("--floor")
    parser.add_argument("--unshown")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--screen", default="1920x1080x24")
    parser.add_argument("--speed", type=int, nargs="+", default=[25])
    parser.add_argument("--others", nargs="*", default=["deco", "helix", "qix"])
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("--rounds must be at least 1")
    hack = os.path.abspath(args.hack)
    runs = []
    if args.floor:
        runs.append(("floor, speed 25", [os.path.abspath(args.floor), "--root", "--speed", "25"]))
    if args.unshown:
        runs.append(("unshown, speed 25",
                     [os.path.abspath(args.unshown), "--root", "--speed", "25"]))
    runs += [(f"vintrella, speed {speed}", [hack, "--root", "--speed", str(speed)])
             for speed in args.speed]
    if args.before:
        runs.append(("before, speed 25", [os.path.abspath(args.before), "--root", "--speed", "25"]))
    for other in args.others:
        path = os.path.join(DEBIAN_HACKS, other)
        if not os.access(path, os.X_OK):
            raise SystemExit(f"no {path}: install xscreensaver-data and xscreensaver-data-extra")
        runs.append((other, [path, "-root"]))

    figures = {name: [] for name, _ in runs}
    with tempfile.TemporaryDirectory() as tmp:
        for round_ in range(args.rounds):
            order = list(enumerate(runs))
            if round_ % 2:
                order.reverse()
            for index, (name, argv) in order:
                own, server = measure(argv, args.screen, args.seconds, tmp, f"{round_}-{index}")
                figures[name].append((own, server))
                print(f"round {round_ + 1}: {name:<20} {100 * (own + server):>7.3f} %",
                      file=sys.stderr, flush=True)

    print(f"{'program':<20} {'own %':>7} {'Xvfb %':>7} {'total %':>7} {'/ floor':>7}"
          f"   (of one core, over {args.seconds:g} s on {args.screen}, median of "
          f"{args.rounds} rounds)")
    totals = {}
    for name, _ in runs:
        own = statistics.median(o for o, _ in figures[name])
        server = statistics.median(s for _, s in figures[name])
        totals[name] = statistics.median(o + s for o, s in figures[name])
        floor_total = totals.get("floor, speed 25")
        ratio = f"{totals[name] / floor_total:7.2f}" if floor_total else f"{'-':>7}"
        print(f"{name:<20} {100 * own:>7.2f} {100 * server:>7.2f} {100 * totals[name]:>7.2f} "
              f"{ratio}")
    # The hack beside its best-known peer of the same run, as well as beside its floor.
    if totals.get("qix"):
        for name, total in totals.items():
            if name.startswith(("vintrella", "before")):
                print(f"{name} / qix: {total / totals['qix']:.2f}")


if __name__ == "__main__":
    main()
