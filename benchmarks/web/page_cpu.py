#!/usr/bin/env python3
"""CPU of the page in Chromium: every process of the browser, plus the X server it shows on,
over a span at the default settings, the browser in kiosk mode on a private 1920 x 1080 Xvfb, as
a share of one core, and which of the browser's processes spends it; beside it a reference page
that changes one pixel of a full-window canvas at the same pace, a second one that puts a block
of about a crystal's size at a new place each time, and optionally another build of the page
(--before). Each round runs them all at once, each in its own browser on its own X server, over
the same span, once every page's panel has stepped aside, the order in which they start turned
by one each round; the summary gives the medians over the rounds, the page's median ratio to
each reference in the same round, and the main thread's script time a tick as the browser counts
it. Then the page's own time for one tick (the core in WebAssembly and putImageData), stepped in
a loop by the tests' clock: with warm caches, a fraction of what the same work takes between
ticks 10 ms apart.

    page_cpu.py --page build/web/vintrella.html [--before OTHER.html] [--seconds 20]
                [--rounds 3] [--screen 1920x1080x24] [--speed 25 ...]"""

import argparse
import collections
import contextlib
import os
import statistics
import sys
import tempfile
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tests", "web"))
from browser import Browser, page_url, wait_for  # noqa: E402
sys.path.insert(0, os.path.join(REPO, "tests"))
from harness import XvfbServer, cpu_seconds  # noqa: E402

# What any page costs that shows a change of its full-window canvas every 10 ms.
REFERENCE_PAGE = """<!DOCTYPE html><html><body style="margin:0; overflow:hidden">
<canvas id="screen" style="position:fixed; inset:0; width:100%; height:100%"></canvas><script>
const canvas = document.getElementById("screen");
canvas.width = innerWidth; canvas.height = innerHeight;
const context = canvas.getContext("2d", { alpha: false });
const dot = context.createImageData(1, 1);
window.vintrella = { ticks: 0, screens: 1, size: { width: canvas.width, height: canvas.height } };
function tick() {
  dot.data.set([vintrella.ticks & 255, 255, 255, 255]);
  context.putImageData(dot, vintrella.ticks % canvas.width, 0);
  ++vintrella.ticks;
  setTimeout(tick, 10);
}
setTimeout(tick, 10);
</script></body></html>
"""

# The same with a block of about a crystal's rectangle at the defaults (non-wipe ticks change
# about 14 000 pixels) at a new place each tick, the places from a fixed sequence: what showing
# changes of that size scattered over the screen costs the browser, whatever draws them.
def _replaced(text, *pairs):
    for old, new in pairs:
        if old not in text:
            raise ValueError(f"no {old!r} to replace")
        text = text.replace(old, new)
    return text


BLOCKS_PAGE = _replaced(
    REFERENCE_PAGE,
    ("const dot = context.createImageData(1, 1);",
     "const dot = context.createImageData(120, 120); dot.data.fill(255); let place = 1;"),
    ("  dot.data.set([vintrella.ticks & 255, 255, 255, 255]);\n"
     "  context.putImageData(dot, vintrella.ticks % canvas.width, 0);",
     "  dot.data[0] = vintrella.ticks & 255;\n"
     "  place = (Math.imul(place, 1103515245) + 12345) >>> 0;\n"
     "  context.putImageData(dot, place % (canvas.width - 120), (place >>> 16) % "
     "(canvas.height - 120));"))

REFERENCES = [("reference", REFERENCE_PAGE, "reference, one pixel every 10 ms"),
              ("blocks", BLOCKS_PAGE, "blocks, 120 x 120 at a new place every 10 ms")]


def kind(pid):
    """The browser's name for a process: browser, renderer, gpu-process, utility, zygote..."""
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        args = f.read().replace(b"\0", b" ").split()  # children rewrite theirs as one line
    for arg in args:
        if arg.startswith(b"--type="):
            return arg[7:].decode()
    return "browser"


def descendants(root):
    children = collections.defaultdict(list)
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children[parent].append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children[pid])
    return found


def sample(pids):
    times = {}
    for pid in pids:
        try:
            times[pid] = (kind(pid), cpu_seconds(pid))
        except OSError:
            pass  # ended meanwhile
    return times


def report(what, size, ticks, span, by_kind, server, script):
    """Prints one measurement; returns its share of a core (the browser's and the server's) and
    the share of each of the browser's kinds of process, with the script's time per tick."""
    total = sum(by_kind.values()) / span
    per_tick = 1000 * script / ticks if ticks > 0 else 0.0
    print(f"{what}: canvas {size['width']} x {size['height']}, {ticks} ticks in {span:.1f} s; "
          f"Chromium {100 * total:.2f} % + Xvfb {100 * server:.2f} % = "
          f"{100 * (total + server):.2f} % of one core; script {per_tick:.3f} ms a tick")
    for name, used in by_kind.most_common():
        if used > 0:
            print(f"    {name:>20} {100 * used / span:6.2f} %")
    sys.stdout.flush()
    shares = {name: used / span for name, used in by_kind.items()}
    shares["Xvfb"] = server
    return total + server, shares, per_tick


# The page at rest: its panel stepped aside after its while without input (the reference has none).
AT_REST = "!document.getElementById('panel') || document.body.classList.contains('idle')"


