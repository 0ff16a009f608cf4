#!/usr/bin/env python3
"""The sample's figures that the README quotes, from a run's results report.

    python3 examples/sample/figures.py build/sample-project/Reports/*Results.prn

Prints the linked transit trips of the three scenarios, the gain and the
project's trips, the calibrated existing boardings against their target,
the counted stations' fit, the person trips a resident, and what the gain
and the project's trips are made of (access modes, the project's lots).
"""
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_report as cr   # noqa: E402
import checks               # noqa: E402


def section_11_row(sec, label):
    """The scenario figures of one all-purposes row of section 11."""
    in_all = False
    for line in sec:
        if line.startswith("Purpose "):
            in_all = "All Purposes" in line
        if in_all and line.startswith(label):
            return cr.numbers(line.split("|", 1)[1])[0::2]
    return None


def main(path):
    lines = open(path, encoding="latin-1").read().splitlines()
    sec = cr.sections(lines)
    s11 = sec.get(11, [])
    total = cr.submode_totals(s11)
    print("linked transit trips: existing %.0f, no-build %.0f, build %.0f; gain %.0f (%+.1f %%); project %.0f"
          % (total[0], total[1], total[2], total[2] - total[1], 100 * (total[2] / total[1] - 1), total[-1]))
    target = cr.first_after(lines, "Initial Calibration Statistics", r" Transit boarding target +([\d.]+)")
    boards = cr.first_after(lines, "Station Group Boardings After Adjustment", r"Modeled unlinked transit trips: +([\d.]+)")
    if target and boards:
        b, t = float(boards.group(1)), float(target.group(1))
        print("calibrated existing boardings %.0f against the target %.0f (%+.2f %%)" % (b, t, 100 * (b / t - 1)))
    counts, model = checks._station_counts(lines), checks._station_table(lines)
    legs = any(v[14] > 0 for v in model.values())   # comma-separated skims load no stations
    pairs = [(model[s][4], c) for s, c in counts.items() if s in model]
    if pairs and legs:
        inside = sum(1 for m, c in pairs if 0.5 * c <= m <= 2.0 * c)
        error = sum(abs(m - c) for m, c in pairs) / sum(c for _, c in pairs)
        print("counted stations within half to twice their count: %d of %d; count-weighted error %.1f %%"
              % (inside, len(pairs), 100 * error))
        print("build-year stations without walk boardings: %d" % sum(1 for v in model.values() if v[10] <= 0))
    trips, residents = checks._existing_person_trips(lines), checks._existing_population(lines)
    if trips and residents:
        print("person trips of the existing year %.0f, %.2f a resident" % (trips, trips / residents))
    rows = {a: section_11_row(s11, " All car All Transit         %s" % a)
            for a in ("Walk Access", "KNR Access ", "PNR Access ")}
    zero = section_11_row(s11, " 0 car H All Transit         PNR Access ")
    if all(rows.values()) and zero:
        print("gain by access: walk %.0f, kiss-and-ride %.0f, park-and-ride %.0f (0-car households %.0f)"
              % tuple([r[2] - r[1] for r in rows.values()] + [zero[2] - zero[1]]))
    head = checks._line_at(lines, "AVG WEEKDAY ROUTE UTILIZATION ZONE BY (PRODUCTION-END)")
    for line in lines[head:head + 40]:
        if line.startswith("GREEN&P") and "--" in line:
            v = cr.numbers(line[line.index("  ", line.index("--")):])
            if v[12] > 0:
                print("project trips by access: walk %.0f, kiss-and-ride %.0f, park-and-ride %.0f (%.0f %%)"
                      % (v[9], v[10], v[11], 100 * v[11] / v[12]))
    for stop in ("GR01&P", "GR24&P"):
        if stop in model and legs:
            print("%s build-year park-and-ride boardings %.0f of %.0f" % (stop, model[stop][12], model[stop][14]))
    for scenario in ("2", "3"):
        for i, line in enumerate(lines[:-1]):
            if (line.startswith("District to District MODEL Summary for Scenario  " + scenario)
                    and lines[i + 1].strip() == "All Purposes All Transit All Access All car HH"):
                row = next((r for r in lines[i + 2:i + 20] if r.startswith("N Out")), None)
                if row:
                    print("transit trips produced in N Outer, scenario %s: %s" % (scenario, row.split()[-1]))
                break


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(glob.glob(sys.argv[1])[0] if glob.glob(sys.argv[1]) else sys.argv[1])
