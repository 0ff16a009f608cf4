#!/usr/bin/env python3
"""The model on the small sample with its zone-to-zone tables in text form.

The small sample runs whole (the batch programs started from the sample
script), or TARVO_SAMPLE_CHAIN names one already run so. Then, in two
copies of the project (sample_project.py), the skim merge's tables are
written through the suite's record codec either in text form or in binary
form holding only what the text form holds (z2z_text_form), YEARSCALE grows
them for the model as it grows any table (the text form into text), and
TARVO runs on each: the two forms of the same tables must give the same
build, gain and project trips, within what the text form's two decimals
change in the grown flows. The same again with the Blue line's stations
marked new in the model's station file, whose paths then carry project trips
only through the loads' own marks.

The text copy keeps the grown binary tables of the sample run beside the
text tables that now replace them, as an earlier binary run leaves them: the
existing scenario's cut inside a record, the no-build scenario's removed, the
build scenario's intact. The model must read the text tables the control file
names and none of these.

The text form has no trip numbers, so no route is loaded: the route tables
print the counts read beside loads of 0, and the input check of the log and
the report says what the text form leaves out. The pre-pass that scales the
work trips to the planner's target reads the text table when no table is
binary: both copies keep the route count file and the work-trip target, and
the text copy's report shows the adjusted work-trip factors.

  tarvo_text_tables_test.py BUILD_DIR SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

import sample_project

FIGURES = (("build", "Build-year weekday linked transit trips:",
            "*** WEEKDAY LINKED TRANSIT TRIPS (All Transit/All car HH) ***"),
           ("gain", "Gain over the no-build network:",
            "*** WEEKDAY INCREMENTAL LINKED TRANSIT TRIPS (All Transit/All car HH)"),
           ("project", "Linked transit trips on the project:",
            "*** WEEKDAY LINKED TRANSIT TRIPS ON PROJECT (All Transit/All car HH)"))


def fail(text):
    print("tarvo_text_tables_test: " + text)
    sys.exit(1)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def control_values(path, key):
    """Every value of `key` in a control file, in order."""
    out = []
    for line in read(path).decode("latin-1").splitlines():
        if "=" in line and line.split("=", 1)[0].strip().upper() == key.upper():
            out.append(line.split("=", 1)[1].strip())
    return out


def run(build, project, program, *args):
    """Starts a batch program as the sample script does; its process."""
    return subprocess.Popen([os.path.join(build, "TARVOCOMPONENTS", program), *args], cwd=build,
                            env=sample_project.environment(project), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def last_log_line(project, log):
    path = sample_project.find_case(os.path.join(project, "Logfiles", log))
    lines = read(path).decode("latin-1").splitlines() if os.path.exists(path) else []
    return lines[-1][22:].strip() if lines else "(no log)"


def report_figures(project):
    """Build, gain and project trips: the totals of the report's section 4 tables."""
    folder = os.path.join(project, "Reports")
    report = [n for n in os.listdir(folder) if n.endswith("Results.prn")]
    if not report:
        fail("no results report in " + folder)
    lines = read(os.path.join(folder, report[0])).decode("latin-1").splitlines()
    figures = {}
    for key, _, title in FIGURES:
        section = found = False
        for line in lines:
            section = section or re.match(r"^SECTION +4:", line) is not None
            found = found or (section and title in line)
            if found and line.startswith("Total "):
                figures[key] = int(float(line.split()[-1]))
                break
        else:
            fail(f"no '{title}' table in {report[0]}")
    return figures


