#!/usr/bin/env python3
"""The report check's comparison of the table of contents with the body, on
a small report: every reference must head a table of its own section."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples", "sample"))
import check_report  # noqa: E402

HEAD = ["Program TARVO - KVO Corvane Software", "TABLE OF CONTENTS", "=" * 20, " "]
CONTENTS = [
    " SECTION 1: SUMMARY OF KEY INPUTS", "-" * 96,
    "Run Parmameters:".ljust(88) + "    1.01",
    "Station Listing:".ljust(88) + "    1.02",
    " SECTION 14: DISTRICT TO DISTRICT ANALYSIS", "-" * 96,
    "Build Trips (Gain):".ljust(88) + "   14.01   14.02",
    "SECTION 16: GTFS TRIP GROUP BOARDINGS", "-" * 96,
    "Existing Peak    1023.01",
]


def body(numbers):
    """A body whose sections hold tables with the given (section, table) numbers."""
    out, section = ["", "\f" + "=" * 129, "Program TARVO - KVO Corvane Software"], None
    for s, table in numbers:
        if s != section:
            out += ["SECTION %4d: TITLE" % s, "=" * 129]
            section = s
        out += ["-" * 133, "Program TARVO - KVO Corvane Software", "Table " + table, " "]
    return out


def main():
    good = [(1, "    1.01"), (1, "    1.02"), (14, "   14.01"), (14, "   14.02"), (16, " 1023.01"),
            (16, " 1023.00001")]
    n, missing = check_report.contents_problems(HEAD + CONTENTS + body(good))
    assert (n, missing) == (5, []), (n, missing)
    # The body one below the contents in section 1, and a table found only
    # in another section: both reported.
    bad = [(1, "    0.01"), (1, "    1.01"), (14, "   14.01"), (16, "   14.02"), (16, " 1023.01")]
    n, missing = check_report.contents_problems(HEAD + CONTENTS + body(bad))
    assert n == 5 and [(m[0], m[1], m[2]) for m in missing] == [(1, 1, 2), (14, 14, 2)], missing
    # A report without contents (a calibration set-up) has nothing to check.
    assert check_report.contents_problems(body(good)) == (0, [])
    print("ok")


if __name__ == "__main__":
    main()
