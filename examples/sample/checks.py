"""Self-check of a generated sample project: every file parses in the layout
its reader expects, and the files agree with each other.  Below them, the
planner's checks of a run's results report that check_report.py calls."""

import csv
import filecmp
import glob
import math
import os
import re
import subprocess
import sys

import shapefile as shp
from region import ll2d, point_in_ring

CHECKS_RUN = [0]


class Checker:
    def __init__(self):
        self.problems = []

    def check(self, condition, message):
        CHECKS_RUN[0] += 1
        if not condition:
            self.problems.append(message)
        return condition


def _lines(path):
    data = open(path, "rb").read()
    return data.decode("latin-1").split("\r\n")[:-1] if data.endswith(b"\r\n") else None


def check_layer(c, stem, shape_type, required, count=None):
    try:
        stype, shapes = shp.read_layer(stem)
        fields, rows = shp.read_dbf(stem + ".dbf")
    except (OSError, shp.LayerError) as e:
        c.check(False, "%s: %s" % (stem, e))
        return [], [], []
    name = os.path.basename(stem)
    c.check(stype == shape_type, "%s: shape type %d, expected %d" % (name, stype, shape_type))
    c.check(len(shapes) == len(rows), "%s: %d shapes but %d dBASE records" % (name, len(shapes), len(rows)))
    if count is not None:
        c.check(len(rows) == count, "%s: %d records, expected %d" % (name, len(rows), count))
    names = [f[0] for f in fields]
    for r in required:
        c.check(r in names, "%s: no field %s" % (name, r))
    for k, (box, parts, pts) in enumerate(shapes):
        if shape_type == shp.POLYGON and not (pts and pts[0] == pts[-1]):
            c.check(False, "%s: record %d is not a closed ring" % (name, k + 1))
            break
    return fields, rows, shapes


def check_ctpp(c, inputs, summary, tracts):
    p3 = _lines(inputs + "CA_ctpp3_sumlv140.dat")
    if not c.check(p3 is not None, "CTPP Part 3 table: not CR LF text"):
        return
    c.check(all(len(line) == 1990 for line in p3), "CTPP Part 3 table: a line is not 1990 columns")
    c.check(len(p3) == summary["census_flow_lines"], "CTPP Part 3 table: line count differs from the flows drawn")
    jobs, workers = {}, {}
    for line in p3:
        try:
            val = [int(line[99 + 9 * n: 108 + 9 * n]) for n in range(32)]
            mtt = [int(line[918 + 9 * n: 927 + 9 * n]) for n in range(32)]
            att = [int(line[1638 + 11 * n: 1649 + 11 * n]) for n in range(32)]
            res = (int(line[12:18]), line[35:42].strip())
            work = (int(line[50:56]), line[73:80].strip())
        except ValueError:
            c.check(False, "CTPP Part 3 table: a number field does not read in line " + line[:60].strip())
            return
        rows = [val[8 * r: 8 * r + 8] for r in range(4)]
        ok = all(rows[r][0] == sum(rows[r][1:]) for r in range(4)) and all(
            rows[0][m] == rows[1][m] + rows[2][m] + rows[3][m] for m in range(8))
        # aggregate / mean time of row 1 gives the workers back (means columns 2-7)
        for m in range(1, 7):
            if mtt[4 * m]:
                ok = ok and att[4 * m] * 10 == rows[0][m] * mtt[4 * m]
        if not c.check(ok, "CTPP Part 3 table: inconsistent worker table in line " + line[:60].strip()):
            return
        workers[res] = workers.get(res, 0) + rows[0][0]
        jobs[work] = jobs.get(work, 0) + rows[0][0]
    district = _lines(inputs + "TR_District.ASC")
    if district is not None:
        check_downtown_flows(c, p3, district)
        check_transit_by_cars(c, p3, district)
    p1 = _lines(inputs + "CA_ctpp1_t030_t046.dat")
    p2 = _lines(inputs + "CA_ctpp2_t001_t017.dat")
    if not c.check(p1 is not None and p2 is not None, "CTPP Part 1/2 tables: not CR LF text"):
        return
    try:
        _check_parts_1_2(c, p1, p2, workers, jobs, tracts)
    except ValueError:
        c.check(False, "CTPP Part 1/2 tables: a number field does not read")


