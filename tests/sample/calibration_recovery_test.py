#!/usr/bin/env python3
"""The small sample's calibration finds the hidden settings again.

The sample's on-board survey and counts are drawn from the same model run
with hidden access constants, district and station effects
(examples/sample/truth.py); the project starts from the editor's defaults,
and its chain calibrates the mode constants on the survey
(examples/sample/calibrate.py) before the application run. This test reads
the small chain's project:

- every calibrated kiss-and-ride and park-and-ride constant lies within
  CONSTANT_TOLERANCE of its hidden value;
- the existing year's access shares by cars of the household of the last
  calibration run lie within SHARE_TOLERANCE of the truth's (both runs
  without station-group calibration, so that what the counts move does not
  enter);
- the uncalibrated run, from the defaults, does not (else the test shows
  nothing).

The survey is a sample of about a tenth of the existing year's linked
trips, some 1,400 respondent groups in the small sample, so a car class's
kiss-and-ride share of a purpose rests on a few dozen respondents: the
constants it gives differ from the hidden ones by that sampling error.
Measured on the small sample (seed 4127): the largest difference of a
constant 0.37 (non-home-based, 1 car, kiss-and-ride), of a share 1.8
points (2+ car households' park-and-ride); the uncalibrated run is 39
points off (0-car kiss-and-ride).

    calibration_recovery_test.py BUILD_DIR SOURCE_DIR   (TARVO_SAMPLE_CHAIN: the chain's folder)
"""
import glob
import os
import re
import sys

CONSTANT_TOLERANCE = 0.40   # utility units; see the measurement above
SHARE_TOLERANCE = 0.02      # two points of share


def override_constants(path):
    out = {}
    with open(path) as f:
        for line in f:
            m = re.match(r"(KKNR|KPNR)\((\d),(\d)\)=\s*(\S+)", line.strip())
            if m:
                out["%s(%s,%s)" % m.group(1, 2, 3)] = float(m.group(4))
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

    constants = override_constants(os.path.join(project, "Inputs", "TARVOOverride.ctl"))
    if set(constants) != set(hidden):
        failures.append("the override file holds %s, not the hidden constants' keys" % sorted(constants))
    for key, value in sorted(hidden.items()):
        got = constants.get(key)
        ok = got is not None and abs(got - value) <= CONSTANT_TOLERANCE
        print("%-10s hidden %7.3f calibrated %s%s" % (key, value, "%7.3f" % got if got is not None else "   none",
                                                      "" if ok else "   <- off"))
        if not ok:
            failures.append("%s calibrated %s, hidden %.3f" % (key, got, value))

    def lines_of(report):
        return open(report, encoding="latin-1").read().splitlines()

    runs = sorted(glob.glob(os.path.join(project, "Scratch", "CalibrationRun*.prn")),
                  key=lambda p: int(re.search(r"(\d+)\.prn$", p).group(1)))
    calibrated = calibrate.model_shares(lines_of(runs[-1])) if runs else {}
    uncalibrated = figures.access_shares(
        cr.sections(lines_of(os.path.join(project, "Scratch", "Uncalibrated-Results.prn"))).get(11, []), 0)
    worst_before = 0.0
    for cars, want in truth_shares.items():
        for access, w in want.items():
            got, before = calibrated.get(cars, {}).get(access), uncalibrated.get(cars, {}).get(access)
            print("%-6s %-13s truth %5.1f %%  calibrated %s  uncalibrated %s" % (
                cars, access, 100 * w, "%5.1f %%" % (100 * got) if got is not None else "none",
                "%5.1f %%" % (100 * before) if before is not None else "none"))
            if got is None or abs(got - w) > SHARE_TOLERANCE:
                failures.append("%s %s share %s against the truth's %.3f" % (cars, access, got, w))
            if before is not None:
                worst_before = max(worst_before, abs(before - w))
    if worst_before <= SHARE_TOLERANCE:
        failures.append("the uncalibrated run is already within %.0f points of the truth: the test shows nothing"
                        % (100 * SHARE_TOLERANCE))
    for f in failures:
        print("FAIL " + f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
