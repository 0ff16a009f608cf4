#!/usr/bin/env python3
"""The forecast's response to the project, on the small sample run whole
three times (the batch programs started from the sample script):

  the project as planned, and at twice its frequency: the project's trips
      rise, with an elasticity to frequency between 0.05 and 1.0 (the
      model's own is low, about 0.1: first waits that fall little with the
      headway, docs/method.md; it moves by a few hundredths with the zone
      system, so the lower bound asks only that the project respond);
  a build scenario equal to the no-build (the project runs no weekday
      service and the radial it replaces keeps running): no trips on the
      project and no gain over the no-build.

Then the build alone forecast again on the calibrated chain as planned
with the project at half its frequency (examples/sample/frequency_response.py):
its trips fall, with an elasticity between 0.05 and 1.0 and at least the
one of twice the frequency, as a wait that grows with the headway makes
it (about 0.24 against 0.10).

Every whole run also passes the report's own checks (run-sample fails
otherwise). TARVO_SAMPLE_CHAIN names a small sample already run as planned,
whose console output (FOLDER.out) gives the first run's figures.

  project_sensitivity_test.py BUILD_DIR SOURCE_DIR
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile


def fail(text):
    print("project_sensitivity_test: " + text)
    sys.exit(1)


def figures_of(output, variant):
    """The headline figures a sample run printed."""
    figures = {}
    for key, label in (("gain", "Gain over the no-build network:"), ("project", "Linked transit trips on the project:")):
        m = re.search(re.escape(label) + r" +(-?\d+)", output)
        if not m:
            fail(f"the sample run ({variant}) printed no line '{label}'")
        figures[key] = int(m.group(1))
    return figures


def run_sample(source, build, project, variant):
    """The headline figures of a whole small sample run of the variant and
    its project folder; the project is removed again but as planned."""
    chain = os.environ.get("TARVO_SAMPLE_CHAIN", "").rstrip("/")
    if variant == "none" and chain:
        with open(chain + ".out", errors="replace") as f:
            return figures_of(f.read(), variant), chain
    env = dict(os.environ, SAMPLE_SIZE="small", SAMPLE_VARIANT=variant, TARVO_BUILD_DIR=build)
    r = subprocess.run([os.path.join(source, "examples", "run-sample"), "--no-build", "--direct", project],
                       env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if r.returncode != 0:
        fail(f"the sample chain ({variant}) failed:\n" + r.stdout[-3000:])
    if variant != "none":
        shutil.rmtree(project, ignore_errors=True)
    return figures_of(r.stdout, variant), project


def main():
    build, source = (os.path.abspath(a) for a in sys.argv[1:3])
    sys.path.insert(0, os.path.join(source, "examples", "sample"))
    import frequency_response
    with tempfile.TemporaryDirectory(prefix="project_sensitivity_") as tmp:
        runs = {v: run_sample(source, build, os.path.join(tmp, v) + "/", v)
                for v in ("none", "double-frequency", "no-project")}
        # the build alone again on the calibrated project as planned
        half = frequency_response.variant(runs["none"][1], os.path.join(tmp, "half-frequency"), build, 900, 2.0,
                                          "as planned")["project"]
    base, double, none = runs["none"][0]["project"], runs["double-frequency"][0]["project"], runs["no-project"][0]
    print(f"project trips: {base} as planned, {double} at twice the frequency, {half:.0f} at half; "
          f"equal build: {none['project']} project trips, gain {none['gain']}")
    if base <= 0:
        fail("the project as planned carries no trips")
    up = math.log(double / base) / math.log(2.0) if double > 0 else float("-inf")
    down = math.log(half / base) / math.log(0.5) if half > 0 else float("inf")
    print(f"elasticity of project trips to frequency: {up:.3f} at twice, {down:.3f} at half")
    for name, e in (("twice", up), ("half", down)):
        if not 0.05 <= e <= 1.0:
            fail(f"elasticity {e:.3f} at {name} the frequency outside 0.05 to 1.0")
    if down < up:
        fail(f"the elasticity at half the frequency ({down:.3f}) is below the one at twice ({up:.3f})")
    if none["project"] != 0 or none["gain"] != 0:
        fail(f"a build equal to the no-build gives {none['project']} project trips and a gain of {none['gain']}")


if __name__ == "__main__":
    main()
