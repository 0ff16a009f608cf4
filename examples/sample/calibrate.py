#!/usr/bin/env python3
"""The sample's calibration of the mode constants on its on-board survey:
the planner's command, scripts/calibrate.py, on the sample project (its
survey table is Inputs/OnBoardSurvey.txt, a respondent standing for ten
trips, which the command finds from the table).

    python3 examples/sample/calibrate.py BUILD PROJECT

Also the command as a module for the sample's scripts (`command`).
"""
import importlib.util
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _command():
    """The planner's command as a module, under a name of its own (this
    file's name is its name too)."""
    spec = importlib.util.spec_from_file_location("tarvo_calibrate", os.path.join(ROOT, "scripts", "calibrate.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


command = _command()
SURVEY_FILE = command.SURVEY_FILE


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    build, project = argv
    return command.main(["--build", build, project])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
