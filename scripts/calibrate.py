#!/usr/bin/env python3
"""Calibrates a project's mode constants on its on-board survey.

    scripts/calibrate.py [options] PROJECT

PROJECT is a project folder the menu has set up and run the model in
("11. Run Batch Steps" with the model ticked), so that it holds the menu's
model control file Scratch/TARVOCtl.ctl and the zone tools' station table,
with an on-board survey in the survey table's layout (Inputs/OnBoardSurvey.txt
unless --survey names another). The command makes calibration runs of the
existing year (application type 4: every purpose; no targets, no
station-group calibration), each on the constants the last one left, until
no fitted constant moves by more than --settled (default 0.005), and then
checks them on the existing year as the application runs it:

- the kiss-and-ride and park-and-ride constants of each purpose and car
  class take a secant step on the log ratio of their access share to walk's,
  from the two latest passes whose constants differ (the model's own damped
  step moves them a fixed fraction of the gap only);
- the auto and walk-mode constants take the model's own step;
- a constant the survey cannot determine (an access mode without
  respondents in its cell, or a standard error 1 / sqrt(n s (1 - s)) of its
  constant above --bound, default 0.25 utility units, for n respondents of
  the class of whom a share s took the access mode) is not fitted alone: it
  is fitted to the access share of its car class over every purpose (pooled
  with its car class), failing that to the whole survey's, and held at 0,
  the model's default, when not even the whole survey determines it;
- the check (Scratch/CalibrationCheck<N>.prn) runs the existing year alone
  on the menu's own settings: its calibration to the linked-trip targets and
  the census by district and its station-group calibration, which the
  calibration runs leave out, move the access shares; where a
  fitted share then lies more than a fifth of its standard error from the
  survey's, the next calibration runs aim at the survey's log share ratio
  less that check's move, and settle and are checked again (--checks at
  most, default 4; 0 leaves the check out).

Once settled, the constants go into the project's override file,
Inputs/TARVOOverride.ctl (its other lines kept), which the menu appends to
the model control file of every later run; Reports/Calibration.txt is the
summary: each constant by purpose and car class, its respondents, the
survey's and the model's share and whether it was fitted or held, and every
run. A chain that does not settle says so at the head of the summary, leaves
the override file as it was and exits 1, unless --accept enters the last
run's constants anyway; the application run's report then says so at the
head of its section 3.

Options:
  --build DIR       the build folder holding TARVOCOMPONENTS (default: the
                    build/ folder beside this script's, or TARVO_BUILD_DIR)
  --survey FILE     the on-board survey table (default Inputs/OnBoardSurvey.txt)
  --expansion T     trips each respondent stands for (default: the smallest
                    trip value of the survey table, one respondent)
  --runs N          calibration runs at most (default 20)
  --checks N        checks of the existing year as the application runs it,
                    at most (default 4; 0: none)
  --settled X       largest move of a settled chain (default 0.005)
  --bound X         largest standard error of a fitted constant (default 0.25)
  --accept          enter the constants even when the chain has not settled
  --after-application
                    after the application run (the menu's model step on the
                    entered constants): add to the summary the existing
                    year's access shares of its report by car class beside
                    the survey's, marking those the station-group
                    calibration moved off the survey's sampling band

Each run's report is Scratch/CalibrationRun<N>.prn; Scratch/CalibrationStations.csv
is the station table in the comma fields a calibration run reads.
"""
import argparse
import math
import os
import re
import shutil
import subprocess
import sys

CONSTANT_KEYS = ("KWLK", "KKNR", "KPNR", "KAUTO", "KWALKMODE")
PURPOSES = {1: "HBW", 2: "HBO", 3: "NHB"}
CARS = {1: "0 car", 2: "1 car", 3: "2+ car"}
ACCESS = {1: "walk", 2: "kiss-and-ride", 3: "park-and-ride"}
FITTED_ACCESS = {2: "KKNR", 3: "KPNR"}
SURVEY_FILE = "OnBoardSurvey.txt"
STATION_FILE = "CalibrationStations.csv"
OVERRIDE_FILE = "TARVOOverride.ctl"
SUMMARY_FILE = "Calibration.txt"
OVERRIDE_HEAD = "! Mode constants calibrated on the on-board survey (scripts/calibrate.py)"
# Head lines of earlier calibrations, replaced with their constants.
OLD_HEADS = (OVERRIDE_HEAD, "! Mode constants calibrated on the on-board survey (examples/sample/calibrate.py)")
STATION_HEAD = ("Station sequence,GTFS stop 1,GTFS stop 2,GTFS stop 3,GTFS stop 4,name,code,group,new/existing,"
                "boardings,HBW,HBO,NHB,HBS,in-area boardings,HBW,HBO,NHB,HBS,survey boardings,HBW,HBO,NHB,HBS,"
                "in-area survey boardings,HBW,HBO,NHB,HBS,group name,type")
