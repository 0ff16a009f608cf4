#!/usr/bin/env python3
"""The project's response to its own frequency, and what sets its size.

    python3 examples/sample/frequency_response.py [--size small|full]
        [--build DIR] [--work FOLDER] [--project FOLDER] [--jobs N]

Runs the sample's chain once as planned (examples/run-sample --no-build
--direct; --project names a chain already run so instead), then forecasts
the build scenario again on copies of that calibrated project with the
project's trains every half headway (x2) and every double headway (x0.5),
and the same three again with one change at a time:

  margin 0     the build's path-builder parts without the 30-minute
               start-time margin the menu writes (StartTimeMargin=0): the
               rider can no longer arrive after the wished-for time, so
               the first wait is the whole gap to the train before it;
  frequency    the build's parts with WaitCalcType=Frequency: every wait
               is half the headway of its stop pair in the two-hour window;
  wait weight 2.5
               the model's weights of the first and transfer waits 2.5
               in-vehicle minutes a minute at every distance and length
               (MINWAITCOST=2.5, MINWAIT2COST=2.5 appended to its
               application control file; the menu caps the model's curve at
               1.0 a minute, with 0.75 beyond 7.5 minutes on pairs over 15
               miles);
  Blue x0.5    the Blue Line, which runs beside the project's north-west
               branch, at half its frequency in the build.

Only the build scenario's programs run again (the path builder's parts
13-18, the skim merge and growth of the build, the model's application run
on the calibrated constants), so the existing year and its calibration stay
as they were (but for the model's own setting, whose runs calibrate the
district constants and the regional factor again). For each case it prints
the project's trips at the three frequencies and the arc elasticities
ln(T(x2)/T) / ln 2 and ln(T(x0.5)/T) / ln 0.5; then, from the planned
case's runs, the same for the project's trips by access mode, by
attraction district (downtown or not) and by the branches of the line
they ride; last the mean waits of the project's peak walk paths.

The runs' folders go when the script ends, unless --work names a folder
for them. Small size: about 1.5 minutes on nine processors; full: about 7:

    taskset -c 2-10 python3 examples/sample/frequency_response.py [--size full]
"""
import argparse
import concurrent.futures
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "sample"))

import check_report as cr     # noqa: E402
import figures                # noqa: E402
import generate               # noqa: E402
import sample_project         # noqa: E402
import transit                # noqa: E402

# Headway factors of the project's trains: as planned, twice and half the frequency.
FACTORS = ((1.0, "x1"), (0.5, "x2"), (2.0, "x0.5"))
# name: (lines appended to the build's path-builder control files, lines
# appended to the model's application control file, routes' headway factors
# in the build's rail-and-bus feed)
CASES = {
    "as planned": ([], [], {}),
    "margin 0": (["StartTimeMargin=0.0"], [], {}),
    "frequency": (["WaitCalcType=Frequency"], [], {}),
    "wait weight 2.5": ([], ["MINWAITCOST=2.5", "MINWAIT2COST=2.5"], {}),
    "Blue x0.5": ([], [], {"BLUE": 2.0}),
}
BUILD_PARTS = range(13, 19)
SKIM_RECORD = 116
PROJECT_TABLE = "*** WEEKDAY LINKED TRANSIT TRIPS ON PROJECT (All Transit/All car HH)"
STATION_TABLE = "STATION UTILIZATION BY PROJECT TRIPS (All Transit/All car HH)"
DONE = {"SKEDNET": "Skednet Successful", "LOSMERGE": "Losmerge Successful",
        "YEARSCALE": "Yearscale Successful", "TARVO": "TARVO successfully completed"}


def fail(text):
    sys.exit("frequency_response: " + text)


