#!/usr/bin/env python3
"""The sample's figures that the documents quote, from a run's results report.

    python3 examples/sample/figures.py build/sample-project/Reports/*Results.prn
    python3 examples/sample/figures.py --keys build/sample-project/Reports/*Results.prn
    python3 examples/sample/figures.py --compare UNCALIBRATED.prn CALIBRATED.prn TRUTH.json OVERRIDE.ctl

Prints the linked transit trips of the three scenarios, the gain and the
project's trips, the calibrated existing boardings against their target,
the counted stations' fit, the stations of the walk-boarding check, the
person trips a resident, what the gain and the project's trips are made of
(access modes, the project's lots), and the rail lines' speeds from their
feeds and from the report.  The project's files are read from the folder
above the report's Reports folder.
With --keys it prints each figure instead as one "key: value" line, the
value as the documents quote it (scripts/check_figures.py compares them);
the keys also give the counts of the report's checks when run-sample has written them.
"""
import contextlib
import csv
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_report as cr   # noqa: E402
import checks               # noqa: E402
import region               # noqa: E402


# ----------------------------------------------------------- keyed figures
KEYED = {}


def keep(key, value):
    """Keeps one figure under its key, formatted as the documents quote it."""
    KEYED[key] = value


def whole(x):
    return "{:,.0f}".format(x)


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
    project = project_of(path)
    for rid, short, folder in rail_routes(project):
        mph = feed_speed(project, folder, rid.split("&")[0])
        if mph:
            keep("speed-" + short.lower().replace(" ", "-"), "%.1f" % mph)
    check_counts(project)
    keep_comparison(path, project)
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


CARS = (("0 car", " 0 car H"), ("1 car", " 1 car H"), ("2+ car", " 2+ car "), ("all", " All car"))
ACCESS = (("walk", "Walk Access"), ("kiss-and-ride", "KNR Access "), ("park-and-ride", "PNR Access "))


def access_shares(s11, scenario=0):
    """Access shares of the linked transit trips of a scenario (0 existing,
    1 no-build, 2 build), by cars of the household."""
    out = {}
    for cars, label in CARS:
        rows = [section_11_row(s11, "%s All Transit         %s" % (label, a)) for _, a in ACCESS]
        if all(rows):
            total = sum(r[scenario] for r in rows)
            out[cars] = {name: (r[scenario] / total if total else None) for (name, _), r in zip(ACCESS, rows)}
    return out


def project_by_access(lines):
    head = checks._line_at(lines, "AVG WEEKDAY ROUTE UTILIZATION ZONE BY (PRODUCTION-END)")
    for line in lines[head:head + 40] if head is not None else []:
        if line.startswith("GREEN&P") and "--" in line:
            v = cr.numbers(line[line.index("  ", line.index("--")):])
            return {"walk": v[9], "kiss-and-ride": v[10], "park-and-ride": v[11], "all": v[12]}
    return None


def station_fit(lines):
    counts, model = checks._station_counts(lines), checks._station_table(lines)
    pairs = [(model[s][4], c) for s, c in counts.items() if s in model]
    if not pairs:
        return None
    return {"stations": len(pairs), "within": sum(1 for m, c in pairs if 0.5 * c <= m <= 2.0 * c),
            "error": sum(abs(m - c) for m, c in pairs) / sum(c for _, c in pairs)}


def regional_factor(lines):
    m = cr.first_after(lines, "Station Group Boardings Prior to Adjustment", r"Regional calibration: +([\d.]+)")
    return float(m.group(1)) if m else None


def station_groups(lines):
    """Each counted station group's existing boardings before the group
    calibration (at the regional factor) and its count: name -> (model, count)."""
    out = {}
    head = next((i for i, l in enumerate(lines) if l.strip() == "Station Group Boardings Prior to Adjustment"), None)
    if head is None:
        return out
    for line in lines[head:head + 30]:
        m = re.match(r" *\d+-(\S+) *:(.*)", line)
        if m:
            v = m.group(2).split()
            if v and v[-1] != "-":
                groups = len(v) - 3
                out[m.group(1)] = (float(v[groups]), float(v[-1]))
        elif out:
            break
    return out


def summary(lines):
    """The figures that the README sets side by side, from one report."""
    sec = cr.sections(lines)
    s11 = sec.get(11, [])
    total = cr.submode_totals(s11)
    return {"access_shares_existing": access_shares(s11, 0), "access_shares_build": access_shares(s11, 2),
            "linked_trips": {"existing": total[0], "no-build": total[1], "build": total[2], "project": total[-1]}
            if total else None,
            "project_by_access": project_by_access(lines), "station_fit": station_fit(lines),
            "regional_factor": regional_factor(lines), "station_groups": station_groups(lines)}


