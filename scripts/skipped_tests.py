#!/usr/bin/env python3
"""Lists every test that the last CTest run of a build folder skipped, with
its reason, and fails when this machine has what a skipped test needs.

CTest counts a skipped test as passed. A test skips when a tool it needs is
missing (GDAL, QGIS, python3, the GTFS reader, xvfb); where scripts/setup
installed that tool the skip hides a test that should have run, so it fails
the run here. A skip for another reason (a sanitizer build leaving out the
release build's long road) is listed and let pass.

    scripts/skipped_tests.py BUILD-FOLDER
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

BLOCK = re.compile(r"^\d+/\d+ Testing: (.+)$")
SKIP_MARK = "Skip regular expression found in output"


def qgis_installed():
    qgis = shutil.which("qgis")
    if not qgis:
        return False
    # The tests draw with QGIS's own Python and its bindings.
    python = os.path.join(os.path.dirname(qgis), "python3")
    return subprocess.run([python, "-c", "import qgis.core"], capture_output=True).returncode == 0


def gtfs_reader_installed():
    base = os.environ.get("TARVO_GTFS_READER_DIR") or os.path.join(
        os.environ.get("HOME") or "/root", ".cache", "tarvo", "gtfs-reader")
    return bool(shutil.which("node")) and os.path.exists(os.path.join(base, "node_modules", ".bin", "gtfs-import"))


# What a skip's reason names as missing, and whether this machine has it;
# the first that fits a reason is what it needs ("QGIS started by the menu:
# xvfb-run is not installed" needs xvfb, "... python3-qgis" QGIS).
NEEDS = [
    ("GDAL", re.compile(r"GDAL|ogr2ogr|ogrinfo|gdal-bin"),
     lambda: bool(shutil.which("ogr2ogr") and shutil.which("ogrinfo"))),
    ("xvfb", re.compile(r"xvfb"), lambda: bool(shutil.which("xvfb-run"))),
    ("the GTFS reader", re.compile(r"GTFS reader|node is not installed"), gtfs_reader_installed),
    ("QGIS", re.compile(r"QGIS|qgis"), qgis_installed),
    ("python3", re.compile(r"python3"), lambda: bool(shutil.which("python3"))),
]


def need_of(reason):
    return next(((what, probe) for what, pattern, probe in NEEDS if pattern.search(reason)), None)


def skipped(log_text):
    """(test, [reasons]) of every test the run skipped, in log order."""
    out = []
    name, lines = None, []

    def close():
        if name is not None and any(SKIP_MARK in l for l in lines):
            out.append((name, reasons(name, lines)))

    for line in log_text.splitlines():
        m = BLOCK.match(line)
        if m:
            close()
            name, lines = m.group(1).strip(), []
        elif name is not None:
            lines.append(line)
    close()
    return out


def reasons(name, lines):
    found = []
    for i, line in enumerate(lines):
        # GTEST_SKIP() << why: "file:line: Skipped", the message, "[  SKIPPED ] name".
        if line.endswith(": Skipped"):
            why = []
            for l in lines[i + 1:]:
                if l.startswith("[  SKIPPED ]") or l.startswith("[       OK ]"):
                    break
                why.append(l.strip())
            found.append(" ".join(w for w in why if w) or "no reason given")
        # A part of a test left out says so on a line of its own.
        elif line.startswith("[  SKIPPED ] "):
            text = line[len("[  SKIPPED ] "):].strip()
            if text == name or text.startswith(name + " (") or re.match(r"\d+ tests?, listed below:", text):
                continue
            found.append(text)
    return found or ["no reason given"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build", help="the build folder CTest ran in")
    ap.add_argument("--log", help="the CTest log (default BUILD/Testing/Temporary/LastTest.log)")
    ap.add_argument("--installed", help="what counts as installed, comma-separated (instead of looking)")
    args = ap.parse_args()
    log = args.log or os.path.join(args.build, "Testing", "Temporary", "LastTest.log")
    if not os.path.isfile(log):
        print(f"skipped tests: no CTest log {log}: run ctest first", file=sys.stderr)
        return 1
    with open(log, encoding="utf-8", errors="replace") as f:
        tests = skipped(f.read())
    given = None if args.installed is None else {w.strip() for w in args.installed.split(",") if w.strip()}
    have = {}

    def installed(what, probe):
        if given is not None:
            return what in given
        if what not in have:
            have[what] = probe()
        return have[what]

    failed = 0
    print(f"== skipped tests in {args.build}: {len(tests)}")
    for name, why in tests:
        for reason in why:
            need = need_of(reason)
            if need and installed(*need):
                failed += 1
                print(f"FAIL {name}: {reason} ({need[0]} is installed here: the test must run)")
            else:
                print(f"skip {name}: {reason}")
    if failed:
        print(f"{failed} skips of tests whose tools are installed", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
