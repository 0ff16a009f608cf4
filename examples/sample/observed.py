#!/usr/bin/env python3
"""The sample's observed weekday boardings, taken from its own model.

The sample is a synthetic region without counts of its own, so its
"observed" boardings are those its model carries in the existing year at the
regional factor, before any station-group calibration: by route (the route
counts and the boarding target) and by station (the station counts).  This
runs the model of a completed sample project once more with "01 - No Group
Calibration" (its report and outputs replace the project's) and prints both
sets, rounded, as inputs.py holds them:

    examples/run-sample --no-build build/sample-project
    python3 examples/sample/observed.py build build/sample-project

The counts of a project are these values, each with its own counting error
(inputs.COUNT_ERROR).  A change of the region, its networks or the model
moves them; run this again and enter what it prints.
"""
import glob
import os
import re
import subprocess
import sys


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


def run_without_group_calibration(build, project):
    ctl = os.path.join(project, "Scratch", "TARVOCtl.ctl")
    with open(ctl, newline="") as f:
        text = f.read()
    text, n = re.subn(r"(?m)^GroupCalibrationType=.*$", "GroupCalibrationType=01\r", text)
    if n != 1:
        sys.exit("observed.py: %s has no GroupCalibrationType line" % ctl)
    with open(ctl, "w", newline="") as f:
        f.write(text)
    subprocess.run([os.path.join(build, "TARVOCOMPONENTS", "TARVO"), ctl.replace(" ", "?"), "run"], cwd=build,
                   env=environment(project), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    reports = glob.glob(os.path.join(project, "Reports", "*Results.prn"))
    if len(reports) != 1:
        sys.exit("observed.py: the model wrote no results report")
    with open(reports[0], encoding="latin-1") as f:
        return f.read().splitlines()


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


def rounded(values, step):
    return {k: int(round(v / step)) * step for k, v in values.items()}


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    build, project = (os.path.abspath(a) for a in argv)
    lines = run_without_group_calibration(build, project)
    routes, stations = existing_route_loads(lines), existing_station_boardings(lines)
    print("routes:   %s" % rounded(routes, 10))
    print("stations: %s" % rounded(stations, 10))
    print("total %.0f on the routes (rail %.0f), %.0f at the stations"
          % (sum(routes.values()), sum(v for k, v in routes.items() if not k.isdigit()), sum(stations.values())))


if __name__ == "__main__":
    main(sys.argv[1:])