def district_trips(lines, scenario=1):
    """Linked transit trips of a scenario (1 existing, 2 no-build, 3 build)
    by production district, all purposes, paths, access modes and car
    classes, from the report's district-to-district summary: (name, trips)
    in district order, the districts of the district table only."""
    for i, line in enumerate(lines[:-1]):
        if (line.startswith("District to District MODEL Summary for Scenario  %d" % scenario)
                and lines[i + 1].strip() == "All Purposes All Transit All Access All car HH"):
            out = []
            for row in lines[i + 4:i + 110]:
                name = row[:8].strip()
                if not name or name in ("Other", "Total"):
                    break
                out.append((name, float(row.split()[-1])))
            return out
    return []


def project_of(report):
    """The project folder of a report in its Reports folder."""
    return os.path.dirname(os.path.dirname(os.path.abspath(report)))


def walk_figures(lines, project):
    """The stations of the planner's walk-boarding check: every build-year
    station with riders but no walk boardings, and the walkable ones, which
    the check holds to having walkers."""
    walkers = checks.stations_without_walkers(lines, project)
    if walkers:
        limit, walkable, missing = walkers
        held = [stop for stop, residents in missing if residents >= checks.WALKABLE_RESIDENTS]
        print("build-year stations with riders but no walk boardings: %d%s; walkable ones (%s residents or more "
              "within the %.1f-mile walk limit): %d of %d"
              % (len(missing), " (%s)" % ", ".join("%s, %.0f residents" % m for m in missing) if missing else "",
                 format(checks.WALKABLE_RESIDENTS, ","), limit, len(held), walkable))


def rail_routes(project):
    """The rail routes of the existing and project feeds: (route id as the
    report names it, short name, feed folder)."""
    out = []
    for folder, suffix in (("Exist", "A"), ("Project", "P")):
        path = os.path.join(project, "Inputs", folder, "routes.txt")
        if os.path.exists(path):
            with open(path, newline="", encoding="utf-8") as f:
                out += [(r["route_id"] + "&" + suffix, r["route_short_name"], folder)
                        for r in csv.DictReader(f) if r["route_type"] == "0"]
    return out


def feed_speed(project, folder, route):
    """A route's speed in its feed: the great-circle miles from stop to stop
    over the scheduled minutes from first departure to last arrival, summed
    over its weekday trips."""
    feed = os.path.join(project, "Inputs", folder)

    def rows(name):
        with open(os.path.join(feed, name), newline="", encoding="utf-8") as f:
            return list(csv.DictReader(f))

    def minutes(text):
        h, m, s = (int(v) for v in text.split(":"))
        return 60 * h + m + s / 60.0
    stops = {s["stop_id"]: (float(s["stop_lat"]), float(s["stop_lon"])) for s in rows("stops.txt")}
    trips = {t["trip_id"] for t in rows("trips.txt") if t["route_id"] == route and t["service_id"] == "WKDY"}
    times = {}
    for st in rows("stop_times.txt"):
        if st["trip_id"] in trips:
            times.setdefault(st["trip_id"], []).append((int(st["stop_sequence"]), st))
    miles = hours = 0.0
    for seq in times.values():
        seq = [st for _, st in sorted(seq, key=lambda p: p[0])]
        miles += sum(region.ll2d(*stops[a["stop_id"]], *stops[b["stop_id"]]) for a, b in zip(seq, seq[1:]))
        hours += (minutes(seq[-1]["arrival_time"]) - minutes(seq[0]["departure_time"])) / 60.0
    return miles / hours if hours > 0 else None


def report_speeds(lines):
    """Route speeds of Table 10.03 (peak trips, miles and hours by route):
    miles over hours of the last scenario that runs the route."""
    out = {}
    head = checks._line_at(lines, "PEAK TRIPS, MILES AND HOURS BY ROUTE")
    for line in lines[head:head + 200]:
        if line.startswith("Total"):
            break
        m = re.match(r"(\S+) +--", line)
        if m:
            v = cr.numbers(line[55:])
            pairs = [(v[k + 1], v[k + 2]) for k in range(0, len(v) - 2, 3) if v[k + 2] > 0]
            if pairs:
                out[m.group(1)] = pairs[-1][0] / pairs[-1][1]
    return out


def line_speeds(path, lines):
    """The rail lines' speeds from their feeds and from the report."""
    project = project_of(path)
    routes = rail_routes(project)
    if not routes:
        return
    table = report_speeds(lines)
    print("rail line speeds in the feeds (weekday trips, stop to stop): "
          + ", ".join("%s %.1f mph" % (short, feed_speed(project, folder, rid.split("&")[0]) or 0)
                      for rid, short, folder in routes))
    if all(rid in table for rid, _, _ in routes):
        print("rail line speeds in Table 10.03 (peak miles over hours): "
              + ", ".join("%s %.1f mph" % (short, table[rid]) for rid, short, _ in routes))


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
    if legs:
        walk_figures(lines, project_of(path))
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
    for scenario in (2, 3):
        produced = district_trips(lines, scenario)
        if len(produced) > 7:
            print("transit trips produced in N Outer, scenario %d: %.0f" % (scenario, produced[6][1]))
            keep("n-outer-" + ("nobuild" if scenario == 2 else "build"), whole(produced[6][1]))
    line_speeds(path, lines)