# ------------------------------------------------------------- the programs
class Project:
    """A copy of the calibrated project and how its programs are started."""

    def __init__(self, folder, build, timeout):
        self.p = folder.rstrip("/") + "/"
        self.build, self.timeout = build, timeout
        self.env = sample_project.environment(self.p)

    def run(self, program, *args, log):
        path = sample_project.find_case(self.p + "Logfiles/" + log)
        if os.path.exists(path):
            os.remove(path)
        with open(self.p + "Scratch/frequency-response.out", "a") as out:
            subprocess.run([os.path.join(self.build, "TARVOCOMPONENTS", program)] + list(args), cwd=self.build,
                           env=self.env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                           timeout=self.timeout)
        path = sample_project.find_case(self.p + "Logfiles/" + log)
        last = open(path, encoding="latin-1").read().splitlines()[-1:] if os.path.exists(path) else []
        # the completion text from column 23 (column 22 for the batch steps, as the menu accepts)
        if not last or not any(last[0][c:].startswith(DONE[program]) for c in (22, 21)):
            fail("%s did not complete in %s (log %s)" % (program, self.p, path))

    def forecast_build(self):
        """The build scenario's programs again, then the application run."""
        with concurrent.futures.ThreadPoolExecutor(len(BUILD_PARTS)) as pool:
            for f in [pool.submit(self.run, "SKEDNET", self.p + "Scratch/Skednet%02d.ctl" % n, "Run", "%02d" % n,
                                  log="skednet%02d.log" % n) for n in BUILD_PARTS]:
                f.result()
        label = re.search(r"ScenarioLabelb=(.*)", open(self.p + "Scratch/Cenflow.ctl").read()).group(1).strip()
        self.run("LOSMERGE", self.p, "Skims/", self.p, "OutputData/", "OutputData/", "BLD-", "TR", label,
                 log="losmerge.log")
        self.run("YEARSCALE", self.p + "Scratch/GrowCtl3.ctl", log="yearscale.log")
        self.run("TARVO", self.p + "Scratch/TARVOApplication.ctl", "run", log="TARVO.log")
        return report_of(self.p)


def report_of(project):
    found = [n for n in os.listdir(project + "Reports") if n.endswith("Results.prn")]
    if not found:
        fail("no results report in " + project + "Reports")
    return project + "Reports/" + found[0]


def variant(pristine, folder, build, timeout, factor, case):
    """Project trips and their parts in the build with the project's headways
    times factor and the case's one change."""
    settings, model, changed = CASES[case]
    sample_project.link_copy(pristine, folder)
    p = Project(folder, build, timeout)
    inp = p.p + "Inputs/"
    # the feeds are rewritten whole: a linked large file must not be written through
    for sub in ("Build", "Project"):
        for name in os.listdir(inp + sub):
            if os.path.islink(inp + sub + "/" + name):
                os.unlink(inp + sub + "/" + name)
    network = transit.Network()
    routes = {r.id: r for r in (network.blue, network.gold)}
    generate.write_build_feeds(inp, network, generate.scaled(network.green, factor),
                               {rid: generate.scaled(routes[rid], f) for rid, f in changed.items()})
    # a setting's last line wins, as the planner's override files appended to them do
    for name, lines in [("Skednet%02d.ctl" % n, settings) for n in BUILD_PARTS] + [("TARVOApplication.ctl", model)]:
        with open(p.p + "Scratch/" + name, "a", newline="") as f:
            f.write("".join(line + "\r\n" for line in lines))
    result = parts(p.forecast_build())
    result.update(project_waits(p.p))
    shutil.rmtree(folder, ignore_errors=True)
    return result


# ------------------------------------------------------------ the figures
def table_after(lines, title):
    """Rows of the first table under title: (row name, numbers)."""
    at = next((i for i, line in enumerate(lines) if title in line), None)
    if at is None:
        fail("the report has no table '%s'" % title)
    rows, started = [], False
    for line in lines[at + 1:]:
        if line.startswith("===="):
            started = True
        elif started:
            if not line.strip() or line.startswith("---"):
                break
            name, values = line[:9].strip(), cr.numbers(line[9:])
            rows.append((name, values))
    return rows, lines[at + 3]


def branch(station):
    """The project's branch of a station code: GR01-GR12 west of downtown,
    GR14 and on north-west (beside the Blue Line), other stations none."""
    m = re.fullmatch(r"GR(\d\d)", station)
    return None if not m else ("west" if int(m.group(1)) < 13 else "north-west")


def parts(report):
    """The project's trips of a report, whole and by part."""
    lines = open(report, encoding="latin-1").read().splitlines()
    rows, _ = table_after(lines, PROJECT_TABLE)
    total = dict(rows)["Total"]
    out = {"project": total[-1], "to downtown": total[0], "elsewhere": total[-1] - total[0]}
    access = figures.project_by_access(lines)
    if access:
        out.update({k: access[k] for k in ("walk", "kiss-and-ride", "park-and-ride")})
    # station to station: a trip counts on the north-west branch when either
    # end lies there, else on the west branch when either end does
    rows, heading = table_after(lines, STATION_TABLE)
    columns = heading.split()
    for name in ("north-west", "west only"):
        out[name] = 0.0
    for origin, values in rows:
        if origin == "Total":
            continue
        for dest, v in zip(columns, values):
            if dest == "Total":
                continue
            ends = {branch(origin), branch(dest)}
            if "north-west" in ends:
                out["north-west"] += v
            elif "west" in ends:
                out["west only"] += v
    return out


