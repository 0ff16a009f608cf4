#!/usr/bin/env python3
"""The model's goal-seeking on the small sample project, run whole.

The sample chain runs once (the batch programs started from the sample
script), or TARVO_SAMPLE_CHAIN names a small sample already run through it,
of which the test makes a copy (sample_project.py); then TARVO runs again on
the project with the station-group calibration set to

  07  five district-factor passes and the application pass: the distance of
      the station groups' two-way boardings from their goals, summed over the
      counted groups, is smaller after the last calibration pass than after
      the first, and every pass that ends farther from the goals than the
      pass before says so in the report and the log;
  12  the group-for-group balancing to the station-group and route counts:
      the balanced boardings of the route-count groups and of the station
      groups lie nearer their counts than the modelled ones (the route counts
      of the sample tie to the routes of the schedules);
  06  with a boarding target thirty times the sample's, beyond what its
      station counts allow: the calibrated year ends far short of it and
      says by how much, and what the cap of transit trips at person trips
      took (the regional factor pushes the transit shares of 0-car
      households past it), in the log within the message list's width and
      at the head of the calibration summary. The sample's own run says
      nothing of its boarding target, which it meets within 5 %.

  calibration_goals_test.py BUILD_DIR SOURCE_DIR [small|full]
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

import sample_project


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


def model_control(project):
    """The control file of the chain's application run: the menu's, with the
    mode constants calibrated on the survey appended (the sample script
    writes it when it starts the programs itself). Station groups are
    calibrated on a mode choice whose constants are calibrated first, as a
    planner does; on the editor's defaults the rail groups start a quarter
    above their counts and the boarding target pulls them farther."""
    application = os.path.join(project, "Scratch", "TARVOApplication.ctl")
    return application if os.path.exists(application) else os.path.join(project, "Scratch", "TARVOCtl.ctl")


def control_value(project, key):
    with open(model_control(project), newline="") as f:
        for line in f.read().splitlines():
            if line.startswith(key + "="):
                return line[len(key) + 1:]
    fail("the model control file has no %s line" % key)


def run_model(build, project, group_type, settings=None):
    ctl = model_control(project)
    with open(ctl, newline="") as f:
        lines = f.read().splitlines(keepends=True)
    for key, value in dict(settings or {}, GroupCalibrationType=group_type).items():
        found = False
        for i, line in enumerate(lines):
            if line.startswith(key + "="):
                lines[i] = "%s=%s\r\n" % (key, value)
                found = True
        if not found:
            fail("the model control file has no %s line" % key)
    with open(ctl, "w", newline="") as f:
        f.writelines(lines)
    subprocess.run([os.path.join(build, "TARVOCOMPONENTS", "TARVO"), ctl.replace(" ", "?"), "run"], cwd=build,
                   env=sample_project.environment(project), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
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


def sample_report(project):
    reports = glob.glob(os.path.join(project, "Reports", "*Results.prn"))
    if len(reports) != 1:
        fail("expected one results report of the sample, found %d" % len(reports))
    with open(reports[0], errors="replace") as f:
        return f.read().splitlines()


def calibration_head(report):
    """The warnings at the head of the calibration summary, joined."""
    heads = [i for i, l in enumerate(report) if l.startswith("SECTION    3: SUMMARY OF STATION GROUP CALIBRATION")]
    if not heads:
        fail("no calibration summary in the report")
    end = report.index("Station Group Boardings After Adjustment", heads[0])
    return " ".join(l.strip() for l in report[heads[0]:end] if l.startswith(" WARNING: ") or l.startswith(" " * 10))


def check_target_beyond_reach(build, project, own_report):
    """A boarding target thirty times the sample's: the calibrated year ends
    short of it and says by how much and what the cap took."""
    if "boarding target" in calibration_head(own_report):
        fail("the sample's own run warns of its boarding target")
    target = int(float(control_value(project, "TargetRidership"))) * 30
    report, log = run_model(build, project, "06", {"TargetRidership": str(target)})
    for line in log:
        if len(line.rstrip()) > 112:
            fail("a log message is wider than the message list: " + line)
    said = " ".join(l.strip() for l in log)
    head = calibration_head(report)
    short = re.search(r"Warning: the calibrated existing year ends (-\d+\.\d) %% from its boarding target: "
                      r"(\d+) boardings against %d" % target, said)
    if not short:
        fail("the log does not say that the calibrated year misses its boarding target: " + said)
    boards = int(short.group(2))
    if not float(short.group(1)) < -5 or abs(100.0 * (boards / target - 1) - float(short.group(1))) > 0.06:
        fail("the boarding target's shortfall is said wrongly: " + short.group(0))
    if short.group(0)[len("Warning: "):] not in head:
        fail("the head of the calibration summary does not say the boarding target's shortfall: " + head)
    cap = re.search(r"Warning: the existing year's cap of transit trips at person trips took (\d+) linked trips "
                    r"\((\d+) boardings\): ((?:(?:HBW|HBO|NHB) (?:0-car|1-car|2\+car) \d+,? )+)", said + " ")
    if not cap or int(cap.group(1)) < 1:
        fail("the log does not say what the cap took: " + said)
    named = re.findall(r"(\d+),? ", cap.group(3))
    if abs(sum(int(v) for v in named) - int(cap.group(1))) > len(named):
        fail("the cap's take by purpose and class does not add up to its total: " + cap.group(0))
    if "Warning: boardings the cap took, by station group:" not in said:
        fail("the log does not say where the cap took its boardings: " + said)
    if "the existing year's cap of transit trips at person trips took %s linked trips" % cap.group(1) not in head:
        fail("the head of the calibration summary does not say what the cap took: " + head)
    print("boarding target %d: %d boardings, the cap took %s linked trips (%s boardings)"
          % (target, boards, cap.group(1), cap.group(2)))


def main():
    build, source = (os.path.abspath(a) for a in sys.argv[1:3])
    size = sys.argv[3] if len(sys.argv) > 3 else "small"
    if size not in ("small", "full"):
        fail("the sample size is small or full, not " + size)
    with tempfile.TemporaryDirectory(prefix="calibration_goals_") as tmp:
        project = os.path.join(tmp, "sample") + "/"
        chain = os.environ.get("TARVO_SAMPLE_CHAIN", "") if size == "small" else ""
        if chain:
            pristine = sample_project.snapshot(chain)
            sample_project.link_copy(chain, project)
        else:
            run_sample(source, build, project, size)
        own_report = sample_report(project)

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

        check_target_beyond_reach(build, project, own_report)
        if chain and sample_project.snapshot(chain) != pristine:
            fail("a run changed the project it was copied from")


if __name__ == "__main__":
    main()