# The station table's new/existing code as the comma form writes it.
NEW_OR_EXISTING = {1: "N", 2: "1", 3: "2", 4: "3"}
# Survey table columns (1-based): four F10 values (walk, KNR, PNR, their sum)
# per path k, cars o and purpose p.
SURVEY_LINE = 4319
# A secant slope of the log share ratio per utility unit outside this range
# is noise (two passes whose shares barely moved): the model's step is taken.
SLOPE_RANGE = (0.05, 20.0)
# Standard errors of a survey share that bound it (a two-sided 99 % band).
SAMPLING_Z = 2.58
# A fitted access constant has settled when it moves by less than this many
# of its standard errors (or --settled, the larger): the survey cannot tell
# finer moves apart, and the report's whole trips jitter at about that.
SETTLED_ERRORS = 0.05
# The existing year as the application runs it is taken to fit the survey
# when each fitted share's log ratio to walk lies within this many of its
# standard errors of the survey's.
CHECK_ERRORS = 0.2
# The largest secant step in one run, utility units.
MAX_STEP = 1.5
# Two observations nearer than this in their constant give no slope.
MIN_SPAN = 0.005


class Failure(Exception):
    pass


def survey_column(path, cars, purpose):
    return 480 * path + 120 * cars + 40 * purpose - 134


def survey_values(path):
    """Every non-zero trip value of the survey table (walk, KNR, PNR of each
    path, car class and purpose), by (purpose, cars, access)."""
    values = []
    with open(path, encoding="latin-1", newline="") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if n == 1 and line.startswith("\xef\xbb\xbf"):
                line = line[3:]   # an editor's byte-order mark
            for k in (1, 2, 3):
                for o in (1, 2, 3):
                    for p in (1, 2, 3):
                        first = survey_column(k, o, p)
                        for a in (1, 2, 3):
                            text = line[first - 1 + 10 * (a - 1):first - 1 + 10 * a].strip()
                            if not text:
                                continue
                            try:
                                v = float(text)
                            except ValueError:
                                raise Failure("%s line %d: the trips %r do not read as a number" % (path, n, text))
                            if v > 0:
                                values.append(((p, o, a), v))
    return values


def expansion_of(values):
    """Trips of one respondent: the smallest trip value of the table (a
    cell of one respondent)."""
    return min(v for _, v in values) if values else 1.0


def fixed_table(stem):
    """Rows of a fixed-column table by its dictionary (.dct/.asc, any case)."""
    def found(ext):
        folder, name = os.path.split(stem)
        if not os.path.isdir(folder or "."):
            return None
        for f in sorted(os.listdir(folder or ".")):
            if f.lower() == (name + ext).lower():
                return os.path.join(folder, f)
        return None
    dct, asc = found(".dct"), found(".asc")
    if not dct or not asc:
        raise Failure("no station table %s.asc with its dictionary" % stem)
    fields = []
    with open(dct, encoding="latin-1") as f:
        for line in f.read().splitlines()[2:]:
            parts = line.split(",")
            if len(parts) > 3:
                fields.append((parts[0].strip('"'), int(parts[2]) - 1, int(parts[3])))
    with open(asc, encoding="latin-1") as f:
        return [{name: line[at:at + width] for name, at, width in fields} for line in f.read().splitlines()]


def write_station_file(stem, path):
    """The zone tools' station table (fixed columns) as the comma fields of
    a calibration run: sequence, the four GTFS stops, name, code, group,
    new or existing, the counted boardings (by purpose, in the area and from
    the survey left at 0), group name and type."""
    rows = fixed_table(stem)
    if not rows:
        raise Failure("the station table %s.asc is empty" % stem)
    lines = [STATION_HEAD]
    for i, r in enumerate(rows, 1):
        fields = ["%03d" % i] + [r["GTFS_STOPID%d" % k].strip() for k in (1, 2, 3, 4)] + [
            r["STATNAME"].strip(), r["STATION_CODE"].strip(), str(int(r["STATION_GROUP"].strip() or 0)),
            NEW_OR_EXISTING.get(int(r["NEWSTA"].strip() or 0), "E"), str(int(r["DailyBoardings"].strip() or 0))] + [
            "0"] * 19 + [r["GROUP_NAME"].strip(), str(int(r["USEFLG"].strip() or 0))]
        if any("," in f for f in fields):
            raise Failure("a comma in station %d of %s.asc: %s" % (i, stem, fields))
        lines.append(",".join(fields))
    with open(path, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))


def key_of(line):
    return line.split("=", 1)[0].strip().upper().replace(" ", "")


def is_constant(line):
    return re.match(r"(%s)\(" % "|".join(CONSTANT_KEYS), key_of(line)) is not None


TRIP_RATE = re.compile(r"(HBW|HBO|NHB)GEN-[012]CAR$")


def existing_block(text):
    """The menu's model control file with its first scenario block only (the
    existing year) and without the constants of an earlier calibration: its
    lines."""
    lines = text.split("\n")
    keys = [key_of(line) for line in lines]
    start = next((i for i, k in enumerate(keys) if k == "CITY2"), None)
    tail = next((i for i, line in enumerate(lines) if line.startswith("!HBO:HBW overall")), None)
    if start is None or tail is None or tail < start:
        raise Failure("the model control file has no second scenario block or no closing settings")
    # The trip rates by purpose and cars hold for every scenario wherever
    # they stand, and the menu writes them in the later scenarios' blocks:
    # without them the calibration runs would fit the constants to another
    # market than the one every later run models.
    rates = [line for line, key in zip(lines[start:tail], keys[start:tail]) if TRIP_RATE.match(key)]
    return [line for line in lines[:start] + rates + lines[tail:]
            if not is_constant(line) and not key_of(line).startswith("CALIBRATIONNOTE")]


