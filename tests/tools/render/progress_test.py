#!/usr/bin/env python3
"""vintrella-render's progress bar: drawn on a terminal and ending at 100 %; not drawn when the
error output is a pipe, or with --quiet.

Usage: progress_test.py /path/to/vintrella-render
"""
import os
import pty
import select
import subprocess
import sys
import tempfile
import time

TIME_LIMIT = 60


def run_on_terminal(command):
    """Runs command with its error output on a new pseudo-terminal; returns its status and what
    the terminal showed."""
    controller, terminal = pty.openpty()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=terminal)
    os.close(terminal)
    shown = b""
    deadline = time.monotonic() + TIME_LIMIT
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([controller], [], [], deadline - time.monotonic())
            if not ready:
                break
            try:
                data = os.read(controller, 4096)
            except OSError:  # the terminal's other end closed: the program is gone
                break
            if not data:
                break
            shown += data
        status = process.wait(timeout=max(1, deadline - time.monotonic()))
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        os.close(controller)
    return status, shown.decode()


def main():
    program = sys.argv[1]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as folder:
        def render(*more):
            return [program, "--width", "320", "--height", "240", "--count", "20",
                    "--ticks", "400", *more]

        status, shown = run_on_terminal(render("--output", os.path.join(folder, "one.png")))
        check(status == 0, f"on a terminal: status {status}")
        lines = shown.replace("\r\n", "\n").split("\n")
        check(len(lines) == 2 and lines[1] == "", f"on a terminal: not one line: {shown!r}")
        last = lines[0].split("\r")[-1]
        check(last.startswith("vintrella-render: [####################] 100 %  400/400 ticks"),
              f"on a terminal: the bar does not end at 100 %: {last!r}")
        check("ticks/s" in last and last.endswith("left\x1b[K"),
              f"on a terminal: no rate or time left: {last!r}")

        status, shown = run_on_terminal(render("--every", "--output",
                                               os.path.join(folder, "frames")))
        check(status == 0 and "100 %  400/400 ticks" in shown,
              f"--every on a terminal: status {status}, shown {shown[-200:]!r}")

        status, shown = run_on_terminal(render("--quiet", "--output",
                                               os.path.join(folder, "quiet.png")))
        check(status == 0 and shown == "", f"--quiet: status {status}, shown {shown!r}")

        piped = subprocess.run(render("--output", os.path.join(folder, "piped.png")),
                               stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=TIME_LIMIT, check=False)
        check(piped.returncode == 0 and piped.stderr == b"" and piped.stdout == b"",
              f"on a pipe: status {piped.returncode}, error output {piped.stderr!r}")

        # A failure after the bar: the bar's line ends, and the error is a line of its own.
        os.makedirs(os.path.join(folder, "taken", "0003.png"))
        status, shown = run_on_terminal(render("--every", "--output",
                                               os.path.join(folder, "taken")))
        lines = shown.replace("\r\n", "\n").split("\n")
        check(status == 1 and len(lines) == 3 and
              lines[1].startswith("vintrella-render: cannot write ") and lines[2] == "",
              f"a failure on a terminal: status {status}, shown {shown!r}")

    for failure in failures:
        print("FAIL:", failure)
    print("progress: " + ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
