#!/usr/bin/env python3
"""The model's goal-seeking on the small sample project, run whole.

The sample chain runs once (the batch programs started from the sample
script); then TARVO runs again on the same project with the station-group
calibration set to

  07  five district-factor passes and the application pass: the distance of
      the station groups' two-way boardings from their goals, summed over the
      counted groups, is smaller after the last calibration pass than after
      the first, and every pass that ends farther from the goals than the
      pass before says so in the report and the log;
  12  the group-for-group balancing to the station-group and route counts:
      the balanced boardings of the route-count groups and of the station
      groups lie nearer their counts than the modelled ones (the route counts
      of the sample tie to the routes of the schedules).

  calibration_goals_test.py BUILD_DIR SOURCE_DIR [small|full]
"""
import glob
import os
import subprocess
import sys
import tempfile


def fail(text):
    print("calibration_goals_test: " + text)
    sys.exit(1)


def run_sample(source, build, project, size):
    env = dict(os.environ, TARVO_BUILD_DIR=build)
    env.pop("SAMPLE_SIZE", None)
    if size == "small":
        env["SAMPLE_SIZE"] = "small"
    r = subprocess.run([os.path.join(source, "examples", "run-sample"), "--no-build", "--direct", project],
                       env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if r.returncode != 0:
        fail("the sample chain failed:\n" + r.stdout[-3000:])


def project_environment(project):
    env = dict(os.environ)
    with open(os.path.join(project, "Scratch", "sample_environment.txt")) as f:
        for line in f:
            line = line.rstrip("\r\n")
            if "=" in line:
                key, value = line.split("=", 1)
                env[key] = value
    env["TARVOLogfileDirectory"] = os.path.join(project, "Logfiles") + "/"
    env["TARVO_UI"] = "console"
    return env


def run_model(build, project, group_type):
    ctl = os.path.join(project, "Scratch", "TARVOCtl.ctl")
    with open(ctl, newline="") as f:
        lines = f.read().splitlines(keepends=True)
    found = False
    for i, line in enumerate(lines):
        if line.startswith("GroupCalibrationType="):
            lines[i] = "GroupCalibrationType=%s\r\n" % group_type
            found = True
    if not found:
        fail("the model control file has no GroupCalibrationType line")
    with open(ctl, "w", newline="") as f:
        f.writelines(lines)
    subprocess.run([os.path.join(build, "TARVOCOMPONENTS", "TARVO"), ctl.replace(" ", "?"), "run"], cwd=build,
                   env=project_environment(project), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600)
    logs = [p for p in glob.glob(os.path.join(project, "Logfiles", "*")) if os.path.basename(p).lower() == "tarvo.log"]
    if not logs:
        fail("type %s: the model wrote no log" % group_type)
    with open(logs[0], errors="replace") as f:
        log = [l.rstrip() for l in f if l.strip()]
    last = log[-1]
    if last[22:] != "TARVO successfully completed":
        fail("type %s: the model did not complete: %s" % (group_type, last))
    reports = glob.glob(os.path.join(project, "Reports", "*Results.prn"))
    if len(reports) != 1:
        fail("type %s: expected one results report, found %d" % (group_type, len(reports)))
    with open(reports[0], errors="replace") as f:
        return f.read().splitlines(), [l[22:] for l in log]


def two_way_distances(report):
    """Per calibration pass: the sum over the counted groups of |2-way total - goal|."""
    out, total = [], None
    for line in report:
        if line.startswith("2-way Total"):
            total = [int(v) for v in line[12:].split()]
        elif line.startswith("2-way Goal") and total is not None:
            goal = [int(v) for v in line[12:].split()][:-1]
            out.append(sum(abs(t - g) for t, g in zip(total, goal) if g > 0))
            total = None
    return out


def check_moving_away_warned(passes, report, log):
    """Every pass that ends farther from the goals than the pass before is
    said in the report and in the log, and no other pass is."""
    want = ["group calibration is moving away from the counts: off by %d after pass %d and %d after pass %d"
            % (passes[i - 1], i, passes[i], i + 1) for i in range(1, len(passes)) if passes[i] > passes[i - 1]]
    said = [l.strip()[len("WARNING: "):] for l in report if "group calibration is moving away" in l]
    logged = [l.strip()[len("Warning: "):] for l in log if "group calibration is moving away" in l]
    # The report says each at its pass and again at the head of the summary.
    if sorted(set(said)) != sorted(want) or len(said) != 2 * len(want):
        fail("type 07: the report's warnings %s do not match the passes %s" % (said, passes))
    if logged != want:
        fail("type 07: the log's warnings %s do not match the passes %s" % (logged, passes))


def g4g_distances(report, title):
    """Of the first group-for-group summary table with this title: the summed
    distance of the modelled and of the balanced boardings from the counts."""
    try:
        at = report.index(title)
    except ValueError:
        fail("no table " + title)
    before = after = 0.0
    rows = 0
    for line in report[at + 6:]:
        values = line.split()
        if len(values) < 5:
            break
        modelled, count, balanced = (float(v) for v in (values[-4], values[-3], values[-1]))
        if count > 0.01:
            before += abs(modelled - count)
            after += abs(balanced - count)
            rows += 1
    if rows == 0:
        fail("no counted group in " + title)
    return before, after


def main():
    build, source = (os.path.abspath(a) for a in sys.argv[1:3])
    size = sys.argv[3] if len(sys.argv) > 3 else "small"
    if size not in ("small", "full"):
        fail("the sample size is small or full, not " + size)
    with tempfile.TemporaryDirectory(prefix="calibration_goals_") as tmp:
        project = os.path.join(tmp, "sample") + "/"
        run_sample(source, build, project, size)

        report, log = run_model(build, project, "07")
        passes = two_way_distances(report)
        print("type 07, distance of the station groups from their goals by pass:", passes)
        if len(passes) != 5:
            fail("type 07: expected the group results of five calibration passes, found %d" % len(passes))
        check_moving_away_warned(passes, report, log)
        if not passes[-1] < passes[0]:
            fail("type 07: the distance did not shrink from the first pass to the last: %s" % passes)

        report, _ = run_model(build, project, "12")
        routes = g4g_distances(report, "Type 10/12 Group-Level Calibration Summary-Routes")
        stations = g4g_distances(report, "Type 10/12 Group-Level Calibration Summary-Stations/Stops")
        print("type 12, distance from the counts before and after balancing: routes %.0f -> %.0f, "
              "stations %.0f -> %.0f" % (routes + stations))
        if not routes[1] < routes[0]:
            fail("type 12: the route-count groups did not move towards their counts")
        if not routes[1] + stations[1] < routes[0] + stations[0]:
            fail("type 12: the groups did not move towards their counts")


if __name__ == "__main__":
    main()
