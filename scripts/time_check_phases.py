#!/usr/bin/env python3
"""Turns a timestamped log of scripts/check (from scripts/time-check) into
a phase table: each line is 'SECONDS TEXT'.

  time_check_phases.py LOG COMMIT CORES EXIT NCPU     one run's table
  time_check_phases.py --side-by-side LOG...          the runs compared"""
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
        elif text.startswith("== sample project end to end, both"):
            marks.append(("sample, both configurations side by side", t))
        elif text.startswith("== sample project"):
            marks.append(("sample, default configuration", t))
        elif text.startswith("== figures"):
            marks.append(("figures check", t))
        last = t
    for (name, t0), (_, t1) in zip(marks, marks[1:] + [("end", last)]):
        yield name, t1 - t0


def minutes(s):
    return f"{s // 60} min {s % 60:02d} s"


def side_by_side(logs):
    """One column per log, the sample runs in one row: the check ran the
    two configurations one after the other before it ran them together."""
    columns = []
    for log in logs:
        with open(log, encoding="utf-8", errors="replace") as f:
            column = {}
            for name, s in phases(f):
                name = "the two sample configurations" if name.startswith("sample,") else name
                column[name] = column.get(name, 0) + s
            columns.append(column)
    names = []
    for column in columns:
        names += [n for n in column if n not in names and n != "set-up"]
    print("| phase | " + " | ".join(logs) + " |\n|---|" + "---|" * len(logs))
    for name in names:
        print(f"| {name} | " + " | ".join(minutes(c[name]) if name in c else "-" for c in columns) + " |")
    print("| **all** | " + " | ".join(f"**{minutes(sum(c.values()))}**" for c in columns) + " |")


def main(argv):
    if len(argv) > 2 and argv[1] == "--side-by-side":
        side_by_side(argv[2:])
        return
    log, commit, cores, rc, ncpu = argv[1:6]
    with open(log, encoding="utf-8", errors="replace") as f:
        rows = list(phases(f))
    total = sum(s for _, s in rows)
    print(f"commit {commit[:10]}, cores {cores} of {ncpu}, exit {rc}\n")
    print("| phase | time |\n|---|---|")
    for name, s in rows:
        print(f"| {name} | {minutes(s)} |")
    print(f"| **all** | **{minutes(total)}** |")


if __name__ == "__main__":
    main(sys.argv)
