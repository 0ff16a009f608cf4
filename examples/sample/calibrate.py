#!/usr/bin/env python3
"""The planner's calibration of the mode constants on the on-board survey.

After the menu has run the batch steps of a sample project, this makes a
calibration run of the existing year on the survey (Inputs/OnBoardSurvey.txt):
the menu's model control file cut to the existing scenario, with
ApplicationType=4 (every purpose calibrated), the survey and the scenario
marked as a calibration city, no targets and no station-group calibration.
Each run moves the access, auto and walk-mode constants one damped step
towards the survey and reports them ("Non-Normalized Recalibration"); the
planner enters the stored constants (normalised to walk access) and runs
again, RUNS times at most, until no constant moves by more than SETTLED.
The constants then go into the project's override file,
Inputs/TARVOOverride.ctl, which the menu appends to the model control file
of every later run.

    python3 examples/sample/calibrate.py BUILD PROJECT

Writes Scratch/calibration.txt: the constants and the model's and the
survey's access shares of every run; and Scratch/CalibrationStations.csv,
the station table in the comma fields a calibration run reads.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import truth    # noqa: E402

RUNS = 10
SETTLED = 0.005
SURVEY_FILE = "OnBoardSurvey.txt"
# A calibration run reads its stations as comma fields, not the zone tools'
# fixed-column table: the planner's station file of the calibration runs.
STATION_FILE = "CalibrationStations.csv"
STATION_HEAD = ("Station sequence,GTFS stop 1,GTFS stop 2,GTFS stop 3,GTFS stop 4,name,code,group,new/existing,"
                "boardings,HBW,HBO,NHB,HBS,in-area boardings,HBW,HBO,NHB,HBS,survey boardings,HBW,HBO,NHB,HBS,"
                "in-area survey boardings,HBW,HBO,NHB,HBS,group name,type")
# The station table's new/existing code as the comma form writes it.
NEW_OR_EXISTING = {1: "N", 2: "1", 3: "2", 4: "3"}
OVERRIDE_FILE = "TARVOOverride.ctl"
OVERRIDE_HEAD = "! Mode constants calibrated on the on-board survey (examples/sample/calibrate.py)"
PURPOSES = ("HBW", "HBO", "NHB")


def write_station_file(table_stem, path):
    """The zone tools' station table (fixed columns) as the comma fields of
    a calibration run: sequence, the four GTFS stops, name, code, group,
    new or existing, the counted boardings (by purpose, in the area and
    from the survey left at 0), group name and type."""
    import checks
    rows = checks.fixed_table(table_stem)
    if not rows:
        sys.exit("calibrate.py: no station table %s.ASC/.DCT" % table_stem)
    lines = [STATION_HEAD]
    for i, r in enumerate(rows, 1):
        fields = ["%03d" % i] + [r["GTFS_STOPID%d" % k].strip() for k in (1, 2, 3, 4)] + [
            r["STATNAME"].strip(), r["STATION_CODE"].strip(), str(int(r["STATION_GROUP"].strip() or 0)),
            NEW_OR_EXISTING.get(int(r["NEWSTA"].strip() or 0), "E"), str(int(r["DailyBoardings"].strip() or 0))] + ["0"] * 19 + [
            r["GROUP_NAME"].strip(), str(int(r["USEFLG"].strip() or 0))]
        if any("," in f for f in fields):
            sys.exit("calibrate.py: a comma in station %d of %s.ASC: %s" % (i, table_stem, fields))
        lines.append(",".join(fields))
    with open(path, "w", newline="") as f:
        f.write("".join(l + "\r\n" for l in lines))


def calibration_control(text, project, run):
    """The menu's control file as a calibration run of the existing year."""
    lines = truth.plain_control(text).split("\n")
    keys = [l.split("=", 1)[0].strip().upper().replace(" ", "") for l in lines]
    start = next((i for i, k in enumerate(keys) if k == "CITY2"), None)
    tail = next((i for i, l in enumerate(lines) if l.startswith("!HBO:HBW overall")), None)
    if start is None or tail is None or tail < start:
        sys.exit("calibrate.py: the control file has no second scenario block or no closing settings")
    lines = lines[:start] + lines[tail:]
    out = []
    for line in lines:
        key = line.split("=", 1)[0].strip().upper().replace(" ", "")
        if key == "APPLICATIONTYPE":
            line = "ApplicationType=4\r"
        elif key == "STATIONCALIBRATION":
            line = "StationCalibration=false\r"
        elif key == "OUTPUTREPORT":
            line = "OutputReport=%sScratch/CalibrationRun%d.prn\r" % (project, run)
        elif key == "INPUTSTATIONFILE":
            line = "InputStationFile=%sScratch/%s\r" % (project, STATION_FILE)
        out.append(line)
    text = "\n".join(out).rstrip("\r\n") + "\r\n"
    # the existing scenario is the last one named: its block takes these
    text += "InputSurveyFile=%sInputs/%s\r\nCalibrationCity=True\r\n" % (project, SURVEY_FILE)
    return text


def constant_lines(constants):
    return ["%s(%d,%d)=%.4f" % (name, p, o, constants[(name, p, o)])
            for name in truth.CONSTANT_KEYS for p in (1, 2, 3) for o in (1, 2, 3)]


