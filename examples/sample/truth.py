#!/usr/bin/env python3
"""The sample's hidden truth: the settings its counts and its on-board survey
come from, kept out of the project folder.

The sample is a synthetic region, so what is "observed" in it is drawn from
the same model, run once with settings that the sample's parameter file does
not hold:

- access constants by purpose and cars of the household (kiss-and-ride and
  park-and-ride against walk), drawn from HIDDEN_RANGES, which give access
  shares of the kind US on-board surveys report (examples/README.md names
  the sources);
- district effects: the transit trips produced in each district times a
  factor within 1 -/+ DISTRICT_EFFECT.  They act through the model's own
  district calibration: the production-district factors scale its goals,
  the census's transit trips, and the truth run calibrates its production
  districts as well as its attraction districts to them, so that its trips
  by production district are the census's pattern times the effects, every
  purpose (truth_control).  The census the project reads does not carry
  them; only the counts and the survey do;
- station effects: the trips boarding at each existing station times a
  factor within 1 -/+ STATION_EFFECT (what a station's surroundings do that
  the model does not see): the station's boardings, its rail line's and the
  survey's trips of the rail paths boarding there carry them.

The truth run has no group calibration and no boarding target; its level
is the census's own (truth_control), so that it does not depend on the
targets that the last truth's counts gave the project.  From it come the
existing year's boardings by route and by station with the station
effects, which the generator counts, each with its own counting error (the
boarding target is the route counts' sum), and an on-board survey of the
existing year: a share (SURVEY_RATES) of its linked transit trips with the
station effects, drawn zone pair by zone pair, by path, access mode, cars
and purpose, with its boarding and alighting station for the rail paths.

This runs the model of a completed sample project once more with the hidden
settings (its report and outputs replace the project's) and writes what it
drew into examples/sample/truth/ for the generator:

    examples/run-sample --no-build build/sample-project
    python3 examples/sample/truth.py build build/sample-project full

A change of the region, its networks or the model moves the truth: run this
again for both sizes and commit what it writes.
"""
import json
import math
import os
import random
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import calibrate   # noqa: E402
import survey      # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TRUTH_FOLDER = os.path.join(HERE, "truth")

SEED = 4127
# Access constants (utility units, walk access 0) by cars of the household
# (0, 1, 2+): (low, high) of the uniform draw, one draw per purpose.
HIDDEN_RANGES = {
    "KKNR": {1: (-2.20, -1.90), 2: (-1.90, -1.60), 3: (-1.70, -1.40)},
    "KPNR": {1: (-2.60, -2.30), 2: (-1.10, -0.80), 3: (-0.55, -0.25)},
}
DISTRICTS = range(1, 13)
DISTRICT_EFFECT = 0.30
STATION_EFFECT = 0.25
# The survey's share of the existing year's linked trips.  The small
# region's is twice the full one's: its thinnest car class to fit alone,
# park-and-ride of households without a car (about 2 % of some 700
# respondents at a tenth), then held 16 respondents against the 16.4 that
# the calibration command's bound on a constant's standard error (0.25)
# asks, and fell to the whole survey's share by the draw.
SURVEY_RATES = {"full": 0.10, "small": 0.20}


def survey_rate(size):
    return SURVEY_RATES[size]
PURPOSES = ("HBW", "HBO", "NHB")
# The model's built-in shares of the linked transit trips by purpose, with
# which it infers the purposes' targets from a boarding target.
WORK_SHARE = 0.527
PURPOSE_SHARES = {"HBW": WORK_SHARE, "HBO": (1 - WORK_SHARE) * 0.751, "NHB": (1 - WORK_SHARE) * 0.249}
CONSTANT_KEYS = ("KWLK", "KKNR", "KPNR", "KAUTO", "KWALKMODE")


def existing_station_codes():
    import inputs
    import transit
    return sorted(s.code for s in inputs.stations_of(transit.Network()) if not s.new)