# Every tract sends commuters downtown, as the gravity pull of its jobs does
# (the far west beyond the county line about 1 %, which the census's
# rounding may show as 4 commuters of 560; the far north and south 2-4 %):
# a tract of this many commuters at least DOWNTOWN_SHARE of them.  A table
# cut to each tract's strongest workplaces had outer tracts without one
# downtown commuter, and stations out there without riders downtown.
DOWNTOWN_MIN_COMMUTERS = 200
DOWNTOWN_SHARE = 0.005


def _districts(district_lines):
    """The district table's tracts: tract -> district."""
    return {line[18:30].strip(): int(line[30:33]) for line in district_lines}


def _residence(line):
    """A flow line's residence tract as the district table keys it."""
    return "%05d%s" % (int(line[12:18]), line[35:42].strip())


def _workplace(line):
    """A flow line's workplace tract as the district table keys it."""
    return "%05d%s" % (int(line[50:56]), line[73:80].strip())


def check_downtown_flows(c, p3, district_lines):
    """Each tract's share of commuters (workers less those at home) to the
    downtown district, district 1 of the district table."""
    district = _districts(district_lines)
    commuters, downtown = {}, {}
    for line in p3:
        res, work = _residence(line), _workplace(line)
        if res not in district:
            continue
        n = int(line[99:108]) - int(line[162:171])
        commuters[res] = commuters.get(res, 0) + n
        if district.get(work) == 1:
            downtown[res] = downtown.get(res, 0) + n
    short = sorted(res for res, n in commuters.items()
                   if n >= DOWNTOWN_MIN_COMMUTERS and downtown.get(res, 0) < DOWNTOWN_SHARE * n)
    c.check(not short, "CTPP Part 3 table: %d tracts send under %.1f %% of their commuters downtown (%s)"
            % (len(short), 100 * DOWNTOWN_SHARE, ", ".join(short[:5])))


# Every district's commuters of each car class ride transit about as the
# region's do: a district and car class of this many commuters publishes at
# least this part of the region's transit share of the class.  Splitting
# each flow by largest remainders published no 2+-car transit commuter in
# a whole suburb, and the model's district calibration took that for a
# market without them.
TRANSIT_MIN_COMMUTERS = 2000
TRANSIT_SHARE_PART = 1.0 / 3.0


def check_transit_by_cars(c, p3, district_lines):
    """Transit (bus and rail) commuters of each residence district by cars
    available (rows 0, 1 and 2+ of the flow lines) against the region's."""
    district = _districts(district_lines)
    commuters, transit = {}, {}
    for line in p3:
        d = district.get(_residence(line))
        if d is None:
            continue
        for v in range(1, 4):
            cell = [int(line[99 + 9 * (8 * v + m): 108 + 9 * (8 * v + m)]) for m in range(8)]
            commuters[d, v] = commuters.get((d, v), 0) + cell[0] - cell[7]
            transit[d, v] = transit.get((d, v), 0) + cell[4] + cell[5]
    short = []
    for v in range(1, 4):
        cells = [k for k in commuters if k[1] == v]
        region = sum(transit[k] for k in cells) / max(1, sum(commuters[k] for k in cells))
        short += ["district %d, %s cars: %.2f %% (region %.2f %%)"
                  % (d, ("0", "1", "2+")[v - 1], 100.0 * transit[d, v] / commuters[d, v], 100.0 * region)
                  for d, _ in sorted(cells) if commuters[d, v] >= TRANSIT_MIN_COMMUTERS
                  and transit[d, v] < TRANSIT_SHARE_PART * region * commuters[d, v]]
    c.check(not short, "CTPP Part 3 table: transit commuters far below the region's share in %s" % "; ".join(short))


