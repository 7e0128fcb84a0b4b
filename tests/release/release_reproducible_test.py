"""Builds the release of the last commit twice (the commit named once, so that a commit made
meanwhile changes neither), in two different folders, at two different times,
under different time zones, locales and umasks, and requires the same bytes in every file.
A difference is reported as the file and its first differing byte.
    release_reproducible_test.py [--keep DIR]   DIR receives the release's files afterwards
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import release_compare  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RELEASE = os.path.join(ROOT, "scripts", "release")
TIMEOUT = 1200  # seconds for one release, on a loaded machine
JOBS = os.environ.get("VINTRELLA_RELEASE_TEST_JOBS", "3")
# Each run differs from the other in everything that must not reach the files.
RUNS = [
    {"name": "first", "TZ": "UTC", "LC_ALL": "C.UTF-8", "umask": 0o022},
    {"name": "second", "TZ": "Pacific/Kiritimati", "LC_ALL": "C", "umask": 0o077},
]


def last_commit():
    """The checkout's HEAD as a commit id, or None outside a git checkout."""
    if not os.path.exists(os.path.join(ROOT, ".git")) or not shutil.which("git"):
        return None
    return subprocess.run(["git", "-C", ROOT, "rev-parse", "HEAD"], check=True,
                          capture_output=True, text=True).stdout.strip()


def release(tmp, run, commit):
    out = os.path.join(tmp, run["name"], "dist")
    run_tmp = os.path.join(tmp, run["name"], "tmp")
    os.makedirs(run_tmp)
    env = dict(os.environ, TMPDIR=run_tmp, TZ=run["TZ"], LC_ALL=run["LC_ALL"],
               VINTRELLA_RELEASE_NO_BOOTSTRAP="1")
    old_umask = os.umask(run["umask"])
    try:
        subprocess.run([RELEASE, "--output", out, "--jobs", JOBS]
                       + (["--commit", commit] if commit else []), env=env, check=True,
                       timeout=TIMEOUT, start_new_session=True)
    finally:
        os.umask(old_umask)
    left = os.listdir(run_tmp)
    if left:
        raise SystemExit(f"release left {left} in its TMPDIR")
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--keep")
    args = parser.parse_args()
    if args.keep:
        shutil.rmtree(args.keep, ignore_errors=True)
    tmp = tempfile.mkdtemp(prefix="release-test.")
    try:
        commit = last_commit()
        first = release(tmp, RUNS[0], commit)
        second = release(tmp, RUNS[1], commit)
        expected = {"Vintrell.scr", "vintrella.html", "SHA256SUMS"}
        names = set(os.listdir(first))
        missing = expected - names
        debs = sorted(n for n in names if n.endswith(".deb"))
        if missing or [d.rsplit("_", 1)[-1] for d in debs] != ["amd64.deb", "arm64.deb"]:
            raise SystemExit(f"release wrote {sorted(names)}")
        problems = release_compare.compare_folders(first, second)
        if problems:
            raise SystemExit("the two releases differ:\n  " + "\n  ".join(problems))
        with open(os.path.join(first, "SHA256SUMS")) as sums:
            print(sums.read(), end="")
        if args.keep:
            shutil.copytree(first, args.keep)
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