def calibration_control(text, project, run, survey):
    """The menu's model control file as a calibration run of the existing
    year: its first scenario block only, every purpose calibrated on the
    survey, no group calibration and no constants of an earlier calibration."""
    out = []
    for line in existing_block(text):
        key = key_of(line)
        if key == "APPLICATIONTYPE":
            line = "ApplicationType=4\r"
        elif key == "GROUPCALIBRATIONTYPE":
            line = "GroupCalibrationType=01\r"
        elif key == "STATIONCALIBRATION":
            line = "StationCalibration=false\r"
        elif key == "OUTPUTREPORT":
            line = "OutputReport=%sScratch/CalibrationRun%d.prn\r" % (project, run)
        elif key == "INPUTSTATIONFILE":
            line = "InputStationFile=%sScratch/%s\r" % (project, STATION_FILE)
        out.append(line)
    text = "\n".join(out).rstrip("\r\n") + "\r\n"
    # the existing scenario is the last one named: its block takes these
    return text + "InputSurveyFile=%s\r\nCalibrationCity=True\r\n" % survey


# The check's other outputs, in a folder of their own, removed once its
# report is read: the application's tables are not the check's to replace,
# and a relative name would land in the working folder, which other runs
# share.
CHECK_FOLDER = "Scratch/CalibrationCheck/"
CHECK_OUTPUTS = {"OUTPUTUTILITIES": "Utilities.prn", "OUTPUTPOPEMP": "PopEmp", "OUTPUTDATA": "Results"}


def check_control(text, project, check):
    """The menu's model control file as the application runs the existing
    year, alone: its first scenario block, the menu's own application type,
    targets and station-group calibration (whose district constants and
    factors move the access shares a calibration run gives), its report in
    Scratch and its other outputs in CHECK_FOLDER."""
    out = []
    for line in existing_block(text):
        key = key_of(line)
        if key == "OUTPUTREPORT":
            line = "OutputReport=%sScratch/CalibrationCheck%d.prn\r" % (project, check)
        elif key in CHECK_OUTPUTS:
            line = "%s=%s%s%s\r" % (line.split("=", 1)[0].strip(), project, CHECK_FOLDER, CHECK_OUTPUTS[key])
        out.append(line)
    return "\n".join(out).rstrip("\r\n") + "\r\n"


def constant_lines(constants):
    return ["%s(%d,%d)=%.4f" % (name, p, o, constants[(name, p, o)])
            for name in CONSTANT_KEYS for p in (1, 2, 3) for o in (1, 2, 3)]


def with_constants(ctl_text, constants):
    """A control file's text with the constants of a run after it."""
    return ctl_text + "".join(line + "\r\n" for line in constant_lines(constants))


def model_log(project):
    folder = os.path.join(project, "Logfiles")
    for name in os.listdir(folder):
        if name.lower() == "tarvo.log":
            return os.path.join(folder, name)
    return os.path.join(folder, "TARVO.log")


