#!/usr/bin/env python3
"""The planner's calibration command (scripts/calibrate.py) on a copy of the
small sample's chain, stopped before it can settle:

- one run does not settle: the command exits 1, says so at the head of the
  summary (Reports/Calibration.txt) with the constants, respondents and
  shares of every purpose and car class, and leaves the override file as
  it was;
- with --accept it enters the constants, and the application run on the
  override file says at the head of its section 3 that they did not settle;
- runs that settle but whose check of the existing year as the application
  runs it finds a share off the survey, with no check left, do not settle
  either.

    calibrate_command_test.py BUILD_DIR SOURCE_DIR   (TARVO_SAMPLE_CHAIN: the chain's folder)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def main(argv):
    build, source = argv
    sys.path.insert(0, os.path.join(source, "tests", "sample"))
    sys.path.insert(0, os.path.join(source, "scripts"))
    import calibrate as c
    import sample_project
    chain = os.environ.get("TARVO_SAMPLE_CHAIN") or sys.exit("TARVO_SAMPLE_CHAIN names no folder")
    failures = []
    tmp = tempfile.mkdtemp(prefix="calibrate_command_")
    try:
        project = os.path.join(tmp, "project") + "/"
        sample_project.link_copy(chain, project)
        override = project + "Inputs/" + c.OVERRIDE_FILE
        sample_project.own(override)
        before = open(override, "rb").read()

        def command(*extra):
            return subprocess.run([sys.executable, os.path.join(source, "scripts", "calibrate.py"), "--build", build,
                                   "--runs", "1"] + list(extra) + [project], capture_output=True, text=True)

        run = command()
        summary = open(project + "Reports/" + c.SUMMARY_FILE).read().splitlines()
        if run.returncode != 1:
            failures.append("one run: exit %d, not 1\n%s%s" % (run.returncode, run.stdout, run.stderr))
        if not summary or not summary[0].startswith("CALIBRATION NOT SETTLED after 1 runs"):
            failures.append("the summary opens %r" % (summary[:1],))
        if open(override, "rb").read() != before:
            failures.append("an unsettled calibration changed the override file")
        rows = [l for l in summary if re.match(r"(HBW|HBO|NHB) +(0|1|2\+) car +K(KNR|PNR)\(\d,\d\) ", l)]
        if len(rows) != 18:
            failures.append("the summary lists %d access constants, not 18" % len(rows))

        run = command("--accept")
        text = open(override).read()
        if run.returncode != 0:
            failures.append("--accept: exit %d\n%s%s" % (run.returncode, run.stdout, run.stderr))
        note = re.search(r"^CalibrationNote=(not settled after 1 runs .*accepted by the planner)$", text, re.M)
        if not note or "KKNR(1,1)=" not in text:
            failures.append("the accepted override holds no note or no constants:\n" + text)

        # Runs that settle (at a coarse --settled) whose one check finds the
        # application's existing year off the survey: not settled, said with
        # the share and the checks, the override file as it was, the check's
        # report kept and its tables not left behind.
        kept = open(override, "rb").read()
        run = command("--runs", "30", "--settled", "1.0", "--checks", "1")
        summary = open(project + "Reports/" + c.SUMMARY_FILE).read().splitlines()
        if run.returncode != 1 or not summary or not re.match(
                r"CALIBRATION NOT SETTLED after \d+ runs and 1 checks: the existing year as the application runs it "
                r"leaves K(KNR|PNR)\(\d,\d\) [\d.]+ standard errors off the survey", summary[0]):
            failures.append("a failed check: exit %d, the summary opens %r" % (run.returncode, summary[:1]))
        if open(override, "rb").read() != kept:
            failures.append("a calibration whose check failed changed the override file")
        if not os.path.exists(project + "Scratch/CalibrationCheck1.prn") or os.path.exists(project + c.CHECK_FOLDER):
            failures.append("the check left no report, or left its tables in %s" % c.CHECK_FOLDER)

        # The application run as the menu starts it: its control file, then the override.
        with open(project + "Scratch/TARVOCtl.ctl", newline="", encoding="latin-1") as f:
            lines = [l for l in f.read().split("\n") if not c.is_constant(l) and not
                     c.key_of(l).startswith("CALIBRATIONNOTE")]
        report = project + "Scratch/NoteRun.prn"
        lines = [("OutputReport=" + report + "\r") if c.key_of(l) == "OUTPUTREPORT" else l for l in lines]
        ctl = project + "Scratch/NoteRun.ctl"
        with open(ctl, "w", newline="") as f:
            f.write("\n".join(lines).rstrip("\r\n") + "\r\n" + text.replace("\n", "\r\n"))
        log = c.model_log(project)
        if os.path.exists(log):
            os.remove(log)
        env = dict(os.environ, TARVOLogfileDirectory=project + "Logfiles/", TARVO_UI="console")
        subprocess.run([os.path.join(build, "TARVOCOMPONENTS", "TARVO"), ctl, "run"], cwd=build, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True)
        body = open(report, encoding="latin-1").read().splitlines() if os.path.exists(report) else []
        at = next((i for i, l in enumerate(body) if re.match(r"SECTION +3:", l)), None)
        head = body[at:at + 40] if at is not None else []
        end = next((i for i, l in enumerate(head) if l.startswith("Station Group Boardings After Adjustment")),
                   len(head))
        warned = [l for l in head[:end] if l.startswith(" WARNING: the mode constants of the override file: not settled")]
        if not warned:
            failures.append("section 3 does not open with the unsettled constants:\n" + "\n".join(head[:end]))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return sample_project.report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
