#!/usr/bin/env python3
"""The calibration command's rules (scripts/calibrate.py), without a model:

- its secant step settles an access constant in a few runs where the share
  answers its constant slowly (the slope of the log share ratio a fifth of
  the model's own step assumes, as where walk and drive access paths differ
  little), and where it answers fast; the model's damped step repeated, two
  passes a run as a calibration run makes, takes many more runs on the slow
  case;
- a class whose survey cell cannot determine its constant is pooled with its
  car class, then with the whole survey, and held at 0 when not even that
  determines it, each said with why; a cell its own respondents determine is
  fitted alone;
- the constants a run stores: its auto and walk-mode constants as their own
  steps moved them, not dragged by the walk constant each pass moved;
- the check of the existing year as the application runs it: its control
  file, its gap to the calibration run and the step that aims past it.

    calibrate_rules_test.py SOURCE_DIR
"""
import math
import os
import sys

import sample_project


def logit(s):
    return math.log(s / (1.0 - s))


def response(slope):
    """The log ratio of an access mode's share to walk's as the model gives
    it for a constant x: bent, so that no one slope fits it."""
    return lambda x: slope * x + 0.1 * math.tanh(x) - 0.3


def runs_model_step(y, target, step=1.0, passes=2, settled=0.005, runs=60):
    """Runs the model's own damped step (a fixed fraction of the gap in the
    log ratio each pass) takes to settle."""
    x = 0.0
    for run in range(1, runs + 1):
        start = x
        for _ in range(passes):
            x += step * (target - y(x))
        if abs(x - start) < settled:
            return run
    return None


def runs_secant(c, y, target, step=1.0, settled=0.005, runs=60):
    """Runs the command takes: each run observes the constant it was given
    (and, in the first run, the model's own step after it), then steps."""
    x, history, slope = 0.0, [], None
    for run in range(1, runs + 1):
        history.append((x, y(x)))
        if run == 1:
            x2 = x + step * (target - y(x))
            history.append((x2, y(x2)))
        new, slope = c.secant_step([(hx, hy, 1 if k < 2 else k) for k, (hx, hy) in enumerate(history)], target, x, 0.0, slope)
        if new is None:
            new = history[-1][0]
        moved, x = abs(new - x), new
        if moved < settled:
            return run
    return None


