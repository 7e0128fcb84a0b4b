#!/usr/bin/env python3
"""Generated command lines through the real program: random switches, 32 000-character arguments,
Unicode, "/p" with no number, zero or a negative one, "/c:" followed by garbage. Each one ends at
once with exit code 0, opens the dialog, or (for "/S" itself) runs the saver; never a crash. With
--shard K/N, the run takes its share of the generated cases: the shards together run them all.

The system caps a command line at 32 767 characters (Wine does not start a program given more), so
the long arguments are cut to keep the quoted command line under it."""

import collections
import random
import subprocess
import statistics
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import vintrella_e2e as e2e  # noqa: E402

CASES = 500
LONG = 32000
# What the arguments may take of the command line, in UTF-16 units, once quoted; the program's path
# takes the rest.
ARGUMENTS_ROOM = 32500

UNICODE = ["Тест", "/ѕ", "/ſ", "／Ｓ", "/S\u200b", "\u202e/S", "日本語", "😀", "/Ѕ", "/ς", "ß", "/\u0301S",
           "/s\u0308", "\ufeff/S", "/\u00a0S"]
GARBAGE = "abcxyzSPACsp0123456789-+:;,.$#%&*()[]{}<>|!?~=_'\"\\/ \t"


def garbage(r, n=None):
    n = r.randint(1, 24) if n is None else n
    return "".join(r.choice(GARBAGE) if r.random() < 0.8 else r.choice(UNICODE) for _ in range(n))[:n]


def random_switch(r):
    lead = r.choice(["/", "/", "/", "-", "", "\\", "//", "'/", "\"/"])
    letters = "".join(r.choice("sScCpPaAxXzZ") for _ in range(r.choice([1, 1, 1, 2, 3])))
    tail = r.choice(["", "", "", ":", ":" + garbage(r), " ", "\t", garbage(r, 2)])
    return lead + letters + tail


def long_text(r):
    alphabet = GARBAGE + "".join(UNICODE)
    return "".join(r.choice(alphabet) for _ in range(LONG))[:LONG]


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def fit(arguments):
    """Cuts the longest argument until the quoted command line fits the system's limit."""
    arguments = list(arguments)
    while arguments and utf16_length(subprocess.list2cmdline(arguments)) > ARGUMENTS_ROOM:
        longest = max(range(len(arguments)), key=lambda i: len(arguments[i]))
        excess = utf16_length(subprocess.list2cmdline(arguments)) - ARGUMENTS_ROOM
        arguments[longest] = arguments[longest][:len(arguments[longest]) - max(excess, 1)]
    return arguments


def generate(seed):
    """(kind, arguments) pairs; the arguments go to the program as its argv."""
    r = random.Random(seed)
    cases = [("no arguments", [])]
    makers = [
        ("random switch", 34, lambda: [random_switch(r)] + [garbage(r) for _ in range(r.randint(0, 2))]),
        ("32 000 characters", 6, lambda: r.choice([[long_text(r)], [random_switch(r), long_text(r)],
                                                   ["/c:" + long_text(r)[:LONG - 3]],
                                                   ["/p", long_text(r)]])),
        ("Unicode", 14, lambda: [r.choice(UNICODE) + r.choice(["", garbage(r)])] * r.randint(1, 2)),
        ("/p and a number", 14, lambda: [r.choice(["/p", "/P"])] + r.choice(
            [[], ["0"], ["-1"], ["-2147483649"], [str(r.randint(-10**12, 10**12))], ["abc"], [""], ["0x10"],
             [garbage(r)]])),
        ("/p joined", 4, lambda: [r.choice(["/p", "/P"]) + r.choice(["0", ":0", " 5", "-1", ":", garbage(r)])]),
        ("/c: and garbage", 14, lambda: [r.choice(["/c:", "/C:"]) + garbage(r)] + [garbage(r)] * r.randint(0, 1)),
        ("/a", 4, lambda: [r.choice(["/a", "/A"])] + [garbage(r)] * r.randint(0, 2)),
        ("blanks and quotes", 8, lambda: [r.choice(["", " ", "\t", "\"", "\\", "\\\"/s", "\"/s\"", "/s\"", " /s",
                                                    "/s ", "/\"s", "\\\\", "''"])]),
        ("/s", 2, lambda: [r.choice(["/s", "/S"])] + [garbage(r)] * r.randint(0, 1)),
    ]
    weights = [w for _, w, _ in makers]
    while len(cases) < CASES:
        kind, _, make = r.choices(makers, weights)[0]
        cases.append((kind, fit(make())))
    return cases


def expected_outcome(arguments):
    """What the first argument, upper-cased in ASCII and compared whole, selects."""
    first = arguments[0] if arguments else ""
    mode = "".join(c.upper() if "a" <= c <= "z" else c for c in first)
    if mode == "/S":
        return "saver"
    if mode in ("/P", "/A"):
        return "ends"
    return "dialog"


def shown(arguments):
    text = repr(arguments)
    return text if len(text) < 160 else text[:150] + f"... ({sum(map(len, arguments))} characters)"


class CommandLines(e2e.SessionTestCase):
    def test_generated_command_lines(self):
        s = self.session
        # The arguments reach Wine as UTF-8.
        s.env = dict(s.env, LC_ALL="C.UTF-8")
        outcomes = collections.Counter()
        kinds = collections.Counter()
        seconds = collections.defaultdict(list)
        cases = generate(20110611)
        for n in self.shard_of(len(cases)):
            kind, arguments = cases[n]
            n += 1
            expected = expected_outcome(arguments)
            with self.subTest(n=n, kind=kind, arguments=shown(arguments), expected=expected):
                started = time.monotonic()
                try:
                    self.run_case(self.launch(*arguments), expected, f"case-{n:03d}")
                finally:
                    s.stop_processes()
                kinds[kind] += 1
                outcomes[expected] += 1
                seconds[expected].append(time.monotonic() - started)
        print(f"\n{sum(kinds.values())} command lines:", dict(kinds))
        for outcome, count in sorted(outcomes.items()):
            times = seconds[outcome]
            print(f"  {outcome}: {count}, {statistics.median(times):.2f} s median, {max(times):.2f} s max "
                  "from the launch to the end")

    def run_case(self, proc, expected, label):
        s = self.session
        if expected == "ends":
            self.assert_exits_zero(proc, 10, "a copy that ends at once")
            return
        if expected == "saver":
            self.wait_saver(proc)
            self.dismiss_with_key(proc)
            return
        e2e.wait_for("the dialog (or the program's end)",
                     lambda: not proc.running() or s.find_window(s.dialog.caption), 30, 0.05)
        if not proc.running():
            s.shot(label)
            self.fail(f"ended with exit code {proc.popen.returncode} instead of opening the dialog")
        s.xdotool("key", "Escape")
        self.assert_exits_zero(proc, 20, "the dialog closed with Esc")


if __name__ == "__main__":
    sys.exit(e2e.run(__doc__))
