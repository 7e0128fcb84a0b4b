#!/usr/bin/env python3
"""Two hundred starts and stops of the real saver: each run ends after its input with exit code 0,
and nothing of the program is left running. The times from the input to the end are printed.
With --shard K/N, the run takes its share of the cycles: the shards together run them all."""

import os
import statistics
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import vintrella_e2e as e2e  # noqa: E402

CYCLES = 200
START = (500, 400)

# The inputs that end it, in turn.
INPUTS = [
    ("key", ["key", "x"]),
    ("mouse move", ["mousemove", START[0] + 6, START[1]]),
    ("button", ["click", 1]),
    ("Escape", ["key", "Escape"]),
]


def program_processes(prefix, exe_name):
    """Processes of this Wine prefix running the program, as (pid, command line)."""
    found = []
    for pid in filter(lambda p: p.isdigit() and int(p) != os.getpid(), os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace")
            with open(f"/proc/{pid}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue  # gone meanwhile, or not ours to read
        if exe_name.lower() in command.lower() and b"WINEPREFIX=" + prefix.encode() in environment:
            found.append((int(pid), command))
    return found


class Cycles(e2e.SessionTestCase):
    def setUp(self):
        super().setUp()
        # Small fast crystals: the window is busy drawing when the input comes.
        self.session.write_ini(count=50, size=30, speed=25, background=1)

    def test_starts_and_stops(self):
        s = self.session
        exe_name = os.path.basename(s.exe)
        seconds = {name: [] for name, _ in INPUTS}
        for n in self.shard_of(CYCLES):
            name, command = INPUTS[n % len(INPUTS)]
            with self.subTest(cycle=n + 1, input=name):
                try:
                    s.mouse_to(*START)
                    proc = self.start_saver()
                    # The saver takes the pointer's start position after its window covers the
                    # screen and before its first tick: a crystal on the screen says the input
                    # comes to a saver that has started.
                    s.wait_screen("a first crystal", lambda img: any(
                        e2e.is_crystal_colour(img.colour_at(i)) for i in img.not_colour((0, 0, 0))),
                        10)
                    given = time.monotonic()
                    s.xdotool(*command)
                    self.assert_exits_zero(proc, 10, f"the saver after {name}")
                    seconds[name].append(time.monotonic() - given)
                    self.assertIsNone(s.covering_window(), "the saver window stays after the end")
                finally:
                    s.stop_processes()
                    if command[0] == "key":
                        s.xdotool("keyup", command[1])
        # Wine reports a program's end a moment before its process is gone: give it that moment.
        try:
            e2e.wait_for("the program's processes to be gone",
                         lambda: not program_processes(s.prefix, exe_name), 10, 0.1)
        except e2e.Timeout:
            pass
        self.assertEqual(program_processes(s.prefix, exe_name), [], "left running")
        everything = [t for times in seconds.values() for t in times]
        print(f"\n{len(everything)} runs, from the input to the end: "
              f"{statistics.median(everything):.3f} s median, {max(everything):.3f} s max")
        for name, times in seconds.items():
            if times:
                print(f"  {name}: {len(times)} runs, {statistics.median(times):.3f} s median, "
                      f"{max(times):.3f} s max")


if __name__ == "__main__":
    sys.exit(e2e.run(__doc__))
