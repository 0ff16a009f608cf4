#!/usr/bin/env python3
"""The small sample's calibration finds the hidden settings again.

The sample's on-board survey and counts are drawn from the same model run
with hidden access constants, district and station effects
(examples/sample/truth.py); the project starts from the editor's defaults,
and its chain calibrates the mode constants on the survey
(examples/sample/calibrate.py) before the application run. This test reads
the small chain's project:

- the existing year's access shares by cars of the household, as the
  calibration's last check gives them (the existing year as the application
  runs it, on the calibrated constants), lie within SURVEY_FIT of the survey's own (what the
  calibration sees; where the calibration pooled a thin cell of the car
  class with the class, as its summary says, within truth.SAMPLING_Z
  standard errors of the survey's class share, as that cell is fitted to
  the class's share and not to its own), and within SHARE_TOLERANCE of the hidden truth's,
  widened to truth.SAMPLING_Z standard errors of the survey's share where
  its sampling error is larger;
- every calibrated kiss-and-ride and park-and-ride constant lies within
  CONSTANT_TOLERANCE of its hidden value, widened the same way to
  truth.SAMPLING_Z standard errors of a logit constant fitted to the
  respondents of its purpose and car class, 1 / sqrt(n s (1 - s)) for n
  respondents of whom a share s took that access;
- the uncalibrated run, from the defaults, lies outside those bounds (else
  the test shows nothing).

The survey is a sample of about a fifth of the small sample's existing
linked trips (truth.SURVEY_RATES), some 3,700 respondents and fewer than
800 in its 2+ car households, whose kiss-and-ride share then has a sampling
error of 1.1 points: a survey drawn at that rate can be 3 points off the
truth, and a calibration that fits it well is as far off.  A fixed bound
would pass or fail by the draw, not by the calibration.  Measured on the
small sample (seed 4127): the survey's 2+ car kiss-and-ride share 2.0
points below the truth's; the uncalibrated run 48 points off (0-car walk).

    calibration_recovery_test.py BUILD_DIR SOURCE_DIR   (TARVO_SAMPLE_CHAIN: the chain's folder)
"""
import glob
import os
import re
import sys

import sample_project

CONSTANT_TOLERANCE = 0.40   # utility units, where the survey's error is smaller
SHARE_TOLERANCE = 0.02      # two points of share, where the survey's error is smaller
SURVEY_FIT = 0.01           # the calibrated shares against the survey's own
CARS = {1: "0 car", 2: "1 car", 3: "2+ car"}
ACCESS = {1: "walk", 2: "kiss-and-ride", 3: "park-and-ride"}


def override_constants(path):
    out = {}
    with open(path) as f:
        for line in f:
            m = re.match(r"(KKNR|KPNR)\((\d),(\d)\)=\s*(\S+)", line.strip())
            if m:
                out["%s(%s,%s)" % m.group(1, 2, 3)] = float(m.group(4))
    return out


def survey_respondents(path, rate):
    """Respondents of the survey file by (purpose, cars, access): its
    expanded trips times the survey rate."""
    import survey
    out = {}
    for (_, o, p, a), trips in survey.read_survey(path).items():
        out[(p, o, a)] = out.get((p, o, a), 0.0) + trips * rate
    return out


def main(argv):
    build, source = argv
    sys.path.insert(0, os.path.join(source, "examples", "sample"))
    import calibrate
    import check_report as cr
    import figures
    import truth
    project = os.environ.get("TARVO_SAMPLE_CHAIN") or sys.exit("TARVO_SAMPLE_CHAIN names no folder")
    hidden = truth.hidden_settings()["constants"]
    truth_shares = truth.load("small")["figures"]["access_shares_existing"]
    failures = []

    respondents = survey_respondents(os.path.join(project, "Inputs", calibrate.SURVEY_FILE), truth.survey_rate("small"))

    def class_total(p, o):
        return sum(respondents.get((p, o, a), 0.0) for a in ACCESS)

    constants = override_constants(os.path.join(project, "Inputs", "TARVOOverride.ctl"))
    if set(constants) != set(hidden):
        failures.append("the override file holds %s, not the hidden constants' keys" % sorted(constants))
    for key, value in sorted(hidden.items()):
        m = re.match(r"K(KNR|PNR)\((\d),(\d)\)", key)
        a, p, o = (2 if m.group(1) == "KNR" else 3), int(m.group(2)), int(m.group(3))
        n = class_total(p, o)
        if not n:
            failures.append("the survey has no respondents of purpose %d and car class %d" % (p, o))
            continue
        tolerance = max(CONSTANT_TOLERANCE,
                        truth.SAMPLING_Z * truth.constant_error(n, respondents.get((p, o, a), 0.0) / n))
        got = constants.get(key)
        ok = got is not None and abs(got - value) <= tolerance
        print("%-10s hidden %7.3f calibrated %s  bound %.2f (%4.0f respondents)%s" % (
            key, value, "%7.3f" % got if got is not None else "   none", tolerance, n, "" if ok else "   <- off"))
        if not ok:
            failures.append("%s calibrated %s, hidden %.3f, bound %.2f" % (key, got, value, tolerance))

    def lines_of(report):
        return open(report, encoding="latin-1").read().splitlines()

    checks = sorted((p for p in glob.glob(os.path.join(project, "Scratch", "CalibrationCheck*.prn"))
                     if re.search(r"CalibrationCheck\d+\.prn$", p)),
                    key=lambda p: int(re.search(r"(\d+)\.prn$", p).group(1)))
    calibrated = figures.access_shares(cr.sections(lines_of(checks[-1])).get(11, []), 0) if checks else {}
    if not checks:
        failures.append("the calibration made no check of the existing year as the application runs it")
    uncalibrated = figures.access_shares(
        cr.sections(lines_of(os.path.join(project, "Scratch", "Uncalibrated-Results.prn"))).get(11, []), 0)
    # car classes with a cell the calibration pooled (its summary's head)
    pooled = {int(m.group(1)) for m in re.finditer(r"^  K(?:KNR|PNR)\(\d,(\d)\): pooled",
                                                   open(os.path.join(project, "Reports", "Calibration.txt")).read(),
                                                   re.M)}
    outside_before = 0
    for o, (survey_shares, n) in truth.car_class_shares(respondents).items():
        if o not in CARS:
            continue
        cars = CARS[o]
        for a, access in ACCESS.items():
            w, s = truth_shares[cars][access], survey_shares.get(a)
            tolerance = max(SHARE_TOLERANCE, truth.SAMPLING_Z * truth.share_error(n, s or 0.0))
            got, before = calibrated.get(cars, {}).get(access), uncalibrated.get(cars, {}).get(access)

            def pct(v):
                return "%5.1f %%" % (100 * v) if v is not None else " none  "
            print("%-6s %-13s truth %s  survey %s  calibrated %s  uncalibrated %s  bound %.1f pts" % (
                cars, access, pct(w), pct(s), pct(got), pct(before), 100 * tolerance))
            fit = max(SURVEY_FIT, truth.SAMPLING_Z * truth.share_error(n, s or 0.0)) if o in pooled else SURVEY_FIT
            if got is None or s is None or abs(got - s) > fit:
                failures.append("%s %s share %s against the survey's %s" % (cars, access, got, s))
            if got is None or abs(got - w) > tolerance:
                failures.append("%s %s share %s against the truth's %.3f, bound %.3f" % (cars, access, got, w, tolerance))
            if before is not None and abs(before - w) > tolerance:
                outside_before += 1
    if not outside_before:
        failures.append("the uncalibrated run is already within the bounds of the truth: the test shows nothing")
    return sample_project.report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
