"""Every command the README shows works as written, with the file or package it names.

The commands are read from the README itself (its code blocks, and the inline code that starts
with a program), so a command added there without a way to run it here fails the test. Each one is
run as a user would, from the release's files (--dist, a folder scripts/release wrote) or from
the tree's own builds; the few that need a person, root on this machine or the whole suite say
why they are not run.

    readme_commands_test.py --tree native --dist DIR   the Linux and the release commands
    readme_commands_test.py --tree windows             scripts/run under Wine
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests"))

import harness  # noqa: E402

README = os.path.join(ROOT, "README.md")
# Inline code is a command when it starts with one of these and has arguments, or names a script.
COMMAND_STARTS = ("scripts/", "sudo ", "sha256sum ", "man ", "chromium ", "/usr/", "build/")
SCRIPT = re.compile(r"scripts/[a-z-]+")
# The hack's packaged place, which the README's commands name.
HACK = "/usr/libexec/xscreensaver/vintrella"
ARGS = argparse.Namespace(tree=None, dist=None)


def readme_commands(text):
    """The commands of the README: each line of its indented code blocks (continuations joined,
    comments after "  #" dropped), and its inline code that starts like a command."""
    commands = []
    lines = text.splitlines()
    previous_blank = True
    pending = ""
    in_block = False
    for line in lines:
        if line.startswith("    ") and (in_block or previous_blank) and line.strip():
            in_block = True
            body = line[4:]
            if "  #" in body:
                body = body[:body.index("  #")]
            body = body.rstrip()
            if body.endswith("\\"):
                pending += body[:-1].rstrip() + " "
                continue
            commands.append(re.sub(r"\s+", " ", pending + body).strip())
            pending = ""
        else:
            in_block = in_block and not line.strip() == "" and line.startswith("    ")
            previous_blank = not line.strip()
            for span in re.findall(r"`([^`]+)`", line):
                if (span.startswith(COMMAND_STARTS) and " " in span) or SCRIPT.fullmatch(span):
                    commands.append(span)
    return commands


def run(args, timeout=60, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} ended with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result


class Packaged:
    """The amd64 package of the release, unpacked into a folder: the hack's files at the paths
    the package installs them to, below that folder."""

    def __init__(self, tmp):
        debs = [name for name in os.listdir(ARGS.dist) if name.endswith("_amd64.deb")]
        if len(debs) != 1:
            raise AssertionError(f"the release in {ARGS.dist} holds {debs}, not one amd64 package")
        self.deb = os.path.join(ARGS.dist, debs[0])
        self.root = os.path.join(tmp, "root")
        run(["dpkg-deb", "--extract", self.deb, self.root])
        self.hack = self.root + HACK


class Display:
    """A private Xvfb, stopped on close."""

    def __init__(self, tmp):
        self.server = harness.XvfbServer(os.path.join(tmp, "xvfb.log"), "1024x768x24")
        self.env = {"PATH": "/usr/bin:/bin", "DISPLAY": self.server.display, "HOME": tmp}

    def xdotool(self, *args):
        return run(["xdotool", *args], env=self.env).stdout

    def hack_window(self):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vintrella$"],
                                env=self.env, capture_output=True, text=True, timeout=10)
        return result.stdout.split()[0] if result.returncode == 0 and result.stdout else None

    def close(self):
        self.server.stop()


def hack_until_input(test, args, end):
    """Starts the packaged hack with the README's arguments, waits for its window, ends it by
    the input end names ("q" in a plain window, a mouse move when it stands for the saver) and
    requires exit status 0."""
    with tempfile.TemporaryDirectory() as tmp:
        packaged = Packaged(tmp)
        display = Display(tmp)
        hack = None
        try:
            hack = harness.Process([packaged.hack, *args], display.env, tmp, "vintrella")
            try:
                window = harness.wait_for("the hack's window", display.hack_window, 20, 0.1)
            except harness.Timeout as timeout:
                raise AssertionError(f"{timeout}; the hack said: {hack.stderr()}") from None
            # The input is given again until the hack ends: it may come before the hack has
            # taken the pointer's start position or chosen its input, which is the hack tests'
            # business, not the README's.
            moves = iter(range(1000))

            def ended_by_input():
                if not hack.running():
                    return True
                if end == "q":
                    # Keys go to the window under the pointer; moves do not end a plain window.
                    subprocess.run(["xdotool", "mousemove", "--window", window, "20", "20",
                                    "key", "q"], env=display.env, timeout=10)
                else:
                    offset = 100 + 50 * (next(moves) % 2)
                    subprocess.run(["xdotool", "mousemove", str(offset), str(offset)],
                                   env=display.env, timeout=10)
                return not hack.running()

            harness.wait_for(f"the hack to end on {end}", ended_by_input, 20, 0.3)
            test.assertEqual(hack.wait_exit(10), 0, hack.stderr())
        finally:
            cleanup = harness.Cleanup()
            if hack:
                cleanup.step(hack.stop)
            cleanup.step(display.close)
            cleanup.finish()


def add_to_list(test):
    with tempfile.TemporaryDirectory() as home:
        packaged = Packaged(home)
        result = run([packaged.hack, "--add-to-list"], env={"HOME": home, "PATH": "/usr/bin:/bin"})
        with open(os.path.join(home, ".xscreensaver")) as f:
            config = f.read()
        test.assertIn("vintrella --root", config)
        test.assertIn("vintrella", result.stdout + result.stderr)
        # A second time changes nothing.
        run([packaged.hack, "--add-to-list"], env={"HOME": home, "PATH": "/usr/bin:/bin"})
        with open(os.path.join(home, ".xscreensaver")) as f:
            test.assertEqual(f.read(), config)


def remove_from_list(test):
    with tempfile.TemporaryDirectory() as home:
        packaged = Packaged(home)
        env = {"HOME": home, "PATH": "/usr/bin:/bin"}
        config = os.path.join(home, ".xscreensaver")
        with open(config, "w") as f:
            f.write("programs: \\\n  deco --root \\n\\\n  vintrella --root --count 9 \\n\\\n"
                    "  qix --root \\n\n")
        run([packaged.hack, "--remove-from-list"], env=env)
        with open(config) as f:
            text = f.read()
        test.assertNotIn("vintrella", text)
        test.assertIn("deco --root", text)
        test.assertIn("qix --root", text)


def apt_install(test, deb):
    # Installing would change this machine for every test beside us: apt resolves the package
    # and its dependencies as it would install them, and stops there.
    path = os.path.join(ARGS.dist, deb)
    arch = deb.rsplit("_", 1)[1][:-len(".deb")]
    if arch != run(["dpkg", "--print-architecture"]).stdout.strip():
        test.assertEqual(run(["dpkg-deb", "--field", path, "Architecture"]).stdout.strip(), arch)
        return
    result = run(["apt-get", "install", "--simulate", "--no-install-recommends", path],
                 timeout=120)
    test.assertRegex(result.stdout, r"Inst vintrella ")


def sha256sum(test):
    run(["sha256sum", "-c", "SHA256SUMS"], cwd=ARGS.dist)


def man_page(test):
    with tempfile.TemporaryDirectory() as tmp:
        packaged = Packaged(tmp)
        result = run(["man", "6", "vintrella"], env={"PATH": "/usr/bin:/bin", "MANPAGER": "cat",
                     "MANPATH": os.path.join(packaged.root, "usr", "share", "man"),
                     "MANWIDTH": "80", "LANG": "C.UTF-8"})
        test.assertIn("vintrella", result.stdout)
        test.assertIn("--add-to-list", result.stdout)


def render_wallpaper(test, command):
    # As written, from the repository's root: here a folder whose build/ is this tree's, so that
    # the picture goes into a docs/ of its own and is held to the README's.
    with tempfile.TemporaryDirectory() as tmp:
        os.symlink(os.path.join(ROOT, "build"), os.path.join(tmp, "build"))
        os.mkdir(os.path.join(tmp, "docs"))
        run(command.split(), cwd=tmp, timeout=120)
        result = subprocess.run(["compare", "-metric", "AE", os.path.join(tmp, command.split()[-1]),
                                 os.path.join(ROOT, "docs", "render-wallpaper.png"), "null:"],
                                capture_output=True, text=True, timeout=60)
        test.assertEqual((result.returncode, result.stderr.strip()), (0, "0"),
                         "the command no longer draws the README's wallpaper")


def hack_help(test):
    with tempfile.TemporaryDirectory() as tmp:
        result = run([Packaged(tmp).hack, "--help"])
        for option in ("--count", "--size", "--speed", "--background", "--fullscreen",
                       "--add-to-list"):
            test.assertIn(option, result.stdout + result.stderr)


def scripts_run_dialog(test):
    """scripts/run /C under a private Xvfb and Wine state: the dialog shows, Escape closes it."""
    with tempfile.TemporaryDirectory() as tmp:
        display = Display(tmp)
        state = os.path.join(tmp, "wine")
        env = dict(os.environ, DISPLAY=display.server.display, VINTRELLA_WINE_STATE=state)
        proc = None
        try:
            proc = harness.Process([os.path.join(ROOT, "scripts", "run"), "/C"], env, tmp, "run")

            def dialog():
                result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                         "Vintrella"], env=display.env, capture_output=True,
                                        text=True, timeout=10)
                return result.stdout.split()[0] if result.returncode == 0 else None

            window = harness.wait_for("the settings dialog", dialog, 300, 0.5)

            def closed_by_escape():
                # Again until it closes: the window may show before the dialog takes keys.
                if proc.running():
                    subprocess.run(["xdotool", "key", "--window", window, "Escape"],
                                   env=display.env, timeout=10)
                return not proc.running()

            harness.wait_for("the dialog to close on Escape", closed_by_escape, 30, 1)
            test.assertEqual(proc.wait_exit(10), 0, proc.stderr())
            with open(proc.out_path) as f:
                out = f.read()
            with open(proc.err_path) as f:
                err = f.read()
            # A first use makes the prefix and says so, stage by stage.
            test.assertIn("wine-prefix: [1/", err)
            test.assertIn("run: building Vintrell.scr", out)
        finally:
            cleanup = harness.Cleanup()
            if proc:
                cleanup.step(proc.stop)
            # The prefix's server and its helpers outlive the program by a few seconds.
            if os.path.isdir(os.path.join(state, "prefix")):
                cleanup.step(subprocess.run, ["wineserver", "-k"], timeout=30, env=dict(
                    env, WINEPREFIX=os.path.join(state, "prefix")))
            cleanup.step(display.close)
            cleanup.finish()


def not_run(reason):
    def skip(test):
        test.skipTest(reason)
    skip.reason = reason
    return skip


def runners():
    """For each command the README shows: the tree whose test runs it and how, or why not."""
    render = ("build/native/vintrella-render --width 1280 --height 720 --count 500 --size 150 "
              "--ticks 40 --output docs/render-wallpaper.png")
    return {
        "sha256sum -c SHA256SUMS": ("native", sha256sum),
        "sudo apt install ./vintrella_1.0.0_amd64.deb": (
            "native", lambda t: apt_install(t, "vintrella_1.0.0_amd64.deb")),
        f"{HACK} --add-to-list": ("native", add_to_list),
        f"{HACK} --remove-from-list": ("native", remove_from_list),
        f"{HACK} --count 50 --size 100 --speed 25 --background black": (
            "native", lambda t: hack_until_input(
                t, ["--count", "50", "--size", "100", "--speed", "25", "--background", "black"],
                "q")),
        f"{HACK} --fullscreen --background desktop": (
            "native", lambda t: hack_until_input(t, ["--fullscreen", "--background", "desktop"],
                                                 "move")),
        "man 6 vintrella": ("native", man_page),
        render: ("native", lambda t: render_wallpaper(t, render)),
        "scripts/run /C": ("windows", scripts_run_dialog),
        "sudo apt remove vintrella": ("native", not_run(
            "removes an installed package: root on a machine other tests share")),
        "scripts/test": ("native", not_run("the whole suite, which runs this test")),
        "scripts/run": ("windows", not_run("the script's name; scripts/run /C is run")),
        "scripts/run /S": ("windows", not_run(
            "the full-screen saver, ended by a person; the Windows end-to-end tests drive it")),
        "scripts/release": ("native", not_run("release_reproducible runs it, twice")),
        "scripts/screenshots": ("native", not_run(
            "takes minutes and rewrites docs/; run by hand when a picture changes")),
        "scripts/bootstrap": ("native", not_run("installs packages as root; CI runs it first")),
        "file:///path/to/vintrella.html#count=50&size=100&speed=25&fullscreen=1": (
            "native", not_run("an address with a placeholder path; the page's tests cover the "
                              "fragment")),
        "chromium --kiosk 'file:///path/to/vintrella.html#fullscreen=1'": ("native", not_run(
            "a full-screen browser for a person to leave; the page's tests cover full screen")),
    }


# What the README's prose tells a user to type, beside its commands.
PROSE = {"vintrella --help": ("native", hack_help)}


class ReadmeCommandsTest(unittest.TestCase):
    def test_every_command_has_a_runner(self):
        with open(README) as f:
            shown = set(readme_commands(f.read()))
        self.assertEqual(sorted(shown - set(runners())), [],
                         "commands in the README that this test does not know")
        self.assertEqual(sorted(set(runners()) - shown), [],
                         "commands this test knows that the README no longer shows")

    def test_commands(self):
        for command, (tree, runner) in sorted({**runners(), **PROSE}.items()):
            if tree != ARGS.tree:
                continue
            with self.subTest(command):
                runner(self)


class ReadmeCommandsParseTest(unittest.TestCase):
    def test_code_blocks_and_inline_commands(self):
        text = "\n".join([
            "Run `scripts/run /S`, `scripts/test` or `cmake --preset x`; `scripts/` and "
            "`/usr/share/x.xml` are places.",
            "",
            "    sudo apt install ./a.deb      # a comment",
            "    build/x --width 1 \\",
            "        --height 2",
            "",
            "Text.",
        ])
        self.assertEqual(readme_commands(text),
                         ["scripts/run /S", "scripts/test", "sudo apt install ./a.deb",
                          "build/x --width 1 --height 2"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tree", choices=["native", "windows"], required=True)
    parser.add_argument("--dist")
    parser.parse_known_args(namespace=ARGS)
    if ARGS.tree == "native" and not ARGS.dist:
        parser.error("--tree native needs --dist")
    if ARGS.dist:
        ARGS.dist = os.path.abspath(ARGS.dist)  # apt reads a relative name as a package's
    unittest.main(argv=[sys.argv[0]])


if __name__ == "__main__":
    main()