def read_constants(path):
    """Access constants (kiss-and-ride, park-and-ride) of an override file."""
    out = {}
    if path and os.path.exists(path):
        for line in open(path):
            key, sep, value = line.strip().partition("=")
            if sep and key[:4] in ("KKNR", "KPNR"):
                out[key] = float(value)
    return out


def compare_rows(uncalibrated, calibrated, truth_json, override):
    """The side-by-side figures of the uncalibrated run, the calibrated run
    and the truth: (key, label, three cells)."""
    import json
    runs = [summary(open(p, encoding="latin-1").read().splitlines()) for p in (uncalibrated, calibrated)]
    truth = json.load(open(truth_json))
    # the truth's run has no counts of its own to be calibrated to: the
    # counts are drawn from it, so its groups against the counts of the
    # project it ran in would compare it with an earlier draw
    runs.append(dict(truth["figures"], station_fit=None, regional_factor=None, station_groups=None))
    constants = [{}, read_constants(override), truth["settings"]["constants"]]

    def cell(v, fmt):
        return fmt % v if v is not None else "-"
    rows = []
    for key in sorted(constants[2]):
        rows.append((key.lower().replace("(", "-").replace(",", "-").rstrip(")"), key,
                     [cell(c.get(key, 0.0 if n == 0 else None), "%.3f") for n, c in enumerate(constants)]))
    for cars in ("0 car", "1 car", "2+ car", "all"):
        for access in ("walk", "kiss-and-ride", "park-and-ride"):
            vals = [r["access_shares_existing"].get(cars, {}).get(access) for r in runs]
            rows.append(("share-%s-%s" % (access, cars.replace(" car", "car").replace("+", "plus")),
                         "existing %s share, %s households" % (access, cars),
                         [cell(100 * v if v is not None else None, "%.1f %%") for v in vals]))
    rows.append(("regional-factor", "regional factor", [cell(r.get("regional_factor"), "%.3f") for r in runs]))
    rows.append(("stations-within", "counted stations within half to twice their count",
                 ["%d of %d" % (r["station_fit"]["within"], r["station_fit"]["stations"]) if r.get("station_fit")
                  else "-" for r in runs]))
    rows.append(("station-error", "count-weighted station error",
                 [cell(100 * r["station_fit"]["error"] if r.get("station_fit") else None, "%.1f %%") for r in runs]))
    for name in sorted(runs[1].get("station_groups") or {}):
        def group(r):
            g = (r.get("station_groups") or {}).get(name)
            return "%.0f of %.0f (factor %.2f)" % (g[0], g[1], g[1] / g[0]) if g and g[0] else "-"
        rows.append(("group-" + name.lower(), "station group %s before group calibration, of its count" % name,
                     [group(r) for r in runs]))
    for access in ("walk", "kiss-and-ride", "park-and-ride", "all"):
        rows.append(("project-" + access, "project trips, %s" % access,
                     [cell((r.get("project_by_access") or {}).get(access), "%.0f") for r in runs]))
    return rows


def compare(uncalibrated, calibrated, truth_json, override):
    """The side-by-side table: uncalibrated, calibrated and truth."""
    print("| figure | uncalibrated | calibrated | truth |")
    print("| --- | ---: | ---: | ---: |")
    for _, label, cells in compare_rows(uncalibrated, calibrated, truth_json, override):
        print("| %s | %s |" % (label, " | ".join(cells)))


def keep_comparison(path, project):
    """The side-by-side figures as keys "cmp-ROW-COLUMN", when the project
    holds its uncalibrated run and its calibrated constants and the sample's
    truth of its size is at hand."""
    uncalibrated = os.path.join(project, "Scratch", "Uncalibrated-Results.prn")
    override = os.path.join(project, "Inputs", "TARVOOverride.ctl")
    truths = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "truth", size + ".json")
              for size in ("full", "small")]
    if not (os.path.exists(uncalibrated) and os.path.exists(override)):
        return
    import json
    stations = len(checks._station_counts(open(path, encoding="latin-1").read().splitlines()))
    for truth in truths:
        # the truth whose counted stations are the project's
        if os.path.exists(truth) and len(json.load(open(truth))["stations"]) == stations:
            for key, _, cells in compare_rows(uncalibrated, path, truth, override):
                for column, value in zip(("uncalibrated", "calibrated", "truth"), cells):
                    keep("cmp-%s-%s" % (key, column), value)
            return


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) == 5 and args[0] == "--compare":
        compare(*args[1:])
        sys.exit(0)
    run = keyed if args[:1] == ["--keys"] else main
    args = args[1:] if run is keyed else args
    if len(args) != 1:
        sys.exit(__doc__)
    run(glob.glob(args[0])[0] if glob.glob(args[0]) else args[0])
