#!/usr/bin/env python3
"""Turns a timestamped log of scripts/check (from scripts/time-check) into
a phase table: each line is 'SECONDS TEXT'."""
import sys


def phases(lines):
    """Yields (phase, seconds) from the timestamped lines, cutting at the
    check's own '== ' headings and at CTest's 'Test project' line, which
    ends a build and starts its tests."""
    marks = []
    for raw in lines:
        stamp, _, text = raw.rstrip("\n").partition(" ")
        if not stamp.isdigit():
            continue
        t = int(stamp)
        if not marks:
            marks.append(("set-up", t))
        if text.startswith("== build and unit tests"):
            marks.append(("release build", t))
        elif text.startswith("== sanitizer build"):
            marks.append(("sanitizer build", t))
        elif text.startswith("Test project "):
            name = marks[-1][0].replace("build", "tests")
            marks.append((name, t))
        elif text.startswith("== sample project, second"):
            marks.append(("sample, second configuration", t))
        elif text.startswith("== sample project"):
            marks.append(("sample, default configuration", t))
        elif text.startswith("== figures"):
            marks.append(("figures check", t))
        last = t
    for (name, t0), (_, t1) in zip(marks, marks[1:] + [("end", last)]):
        yield name, t1 - t0


def main(argv):
    log, commit, cores, rc, ncpu = argv[1:6]
    with open(log, encoding="utf-8", errors="replace") as f:
        rows = list(phases(f))
    total = sum(s for _, s in rows)
    print(f"commit {commit[:10]}, cores {cores} of {ncpu}, exit {rc}\n")
    print("| phase | time |\n|---|---|")
    for name, s in rows:
        print(f"| {name} | {s // 60} min {s % 60:02d} s |")
    print(f"| **all** | **{total // 60} min {total % 60:02d} s** |")


if __name__ == "__main__":
    main(sys.argv)