def _check_parts_1_2(c, p1, p2, workers, jobs, tracts):
    # the study area's tracts: CTPP Part 1 workers and Part 2 jobs are the sums of their flows
    seen1, seen2 = 0, 0
    for line in p1:
        key = (int(line[8:14]), line[31:38].strip())
        if line[5:8] == "140" and key in tracts:
            seen1 += 1
            c.check(int(line[4103:4112]) == workers.get(key, 0), "CTPP Part 1 table: workers of %s differ from its flows" % (key,))
    for line in p2:
        key = (int(line[8:14]), line[31:38].strip())
        if line[5:8] == "140" and key in tracts:
            seen2 += 1
            c.check(int(line[440:449]) == jobs.get(key, 0), "CTPP Part 2 table: workers at %s differ from flows to it" % (key,))
    c.check(seen1 == seen2 == len(tracts), "CTPP Part 1/2 tables: %d and %d tract lines for %d tracts" % (seen1, seen2, len(tracts)))


def _read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def check_feed(c, folder):
    name = os.path.basename(folder.rstrip("/"))
    routes = {r["route_id"]: r for r in _read_csv(folder + "routes.txt")}
    stops = {s["stop_id"]: s for s in _read_csv(folder + "stops.txt")}
    services = {r["service_id"] for r in _read_csv(folder + "calendar.txt")}
    trips = {}
    for t in _read_csv(folder + "trips.txt"):
        c.check(t["route_id"] in routes, "%s: trip %s names an unknown route" % (name, t["trip_id"]))
        c.check(t["service_id"] in services, "%s: trip %s names an unknown service" % (name, t["trip_id"]))
        trips[t["trip_id"]] = t
    last = {}
    bad = 0
    weekday_first, weekday_last = 24 * 60, 0
    for st in _read_csv(folder + "stop_times.txt"):
        trip, stop = st["trip_id"], st["stop_id"]
        if trip not in trips or stop not in stops:
            bad += 1
            continue
        h, m, s = (int(x) for x in st["departure_time"].split(":"))
        t = h * 60 + m + s / 60
        seq = int(st["stop_sequence"])
        if trip in last and (seq <= last[trip][0] or t < last[trip][1]):
            bad += 1
        last[trip] = (seq, t)
        if trips[trip]["service_id"] == "WKDY":
            weekday_first, weekday_last = min(weekday_first, t), max(weekday_last, t)
    c.check(bad == 0, "%s: %d stop times name unknown trips or stops or go backwards" % (name, bad))
    c.check(set(last) == set(trips), "%s: a trip has no stop times" % name)
    c.check(weekday_first <= 6 * 60 and weekday_last >= 22 * 60,
            "%s: weekday service runs only %.0f to %.0f minutes" % (name, weekday_first, weekday_last))
    if os.path.exists(folder + "pnr.txt"):
        lots = _read_csv(folder + "pnr.txt")
        c.check(lots and all(k in lots[0] for k in ("PNRName", "Latitude", "Longitude", "PNRType")),
                "%s: pnr.txt lacks a required column" % name)
    if os.path.exists(folder + "editlist.txt"):
        lines = open(folder + "editlist.txt").read().splitlines()
        c.check(lines[0].upper().startswith("COMMAND"), "%s: edit list has no header record" % name)
        for line in lines[1:]:
            if line.startswith("!"):
                continue
            fields = line.split(",")
            if fields[0].upper() == "EXCLUDEROUTE":
                c.check(fields[1] in routes, "%s: edit list excludes unknown route %s" % (name, fields[1]))
    return stops


