#!/usr/bin/env python3
"""examples/run-sample says how to start it and refuses what it cannot
read, before it builds or writes anything: a word that looks like an option
was once taken for the project folder (`--help` generated a project named
"--help")."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "examples", "run-sample")

# (arguments, exit status, text the output must hold)
CASES = [
    (["--help"], 0, "examples/run-sample [--no-build] [--direct] [--config NAME] [FOLDER]"),
    (["-h"], 0, "SAMPLE_SIZE=small"),
    (["--bogus"], 2, "unknown option --bogus"),
    (["--no-build", "one", "two"], 2, "one project folder only"),
    (["--config"], 2, "--config needs a name"),
]


def main():
    failures = []
    for args, status, text in CASES:
        here = tempfile.mkdtemp(prefix="run_sample_options_")
        try:
            run = subprocess.run([SCRIPT] + args, capture_output=True, text=True, timeout=30, cwd=here,
                                 env=dict(os.environ, TARVO_BUILD_DIR=os.path.join(here, "no-build")))
            out = run.stdout + run.stderr
            if run.returncode != status or text not in out:
                failures.append("%s: exit %d, expected %d with %r; printed %r"
                                % (args, run.returncode, status, text, out[-300:]))
            if os.listdir(here):
                failures.append("%s: wrote %s" % (args, sorted(os.listdir(here))))
        except subprocess.TimeoutExpired:
            failures.append("%s: still running after 30 s" % args)
        finally:
            shutil.rmtree(here, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
