#!/usr/bin/env python3
"""CPU of the vintrella hack plus the X server while the hack runs full screen on a private
Xvfb: the sum of both processes' user and system time over a span, as a share of one core.

    hack_cpu.py --hack build/native/src/xscreensaver/vintrella [--seconds 20]
                [--screen 1920x1080x24] [--speed 25 ...]

Each speed is one run on a server of its own, at the default count and size, over black."""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime + stime


def measure(hack, screen, speed, seconds, tmp):
    server_dir = os.path.join(tmp, f"xvfb-{speed}")
    subprocess.run([os.path.join(REPO, "scripts", "xvfb-start"), server_dir, screen], check=True)
    with open(os.path.join(server_dir, "xvfb.pid")) as f:
        server = int(f.read())
    with open(os.path.join(server_dir, "display")) as f:
        display = f.read().strip()
    process = None
    try:
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": display}
        process = subprocess.Popen([hack, "--fullscreen", "--speed", str(speed)], env=env)
        time.sleep(1)  # past the start: the window, the image, the first screen
        if process.poll() is not None:
            raise SystemExit(f"the hack ended early with status {process.returncode}")
        start = time.monotonic()
        hack_before, server_before = cpu_seconds(process.pid), cpu_seconds(server)
        time.sleep(seconds)
        hack_after, server_after = cpu_seconds(process.pid), cpu_seconds(server)
        span = time.monotonic() - start
        return (hack_after - hack_before) / span, (server_after - server_before) / span
    finally:
        if process:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)
        os.kill(server, signal.SIGTERM)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hack", required=True)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--screen", default="1920x1080x24")
    parser.add_argument("--speed", type=int, nargs="+", default=[25])
    args = parser.parse_args()
    print(f"{'speed':>5} {'tick ms':>7} {'hack %':>7} {'Xvfb %':>7} {'total %':>7}"
          f"   (of one core, over {args.seconds:g} s on {args.screen})")
    with tempfile.TemporaryDirectory() as tmp:
        for speed in args.speed:
            hack, server = measure(os.path.abspath(args.hack), args.screen, speed, args.seconds,
                                   tmp)
            print(f"{speed:>5} {1001 - 40 * speed:>7} {100 * hack:>7.2f} {100 * server:>7.2f} "
                  f"{100 * (hack + server):>7.2f}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