def check_group_sides(c, inp, station_rows, names):
    """A rail line's stations on one side of downtown share one station group,
    and the two sides have groups of their own: the groups are the line's
    branches, whatever the stations' coordinates."""
    group_of = {}
    for row in station_rows:
        for k in range(1, 5):
            stop = row[names.index("STOP_ID%d" % k)]
            if stop:
                group_of[stop] = row[names.index("GRP_NAME")]
    for folder, suffix in (("Exist", "A"), ("Project", "P")):
        trips = {t["trip_id"]: t["route_id"] for t in _read_csv(inp + folder + "/trips.txt")}
        routes = {r["route_id"] for r in _read_csv(inp + folder + "/routes.txt") if r["route_type"] == "0"}
        sequences = {}
        for st in _read_csv(inp + folder + "/stop_times.txt"):
            route = trips.get(st["trip_id"])
            if route in routes and (route not in sequences or sequences[route][0] == st["trip_id"]):
                sequences.setdefault(route, (st["trip_id"], []))[1].append(st["stop_id"] + "&" + suffix)
        for route, (_, stops) in sequences.items():
            downtown = next((k for k, s in enumerate(stops) if group_of.get(s) == "CBD"), None)
            if downtown is None:
                continue
            sides = [{group_of[s] for s in part if s in group_of} for part in (stops[:downtown], stops[downtown + 1:])]
            for side in sides:
                c.check(len(side) <= 1, "route %s: the stations on one side of downtown are in groups %s"
                        % (route, ", ".join(sorted(side))))
            c.check(not (sides[0] & sides[1]), "route %s: group %s lies on both sides of downtown"
                    % (route, ", ".join(sorted(sides[0] & sides[1]))))


def check_station_zones(c, tract_shapes, station_rows, station_shapes, names):
    """The zone holding a station has its centre (the centre of its box, as
    the station-buffer tool writes it) nearer to that station than to any
    other: the path search boards a zone's walkers at the station cheapest
    to walk to, so a station whose own zone lies nearer its neighbour gets no
    walk riders."""
    points = [shape[2][0] for shape in station_shapes]
    for row, (lon, lat) in zip(station_rows, points):
        holding = next((box for box, _, pts in tract_shapes if point_in_ring(lon, lat, pts)), None)
        if not c.check(holding is not None, "station %s: no tract holds it" % row[names.index("STAT_CODE")]):
            continue
        clon, clat = (holding[0] + holding[2]) / 2.0, (holding[1] + holding[3]) / 2.0
        own = ll2d(clat, clon, lat, lon)
        nearer = [other for other, (olon, olat) in zip(station_rows, points)
                  if ll2d(clat, clon, olat, olon) < own - 1e-6]
        c.check(not nearer, "station %s: the centre of its zone lies nearer to station %s"
                % (row[names.index("STAT_CODE")], ", ".join(o[names.index("STAT_CODE")] for o in nearer[:3])))


def guarded(c, what, fn, *args):
    """Runs one section; a file too malformed to parse is reported, not a crash."""
    try:
        return fn(*args)
    except (OSError, KeyError, ValueError, IndexError, TypeError) as e:
        c.check(False, "%s: cannot be read (%s: %s)" % (what, type(e).__name__, e))
        return None


def check_project(project, summary):
    c = Checker()
    guarded(c, "project", _check_project, c, project, summary)
    return c.problems


