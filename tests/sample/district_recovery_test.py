#!/usr/bin/env python3
"""The small sample's calibration gives the truth's transit trips by
production district, all but the hidden district effects, which no
observation it calibrates to resolves.

The hidden truth (examples/sample/truth.py) calibrates its district
constants on both sides to the census's goals times a hidden effect of each
production district (0.7 to 1.3), so its existing trips by production
district are the census's pattern times the effects.  The census the project
reads does not carry the effects, and the chain's calibration sees them
only through the station-group counts (group calibration 06 scales each
station group, whose riders come from several districts) and the regional
boarding target: so what it can recover by district is the truth without
its effects.  This test reads the small chain's report and holds, for each
district d, the calibrated existing trips c(d) against the truth's t(d)
divided by its effect e(d), after the regional ratio R = sum c / sum t/e
(the level, which the counts' sum sets and the access test and the
planner's checks hold):

    | c(d) / (R t(d) / e(d)) - 1 | <= SAMPLING_Z sqrt(COUNT_ERROR^2 + (1 - s) / n)

The bound is what the observations could tell a planner of a district: its
share s of the survey's respondents, n of them produced in it, has a
relative standard error sqrt((1 - s) / n), and the counts that scale its
riders each carry a relative error of COUNT_ERROR (a group count, a sum of
station counts, carries less).  Drawn on the small sample (seed 4127), the
departures are within 6 % where the bounds are 14 % (E Outer, some 680
respondents) to 62 % (W Outer, 18).

The same comparison without the effects, c(d) against R t(d), must leave
some district outside its bound: else the effects do not act, or the
survey could not tell them, and the test shows nothing (measured: Far
South, effect 0.73, 39 % above its truth against a bound of 18 %).  A
chain that calibrates the attraction districts alone (CTPPCalibrationType
01) keeps the model's own production pattern and fails (W Outer 4 trips
where the truth less its effect has 60).

    district_recovery_test.py BUILD_DIR SOURCE_DIR   (TARVO_SAMPLE_CHAIN: the chain's folder)
"""
import glob
import math
import os
import sys

import sample_project


def departures(calibrated, truth, effects):
    """c(d) / (R t(d) / e(d)) - 1 by district, R the ratio of the totals."""
    expected = {d: truth[d] / effects[d] for d in truth}
    ratio = sum(calibrated.values()) / sum(expected.values())
    return {d: calibrated[d] / (ratio * expected[d]) - 1.0 for d in truth}


def main(argv):
    build, source = argv
    sys.path.insert(0, os.path.join(source, "examples", "sample"))
    import figures
    import inputs
    import truth
    project = os.environ.get("TARVO_SAMPLE_CHAIN") or sys.exit("TARVO_SAMPLE_CHAIN names no folder")
    drawn = truth.load("small")
    truth_trips = {int(d): v for d, v in drawn["districts"].items()}
    effects = {int(d): v for d, v in drawn["settings"]["districts"].items()}
    reports = glob.glob(os.path.join(project, "Reports", "*Results.prn"))
    if not reports:
        sys.exit("the chain in %s left no report" % project)
    produced = figures.district_trips(open(reports[0], encoding="latin-1").read().splitlines())
    calibrated = {d: trips for d, (_, trips) in enumerate(produced, 1)}
    names = {d: name for d, (name, _) in enumerate(produced, 1)}
    failures = []
    if set(calibrated) != set(truth_trips):
        failures.append("the report's districts %s are not the truth's %s" % (sorted(calibrated), sorted(truth_trips)))
        truth_trips = {d: v for d, v in truth_trips.items() if d in calibrated}

    # the survey's respondents by production district
    zones = truth.zone_districts(project)
    respondents = {}
    for row in truth.read_survey_rows(truth.truth_path("small")[1]):
        d = zones.get(row[0])
        respondents[d] = respondents.get(d, 0) + row[7]
    total = sum(respondents.values())

    def bound(d):
        n = respondents.get(d, 0)
        if not n:
            return float("inf")
        return truth.SAMPLING_Z * math.sqrt(inputs.COUNT_ERROR ** 2 + (1.0 - n / total) / n)

    with_effects = departures(calibrated, truth_trips, effects)
    without = departures(calibrated, truth_trips, {d: 1.0 for d in effects})
    outside_without = 0
    for d in sorted(truth_trips):
        b = bound(d)
        ok = abs(with_effects[d]) <= b
        outside_without += abs(without[d]) > b
        print("%2d %-6s effect %5.3f  truth %7.0f  calibrated %7.0f  off the truth less its effect %+6.1f %%"
              "  off the truth %+6.1f %%  bound %5.1f %% (%4d respondents)%s"
              % (d, names.get(d, ""), effects[d], truth_trips[d], calibrated.get(d, 0.0), 100 * with_effects[d],
                 100 * without[d], 100 * b, respondents.get(d, 0), "" if ok else "   <- off"))
        if not ok:
            failures.append("district %d: %.0f calibrated trips, %+.1f %% off the truth less its effect, bound %.1f %%"
                            % (d, calibrated.get(d, 0.0), 100 * with_effects[d], 100 * b))
    if not outside_without:
        failures.append("every district is within its bound of the truth with its effects: the test shows nothing")
    return sample_project.report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