def stored_constants(report_lines):
    """The constants a calibration run stores, from its last pass: walk
    access 0, the others relative to it."""
    found = []
    for line in report_lines:
        m = re.match(r"Non-Normalized Recalibration WLK=(.{10}), KNR=(.{10}), PNR=(.{10}), Auto=(.{10}), "
                     r"Walk=(.{10})", line)
        if m:
            found.append([float(v) for v in m.groups()])
    if len(found) < 9:
        sys.exit("calibrate.py: the calibration run reported %d constant blocks, not 9" % len(found))
    out = {}
    for n, (w, k, p, a, m) in enumerate(found[-9:]):
        purpose, cars = n // 3 + 1, n % 3 + 1
        for name, v in zip(truth.CONSTANT_KEYS, (0.0, k - w, p - w, a - w, m - w)):
            out[(name, purpose, cars)] = v
    return out


def share_lines(report_lines):
    """The access-share statistics of the last pass: (purpose, cars) -> rows."""
    out, purpose, cars = {}, None, None
    for line in report_lines:
        m = re.match(r" ANALYSES FOR PURPOSE: (.*)", line)
        if m:
            purpose = m.group(1).strip()
        m = re.match(r"Modal Share Analysis - (.*)", line)
        if m:
            cars = m.group(1).strip()
        m = re.match(r"   (WLK|KNR|PNR)\|TRANSIT \(share\): +(\S+) +(\S+) +(\S+)", line)
        if m and purpose and cars:
            out.setdefault((purpose, cars), {})[m.group(1)] = (float(m.group(3)), float(m.group(4)))
    return out


def model_shares(report_lines):
    """Access shares of the existing year's modelled linked trips by cars of
    the household (0 car, 1 car, 2+ car, all), summed over the purposes of
    the calibration run's last pass (its trip tables by city)."""
    heads = [i for i, l in enumerate(report_lines)
             if l.startswith("SUMMARY OF TRIPS BY SUBMODE, ACCESS MODE, AUTO OWNERSHIP, AND CITY")]
    trips = {}
    labels = (("0 car", "0 car H"), ("1 car", "1 car H"), ("2+ car", "2+ car "), ("all", "All car"))
    for head in heads[-3:]:
        for line in report_lines[head:head + 120]:
            for cars, label in labels:
                for access, name in (("walk", "Walk Access"), ("kiss-and-ride", "KNR Access "),
                                     ("park-and-ride", "PNR Access ")):
                    if line.startswith("%s All Transit         %s" % (label, name)):
                        model = float(line.split("|")[1].split()[0])
                        trips[(cars, access)] = trips.get((cars, access), 0.0) + model
    out = {}
    for cars, _ in labels:
        total = sum(v for (c, _), v in trips.items() if c == cars)
        if total > 0:
            out[cars] = {a: v / total for (c, a), v in trips.items() if c == cars}
    return out


def write_override(path, constants):
    kept = []
    if os.path.exists(path):
        with open(path, newline="") as f:
            for line in f.read().splitlines():
                key = line.split("=", 1)[0].strip().upper().replace(" ", "")
                if line.strip() == OVERRIDE_HEAD or re.match(r"(%s)\(" % "|".join(truth.CONSTANT_KEYS), key):
                    continue
                kept.append(line)
    with open(path, "w", newline="") as f:
        for line in kept + [OVERRIDE_HEAD] + constant_lines(constants):
            f.write(line + "\r\n")


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    build, project = (os.path.abspath(a) for a in argv)
    project += "/"
    with open(project + "Scratch/TARVOCtl.ctl", newline="") as f:
        menu_text = f.read()
    constants = {(n, p, o): 0.0 for n in truth.CONSTANT_KEYS for p in (1, 2, 3) for o in (1, 2, 3)}
    write_station_file(project + "OutputData/StationData", project + "Scratch/" + STATION_FILE)
    log = []
    for run in range(1, RUNS + 1):
        text = calibration_control(menu_text, project, run)
        text += "".join(l + "\r\n" for l in constant_lines(constants))
        truth.run_model(build, project, text, "TARVOCalibration.ctl")
        lines = open(project + "Scratch/CalibrationRun%d.prn" % run, encoding="latin-1").read().splitlines()
        new = stored_constants(lines)
        moved = max(abs(new[k] - constants[k]) for k in constants)
        last = "run %d: largest move %.4f" % (run, moved)
        log.append(last)
        for (purpose, cars), rows in share_lines(lines).items():
            log.append("  %-4s %-11s " % (purpose, cars) + "  ".join(
                "%s model %5.1f %% survey %5.1f %%" % (a, 100 * m, 100 * s) for a, (m, s) in rows.items()))
        constants = new
        if moved < SETTLED:
            break
    log += ["constants:"] + constant_lines(constants)
    with open(project + "Scratch/calibration.txt", "w") as f:
        f.write("\n".join(log) + "\n")
    write_override(project + "Inputs/" + OVERRIDE_FILE, constants)
    if moved < SETTLED:
        print("calibration: %d runs; %s" % (run, last))
    else:
        # the last run's constants are entered all the same: each run moves
        # them a damped step, and Scratch/calibration.txt shows how near the
        # survey's shares they came
        print("calibration: not settled after %d runs (%s, more than %.3f); the last run's constants are "
              "entered, see Scratch/calibration.txt" % (run, last, SETTLED))


if __name__ == "__main__":
    main(sys.argv[1:])