def _check_project(c, project, summary):
    inp = project + "Inputs/"
    params = _lines(project + "SampleMetro.ctl")
    if c.check(params is not None, "parameter file: not CR LF text"):
        c.check(len(params) == 679, "parameter file: %d lines, not 679" % len(params))
        keys = [line.split("=", 1)[0] for line in params]
        c.check(len(set(keys)) == len(keys), "parameter file: a key occurs twice")
        c.check(any(re.fullmatch(r"UNLLNKRATIO= +\d\.\d{4}", line) and len(line) == 22 for line in params),
                "parameter file: numbers not in the editor's form")

    _, tract_rows, tract_shapes = check_layer(c, inp + "TR06_d00", shp.POLYGON,
                                   ["STATE", "COUNTY", "TRACT", "LSAD", "LSAD_TRANS", "POP2000", "EMP2000"],
                                   summary["tracts"] + summary.get("special_zones", 0))
    check_layer(c, inp + "CensusBlocks_CA", shp.POLYGON, ["STATE", "COUNTY", "TRACT", "BLOCK"], summary["blocks"])
    agency_fields, agency_rows, _ = check_layer(c, inp + "MPO6921TAZPopEmp", shp.POLYGON,
                                                ["TAZ", "POP00", "EMP00", "POP20", "EMP20", "POP28", "EMP28",
                                                 "POP38", "EMP38", "POP48", "EMP48"], summary["agency_zones"])
    station_fields, station_rows, station_shapes = check_layer(
        c, inp + "TARVOStations", shp.POINT,
        ["TARVOTYPE", "STATIONSEQ", "STATION", "STAT_CODE", "STAT_GRP", "GRP_NAME", "DAILYBOARD",
         "STOP_ID1", "STOP_ID2", "STOP_ID3", "STOP_ID4", "NEWSTATION", "FAREZONE"], summary["stations"])
    c.check(all(f[2] == 25 for f in station_fields if f[0].startswith("STOP_ID")),
            "station shapefile: stop id fields are not 25 wide")

    guarded(c, "census tables", check_ctpp, c, inp, summary,
            {(6000 + int(r[1]), r[2]) for r in tract_rows if not r[2].startswith("$")})

    feed_stops = {}
    for folder, suffix in (("Exist", None), ("NoBuild", None), ("Build", "A"), ("Project", "P")):
        stops = guarded(c, "GTFS feed " + folder, check_feed, c, inp + folder + "/") or {}
        if suffix:
            feed_stops[suffix] = stops
    # every station's stop ids name a stop of the feed with that suffix
    names = [f[0] for f in station_fields]
    for row in station_rows:
        for k in range(1, 5):
            sid = row[names.index("STOP_ID%d" % k)]
            if sid:
                stop, _, suffix = sid.partition("&")
                c.check(stop in feed_stops.get(suffix, {}), "station %s: stop %s not in its feed" % (row[3], sid))

    guarded(c, "station groups", check_group_sides, c, inp, station_rows, names)
    guarded(c, "station zones", check_station_zones, c, tract_shapes, station_rows, station_shapes, names)

    # every route count names an existing route as the model's trip lists do: the id, "&" and the suffix
    routes = {r["route_id"] for r in _read_csv(inp + "Exist/routes.txt")}
    counts = _read_csv(inp + "Route_Counts.txt")
    c.check(bool(counts), "route counts: no records")
    for r in counts:
        route, amp, suffix = r["ROUTE_ID"].partition("&")
        c.check(amp and suffix == "A" and route in routes, "route counts: %s is not an existing route id&A" % r["ROUTE_ID"])
    # the counts agree with each other as counts of one region do: the rail
    # stations' boardings with the rail routes' counts; the boarding target is
    # the routes' counts summed, as a planner sets it
    rail = sum(float(r["RIDERSHIP"]) for r in counts if r["GROUP_NAME"] == "Rail")
    stations = sum(float(row[names.index("DAILYBOARD")]) for row in station_rows if float(row[names.index("NEWSTATION")]) == 0)
    c.check(rail > 0 and abs(stations / rail - 1) <= 0.1,
            "counts: the rail stations count %.0f boardings, the rail routes %.0f" % (stations, rail))
    target = float(dict(line.split("=", 1) for line in _lines(inp + "TARVOYearDef.ctl")[1:])["YRRIDERS"])
    every = sum(float(r["RIDERSHIP"]) for r in counts)
    c.check(target == every, "counts: the boarding target is %.0f, the routes count %.0f" % (target, every))

    district = _lines(inp + "TR_District.ASC")
    if c.check(district is not None, "district table: not CR LF text"):
        c.check(all(len(line) == 95 for line in district), "district table: a record is not 95 columns")
        # every zone of the tract layer, special zones ("$" codes) included
        tract_keys = {("06" + r[1] + r[2]).ljust(12) for r in tract_rows}
        c.check({line[18:30] for line in district} == tract_keys, "district table: keys differ from the tracts")
        c.check(all(1 <= int(line[30:33]) <= 98 for line in district), "district table: a district outside 1-98")
        c.check(sum(1 for line in district if line[:18].strip()) >= 10, "district table: fewer than 10 named districts")

    n = summary["agency_zones"]
    lines = _lines(inp + "TARVO_PATH_Auto_Skim.csv")
    if c.check(lines is not None and len(lines) == n * n, "auto skim: not one line per agency zone pair"):
        taz = {int(r[0]) for r in agency_rows}
        sample = lines[:: max(1, len(lines) // 500)]
        c.check(all(len(line.split(",")) == 10 for line in sample), "auto skim: a line has not 10 values")
        c.check(all(int(line.split(",")[0]) in taz and int(line.split(",")[1]) in taz for line in sample),
                "auto skim: a zone number is not an agency zone")

    special = _read_csv(inp + "TARVO_Imported_Trip_Tables.csv")
    keys = {"06" + r[1] + r[2] for r in tract_rows}
    c.check(special and len(special[0]) == 74, "special markets: header has not 74 columns")
    c.check(all(s["PRODZONE"] in keys and s["ATTRZONE"] in keys for s in special),
            "special markets: a zone key is not a tract")
    c.check(all(float(s["CURR-0CAR-HBO-TRN"]) <= float(s["CURR-0CAR-HBO-TOT"]) for s in special),
            "special markets: transit trips above total trips")

    penalty = _lines(project + "OutputData/STOP_Project_Penalty.txt")
    c.check(penalty is not None and len(penalty[0].split(",")) == 13, "project penalty file: header has not 13 columns")

    # control files: every feed folder they name exists and every part has its file
    parts = sorted(glob.glob(project + "Scratch/Skednet*.ctl"))
    c.check(len(parts) == 18, "control files: %d path-builder files, not 18" % len(parts))
    for path in parts:
        for line in _lines(path):
            if line.startswith("GTFRoot="):
                c.check(os.path.isdir(line[8:]), "%s: feed folder %s missing" % (os.path.basename(path), line[8:]))
    env = dict(line.split("=", 1) for line in _lines(project + "Scratch/sample_environment.txt"))
    for name in ("TARVOZoneFile1", "TARVOStationFile", "TARVOMPOZoneFile", "TARVOBlockFile1", "TARVOAutoSkimFile"):
        c.check(os.path.exists(env.get(name, "")), "environment: %s names a missing file" % name)
    for name in ("Cenflow.ctl", "GrowCtl1.ctl", "GrowCtlS3.ctl", "TARVOCtl.ctl"):
        c.check(os.path.exists(project + "Scratch/" + name), "control files: %s missing" % name)


def check_deterministic(generator, tmp, seed, config="sample"):
    """Two small projects from one seed, made by processes with different string
    hashing, hold identical inputs (the control files differ only by folder)."""
    c = Checker()
    folders = []
    for n in (1, 2):
        folder = os.path.join(tmp, "same-seed-%d" % n)
        env = dict(os.environ, PYTHONHASHSEED=str(n))
        subprocess.run([sys.executable, generator, "--size", "small", "--seed", str(seed), "--config", config, folder],
                       check=True, env=env, stdout=subprocess.DEVNULL)
        folders.append(folder)
    differ = []
    for root, _, files in os.walk(os.path.join(folders[0], "Inputs")):
        for name in files:
            a = os.path.join(root, name)
            b = os.path.join(folders[1], os.path.relpath(a, folders[0]))
            if not (os.path.exists(b) and filecmp.cmp(a, b, shallow=False)):
                differ.append(os.path.relpath(a, folders[0]))
    c.check(not differ, "the same seed gave different files: " + ", ".join(sorted(differ)[:5]))
    return c.problems


# ---------------------------------------------------- planner's checks of a run
# The checks a planner makes of a run's results report before trusting it,
# beside those of check_report.py, which calls them.  Each gives a figure, its
# range and the reason for the range to the planner's list (check_report.Planner).

def _line_at(lines, text):
    """Index of the first line holding text; past the end when none does."""
    return next((i for i, l in enumerate(lines) if text in l), len(lines))


def _station_table(lines):
    """Table 9.01 (all transit, all households): the numbers of each station
    row by its first stop id: WLK, KNR, PNR, XFR and ALL of the existing,
    no-build and build scenarios."""
    rows = {}
    for line in lines[_line_at(lines, "AVG WEEKDAY STATION UTILIZATION (All Transit/All car HH)"):]:
        if line.startswith("====") and rows:
            break
        stop = line[:25].strip()
        values = line[46:].split()
        if "&" in stop and len(values) == 15:
            rows[stop] = [float(v) for v in values]
    return rows


def _station_counts(lines):
    """Table 1.02: each station's count by its first stop id (stations without a count left out)."""
    counts = {}
    for line in lines[_line_at(lines, "Station Listing for Scenario") + 3:]:
        if line.startswith("===="):
            break
        try:
            count = float(line[74:85])
        except ValueError:
            continue
        if count > 0:
            counts[line[132:157].strip()] = count
    return counts


# Station-level fit of the calibrated existing year.  FHWA's Travel Model
# Validation and Reasonableness Checking Manual (second edition, 2010) has a
# base year's modelled transit boardings compared with counts at several
# levels (region, line or line group and, for rail, station), allowing wider
# differences where volumes are small; it sets no single figure for stations.
# The band and ranges here are ours, chosen in that spirit for a base year
# the station-group calibration has been run on: three quarters of the
# counted stations within half to twice their count, and boardings off their
# counts by at most a quarter weighted by the counts (the sum of
# |model - count| over the sum of the counts).
STATION_BAND = (0.5, 2.0)
STATION_SHARE_IN_BAND = 0.75
STATION_WEIGHTED_ERROR = 0.25


def station_fit(plan, lines):
    counts, model = _station_counts(lines), _station_table(lines)
    pairs = [(model[s][4], c) for s, c in counts.items() if s in model]
    if not pairs:
        plan.within("counted stations within half to twice their count", None, 0, 1, "no station counts or loads")
        return
    low, high = STATION_BAND
    inside = sum(1 for m, c in pairs if low * c <= m <= high * c)
    plan.within(f"share of the {len(pairs)} counted stations within half to twice their count, existing",
                inside / len(pairs), STATION_SHARE_IN_BAND, 1.0,
                "a calibrated base year reproduces its stations' counts, not only their groups'")
    plan.within("count-weighted error of the counted stations' boardings, existing",
                sum(abs(m - c) for m, c in pairs) / sum(c for _, c in pairs), 0.0, STATION_WEIGHTED_ERROR,
                "the counted stations' boardings off their counts by at most a quarter, weighted by the counts")


def fixed_table(path_stem):
    """Rows of a fixed-column table as dictionaries of text fields, by its
    dictionary; none when the table or its dictionary is missing."""
    import calibrate
    try:
        return calibrate.command.fixed_table(path_stem)
    except calibrate.command.Failure:
        return []


def _miles(lat1, lon1, lat2, lon2):
    """Great-circle miles, as the path builder measures walks."""
    p1, p2, dl = math.radians(lat1), math.radians(lat2), math.radians(lon2 - lon1)
    c = math.sin(p1) * math.sin(p2) + math.cos(p1) * math.cos(p2) * math.cos(dl)
    return 3963.0 * math.acos(max(-1.0, min(1.0, c)))


# A station is walkable when the zones whose centre lies within the walk
# limit of it hold at least this many residents: below that, a day's walk
# riders may round to none.
WALKABLE_RESIDENTS = 1000


def walk_limit_of(project):
    """The walk limit of the path builder's first part (miles)."""
    walk_limit = 1.0
    ctl = os.path.join(project, "Scratch", "Skednet01.ctl")
    if os.path.exists(ctl):
        with open(ctl, encoding="latin-1") as f:
            for line in f.read().splitlines():
                if line.upper().startswith("WALKLIMIT="):
                    walk_limit = float(line.split("=", 1)[1])
    return walk_limit


def stations_without_walkers(lines, project):
    """The build-year stations with riders but no walk boardings, each with
    the residents of the zones whose centre lies within the walk limit of it,
    and the number of walkable stations with riders (WALKABLE_RESIDENTS or
    more); None without a zone table, station table or station loads.  The
    zone centres and residents and the stations are the zone tools' tables."""
    out = os.path.join(project, "OutputData")
    zone_stem = next((p[:-4] for p in glob.glob(os.path.join(out, "*_ZoneData.*")) if p[-4:].lower() == ".asc"), None)
    zones = [(float(z["YCOORD2"]), float(z["XCOORD2"]), float(z["ZonePop"])) for z in fixed_table(zone_stem)] \
        if zone_stem else []
    stations = fixed_table(os.path.join(out, "StationData"))
    table = _station_table(lines)
    if not zones or not stations or not table:
        return None
    walk_limit = walk_limit_of(project)
    walkable, missing = 0, []
    for s in stations:
        stop = s["GTFS_STOPID1"].strip()
        # a station without riders of any kind is not served (a build without the project)
        if stop not in table or table[stop][14] <= 0:
            continue
        lat, lon = float(s["YCOORD2"]), float(s["XCOORD2"])
        residents = sum(pop for y, x, pop in zones if _miles(lat, lon, y, x) <= walk_limit)
        walkable += residents >= WALKABLE_RESIDENTS
        if table[stop][10] <= 0:
            missing.append((stop, residents))
    return walk_limit, walkable, missing


def walk_boardings(plan, lines, project):
    """Every walkable build-year station with riders has walk riders."""
    found = stations_without_walkers(lines, project)
    if found is None:
        plan.within("walkable build-year stations with riders but no walk boardings", None, 0, 0,
                    "no zone table, station table or station loads")
        return
    walk_limit, walkable, missing = found
    walkable_missing = [stop for stop, residents in missing if residents >= WALKABLE_RESIDENTS]
    others = [stop for stop, residents in missing if residents < WALKABLE_RESIDENTS]
    plan.within(f"walkable build-year stations with riders but no walk boardings, of {walkable}"
                + (" (%s)" % ", ".join(walkable_missing[:8]) if walkable_missing else "")
                + (f" (and {len(others)} with fewer residents within the limit: {', '.join(others[:8])})"
                   if others else ""),
                len(walkable_missing), 0, 0,
                f"a station with {WALKABLE_RESIDENTS:,} residents or more in zones within the {walk_limit:.1f}-mile "
                "walk limit has riders who walk to it")


def census_jobs_by_district(plan, lines):
    """Table 12.01: the census's workers at the workplace against the agency's
    jobs of the census year, district by district (districts holding at least
    2 % of the jobs): two counts of the same jobs, which differ by definition
    (several jobs a worker, the self-employed), not by a factor."""
    at = _line_at(lines, "SUMMARY OF DISTRICT LEVEL CTPP, POPULATION, AND EMPLOYMENT")
    rows = []
    for line in lines[at:at + 40]:
        if line.startswith("Total "):
            break
        values = line[9:].split()
        if re.match(r" *\d+-", line) and len(values) >= 7:
            rows.append((line[:9].strip(), float(values[1]), float(values[6])))
    jobs = sum(agency for _, _, agency in rows)
    off = [name for name, census, agency in rows
           if agency >= 0.02 * jobs and not 0.75 <= census / agency <= 1.0 / 0.75]
    plan.within("districts whose census jobs differ from the agency's by more than a quarter"
                + (" (%s)" % ", ".join(off) if off else ""), len(off) if rows else None, 0, 0,
                "the census's workers at the workplace and the agency's jobs count the same jobs")


def _existing_person_trips(lines):
    for i, line in enumerate(lines):
        if ("WEEKDAY PERSON TRIPS (Person Trip Input" in line and i + 3 < len(lines)
                and "EXISTING" in lines[i + 1] and lines[i + 2].strip() == "All Purposes All car HH"):
            for row in lines[i + 3:i + 30]:
                if row.startswith("Total"):
                    return float(row.split()[-1])
    return None


def _existing_population(lines):
    """Table 12.01: the agency's population of the existing year, all districts."""
    at = _line_at(lines, "SUMMARY OF DISTRICT LEVEL CTPP, POPULATION, AND EMPLOYMENT")
    for line in lines[at:at + 40]:
        if line.startswith("Total "):
            return float(line.split()[4])
    return None


def person_trips_per_resident(plan, lines):
    trips, residents = _existing_person_trips(lines), _existing_population(lines)
    plan.within("person trips a resident a day, existing", trips / residents if trips and residents else None,
                3.0, 5.0, "household travel surveys give 3.5 to 4.5 trips a person a day")