def project_waits(project):
    """Mean first and transfer wait (minutes) of the walk paths the build's
    peak all-transit skims mark as the project's (the skim record's layout)."""
    found = [n for n in os.listdir(project + "Skims") if n.endswith("_PK_TR_BLD-WLKskim.bin")]
    first = transfer = paths = 0
    with open(project + "Skims/" + found[0], "rb") as f:
        data = f.read()
    for at in range(0, len(data) - SKIM_RECORD + 1, SKIM_RECORD):
        if struct.unpack_from("<h", data, at + 114)[0] == 1:
            w1, wx = struct.unpack_from("<2f", data, at + 38)
            first, transfer, paths = first + w1, transfer + wx, paths + 1
    return {"first wait": first / paths, "transfer wait": transfer / paths} if paths else {}


def elasticity(base, changed, factor):
    """Arc elasticity of trips to frequency (frequency = 1 / headway factor)."""
    if base <= 0 or changed <= 0:
        return float("nan")
    return math.log(changed / base) / math.log(1.0 / factor)


def row(name, trips):
    t1, t2, t05 = trips
    return "%-22s %9.0f %9.0f %9.0f %8.3f %8.3f" % (name, t1, t2, t05, elasticity(t1, t2, 0.5),
                                                     elasticity(t1, t05, 2.0))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--size", choices=("small", "full"), default="small")
    ap.add_argument("--build", default=os.environ.get("TARVO_BUILD_DIR") or os.path.join(ROOT, "build"))
    ap.add_argument("--work", help="folder for the runs (kept; default a temporary folder, removed)")
    ap.add_argument("--project", help="a sample chain already run as planned at this size with run-sample --direct (not changed)")
    ap.add_argument("--jobs", type=int, default=3, help="build forecasts at once, six path-builder parts each")
    ap.add_argument("--timeout", type=int, default=1800, help="seconds one program may take")
    args = ap.parse_args(argv)
    build = os.path.abspath(args.build)
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="frequency-response-")
    os.makedirs(work, exist_ok=True)
    try:
        pristine = os.path.abspath(args.project) if args.project else os.path.join(work, "planned")
        if not args.project:
            print("running the %s sample as planned in %s" % (args.size, pristine), flush=True)
            r = subprocess.run([os.path.join(ROOT, "examples", "run-sample"), "--no-build", "--direct",
                                pristine + "/"], env=dict(os.environ, SAMPLE_SIZE=args.size, TARVO_BUILD_DIR=build),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if r.returncode != 0:
                fail("the sample chain failed:\n" + r.stdout[-3000:])
        if not os.path.exists(os.path.join(pristine, "Scratch", "TARVOApplication.ctl")):
            # a chain run through the menu keeps one control file for all its model runs
            fail("%s holds no Scratch/TARVOApplication.ctl: --project takes a chain run with "
                 "examples/run-sample --no-build --direct" % pristine)
        planned = parts(report_of(pristine.rstrip("/") + "/"))
        planned.update(project_waits(pristine.rstrip("/") + "/"))
        runs = {}
        with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
            futures = {}
            for case in CASES:
                for factor, tag in FACTORS:
                    if case == "as planned" and factor == 1.0:
                        continue
                    folder = os.path.join(work, "%s %s" % (case, tag)).replace(" ", "-")
                    futures[(case, factor)] = pool.submit(variant, pristine, folder, build, args.timeout,
                                                          factor, case)
            for key, f in futures.items():
                runs[key] = f.result()
        runs[("as planned", 1.0)] = planned
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)

    head = "%-22s %9s %9s %9s %8s %8s" % ("project trips", "x1", "x2", "x0.5", "e(x2)", "e(x0.5)")
    print("Project trips by the project's frequency (%s sample); arc elasticities ln(T'/T) / ln(f'/f)" % args.size)
    print(head)
    for case in CASES:
        print(row(case, [runs[(case, f)]["project"] for f, _ in FACTORS]))
    print()
    print("The planned case by part")
    print(head.replace("project trips", "part         "))
    for key in planned:
        if key != "project" and "wait" not in key:
            print(row(key, [runs[("as planned", f)][key] for f, _ in FACTORS]))
    print()
    print("Mean waits (minutes) of the project's peak walk paths in the build's skims: first, transfer")
    print("%-22s %13s %13s %13s" % ("", "x1", "x2", "x0.5"))
    for case in CASES:
        print("%-22s" % case + "".join("  %5.2f  %5.2f" % (runs[(case, f)].get("first wait", float("nan")),
                                                          runs[(case, f)].get("transfer wait", float("nan")))
                                       for f, _ in FACTORS))


if __name__ == "__main__":
    main()