def measure(subjects, screen, seconds, tmp):
    """Each subject, (page, speed), on its own Xvfb in its own browser, all at once over the same
    span, so that whatever else the machine does weighs on each alike; for each, what report
    takes."""
    width, height = screen.split("x")[:2]
    with contextlib.ExitStack() as stack:
        running = []
        for number, (page_path, speed) in enumerate(subjects):
            xvfb = XvfbServer(os.path.join(tmp, f"xvfb-{number}.log"), screen)
            stack.callback(xvfb.stop)
            browser = stack.enter_context(
                Browser(["--kiosk", f"--window-size={width},{height}", "--window-position=0,0"],
                        display=xvfb.display))
            # The kiosk window comes out one pixel short of the screen each way; the tab's own
            # screen is made the whole of it.
            page = browser.new_page(int(width), int(height))
            page.open(page_url(page_path, f"speed={speed}"))
            page.send("Performance.enable")
            running.append((xvfb, browser, page))
        for _, _, page in running:
            wait_for("the page at rest", lambda: page.evaluate(AT_REST), 60)
        time.sleep(1)  # past the panel's fading
        start = time.monotonic()
        before = [(page.evaluate("vintrella.ticks"), sample(descendants(browser.process.pid)),
                   cpu_seconds(xvfb.pid), script_seconds(page)) for xvfb, browser, page in running]
        time.sleep(seconds)
        after = [(page.evaluate("vintrella.ticks"), sample(descendants(browser.process.pid)),
                  cpu_seconds(xvfb.pid), script_seconds(page)) for xvfb, browser, page in running]
        span = time.monotonic() - start
        results = []
        for (xvfb, browser, page), (ticks0, times0, server0, script0), (
                ticks1, times1, server1, script1) in zip(running, before, after):
            page.check_no_errors()
            by_kind = collections.Counter()
            for pid, (name, used) in times1.items():
                by_kind[name] += used - times0.get(pid, (name, 0.0))[1]
            results.append((page.evaluate("vintrella.size"), ticks1 - ticks0, span, by_kind,
                            (server1 - server0) / span, script1 - script0))
        return results


def script_seconds(page):
    """The time the page's main thread has spent in script so far (the tick's WebAssembly and
    putImageData among it), as the browser counts it."""
    metrics = page.send("Performance.getMetrics")["metrics"]
    return next(metric["value"] for metric in metrics if metric["name"] == "ScriptDuration")


def tick_cost(page_path, width, height, ticks):
    """Milliseconds per tick, ticks stepped one after another at the defaults, headless."""
    with Browser() as browser:
        page = browser.new_page(width, height, manual_ticks=True)
        page.open(page_url(page_path))
        cost = page.evaluate(f"""(() => {{ const start = vintrella.realNow();
            vintrella.step({ticks}); return (vintrella.realNow() - start) / {ticks}; }})()""")
        page.check_no_errors()
        return cost


def median(values):
    return statistics.median(values) if values else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--before", help="another build of the page, measured in the same rounds")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--screen", default="1920x1080x24")
    parser.add_argument("--speed", type=int, nargs="+", default=[25])
    args = parser.parse_args()
    pages = {"page": os.path.abspath(args.page)}
    if args.before:
        pages["before"] = os.path.abspath(args.before)
    with tempfile.TemporaryDirectory() as tmp:
        # All subjects at once in each round; the reference pages at the defaults' pace.
        subjects = [(name, path, speed) for name, path in pages.items() for speed in args.speed]
        labels = {}
        for name, text, label in REFERENCES:
            path = os.path.join(tmp, f"{name}.html")
            with open(path, "w") as f:
                f.write(text)
            subjects.append((name, path, 25))
            labels[name] = label
        results = collections.defaultdict(list)
        for round_number in range(args.rounds):
            # The first started and first sampled reads a few hundredths of the reference higher
            # with five others beside it: the order turns by one each round.
            turn = round_number % len(subjects)
            order = subjects[turn:] + subjects[:turn]
            measured = measure([(path, speed) for _, path, speed in order], args.screen,
                               args.seconds, tmp)
            for (name, _, speed), figures in zip(order, measured):
                label = labels.get(name, f"{name} at speed {speed}")
                results[name, speed].append(report(f"round {round_number + 1}, {label}",
                                                   *figures))
    # Each figure beside what any page pays to show a canvas change at the same pace, in the
    # same round; medians over the rounds.
    floors = [share for share, _, _ in results["reference", 25]]
    blocks = [share for share, _, _ in results["blocks", 25]]
    print(f"medians of {args.rounds} rounds of {args.seconds:g} s, % of one core "
          f"(renderer, gpu-process, Xvfb), and the main thread's script time a tick as it runs:")
    for (name, speed), measured in results.items():
        kinds = {kind_name: median([by_kind.get(kind_name, 0.0) for _, by_kind, _ in measured])
                 for kind_name in ("renderer", "gpu-process", "Xvfb")}
        parts = ", ".join(f"{100 * share:.2f}" for share in kinds.values())
        total = median([share for share, _, _ in measured])
        script = median([per_tick for _, _, per_tick in measured])
        line = (f"    {name:>9} at speed {speed:>2}: {100 * total:6.2f} % ({parts}), script "
                f"{script:.3f} ms a tick")
        if name != "reference":
            ratios = [share / floor for (share, _, _), floor in zip(measured, floors) if floor > 0]
            line += f", {median(ratios):.3f} x the reference (rounds: " + \
                ", ".join(f"{ratio:.2f}" for ratio in ratios) + ")"
        if name not in labels:
            ratios = [share / floor for (share, _, _), floor in zip(measured, blocks) if floor > 0]
            line += f", {median(ratios):.3f} x the blocks"
        print(line)
    width, height = (int(n) for n in args.screen.split("x")[:2])
    ticks = 300
    for name, path in pages.items():
        costs = [tick_cost(path, width, height, ticks) for _ in range(3)]
        cost = median(costs)
        print(f"{name}, one tick stepped, WebAssembly and putImageData: {cost:.3f} ms (median of 3 "
              f"means of {ticks} at the defaults, {width} x {height}), {cost * 100 / 10:.2f} % of "
              f"a core at one every 10 ms")


if __name__ == "__main__":
    main()
