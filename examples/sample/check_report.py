"""Consistency of the planner's report of a sample run: the same totals
printed in different sections must agree.

    python3 check_report.py [--no-legs] REPORT.prn

Prints one line per check and ends with status 1 when any check fails.
--no-legs: the run's skims carry no legs (the comma-separated skim form),
so there are no route, station or trip-group loads to compare.
Figures are compared after each section's own rounding, so small
differences of a few trips are allowed."""

import re
import sys


def sections(lines):
    """Lines of each numbered section, by section number."""
    out, current = {}, None
    for line in lines:
        m = re.match(r"SECTION +(\d+): ", line)
        if m:
            current = int(m.group(1))
            out[current] = []
        elif current is not None:
            out[current].append(line)
    return out


def numbers(line):
    return [float(x) for x in re.findall(r"-?\d+(?:\.\d+)?", line)]


def total_after(lines, marker, start=0):
    """The numbers of the first "Total" line after the first line holding marker."""
    for i in range(start, len(lines)):
        if marker in lines[i]:
            for line in lines[i + 1:]:
                if line.startswith("Total") and numbers(line):
                    return numbers(line)
            break
    return None


def submode_totals(sec):
    """Section 11, all purposes, all households, all transit, all access:
    the model figures of each scenario column and the project figure."""
    in_all = False
    for line in sec:
        if line.startswith("Purpose "):
            in_all = "All Purposes" in line
        if in_all and re.match(r" All car All Transit +All Access", line):
            pairs = numbers(line.split("|", 1)[1])
            return pairs[0::2]
    return None


def district_totals(sec, label):
    """Grand totals of the district tables whose segment line is label, in order."""
    out = []
    for i, line in enumerate(sec):
        if line.strip() == label:
            t = total_after(sec, label, i)
            if t:
                out.append(t[-1])
    return out


def contents_problems(lines):
    """The table of contents against the body: every table number the
    contents gives must head a table of the body in the section the contents
    lists it under. Returns the number of references checked and the
    references not found."""
    refs, body, section = [], set(), None
    in_contents = False
    for line in lines:
        if line.strip() == "TABLE OF CONTENTS":
            in_contents = True
            continue
        body_section = re.match(r"SECTION +(\d+): ", line)
        if in_contents:
            m = re.match(r" ?SECTION (\d+): ", line)
            if m and not line.startswith("SECTION  "):
                section = int(m.group(1))
                continue
            if line.startswith("Program TARVO") or (body_section and line.startswith("SECTION  ")):
                in_contents = False
            elif section is not None:
                # Entries end in their references; section 14 and 15 rows carry several.
                for t, sub in re.findall(r"(?<![\d.])(\d+)\.(\d\d)(?=\s|$)", line):
                    refs.append((section, int(t), int(sub), line.strip()[:60]))
                continue
        if body_section:
            section = int(body_section.group(1))
            continue
        m = re.match(r"Table +(\d+)\.(\d+)$", line)
        if m and not in_contents:
            body.add((section, int(m.group(1)), int(m.group(2))))
    missing = [r for r in refs if (r[0], r[1], r[2]) not in body]
    return len(refs), missing


def check_contents(lines):
    """Prints the contents check; returns 1 when it fails, else 0."""
    n, missing = contents_problems(lines)
    if n == 0:
        print("ok   table of contents: the report has none")
        return 0
    for section, t, sub, entry in missing[:10]:
        print(f"FAIL contents: section {section} lists {t}.{sub:02d} ({entry}) and the body has no such table there")
    print(("FAIL " if missing else "ok   ") + f"table of contents: {n - len(missing)} of {n} references found in the body")
    return 1 if missing else 0


def main(path, legs=True):
    lines = open(path, encoding="latin-1").read().splitlines()
    sec = sections(lines)
    problems, checks = [], 0
    checks += 1
    if check_contents(lines):
        problems.append("table of contents")

    def agree(what, a, b, tolerance):
        nonlocal checks
        checks += 1
        ok = a is not None and b is not None and abs(a - b) <= tolerance
        print(("ok   " if ok else "FAIL ") + f"{what}: {a} vs {b}")
        if not ok:
            problems.append(what)

    sub = submode_totals(sec.get(11, []))
    if not sub or len(sub) < 4:
        print("FAIL section 11 has no all-purpose total")
        return 1
    existing, nobuild, build, project = sub[0], sub[1], sub[2], sub[-1]

    # Section 4: the build, incremental and project tables.
    s4 = sec.get(4, [])
    agree("build trips, sections 4 and 11",
          (total_after(s4, "*** WEEKDAY LINKED TRANSIT TRIPS (All Transit/All car HH) ***") or [None])[-1], build, 1)
    agree("gain over the no-build, section 4 and section 11",
          (total_after(s4, "*** WEEKDAY INCREMENTAL LINKED TRANSIT TRIPS (All Transit/All car HH)") or [None])[-1],
          build - nobuild, 1)
    agree("project trips, sections 4 and 11",
          (total_after(s4, "*** WEEKDAY LINKED TRANSIT TRIPS ON PROJECT (All Transit/All car HH)") or [None])[-1],
          project, 1)

    # Section 14: the change classes split the build and the no-build trips.
    classes = district_totals(sec.get(14, []), "All Purposes All Transit All Access All car HH")
    eight = len(classes) == 8
    agree("build trips in gain/loss classes 1-4", sum(classes[:4]) if eight else None, build, 4)
    agree("no-build trips in gain/loss classes 5-8", sum(classes[4:]) if eight else None, nobuild, 4)

    # Section 18: the user benefits count the no-build and build trips.
    s18 = sec.get(18, [])
    base = total_after(s18, "Part 1. D2DTransit Trips Base (All Purposes-All car HH)")
    built = total_after(s18, "Part 2. D2DTransit Trips Build (All Purposes-All car HH)")
    agree("no-build trips, sections 18 and 11", base[-1] if base else None, nobuild, 1)
    agree("build trips, sections 18 and 11", built[-1] if built else None, build, 1)

    # Sections 10 and 16: route boardings and the riders on the trip groups.
    if not legs:
        print(f"{checks} checks, {len(problems)} failed (no legs: route loads not compared)")
        return 1 if problems else 0
    routes = total_after(sec.get(10, []), "ROUTE UTILIZATION ZONE BY (PRODUCTION-END) ACCESS TYPE") or []
    riders = total_after(sec.get(16, []), "Daily Riders by Route Recorded in Trip Group Summary") or []
    first = total_after(sec.get(10, []), "ROUTE UTILIZATION BY ROUTE ACCESS TYPE") or []
    for k, name in enumerate(("existing", "no-build", "build")):
        agree(f"{name} route boardings, sections 10 and 16",
              routes[4 + 4 * k] if len(routes) >= 13 else None, riders[k] if len(riders) >= 3 else None, 3)
    # Every linked trip boards a first route once in each direction.
    agree("existing first boardings and linked trips", sum(first[1:4]) if len(first) >= 4 else None, existing, 3)
    for line in sec.get(16, []):
        m = re.match(r"(Existing|No-Build|Build) +Total", line)
        if m:
            ons, offs = numbers(line)[:2]
            agree(f"{m.group(1).lower()} trip-group ons and offs", ons, offs, 1)

    print(f"{checks} checks, {len(problems)} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    args = sys.argv[1:]
    legs = "--no-legs" not in args
    args = [a for a in args if a != "--no-legs"]
    if len(args) != 1:
        sys.exit(__doc__)
    sys.exit(main(args[0], legs))