def run_model(build, project, ctl_text, name="TARVOCalibration.ctl"):
    ctl = os.path.join(project, "Scratch", name)
    with open(ctl, "w", newline="") as f:
        f.write(ctl_text)
    log = model_log(project)
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, TARVOLogfileDirectory=os.path.join(project, "Logfiles") + "/", TARVO_UI="console")
    program = os.path.join(build, "TARVOCOMPONENTS", "TARVO")
    if not os.access(program, os.X_OK):
        raise Failure("no model program %s (--build names the build folder)" % program)
    subprocess.run([program, ctl.replace(" ", "?"), "run"], cwd=build, env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    lines = open(log, encoding="latin-1").read().splitlines() if os.path.exists(log) else []
    if not lines or "TARVO successfully completed" not in lines[-1]:
        raise Failure("the calibration run on %s did not complete; the end of %s:\n%s" % (ctl, log, "\n".join(lines[-5:])))


def stored_constants(report_lines):
    """The constants a calibration run leaves after its last pass, relative
    to walk access, with the auto and walk-mode constants as their own steps
    alone moved them: each pass stores them less the walk constant it moved,
    which the command does not take (it sets the access constants relative
    to walk itself), so a walk share held off its survey's (a pooled cell)
    would drag them on from run to run."""
    found = []
    for line in report_lines:
        m = re.match(r"Non-Normalized Recalibration WLK=(.{10}), KNR=(.{10}), PNR=(.{10}), Auto=(.{10}), "
                     r"Walk=(.{10})", line)
        if m:
            found.append([float(v) for v in m.groups()])
    if len(found) < 9 or len(found) % 9:
        raise Failure("the calibration run reported %d constant blocks, not 9 a pass" % len(found))
    walk_moves = {}
    for n, (w, _, _, _, _) in enumerate(found[:-9]):
        cell = (n % 9 // 3 + 1, n % 3 + 1)
        walk_moves[cell] = walk_moves.get(cell, 0.0) + w
    out = {}
    for n, (w, k, p, a, m) in enumerate(found[-9:]):
        cell = (n // 3 + 1, n % 3 + 1)
        back = walk_moves.get(cell, 0.0)
        for name, v in zip(CONSTANT_KEYS, (0.0, k - w, p - w, a + back, m + back)):
            out[(name,) + cell] = v
    return out


CITY_ROW = re.compile(r"(0 car H|1 car H|2\+ car |All car) All Transit +(Walk|KNR|PNR) Access *\| *(\S+) +(\S+)\|")
CITY_CARS = {"0 car H": 1, "1 car H": 2, "2+ car ": 3}
CITY_ACCESS = {"Walk": 1, "KNR": 2, "PNR": 3}


def passes(report_lines):
    """Every pass's analysis of each purpose and car class: the access
    constants it ran with (relative to walk) and the model's and the
    survey's trips by access (from the purpose's city table, whole trips,
    finer than the analysis's two-decimal shares).  A list in pass order of
    {(purpose, cars): {"KKNR": x, "KPNR": x, "model": {a: trips}, "survey": {a: trips}}}."""
    out, purpose, cars, blocks = [], None, None, None
    shown = {}
    for line in report_lines:
        m = re.match(r" ANALYSES FOR PURPOSE: (.*)", line)
        if m:
            purpose = {"Home-Based Work": 1, "Home-Based Other": 2, "Non-Home Based": 3}.get(m.group(1).strip())
            shown = {}
            continue
        m = re.match(r"Modal Share Analysis - (\d)", line)
        if m:
            cars = {"0": 1, "1": 2, "2": 3}[m.group(1)]
            continue
        m = re.match(r"   (WLK|KNR|PNR)\|TRANSIT \(share\): +(\S+)", line)
        if m and purpose and cars:
            shown[(cars, m.group(1))] = float(m.group(2))
            continue
        if line.startswith("SUMMARY OF TRIPS BY SUBMODE, ACCESS MODE, AUTO OWNERSHIP, AND CITY") and purpose:
            if purpose == 1:
                blocks = {}
                out.append(blocks)
            for o in (1, 2, 3):
                w = shown.get((o, "WLK"), 0.0)
                blocks[(purpose, o)] = {"KKNR": shown.get((o, "KNR"), 0.0) - w, "KPNR": shown.get((o, "PNR"), 0.0) - w,
                                        "model": {}, "survey": {}}
            continue
        m = CITY_ROW.match(line)
        if m and blocks is not None and m.group(1) in CITY_CARS and purpose:
            cell = blocks[(purpose, CITY_CARS[m.group(1)])]
            a = CITY_ACCESS[m.group(2)]
            cell["model"][a], cell["survey"][a] = float(m.group(3)), float(m.group(4))
    return [b for b in out if len(b) == 9]


def log_ratio(trips, a):
    w, v = trips.get(1, 0.0), trips.get(a, 0.0)
    return math.log(v / w) if w > 0 and v > 0 else None


def rounding(trips, a):
    """How far the log ratio of access a to walk can be off from the whole
    trips the report prints, and of the jitter a whole trip more or less
    of each gives."""
    w, v = trips.get(1, 0.0), trips.get(a, 0.0)
    return 1.0 / w + 1.0 / v if w > 0 and v > 0 else 0.0


def secant_step(history, target, current, resolution=0.0, slope=None):
    """The constant that brings the model's log share ratio to the target:
    a secant step from the latest observation (constant, log ratio, run)
    and the latest earlier one that lies at least MIN_SPAN from it in its
    constant and two resolutions (the whole trips' rounding) in its log
    ratio, leaving out the first run's once two later runs are seen (the
    other constants were still far off then); or else with the slope given,
    made twice as steep when the last step overshot (the target lies
    between the last two observations). The current constant when the
    latest log ratio lies within resolution of the target. Returns
    (constant or None, the slope to keep)."""
    seen = [(x, y, run) for x, y, run in history if y is not None]
    if not seen or target is None:
        return None, slope
    x1, y1, latest = seen[-1]
    fresh = False
    for x0, y0, run in reversed(seen[:-1]):
        if run == 1 and latest >= 3:
            break
        if abs(x1 - x0) >= MIN_SPAN and abs(y1 - y0) >= 2.0 * resolution:
            found = (y1 - y0) / (x1 - x0)
            if SLOPE_RANGE[0] <= found <= SLOPE_RANGE[1]:
                slope, fresh = found, True
            break
    if slope is None:
        return None, None
    if not fresh and len(seen) > 1 and (target - y1) * (target - seen[-2][1]) < 0:
        slope = min(2.0 * slope, SLOPE_RANGE[1])
    if abs(target - y1) <= resolution:
        # as near as the report's whole trips show: no move
        return current, slope
    step = (target - y1) / slope
    return x1 + max(-MAX_STEP, min(MAX_STEP, step)), slope


def standard_error(n, k):
    """Standard error of a logit constant fitted to n respondents of whom k
    took the access mode: 1 / sqrt(n s (1 - s))."""
    if n <= 0 or k <= 0 or k >= n:
        return float("inf")
    s = k / n
    return 1.0 / math.sqrt(n * s * (1.0 - s))


def fit_targets(survey, expansion, bound):
    """What each access constant is fitted to: (purpose, cars, access) ->
    (the survey trips by access it is fitted to, how).  A cell whose own
    respondents determine its constant is fitted alone; one they cannot
    (none by the access mode or by walk, or a standard error above bound)
    is fitted to the share of its car class over every purpose, or failing
    that of the whole survey, and held at 0, the model's default, when not
    even the whole survey determines it.  Also the respondents of every
    class."""
    respondents = {cell: sum(t.get(a, 0.0) for a in ACCESS) / expansion for cell, t in survey.items()}

    def pooled(cells):
        return {a: sum(survey[c].get(a, 0.0) for c in cells) for a in ACCESS}

    def error(trips, a):
        n = sum(trips.values()) / expansion
        return standard_error(n, trips.get(a, 0.0) / expansion), n, trips.get(a, 0.0) / expansion

    out = {}
    for (p, o), trips in survey.items():
        for a in FITTED_ACCESS:
            e, n, k = error(trips, a)
            if e <= bound and trips.get(1, 0.0) > 0:
                out[(p, o, a)] = (trips, "fitted", e)
                continue
            why = ("no respondents by %s" % ACCESS[a] if k <= 0 else "no respondents by walk" if not trips.get(1) else
                   "standard error %.2f above %.2f, %.0f of %.0f respondents" % (e, bound, k, n))
            for what, cells in (("its car class", [c for c in survey if c[1] == o]), ("the whole survey", list(survey))):
                group = pooled(cells)
                e, n, k = error(group, a)
                if e <= bound and group.get(1, 0.0) > 0:
                    out[(p, o, a)] = (group, "pooled with %s (%s; %.0f of %.0f respondents)" % (what, why, k, n), e)
                    break
            else:
                out[(p, o, a)] = (None, "held at 0, the default (%s)" % why, None)
    return out, respondents


def shifted(target, shift):
    return None if target is None else target - shift


def next_constants(stored, current, history, targets, slopes, shifts=None):
    """The constants of the next run: the model's stored step for the auto,
    walk and walk-mode constants and a secant step for every access constant
    with a target (slopes keeps each one's last slope); the others at 0.
    shifts: by (purpose, cars, access), how far the application's log share
    ratio lies above a calibration run's on the same constants; the step
    aims the calibration run that much below the survey."""
    shifts = shifts or {}
    new = dict(stored)
    for (p, o, a), (trips, _, _) in targets.items():
        name = FITTED_ACCESS[a]
        if trips is None:
            new[(name, p, o)] = 0.0
            continue
        seen = history[(p, o)]
        x, slopes[(name, p, o)] = secant_step([(obs[name], log_ratio(obs["model"], a), obs["run"]) for obs in seen],
                                              shifted(log_ratio(trips, a), shifts.get((p, o, a), 0.0)),
                                              current[(name, p, o)],
                                              rounding(seen[-1]["model"], a), slopes.get((name, p, o)))
        if x is not None:
            new[(name, p, o)] = x
    return new


def largest_move(constants, new, allowed):
    """The constant that moves farthest for its settling bound, and by how much."""
    mover = max(constants, key=lambda k: abs(new[k] - constants[k]) / allowed[k])
    return mover, abs(new[mover] - constants[mover])


def write_override(path, constants, note):
    kept = []
    if os.path.exists(path):
        with open(path, newline="", encoding="latin-1") as f:
            for line in f.read().splitlines():
                if line.strip() in OLD_HEADS or is_constant(line) or key_of(line).startswith("CALIBRATIONNOTE"):
                    continue
                kept.append(line)
    lines = kept + [OVERRIDE_HEAD] + constant_lines(constants)
    if note:
        lines.append("CalibrationNote=" + note)
    tmp = path + ".tmp"
    with open(tmp, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    os.replace(tmp, path)


def pct(trips, a):
    total = sum(trips.get(b, 0.0) for b in ACCESS)
    return 100.0 * trips.get(a, 0.0) / total if total > 0 else 0.0


def summary_lines(head, constants, last, targets, respondents, expansion, bound, run_log, application=None):
    """The summary; its model shares are the existing year's as the
    application runs it (application, by purpose and cars) where a check
    gave them, else the last calibration run's."""
    application = application or {}
    out = head + ["",
                  "Survey respondents: the survey's trips over %.4g trips a respondent; a constant is fitted where its"
                  % expansion,
                  "standard error 1/sqrt(n s (1-s)) is at most %.2f utility units." % bound, "",
                  "The survey's share is the one the constant is fitted to (its class's own, or the pool's); the model's",
                  "is the existing year's as %s." % ("the application runs it (the last check)" if application else
                                                     "the last calibration run gives it"), "",
                  "Purpose Cars    Constant      Value  Respondents  Access         Survey   Model  Fitted"]
    for p, purpose in PURPOSES.items():
        for o, cars in CARS.items():
            cell = last.get((p, o), {"model": {}, "survey": {}})
            if (p, o) in application:
                cell = dict(cell, model=application[(p, o)])
            for a, name in FITTED_ACCESS.items():
                trips, how, _ = targets.get((p, o, a), (None, "no survey", None))
                out.append("%-7s %-7s %-10s %8.4f %12.0f  %-13s %6.1f %% %5.1f %%  %s" % (
                    purpose, cars, "%s(%d,%d)" % (name, p, o), constants[(name, p, o)], respondents.get((p, o), 0.0),
                    ACCESS[a], pct(trips or cell["survey"], a), pct(cell["model"], a), how))
            out.append("%-7s %-7s %-10s %8.4f %12s  %-13s %6.1f %% %5.1f %%" % (
                purpose, cars, "KAUTO(%d,%d)" % (p, o), constants[("KAUTO", p, o)], "", "walk", pct(cell["survey"], 1),
                pct(cell["model"], 1)))
    return out + ["", "Runs:"] + run_log


def calibrate(args):
    project = os.path.abspath(args.project) + "/"
    build = os.path.abspath(args.build)
    survey = os.path.abspath(args.survey) if args.survey else project + "Inputs/" + SURVEY_FILE
    control = project + "Scratch/TARVOCtl.ctl"
    if not os.path.exists(control):
        raise Failure("no model control file %s: run the menu's batch steps with the model first" % control)
    if not os.path.exists(survey):
        raise Failure("no on-board survey %s (--survey names another)" % survey)
    values = survey_values(survey)
    if not values:
        raise Failure("the on-board survey %s has no trips" % survey)
    expansion = args.expansion or expansion_of(values)
    with open(control, newline="", encoding="latin-1") as f:
        menu_text = f.read()
    stem = next((line.split("=", 1)[1].strip() for line in menu_text.splitlines()
                 if key_of(line) == "INPUTSTATIONFILE"), None)
    if not stem:
        raise Failure("the model control file names no station file")
    write_station_file(os.path.splitext(stem)[0], project + "Scratch/" + STATION_FILE)
    constants = {(n, p, o): 0.0 for n in CONSTANT_KEYS for p in PURPOSES for o in CARS}
    history = {(p, o): [] for p in PURPOSES for o in CARS}
    run_log, targets, last, moved, run = [], {}, {}, float("inf"), 0
    respondents, slopes, shifts = {}, {}, {}
    checks, application, check_off, worst, checked = 0, {}, {}, None, True
    for run in range(1, args.runs + 1):
        text = calibration_control(menu_text, project, run, survey)
        run_model(build, project, with_constants(text, constants))
        lines = open(project + "Scratch/CalibrationRun%d.prn" % run, encoding="latin-1").read().splitlines()
        seen = passes(lines)
        if not seen:
            raise Failure("the calibration run's report Scratch/CalibrationRun%d.prn has no share analysis" % run)
        # The first pass runs on the constants given; a later pass of the
        # same run on the model's own step of every constant at once, which
        # tells the slope of one only while nothing is near its fit.
        for blocks in seen if run == 1 else seen[:1]:
            for cell, obs in blocks.items():
                history[cell].append(dict(obs, run=run))
        last = seen[0]
        survey_trips = {cell: obs["survey"] for cell, obs in last.items()}
        if run == 1:
            targets, respondents = fit_targets(survey_trips, expansion, args.bound)
        stored, kept_slopes = stored_constants(lines), dict(slopes)
        new = next_constants(stored, constants, history, targets, slopes, shifts)
        if run == 1:
            allowed = {k: args.settled for k in constants}
            for (p, o, a), (_, _, e) in targets.items():
                if e is not None:
                    allowed[(FITTED_ACCESS[a], p, o)] = max(args.settled, SETTLED_ERRORS * e)
        mover, moved = largest_move(constants, new, allowed)
        run_log.append("run %d: largest move %.4f (%s(%d,%d), settled below %.4f)" % ((run, moved) + mover +
                                                                                   (allowed[mover],)))
        for (p, o), obs in sorted(last.items()):
            run_log.append("  %-3s %-6s " % (PURPOSES[p], CARS[o]) + "  ".join(
                "%s model %5.1f %% survey %5.1f %%" % (ACCESS[a], pct(obs["model"], a), pct(obs["survey"], a))
                for a in ACCESS))
        if moved < allowed[mover] and args.checks < 1:
            constants = new
            break
        if moved < allowed[mover]:
            # Settled on the calibration runs, which leave out the
            # application's calibration to its targets by district and its
            # station-group calibration: the existing year as the
            # application runs it, on the same constants, says how far
            # those move each share.
            checks += 1
            shutil.rmtree(project + CHECK_FOLDER, ignore_errors=True)
            os.makedirs(project + CHECK_FOLDER)
            run_model(build, project, with_constants(check_control(menu_text, project, checks), constants),
                      "TARVOCalibrationCheck.ctl")
            application = section11_trips(project + "Scratch/CalibrationCheck%d.prn" % checks)
            shutil.rmtree(project + CHECK_FOLDER, ignore_errors=True)
            gaps, check_off = check_gaps(application, last, targets)
            worst = max(check_off, key=check_off.get) if check_off else None
            checked = not worst or check_off[worst] <= 1.0
            run_log.append("check %d (the existing year as the application runs it, Scratch/CalibrationCheck%d.prn): %s"
                           % (checks, checks, "every fitted share within %.2f standard errors of the survey's"
                              % CHECK_ERRORS if checked else
                              "%s(%d,%d) off the survey by %.2f standard errors; the next runs aim its log share "
                              "ratio %+.3f from the survey's" % (
                                  (FITTED_ACCESS[worst[2]],) + worst[:2] + (CHECK_ERRORS * check_off[worst],
                                                                            -gaps[worst]))))
            for (p, o), trips in sorted(application.items()):
                if p in PURPOSES:
                    run_log.append("  %-3s %-6s " % (PURPOSES[p], CARS[o]) + "  ".join(
                        "%s application %5.1f %%" % (ACCESS[a], pct(trips, a)) for a in ACCESS))
            if checked or checks >= args.checks:
                constants = new
                break
            shifts, slopes = gaps, kept_slopes
            new = next_constants(stored, constants, history, targets, slopes, shifts)
            mover, moved = largest_move(constants, new, allowed)
        constants = new
    held_text = ["%s(%d,%d): %s" % (FITTED_ACCESS[a], p, o, how) for (p, o, a), (_, how, _) in sorted(targets.items())
                 if how != "fitted"]
    settled = moved < allowed[mover] and checked
    if settled and not checks:
        head = ["Calibration settled after %d runs (largest move %.4f, below %.4f), not checked (--checks 0)."
                % (run, moved, allowed[mover])]
        note = ""
    elif settled:
        head = ["Calibration settled after %d runs (largest move %.4f, below %.4f) and %d check(s) of the existing year"
                % (run, moved, allowed[mover], checks),
                "as the application runs it (every fitted share within %.2f standard errors of the survey's)."
                % CHECK_ERRORS]
        note = ""
    else:
        if checks and not checked and moved < allowed[mover]:
            why = ("the existing year as the application runs it leaves %s(%d,%d) %.2f standard errors off the survey"
                   % ((FITTED_ACCESS[worst[2]],) + worst[:2] + (CHECK_ERRORS * check_off[worst],)))
            head = ["CALIBRATION NOT SETTLED after %d runs and %d checks: %s." % (run, checks, why)]
            note = "not settled after %d checks (%s), accepted by the planner" % (checks, why)
        else:
            head = ["CALIBRATION NOT SETTLED after %d runs: the last run moved %s(%d,%d) by %.4f (more than %.4f)."
                    % ((run,) + mover + (moved, allowed[mover]))]
            note = "not settled after %d runs (%s(%d,%d) moved %.4f), accepted by the planner" % ((run,) + mover + (moved,))
        head.append("The constants were entered as accepted by the planner (--accept)." if args.accept else
                    "The override file was left as it was; rerun with --accept to enter these constants.")
    if held_text:
        head += ["%d constant(s) their own survey cell cannot determine were not fitted alone:" % len(held_text)] + [
            "  " + t for t in held_text]
    summary = summary_lines(head, constants, last, targets, respondents, expansion, args.bound, run_log, application)
    with open(project + "Reports/" + SUMMARY_FILE, "w") as f:
        f.write("\n".join(summary) + "\n")
    if settled or args.accept:
        write_override(project + "Inputs/" + OVERRIDE_FILE, constants, note)
    for line in head:
        print("calibration: " + line if line is head[0] else "  " + line.strip())
    print("  summary: %sReports/%s" % (project, SUMMARY_FILE))
    return 0 if settled or args.accept else 1


APPLICATION_HEAD = "After the application run's station-group calibration"


REPORT_PURPOSES = {"Home-Based Work": 1, "Home-Based Other": 2, "Non-Home Based": 3, "All Purposes": 4}


def section11_trips(report):
    """The existing year's transit trips by access of each purpose and car
    class in the report's section 11 (purpose 4: all purposes):
    (purpose, cars) -> {access: trips}."""
    lines = open(report, encoding="latin-1").read().splitlines()
    at = next((i for i, line in enumerate(lines) if re.match(r"SECTION +11:", line)), None)
    if at is None:
        raise Failure("the report %s has no section 11" % report)
    trips, purpose = {}, None
    for line in lines[at + 1:]:
        if re.match(r"SECTION +\d+:", line):
            break
        if line.startswith("Purpose "):
            purpose = REPORT_PURPOSES.get(line[8:].strip())
            continue
        m = re.match(r" (0 car H|1 car H|2\+ car ) All Transit +(Walk|KNR|PNR) Access *\| *(\S+)", line)
        if purpose and m:
            trips.setdefault((purpose, CITY_CARS[m.group(1)]), {}).setdefault(CITY_ACCESS[m.group(2)], float(m.group(3)))
    if sum(1 for p, _ in trips if p == 4) != 3:
        raise Failure("the report %s has no existing-year access trips by car class in section 11" % report)
    return trips


def application_shares(report):
    """The existing year's access trips by car class of the application
    report's section 11 (all purposes, all transit): cars -> {access: trips}."""
    return {o: t for (p, o), t in section11_trips(report).items() if p == 4}


def check_gaps(application, calibration, targets):
    """The existing year as the application runs it against a calibration
    run on the same constants (their trips by (purpose, cars), the
    calibration run's under "model"), for every constant with a target: by
    (purpose, cars, access), the application's log share ratio less the
    calibration run's, and how far the application's lies from the target
    in CHECK_ERRORS of its standard error (above 1: off).  A share the
    application does not give at all is off without a gap."""
    gaps, off = {}, {}
    for (p, o, a), (trips, _, e) in targets.items():
        if trips is None:
            continue
        model = application.get((p, o), {})
        y0, y4, target = log_ratio(model, a), log_ratio(calibration[(p, o)]["model"], a), log_ratio(trips, a)
        if y0 is None or y4 is None:
            off[(p, o, a)] = float("inf")
            continue
        gaps[(p, o, a)] = y0 - y4
        off[(p, o, a)] = abs(y0 - target) / max(CHECK_ERRORS * e, rounding(model, a))
    return gaps, off


def after_application(args):
    """Appends to the summary the existing year's access shares of the
    application run beside the survey's, each car class over its purposes,
    with the survey's sampling band (SAMPLING_Z standard errors); a share
    outside it is marked: the station-group calibration moved it off."""
    project = os.path.abspath(args.project) + "/"
    survey = os.path.abspath(args.survey) if args.survey else project + "Inputs/" + SURVEY_FILE
    reports = sorted(f for f in os.listdir(project + "Reports") if f.endswith("Results.prn"))
    if not reports:
        raise Failure("no application report (*Results.prn) in %sReports" % project)
    model = application_shares(project + "Reports/" + reports[0])
    values = survey_values(survey)
    expansion = args.expansion or expansion_of(values)
    by_cars = {}
    for (_, o, a), v in values:
        by_cars.setdefault(o, {}).setdefault(a, 0.0)
        by_cars[o][a] += v
    out = ["", APPLICATION_HEAD + " (%s), the existing year's access shares beside the survey's" % reports[0],
           "(the band: %.2f standard errors of the survey's share):" % SAMPLING_Z, "",
           "Cars    Access         Survey  band            Model"]
    off = 0
    for o, cars in CARS.items():
        survey_trips, model_trips = by_cars.get(o, {}), model.get(o, {})
        n = sum(survey_trips.values()) / expansion
        for a, access in ACCESS.items():
            s, m = pct(survey_trips, a) / 100.0, pct(model_trips, a) / 100.0
            bound = SAMPLING_Z * math.sqrt(s * (1.0 - s) / n) if n > 0 else float("inf")
            outside = abs(m - s) > bound
            off += outside
            out.append("%-7s %-13s %6.1f %%  %5.1f-%5.1f %%  %5.1f %%%s" % (
                cars, access, 100 * s, 100 * max(0.0, s - bound), 100 * min(1.0, s + bound), 100 * m,
                "   <- off the survey" if outside else ""))
    path = project + "Reports/" + SUMMARY_FILE
    kept = open(path).read().splitlines() if os.path.exists(path) else []
    if APPLICATION_HEAD in "\n".join(kept):
        kept = kept[:next(i for i, line in enumerate(kept) if line.startswith(APPLICATION_HEAD)) - 1]
    with open(path, "w") as f:
        f.write("\n".join(kept + out) + "\n")
    print("calibration: after the application run %d of 9 access shares lie off the survey's band; see %s"
          % (off, path))
    return 0


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(prog="calibrate.py", description=__doc__.split("\n\n")[0],
                                     epilog="See docs/guide.md, \"Calibrating the mode constants\".")
    parser.add_argument("project", help="the project folder the menu has set up and run the model in")
    parser.add_argument("--build", metavar="DIR",
                        default=os.environ.get("TARVO_BUILD_DIR") or os.path.join(here, "..", "build"),
                        help="the build folder holding TARVOCOMPONENTS (default: build/ beside scripts/, "
                             "or TARVO_BUILD_DIR)")
    parser.add_argument("--survey", metavar="FILE", help="the on-board survey table (default Inputs/%s)" % SURVEY_FILE)
    parser.add_argument("--expansion", metavar="T", type=float,
                        help="trips each respondent stands for (default: the survey's smallest trip value)")
    parser.add_argument("--runs", metavar="N", type=int, default=20, help="calibration runs at most (default 20)")
    parser.add_argument("--checks", metavar="N", type=int, default=4,
                        help="checks of the existing year as the application runs it, at most (default 4)")
    parser.add_argument("--settled", metavar="X", type=float, default=0.005,
                        help="largest move of a settled chain (default 0.005)")
    parser.add_argument("--bound", metavar="X", type=float, default=0.25,
                        help="largest standard error of a fitted constant (default 0.25)")
    parser.add_argument("--accept", action="store_true", help="enter the constants even when the chain has not settled")
    parser.add_argument("--after-application", action="store_true",
                        help="after the application run: add its existing-year access shares by car class beside "
                             "the survey's to the summary")
    args = parser.parse_args(argv)
    try:
        return after_application(args) if args.after_application else calibrate(args)
    except (Failure, OSError) as e:
        print("calibrate.py: %s" % e, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