def main(argv):
    source = argv[0]
    sys.path.insert(0, os.path.join(source, "scripts"))
    import calibrate as c
    failures = []

    # The settling: a slope of 1 (the model's step is then about a full
    # step, as on the sample) and of 0.2 (a fifth of it).
    for slope, most_secant, least_model in ((1.0, 3, 2), (0.2, 5, 10)):
        y, target = response(slope), -1.2
        model_runs, secant_runs = runs_model_step(y, target), runs_secant(c, y, target)
        print("slope %.1f: the model's own step settles in %s runs, the secant step in %s" % (
            slope, model_runs, secant_runs))
        if secant_runs is None or secant_runs > most_secant:
            failures.append("slope %.1f: the secant step took %s runs, more than %d" % (slope, secant_runs, most_secant))
        if model_runs is not None and model_runs < least_model:
            failures.append("slope %.1f: the model's step settled in %s runs: the case is not slow" % (
                slope, model_runs))

    # A step never goes past MAX_STEP, and a target within the resolution
    # of the latest observation keeps the current constant.
    x, _ = c.secant_step([(0.0, 0.0, 1), (0.5, 0.05, 2)], 5.0, 0.5)
    if abs(x - (0.5 + c.MAX_STEP)) > 1e-9:
        failures.append("a flat secant stepped to %s, not by MAX_STEP" % x)
    x, _ = c.secant_step([(0.0, -1.0, 1), (-0.5, -1.5, 2)], -1.501, -0.4, 0.01)
    if x != -0.4:
        failures.append("a target within the resolution moved the constant to %s" % x)

    # Thin cells: survey trips by (purpose, cars) and access, 10 trips a respondent.
    survey = {(p, o): {1: 2000.0, 2: 400.0, 3: 300.0} for p in (1, 2, 3) for o in (1, 2, 3)}
    survey[(3, 3)] = {1: 50.0, 2: 0.0, 3: 10.0}       # 6 respondents, none by KNR
    survey[(2, 1)] = {1: 2000.0, 2: 400.0, 3: 20.0}   # 2 of 242 by PNR: standard error 0.71
    for p in (1, 3):
        survey[(p, 1)][3] = 0.0                        # with (2, 1): 2 of 0-car PNR in all
    targets, respondents = c.fit_targets(survey, 10.0, 0.25)
    want = {(1, 2, 2): "fitted", (3, 3, 2): "pooled with its car class (no respondents by kiss-and-ride",
            (3, 3, 3): "pooled with its car class (standard error 1.10 above 0.25, 1 of 6 respondents",
            (2, 1, 3): "pooled with the whole survey (standard error 0.71 above 0.25, 2 of 242 respondents",
            (1, 1, 3): "pooled with the whole survey (no respondents by park-and-ride"}
    for cell, start in want.items():
        got = targets[cell][1]
        if not got.startswith(start):
            failures.append("%s: %r, not %r" % (cell, got, start))
    if abs(respondents[(3, 3)] - 6.0) > 1e-9:
        failures.append("respondents of (3, 3): %s, not 6" % respondents[(3, 3)])
    nothing = {(p, o): {1: 100.0, 2: 10.0, 3: 0.0} for p in (1, 2, 3) for o in (1, 2, 3)}
    held = c.fit_targets(nothing, 10.0, 0.25)[0][(1, 1, 3)]
    if held[0] is not None or not held[1].startswith("held at 0, the default (no respondents by park-and-ride"):
        failures.append("an access mode no respondent took: %r" % (held[1],))

    # Stored constants: two passes; the first pass's walk move (0.2) is not
    # taken from the auto and walk-mode constants of the second.
    blocks = []
    for w, a in ((0.2, 1.0), (0.1, 0.7)):
        for _ in range(9):
            blocks.append("Non-Normalized Recalibration WLK=%10.6f, KNR=%10.6f, PNR=%10.6f, Auto=%10.6f, Walk=%10.6f"
                          % (w, -1.0, -2.0, a, 0.5))
    stored = c.stored_constants(blocks)
    for key, want in ((("KKNR", 2, 3), -1.1), (("KAUTO", 2, 3), 0.9), (("KWALKMODE", 1, 1), 0.7), (("KWLK", 3, 3), 0.0)):
        if abs(stored[key] - want) > 1e-6:
            failures.append("stored %s: %s, not %s" % (key, stored[key], want))

    # A calibration run models the market of every later run: the trip rates
    # the menu writes in the later scenarios' blocks (they hold for every
    # scenario) stay, the rest of those blocks goes.
    menu = "\r\n".join(["ApplicationType=0", "City1=Y2020 EXISTING", "KAUTO(1,1)=0.5", "City2=Y2028 NO-BUILD",
                          "InputZoneFile=/p/nobuild.asc", "HBWGen-0Car=1.6400    ", "HBO:HBW-0Car=1.0980",
                          "City3=Y2028 BUILD", "NHBGen-2Car=3.0000", "!HBO:HBW overall default ratio is 0.675",
                          "UNL-to-LNKRatio=1.43"]) + "\r\n"
    run = c.calibration_control(menu, "/p/", 1, "/p/Inputs/OnBoardSurvey.txt").split("\r\n")
    for want in ("HBWGen-0Car=1.6400    ", "NHBGen-2Car=3.0000", "ApplicationType=4", "UNL-to-LNKRatio=1.43"):
        if want not in run:
            failures.append("the calibration run's control file lacks %r: %r" % (want, run))
    for gone in ("City2=Y2028 NO-BUILD", "InputZoneFile=/p/nobuild.asc", "HBO:HBW-0Car=1.0980", "KAUTO(1,1)=0.5"):
        if gone in run:
            failures.append("the calibration run's control file keeps %r" % gone)

    # The check runs the existing year as the application does: the menu's
    # application type and station-group settings, its trip rates, its
    # report in Scratch and its tables in a folder of their own (never the
    # application's, nor the working folder).
    menu_check = menu.replace("ApplicationType=0", "ApplicationType=0\r\nGroupCalibrationType=06\r\n"
                              "StationCalibration=true\r\nOutputData=/p/OutputData/Results\r\n"
                              "OutputReport=/p/Reports/Results.prn")
    check = c.check_control(menu_check, "/p/", 2).split("\r\n")
    for want in ("ApplicationType=0", "GroupCalibrationType=06", "StationCalibration=true",
                 "OutputData=/p/Scratch/CalibrationCheck/Results", "OutputReport=/p/Scratch/CalibrationCheck2.prn",
                 "HBWGen-0Car=1.6400    ", "NHBGen-2Car=3.0000"):
        if want not in check:
            failures.append("the check's control file lacks %r: %r" % (want, check))
    for gone in ("City2=Y2028 NO-BUILD", "KAUTO(1,1)=0.5", "OutputData=/p/OutputData/Results"):
        if gone in check:
            failures.append("the check's control file keeps %r" % gone)

    # A calibration run settled on the survey's log share ratio (-1.5) while
    # the application, whose district and station-group factors the run
    # leaves out, gives 0.3 more on the same constant: the check finds the
    # gap, calls the share off, and the next step aims the calibration runs
    # 0.3 below the survey, where the application meets it.
    def trips(y):
        return {1: 1000.0, 2: 1000.0 * math.exp(y), 3: 100.0}
    y4 = lambda x: x - 1.0  # noqa: E731
    targets = {(1, 1, 2): (trips(-1.5), "fitted", 0.05)}
    history = {(1, 1): [{"KKNR": x, "KPNR": 0.0, "model": trips(y4(x)), "run": run}
                        for run, x in ((1, 0.0), (2, -0.5))]}
    gaps, off = c.check_gaps({(1, 1): trips(y4(-0.5) + 0.3)}, {(1, 1): history[(1, 1)][-1]}, targets)
    if abs(gaps[(1, 1, 2)] - 0.3) > 1e-9 or not off[(1, 1, 2)] > 1.0:
        failures.append("the check's gap %s and distance %s, not 0.3 and off" % (gaps, off))
    current = {(n, p, o): 0.0 for n in c.CONSTANT_KEYS for p in (1, 2, 3) for o in (1, 2, 3)}
    current[("KKNR", 1, 1)] = -0.5
    aimed = c.next_constants(dict(current), current, history, targets, {}, gaps)[("KKNR", 1, 1)]
    if abs(aimed - (-0.8)) > 1e-6:
        failures.append("after the check the step went to %s, not -0.8" % aimed)
    if c.check_gaps({(1, 1): trips(-1.5 + 0.005)}, {(1, 1): history[(1, 1)][-1]}, targets)[1][(1, 1, 2)] > 1.0:
        failures.append("an application share within a fifth of a standard error was called off")
    if c.check_gaps({(1, 1): {1: 1000.0, 2: 0.0}}, {(1, 1): history[(1, 1)][-1]}, targets)[1][(1, 1, 2)] <= 1.0:
        failures.append("an access mode the application does not give was not called off")

    # The survey table as an editor may leave it (a byte-order mark, CR LF,
    # no line end after the last line) reads as written.
    sys.path.insert(0, os.path.join(source, "examples", "sample"))
    import survey as table
    import tempfile
    pairs = [table.Pair("Z1", "Z2", 2.0), table.Pair("Z2", "Z1", 3.0)]
    pairs[0].add(1, 1, 1, 1, 70.0)
    pairs[1].add(2, 3, 2, 3, 30.0)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "survey.txt")
        table.write_survey(path, pairs)
        plain = c.survey_values(path)
        data = open(path, "rb").read()
        with open(path, "wb") as f:
            f.write(b"\xef\xbb\xbf" + data.rstrip(b"\r\n"))
        if c.survey_values(path) != plain or plain != [((1, 1, 1), 70.0), ((2, 3, 3), 30.0)]:
            failures.append("the survey table read %s, then %s" % (plain, c.survey_values(path)))

    return sample_project.report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