def prepare(build, pristine, project, form):
    """The project with its grown tables in `form`, grown by YEARSCALE."""
    sample_project.link_copy(pristine, project)
    scratch = os.path.join(project, "Scratch")
    ctl = os.path.join(scratch, "TARVOCtl.ctl")
    grow = [os.path.join(scratch, f"GrowCtl{i}.ctl") for i in (1, 2, 3)]
    merged = [control_values(g, "InputZone2ZoneFilename")[0] for g in grow]
    r = subprocess.run([os.path.join(build, "tests", "z2z_text_form"), form, *merged], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    if r.returncode != 0:
        fail(f"z2z_text_form {form} failed: {r.stdout}")
    for g in grow:
        run(build, project, "YEARSCALE", g.replace(" ", "?")).wait()
        if last_log_line(project, "yearscale.log") != "Yearscale Successful":
            fail(f"YEARSCALE on {g} ({form}): {last_log_line(project, 'yearscale.log')}")
    grown = control_values(ctl, "InputCTPP&SkimFile")
    if form == "text":
        for name in grown:
            if read(sample_project.find_case(name))[:20] == b"See binary zone2zone":
                fail(f"YEARSCALE wrote no text table {name}")
        # An earlier binary run's tables beside the text ones.
        stale = [os.path.splitext(n)[0] + ".bin" for n in grown]
        if not all(os.path.exists(s) for s in stale):
            fail("the sample run left no grown binary tables")
        sample_project.own(stale[0])
        data = read(stale[0])
        write(stale[0], data[:len(data) // 2 // 1756 * 1756 + 900])
        os.remove(stale[1])
    return ctl


def mark_blue_new(ctl):
    """Every existing station of the Blue line marked new in the station file."""
    path = sample_project.find_case(control_values(ctl, "InputStationFile")[0])
    sample_project.own(path)
    out, n = [], 0
    for line in read(path).split(b"\n"):
        # Columns 51-70 hold the name, 74-76 the new-station code (0 existing, 1 new).
        if b"(Blue)" in line[50:70] and line[73:76] == b"  0":
            line = line[:73] + b"  1" + line[76:]
            n += 1
        out.append(line)
    if n == 0:
        fail("no existing Blue station in " + path)
    write(path, b"\n".join(out))


def text_table_notes(project):
    """What the text form leaves out, as the run says it: problems found."""
    problems = []
    folder = os.path.join(project, "Reports")
    report = [n for n in os.listdir(folder) if n.endswith("Results.prn")][0]
    lines = read(os.path.join(folder, report)).decode("latin-1").splitlines()
    log = read(sample_project.find_case(os.path.join(project, "Logfiles", "TARVO.log"))).decode("latin-1")
    for text in ("Input check: scenarios whose zone-to-zone table is in text form: 3",
                 "a text table carries no trip numbers",
                 "pre-pass read scenario 1's table (text form)"):
        if not any(text in l for l in lines[:60]):
            problems.append(f"the report's input check does not say \"{text}\"")
        if text not in log:
            problems.append(f"the log does not say \"{text}\"")
    adjusted = [l for l in lines if l.startswith(("Adjusted HBW Person Trip Factor", "Person Trip Adjustment 2"))]
    if not adjusted:
        problems.append("the work-trip factors were not adjusted to the target")
    print("text form, work-trip factors: " + "; ".join(" ".join(l.split()) for l in adjusted))
    # Route boardings by route access type: the counts read, in the count column of the total line.
    counts = control_values(os.path.join(project, "Scratch", "TARVOCtl.ctl"), "RouteCountFilename")
    total = 0.0
    for line in read(sample_project.find_case(counts[0])).decode("latin-1").splitlines()[1:]:
        fields = line.split(",")
        if len(fields) > 2 and fields[2].strip():
            total += float(fields[2])
    at = next((i for i, l in enumerate(lines) if "ROUTE UTILIZATION BY ROUTE ACCESS TYPE" in l), None)
    row = next((l for l in lines[at:] if l.startswith("Total     ")), "") if at is not None else ""
    printed = row[55:64].strip()
    if not printed or abs(float(printed) - total) > 1:
        problems.append(f"the route table's total count is {printed or 'missing'}, the count file's {total:.0f}")
    return problems


def model_runs(build, projects):
    """TARVO on every project at once; the figures of each."""
    procs = {p: run(build, p, "TARVO", os.path.join(p, "Scratch", "TARVOCtl.ctl").replace(" ", "?"), "run")
             for p in projects}
    figures = {}
    for p, proc in procs.items():
        proc.wait()
        end = last_log_line(p, "TARVO.log")
        if end != "TARVO successfully completed":
            fail(f"TARVO did not complete on {os.path.basename(p)}: {end}")
        figures[p] = report_figures(p)
    return figures


def agree(a, b):
    """The same figure within what rounding the grown flows to 0.01 moves it."""
    return abs(a - b) <= 1 + 0.001 * max(abs(a), abs(b))


def main():
    build, source = (os.path.abspath(a) for a in sys.argv[1:3])
    with tempfile.TemporaryDirectory(prefix="tarvo_text_tables_") as tmp:
        pristine = os.environ.get("TARVO_SAMPLE_CHAIN", "").rstrip("/")
        if not pristine:
            pristine = os.path.join(tmp, "sample")
            env = dict(os.environ, SAMPLE_SIZE="small", TARVO_BUILD_DIR=build)
            r = subprocess.run([os.path.join(source, "examples", "run-sample"), "--no-build", "--direct",
                                pristine + "/"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
            if r.returncode != 0:
                fail("the sample did not run:\n" + r.stdout[-3000:])
        before = sample_project.snapshot(pristine)
        print(f"sample, binary tables as run: {report_figures(pristine)}")

        binary, text = os.path.join(tmp, "binary"), os.path.join(tmp, "text")
        ctls = {p: prepare(build, pristine, p, form) for p, form in ((binary, "binary"), (text, "text"))}
        failed = []
        for variant in ("as generated", "Blue stations new"):
            if variant != "as generated":
                for ctl in ctls.values():
                    mark_blue_new(ctl)
            figures = model_runs(build, (binary, text))
            b, t = figures[binary], figures[text]
            print(f"{variant}: binary form {b}, text form {t}")
            failed += [f"{variant}: {p}" for p in text_table_notes(text)]
            for key, _, _ in FIGURES:
                if not agree(b[key], t[key]):
                    failed.append(f"{variant}: {key} trips {t[key]} from the text tables, {b[key]} from the binary")
        if sample_project.snapshot(pristine) != before:
            failed.append("the runs changed the project they were copied from")
        if failed:
            fail("; ".join(failed))


if __name__ == "__main__":
    main()
