#!/usr/bin/env python3
"""The sample's calibration of the mode constants on its on-board survey:
the planner's command, scripts/calibrate.py, on the sample project (its
survey table is Inputs/OnBoardSurvey.txt, a respondent standing for ten
trips, which the command finds from the table).

    python3 examples/sample/calibrate.py BUILD PROJECT

Also the command as a module for the sample's scripts (`command`), and the
reading of a calibration run's trip tables that the sample's tests share.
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


def model_shares(report_lines):
    """Access shares of the existing year's modelled linked trips by cars of
    the household (0 car, 1 car, 2+ car, all), summed over the purposes of
    the calibration run's first pass, which runs on the constants the run
    was given (its trip tables by city)."""
    heads = [i for i, l in enumerate(report_lines)
             if l.startswith("SUMMARY OF TRIPS BY SUBMODE, ACCESS MODE, AUTO OWNERSHIP, AND CITY")]
    trips = {}
    labels = (("0 car", "0 car H"), ("1 car", "1 car H"), ("2+ car", "2+ car "), ("all", "All car"))
    for head in heads[:3]:
        for line in report_lines[head:head + 120]:
            for cars, label in labels:
                for access, name in (("walk", "Walk Access"), ("kiss-and-ride", "KNR Access "),
                                     ("park-and-ride", "PNR Access ")):
                    if line.startswith("%s All Transit         %s" % (label, name)):
                        model = float(line.split("|")[1].split()[0])
                        trips[(cars, access)] = trips.get((cars, access), 0.0) + model
    out = {}
    for cars, _ in labels:
        total = sum(v for (c, _), v in trips.items() if c == cars)
        if total > 0:
            out[cars] = {a: v / total for (c, a), v in trips.items() if c == cars}
    return out


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    build, project = argv
    return command.main(["--build", build, project])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
