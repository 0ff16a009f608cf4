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
  factor within 1 -/+ DISTRICT_EFFECT (the model's production-district
  transit trip factors);
- station effects: each existing station's boardings times a factor within
  1 -/+ STATION_EFFECT before it is counted (what a station's surroundings
  do that the model does not see).

From that run come the existing year's route and station boardings, which
the generator counts, each with its own counting error, and an on-board
survey of the existing year: about SURVEY_RATE of its linked transit trips,
drawn zone pair by zone pair, by path, access mode, cars and purpose, each
respondent standing for 1 / SURVEY_RATE trips, with its boarding and
alighting station for the rail paths.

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
SURVEY_RATE = 0.10
PURPOSES = ("HBW", "HBO", "NHB")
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
    import inputs
    import region
    import transit
    out = []
    for s in inputs.stations_of(transit.Network()):
        if not s.new:
            lon, lat = region.to_lonlat(*s.xy)
            out.append((lat, lon, s.stop_ids[0]))
    return out


def nearest_stop(place, stations):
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


def draw_survey(stem, project, seed):
    """Survey respondents of the existing year: (p_zone, a_zone, distance,
    purpose, cars, path, access, respondents, boarding stop, alighting stop)."""
    rng = random.Random(seed + 2)
    places, stations = zone_places(project), station_places()
    rows = []
    for p, purpose in enumerate(PURPOSES, 1):
        for rec in read_table(stem + purpose + "EXST"):
            pz, az = rec["PZONE"].strip(), rec["AZONE"].strip()
            for o, own in enumerate("012", 1):
                for k, path in enumerate(("RO", "RB", "BO"), 1):
                    for a, acc in enumerate(("WLK", "KNR", "PNR"), 1):
                        trips = rec["%s%s%s%s" % (purpose, acc, own, path)]
                        n = poisson(rng, trips * SURVEY_RATE)
                        if not n:
                            continue
                        board = alight = ""
                        if k < 3 and pz in places and az in places:
                            board, alight = nearest_stop(places[pz], stations), nearest_stop(places[az], stations)
                        rows.append((pz, az, rec["AutoDist"], p, o, k, a, n, board, alight))
    return rows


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


def survey_pairs(rows):
    """The survey file's zone pairs: respondents expanded to trips."""
    pairs = {}
    for pz, az, dist, p, o, k, a, n, board, alight in rows:
        pair = pairs.setdefault((pz, az), survey.Pair(pz, az, dist))
        pair.add(k, o, p, a, n / SURVEY_RATE, (board, alight) if board else None)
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


def write_project_survey(path, size):
    survey.write_survey(path, survey_pairs(read_survey_rows(truth_path(size)[1])))


def main(argv):
    if len(argv) != 3 or argv[2] not in ("full", "small"):
        sys.exit(__doc__)
    build, project = (os.path.abspath(a) for a in argv[:2])
    size = argv[2]
    import figures
    settings = hidden_settings()
    with open(os.path.join(project, "Scratch", "TARVOCtl.ctl"), newline="") as f:
        text = plain_control(f.read())
    text = text.rstrip("\r\n") + "\r\n" + "".join(l + "\r\n" for l in override_lines(settings))
    run_model(build, project, text, "TARVOTruth.ctl")
    report = [p for p in os.listdir(os.path.join(project, "Reports")) if p.endswith("Results.prn")][0]
    lines = open(os.path.join(project, "Reports", report), encoding="latin-1").read().splitlines()
    routes = existing_route_loads(lines)
    stations = existing_station_boardings(lines)
    stations = {c: v * settings["stations"].get(c, 1.0) for c, v in stations.items()}
    stem = os.path.join(project, "OutputData", report[:-len(".prn")])
    rows = draw_survey(stem, project, settings["seed"])
    json_path, survey_path = truth_path(size)
    os.makedirs(TRUTH_FOLDER, exist_ok=True)
    write_survey_rows(survey_path, rows)
    truth = {"size": size, "settings": {k: v for k, v in settings.items()},
             "routes": {k: round(v, 1) for k, v in routes.items()},
             "stations": {k: round(v, 1) for k, v in stations.items()},
             "figures": figures.summary(lines)}
    with open(json_path, "w") as f:
        json.dump(truth, f, indent=1, sort_keys=True)
        f.write("\n")
    print("truth of the %s sample: %d survey records, %.0f route boardings; written to %s"
          % (size, len(rows), sum(routes.values()), TRUTH_FOLDER))


if __name__ == "__main__":
    main(sys.argv[1:])
