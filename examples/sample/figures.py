#!/usr/bin/env python3
"""The sample's figures that the documents quote, from a run's results report.

    python3 examples/sample/figures.py build/sample-project/Reports/*Results.prn
    python3 examples/sample/figures.py --keys build/sample-project/Reports/*Results.prn

Prints the linked transit trips of the three scenarios, the gain and the
project's trips, the calibrated existing boardings against their target,
the counted stations' fit, the person trips a resident, and what the gain
and the project's trips are made of (access modes, the project's lots).
With --keys it prints each figure instead as one "key: value" line, the
value as the documents quote it (scripts/check_figures.py compares them);
the keys also give the rail lines' average speeds from the project's feeds
and the counts of the report's checks when run-sample has written them.
"""
import contextlib
import csv
import glob
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_report as cr   # noqa: E402
import checks               # noqa: E402


# ----------------------------------------------------------- keyed figures
KEYED = {}


def keep(key, value):
    """Keeps one figure under its key, formatted as the documents quote it."""
    KEYED[key] = value


def whole(x):
    return "{:,.0f}".format(x)


def _miles(a, b):
    """Great-circle miles between two (lat, lon) points."""
    la1, lo1, la2, lo2 = map(math.radians, (a[0], a[1], b[0], b[1]))
    h = math.sin((la2 - la1) / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin((lo2 - lo1) / 2) ** 2
    return 2 * 3958.8 * math.asin(math.sqrt(h))


def _seconds(text):
    h, m, s = (int(v) for v in text.strip().split(":"))
    return 3600 * h + 60 * m + s


def _feed_file(folder, name):
    """A feed's file, found without regard to case."""
    for entry in os.listdir(folder) if os.path.isdir(folder) else []:
        if entry.lower() == name:
            return os.path.join(folder, entry)
    return None


def rail_speeds(project):
    """Average speed of each rail line, first departure to last arrival of
    every trip over the miles between its stops, from the Exist feed (the
    existing lines) and the Project feed (the new line)."""
    speeds = {}
    inputs = _feed_file(project, "inputs")
    for feed in ("exist", "project"):
        folder = _feed_file(inputs, feed) if inputs else None
        if not folder:
            continue
        with open(_feed_file(folder, "routes.txt"), encoding="utf-8-sig", newline="") as f:
            rail = {r["route_id"]: r["route_short_name"] or r["route_long_name"]
                    for r in csv.DictReader(f) if r["route_type"].strip() in ("0", "1", "2")}
        with open(_feed_file(folder, "stops.txt"), encoding="utf-8-sig", newline="") as f:
            where = {r["stop_id"]: (float(r["stop_lat"]), float(r["stop_lon"])) for r in csv.DictReader(f)}
        with open(_feed_file(folder, "trips.txt"), encoding="utf-8-sig", newline="") as f:
            line_of = {r["trip_id"]: rail[r["route_id"]] for r in csv.DictReader(f) if r["route_id"] in rail}
        times = {}
        with open(_feed_file(folder, "stop_times.txt"), encoding="utf-8-sig", newline="") as f:
            for r in csv.DictReader(f):
                if r["trip_id"] in line_of:
                    times.setdefault(r["trip_id"], []).append(
                        (int(r["stop_sequence"]), r["stop_id"], r["arrival_time"], r["departure_time"]))
        miles, hours = {}, {}
        for trip, st in times.items():
            st.sort()
            name = line_of[trip]
            miles[name] = miles.get(name, 0.0) + sum(_miles(where[a[1]], where[b[1]]) for a, b in zip(st, st[1:]))
            hours[name] = hours.get(name, 0.0) + (_seconds(st[-1][2]) - _seconds(st[0][3])) / 3600.0
        for name in miles:
            if hours[name] > 0 and name not in speeds:
                speeds[name] = miles[name] / hours[name]
    return speeds


def check_counts(project):
    """The counts of the report's checks as run-sample wrote them."""
    path = os.path.join(project, "Scratch", "report-check.txt")
    if not os.path.exists(path):
        return
    for line in open(path, encoding="latin-1"):
        m = re.match(r"(\d+) checks, (\d+) failed", line)
        if m:
            keep("report-checks", m.group(1))
            keep("report-checks-failed", m.group(2))
        m = re.match(r"(\d+) planner checks, (\d+) failed", line)
        if m:
            keep("planner-checks", m.group(1))
            keep("planner-checks-failed", m.group(2))


def group_totals(path):
    """The calibrated existing year's station-group boardings and counts:
    the grand totals of the first station-group table after adjustment."""
    lines = open(path, encoding="latin-1").read().splitlines()
    at = next((i for i, l in enumerate(lines) if l.startswith("Station Group Boardings After Adjustment")), None)
    for line in lines[at or len(lines):]:
        if line.startswith("Total      :"):
            keep("group-boardings", whole(float(line.split()[-3])))
        elif line.startswith("Count      :"):
            keep("group-counts", whole(float(line.split()[-1])))
            return


def work_trips(path):
    """The existing year's home-based work linked transit trips (section 11)
    against the home-based work target the calibration took."""
    lines = open(path, encoding="latin-1").read().splitlines()
    target = cr.first_after(lines, "Initial Calibration Statistics",
                            r" Home-Based Work Linked trip target +([\d.]+)")
    work = False
    for line in cr.sections(lines).get(11, []):
        if line.startswith("Purpose "):
            work = "Home-Based Work" in line
        if work and line.startswith(" All car All Transit         All Access"):
            trips = cr.numbers(line.split("|", 1)[1])[0]
            keep("hbw-trips", whole(trips))
            if target and float(target.group(1)) > 0:
                goal = float(target.group(1))
                keep("hbw-target", whole(goal))
                keep("hbw-off", "%+.1f %%" % (100 * (trips / goal - 1)))
            return


def keyed(path):
    """Prints every figure as a "key: value" line."""
    with contextlib.redirect_stdout(open(os.devnull, "w")):
        main(path)
    group_totals(path)
    work_trips(path)
    project = os.path.dirname(os.path.dirname(os.path.abspath(path)))
    for name, mph in rail_speeds(project).items():
        keep("speed-" + name.lower().replace(" ", "-"), "%.1f" % mph)
    check_counts(project)
    for key in sorted(KEYED):
        print("%s: %s" % (key, KEYED[key]))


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
    for key, value in zip(("existing-trips", "nobuild-trips", "build-trips", "gain", "project-trips"),
                          (total[0], total[1], total[2], total[2] - total[1], total[-1])):
        keep(key, whole(value))
    keep("gain-percent", "%+.1f %%" % (100 * (total[2] / total[1] - 1)))
    target = cr.first_after(lines, "Initial Calibration Statistics", r" Transit boarding target +([\d.]+)")
    boards = cr.first_after(lines, "Station Group Boardings After Adjustment", r"Modeled unlinked transit trips: +([\d.]+)")
    if target and boards:
        b, t = float(boards.group(1)), float(target.group(1))
        print("calibrated existing boardings %.0f against the target %.0f (%+.2f %%)" % (b, t, 100 * (b / t - 1)))
        keep("boardings", whole(b))
        keep("boarding-target", whole(t))
        keep("boardings-off", "%+.2f %%" % (100 * (b / t - 1)))
    counts, model = checks._station_counts(lines), checks._station_table(lines)
    legs = any(v[14] > 0 for v in model.values())   # comma-separated skims load no stations
    pairs = [(model[s][4], c) for s, c in counts.items() if s in model]
    if pairs and legs:
        inside = sum(1 for m, c in pairs if 0.5 * c <= m <= 2.0 * c)
        error = sum(abs(m - c) for m, c in pairs) / sum(c for _, c in pairs)
        print("counted stations within half to twice their count: %d of %d; count-weighted error %.1f %%"
              % (inside, len(pairs), 100 * error))
        keep("stations-within", str(inside))
        keep("stations-counted", str(len(pairs)))
        keep("station-error", "%.1f %%" % (100 * error))
        keep("stations-without-walk", str(sum(1 for v in model.values() if v[10] <= 0)))
        print("build-year stations without walk boardings: %d" % sum(1 for v in model.values() if v[10] <= 0))
    trips, residents = checks._existing_person_trips(lines), checks._existing_population(lines)
    if trips and residents:
        print("person trips of the existing year %.0f, %.2f a resident" % (trips, trips / residents))
        keep("person-trips", whole(trips))
        keep("trips-per-resident", "%.2f" % (trips / residents))
    rows = {a: section_11_row(s11, " All car All Transit         %s" % a)
            for a in ("Walk Access", "KNR Access ", "PNR Access ")}
    zero = section_11_row(s11, " 0 car H All Transit         PNR Access ")
    if all(rows.values()) and zero:
        print("gain by access: walk %.0f, kiss-and-ride %.0f, park-and-ride %.0f (0-car households %.0f)"
              % tuple([r[2] - r[1] for r in rows.values()] + [zero[2] - zero[1]]))
        for key, r in zip(("gain-walk", "gain-knr", "gain-pnr"), rows.values()):
            keep(key, whole(r[2] - r[1]))
        keep("gain-pnr-0car", whole(zero[2] - zero[1]))
    head = checks._line_at(lines, "AVG WEEKDAY ROUTE UTILIZATION ZONE BY (PRODUCTION-END)")
    for line in lines[head:head + 40]:
        if line.startswith("GREEN&P") and "--" in line:
            v = cr.numbers(line[line.index("  ", line.index("--")):])
            if v[12] > 0:
                print("project trips by access: walk %.0f, kiss-and-ride %.0f, park-and-ride %.0f (%.0f %%)"
                      % (v[9], v[10], v[11], 100 * v[11] / v[12]))
                keep("project-walk", whole(v[9]))
                keep("project-knr", whole(v[10]))
                keep("project-pnr", whole(v[11]))
                keep("project-pnr-percent", "%.0f %%" % (100 * v[11] / v[12]))
    for stop in ("GR01&P", "GR24&P"):
        if stop in model and legs:
            print("%s build-year park-and-ride boardings %.0f of %.0f" % (stop, model[stop][12], model[stop][14]))
            keep(stop.replace("&", "").lower() + "-pnr", whole(model[stop][12]))
    for scenario in ("2", "3"):
        for i, line in enumerate(lines[:-1]):
            if (line.startswith("District to District MODEL Summary for Scenario  " + scenario)
                    and lines[i + 1].strip() == "All Purposes All Transit All Access All car HH"):
                row = next((r for r in lines[i + 2:i + 20] if r.startswith("N Out")), None)
                if row:
                    print("transit trips produced in N Outer, scenario %s: %s" % (scenario, row.split()[-1]))
                    keep("n-outer-" + ("nobuild" if scenario == "2" else "build"), whole(float(row.split()[-1])))
                break


if __name__ == "__main__":
    args = sys.argv[1:]
    run = keyed if args[:1] == ["--keys"] else main
    args = args[1:] if run is keyed else args
    if len(args) != 1:
        sys.exit(__doc__)
    run(glob.glob(args[0])[0] if glob.glob(args[0]) else args[0])