def hidden_settings(seed=SEED):
    """The hidden settings, the same for every size of the region."""
    rng = random.Random(seed)
    constants = {}
    for key in ("KKNR", "KPNR"):
        for p in (1, 2, 3):
            for o in (1, 2, 3):
                low, high = HIDDEN_RANGES[key][o]
                constants["%s(%d,%d)" % (key, p, o)] = round(rng.uniform(low, high), 3)
    districts = {d: round(rng.uniform(1 - DISTRICT_EFFECT, 1 + DISTRICT_EFFECT), 3) for d in DISTRICTS}
    stations = {c: round(rng.uniform(1 - STATION_EFFECT, 1 + STATION_EFFECT), 3) for c in existing_station_codes()}
    return {"seed": seed, "constants": constants, "districts": districts, "stations": stations}


def override_lines(settings):
    """The hidden settings as model control lines."""
    lines = ["%s=%.3f" % (k, v) for k, v in settings["constants"].items()]
    lines += ["TRANSITTRIPFACTORPDIST(%d)=%.3f" % (d, f) for d, f in settings["districts"].items()]
    return lines


def environment(project):
    env = dict(os.environ)
    with open(os.path.join(project, "Scratch", "sample_environment.txt")) as f:
        for line in f:
            key, sep, value = line.rstrip("\r\n").partition("=")
            if sep:
                env[key] = value
    env["TARVOLogfileDirectory"] = os.path.join(project, "Logfiles") + "/"
    env["TARVO_UI"] = "console"
    return env


def plain_control(text):
    """The project's model control lines with no group calibration and
    without the constants a calibration left in the override file."""
    out = []
    for line in text.split("\n"):
        key = line.split("=", 1)[0].strip().upper().replace(" ", "")
        if re.match(r"(%s)\(" % "|".join(CONSTANT_KEYS), key):
            continue
        if key == "GROUPCALIBRATIONTYPE":
            line = "GroupCalibrationType=01\r"
        out.append(line)
    return "\n".join(out)


def truth_control(text, settings, census_work_trips):
    """The truth run's control lines: the project's, without group
    calibration and the calibrated constants, with the hidden settings.

    The district effects act through the model's own district calibration:
    the production-district factors scale its goals, and the truth run
    calibrates the production side as well as the attraction side (type
    02), so that its transit trips by production district follow the goals.
    Its level is the census's own: the work target is the census's work
    trips by transit at the trip rates (so no factor scales them), and the
    other purposes' targets follow from it by the model's built-in purpose
    shares (PURPOSE_SHARES); there is no boarding target.  The project's
    targets, which come from the last truth's counts, would hold every truth
    to the last one's total."""
    out = []
    for line in plain_control(text).split("\n"):
        key = line.split("=", 1)[0].strip().upper().replace(" ", "")
        if key == "CTPPCALIBRATIONTYPE":
            line = "CTPPCalibrationType=02\r"
        elif key.startswith("TARGET") and (key.endswith("LINKEDTRIPS") or key == "TARGETRIDERSHIP"):
            line = line.split("=", 1)[0] + "=\r"
        out.append(line)
    lines = override_lines(settings) + ["Target%sLinkedTrips=%.2f" % (purpose, census_work_trips * share / WORK_SHARE)
                                        for purpose, share in PURPOSE_SHARES.items()]
    return "\n".join(out).rstrip("\r\n") + "\r\n" + "".join(l + "\r\n" for l in lines)


def census_work_trips(lines):
    """The census's home-based work trips by transit at the trip rates, as a
    report gives them before the model scales them to a work target (they do
    not depend on the targets or the constants)."""
    for line in lines:
        m = re.match(r"JTWTotTemp +([0-9.]+)", line)
        if m:
            return float(m.group(1))
    sys.exit("the project's report gives no census work trips by transit: run the sample first")


# The model's log, found without regard to case as the suite's readers do.
model_log = calibrate.command.model_log


def run_model(build, project, ctl_text, ctl_name):
    """Runs the model on ctl_text, written to Scratch/ctl_name (the menu's own
    control file is left as it is); ends the script when the run fails."""
    ctl = os.path.join(project, "Scratch", ctl_name)
    with open(ctl, "w", newline="") as f:
        f.write(ctl_text)
    log = model_log(project)
    if os.path.exists(log):
        os.remove(log)
    subprocess.run([os.path.join(build, "TARVOCOMPONENTS", "TARVO"), ctl.replace(" ", "?"), "run"], cwd=build,
                   env=environment(project), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    log = model_log(project)
    lines = open(log, encoding="latin-1").read().splitlines() if os.path.exists(log) else []
    if not lines or "TARVO successfully completed" not in lines[-1]:
        sys.exit("the model run on %s did not complete; the end of %s:\n%s" % (ctl, log, "\n".join(lines[-5:])))


def read_table(stem):
    """Rows of a zone-pair output table, by the names of its dictionary."""
    fields = []
    with open(stem + ".dct", encoding="latin-1") as f:
        for line in f.read().splitlines()[2:]:
            parts = line.split(",")
            if len(parts) > 3:
                fields.append((parts[0].strip('"'), parts[1], int(parts[2]) - 1, int(parts[3])))
    with open(stem + ".asc", encoding="latin-1") as f:
        for line in f:
            yield {name: (line[at:at + width] if kind == "C" else float(line[at:at + width]))
                   for name, kind, at, width in fields}


def existing_route_loads(lines):
    """Existing boardings by route (all access modes), from the route utilization table."""
    head = next(i for i, l in enumerate(lines) if "AVG WEEKDAY ROUTE UTILIZATION ZONE BY (PRODUCTION-END)" in l)
    out = {}
    for line in lines[head:]:
        if re.match(r"Total +\d", line):
            break
        m = re.match(r"(\S+)&A +--", line)
        if m:
            values = [float(v) for v in line[line.index("  ", line.index("--")):].split()]
            if values[4] > 0:
                out[m.group(1)] = values[4]
    return out


def existing_station_boardings(lines):
    """Existing boardings by station (all access modes and transfers), by station code."""
    head = next(i for i, l in enumerate(lines) if "AVG WEEKDAY STATION UTILIZATION (All Transit/All car HH)" in l)
    out = {}
    for line in lines[head:]:
        if line.startswith("====") and out:
            break
        m = re.match(r"(\S+)&A +", line)
        if m:
            out[m.group(1)] = float(line[46:].split()[4])
    return out


def zone_places(project):
    """Latitude and longitude of each zone of the district table."""
    places = {}
    with open(os.path.join(project, "Inputs", "TR_District.ASC"), encoding="latin-1") as f:
        for line in f:
            places[line[18:30].strip()] = (float(line[33:53]), float(line[53:73]))
    return places


def station_places():
    """(latitude, longitude, station code) of each existing station."""
    import inputs
    import region
    import transit
    out = []
    for s in inputs.stations_of(transit.Network()):
        if not s.new:
            lon, lat = region.to_lonlat(*s.xy)
            out.append((lat, lon, s.code))
    return out


def station_stops():
    """The survey's stop id of each existing station code."""
    import inputs
    import transit
    return {s.code: s.stop_ids[0] for s in inputs.stations_of(transit.Network()) if not s.new}


def nearest_station(place, stations):
    lat, lon = place
    scale = math.cos(math.radians(lat))
    return min(stations, key=lambda s: (s[0] - lat) ** 2 + ((s[1] - lon) * scale) ** 2)[2]


def poisson(rng, mean):
    # Knuth's method; the means of a zone pair's cells are small
    if mean <= 0:
        return 0
    if mean > 30:
        return max(0, int(round(rng.gauss(mean, math.sqrt(mean)))))
    limit, k, p = math.exp(-mean), 0, 1.0
    while True:
        p *= rng.random()
        if p <= limit:
            return k
        k += 1


def zone_districts(project):
    """The district of each zone of the district table."""
    with open(os.path.join(project, "Inputs", "TR_District.ASC"), encoding="latin-1") as f:
        return {line[18:30].strip(): int(line[30:33]) for line in f if line.strip()}


def existing_trips(stem, project, station_effects):
    """The existing year's linked transit trips of a run, cell by cell:
    (p_zone, a_zone, distance, purpose, cars, path, access, trips, boarding
    station, alighting station), 1-based.  A rail path boards at the rail
    station nearest its production zone and alights at the one nearest its
    attraction zone, and its trips are times the effect of the station it
    boards at (1 for a station without one), so that they are the trips
    behind boardings that carry the station effects."""
    places, stations = zone_places(project), station_places()
    cells = []
    for p, purpose in enumerate(PURPOSES, 1):
        for rec in read_table(stem + purpose + "EXST"):
            pz, az = rec["PZONE"].strip(), rec["AZONE"].strip()
            ends = None
            for o, own in enumerate("012", 1):
                for k, path in enumerate(("RO", "RB", "BO"), 1):
                    for a, acc in enumerate(("WLK", "KNR", "PNR"), 1):
                        trips = rec["%s%s%s%s" % (purpose, acc, own, path)]
                        if trips <= 0:
                            continue
                        board = alight = ""
                        if k < 3 and pz in places and az in places:
                            if ends is None:
                                ends = nearest_station(places[pz], stations), nearest_station(places[az], stations)
                            board, alight = ends
                            trips *= station_effects.get(board, 1.0)
                        cells.append((pz, az, rec["AutoDist"], p, o, k, a, trips, board, alight))
    return cells


def trips_by_district(cells, project):
    """Linked transit trips of trip cells by production district."""
    districts = zone_districts(project)
    out = {}
    for pz, _, _, _, _, _, _, trips, _, _ in cells:
        d = districts.get(pz)
        if d is not None:
            out[d] = out.get(d, 0.0) + trips
    return out


def access_shares(cells):
    """Access shares of trip cells by cars of the household, labelled as the
    report's figures are."""
    labels = {1: "0 car", 2: "1 car", 3: "2+ car", 0: "all"}
    access = {1: "walk", 2: "kiss-and-ride", 3: "park-and-ride"}
    out = {}
    for o, label in labels.items():
        by = {a: sum(c[7] for c in cells if o in (0, c[4]) and c[6] == a) for a in access}
        total = sum(by.values())
        out[label] = {access[a]: v / total for a, v in by.items()} if total else {}
    return out


def draw_survey(cells, seed, rate):
    """Survey respondents of the existing year: (p_zone, a_zone, distance,
    purpose, cars, path, access, respondents, boarding stop, alighting stop):
    a Poisson number at the survey rate of each cell's trips."""
    rng = random.Random(seed + 2)
    stops = station_stops()
    rows = []
    for pz, az, dist, p, o, k, a, trips, board, alight in cells:
        n = poisson(rng, trips * rate)
        if n:
            rows.append((pz, az, dist, p, o, k, a, n, stops.get(board, ""), stops.get(alight, "")))
    return rows


def rail_route_boardings(routes, stations, station_effects):
    """Existing boardings by route with the station effects: a rail route's
    boardings times the boarding-weighted mean effect of its stations (its
    riders board there), a bus route's as modelled."""
    import transit
    network = transit.Network()
    out = dict(routes)
    for line in (network.blue, network.gold):
        codes = [s.id for s in line.stops if s.id in stations]
        modelled = sum(stations[c] for c in codes)
        if line.id in out and modelled > 0:
            out[line.id] *= sum(stations[c] * station_effects.get(c, 1.0) for c in codes) / modelled
    return out


def write_survey_rows(path, rows):
    with open(path, "w", newline="") as f:
        f.write("p_zone,a_zone,distance,purpose,cars,path,access,respondents,boarding,alighting\n")
        for r in rows:
            f.write("%s,%s,%.2f,%d,%d,%d,%d,%d,%s,%s\n" % r)


def read_survey_rows(path):
    rows = []
    with open(path) as f:
        next(f)
        for line in f:
            v = line.rstrip("\n").split(",")
            rows.append((v[0], v[1], float(v[2]), int(v[3]), int(v[4]), int(v[5]), int(v[6]), int(v[7]), v[8], v[9]))
    return rows


def survey_pairs(rows, rate):
    """The survey file's zone pairs: respondents expanded to trips."""
    pairs = {}
    for pz, az, dist, p, o, k, a, n, board, alight in rows:
        pair = pairs.setdefault((pz, az), survey.Pair(pz, az, dist))
        pair.add(k, o, p, a, n / rate, (board, alight) if board else None)
    return [pairs[key] for key in sorted(pairs)]


def truth_path(size):
    return os.path.join(TRUTH_FOLDER, "%s.json" % size), os.path.join(TRUTH_FOLDER, "survey-%s.csv" % size)


def load(size):
    """What the truth holds for a size: its observed boardings and figures."""
    with open(truth_path(size)[0]) as f:
        return json.load(f)


# A survey's share or fitted constant is held to the truth within this many
# of its standard errors (a two-sided 99 % bound): the survey is a sample,
# and a calibration that fits it is as far from the truth as the draw is.
SAMPLING_Z = 2.58


def share_error(n, s):
    """Standard error of a share s among n respondents."""
    return math.sqrt(s * (1.0 - s) / n) if n > 0 else float("inf")


def constant_error(n, s):
    """Standard error of a logit constant fitted to n respondents of whom a
    share s chose the alternative."""
    return 1.0 / math.sqrt(n * s * (1.0 - s)) if n > 0 and 0.0 < s < 1.0 else float("inf")


def respondents_by_class(rows):
    """Respondents of survey rows by (purpose, cars, access), 1-based."""
    out = {}
    for _, _, _, p, o, _, a, n, _, _ in rows:
        out[(p, o, a)] = out.get((p, o, a), 0) + n
    return out


def car_class_shares(respondents):
    """Access shares and respondents of each car class (1-based; 0 for all
    households), over the purposes: cars -> ({access: share}, respondents)."""
    out = {}
    for o in (0, 1, 2, 3):
        by_access = {a: sum(v for (_, c, b), v in respondents.items() if o in (0, c) and b == a) for a in (1, 2, 3)}
        n = sum(by_access.values())
        out[o] = ({a: v / n for a, v in by_access.items()} if n else {}, n)
    return out


def survey_trips(size):
    """The survey's expanded weekday trips by purpose ("HBW", "HBO", "NHB")."""
    rate = survey_rate(size)
    out = dict.fromkeys(PURPOSES, 0.0)
    for row in read_survey_rows(truth_path(size)[1]):
        out[PURPOSES[row[3] - 1]] += row[7] / rate
    return out


def write_project_survey(path, size):
    survey.write_survey(path, survey_pairs(read_survey_rows(truth_path(size)[1]), survey_rate(size)))


def main(argv):
    if len(argv) != 3 or argv[2] not in ("full", "small"):
        sys.exit(__doc__)
    build, project = (os.path.abspath(a) for a in argv[:2])
    size = argv[2]
    import figures

    def report_lines():
        reports = [p for p in os.listdir(os.path.join(project, "Reports")) if p.endswith("Results.prn")]
        if not reports:
            sys.exit("%s holds no model report: run the sample first" % project)
        return reports[0], open(os.path.join(project, "Reports", reports[0]), encoding="latin-1").read().splitlines()

    settings = hidden_settings()
    work_trips = census_work_trips(report_lines()[1])
    with open(os.path.join(project, "Scratch", "TARVOCtl.ctl"), newline="") as f:
        text = truth_control(f.read(), settings, work_trips)
    run_model(build, project, text, "TARVOTruth.ctl")
    report, lines = report_lines()
    effects = settings["stations"]
    modelled_stations = existing_station_boardings(lines)
    stations = {c: v * effects.get(c, 1.0) for c, v in modelled_stations.items()}
    routes = rail_route_boardings(existing_route_loads(lines), modelled_stations, effects)
    cells = existing_trips(os.path.join(project, "OutputData", report[:-len(".prn")]), project, effects)
    rows = draw_survey(cells, settings["seed"], survey_rate(size))
    summary = figures.summary(lines)
    # the existing year's trips as the counts and the survey see them
    summary["access_shares_existing"] = access_shares(cells)
    summary["linked_trips"]["existing"] = round(sum(c[7] for c in cells))
    json_path, survey_path = truth_path(size)
    os.makedirs(TRUTH_FOLDER, exist_ok=True)
    write_survey_rows(survey_path, rows)
    truth = {"size": size, "settings": {k: v for k, v in settings.items()},
             "census_work_trips": round(work_trips, 1),
             "routes": {k: round(v, 1) for k, v in routes.items()},
             "stations": {k: round(v, 1) for k, v in stations.items()},
             "districts": {str(d): round(v, 1) for d, v in sorted(trips_by_district(cells, project).items())},
             "figures": summary}
    with open(json_path, "w") as f:
        json.dump(truth, f, indent=1, sort_keys=True)
        f.write("\n")
    print("truth of the %s sample: %d survey records, %.0f route boardings; written to %s"
          % (size, len(rows), sum(routes.values()), TRUTH_FOLDER))


if __name__ == "__main__":
    main(sys.argv[1:])
