#!/usr/bin/env python3
"""The report check's comparison of the table of contents with the body, on
small reports: every reference must head a table of its own section, and
that table's title and heading lines must name what the entry names (its
title, and the row's and column's access mode, path, purpose and cars)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples", "sample"))
import check_report  # noqa: E402

PAGE = "Program TARVO - KVO Corvane Software"
HEAD = [PAGE, "TABLE OF CONTENTS", "=" * 20, " "]
ACCESS = ["Walk Access", "KNR Access", "PNR Access", "All Access"]
# The gain and loss classes 1 to 8: the contents' rows and the tables' titles.
CLASS_ROWS = [
    "Build Trips for Interchanges with Zero No-Build Trips (Gain):",
    "Build Trips for Interchanges with Non-Zero No-Build Trips and 5% Gain vs. No-Build:",
    "Build Trips for Interchanges with 5% Loss vs. No-Build:",
    "Build Trips for Interchanges with No Significant Change vs. No-Build:",
    "No-Build Trips for Interchanges with Zero Build Trips (Loss):",
    "No-Build Trips for Interchanges with Non-Zero Build Trips and 5% Loss vs. No-Build:",
    "No-Build Trips for Interchanges with 5% Gain vs. No-Build:",
    "No-Build Trips for Interchanges with No Significant Change vs. Build:"]
CLASS_TITLES = [
    "*** Build Linked Transit Trips on Interchanges with Significant Transit Gain (>5%) and Zero No-Build Trips",
    "*** Build Linked Transit Trips on Interchanges with Significant Transit Gain (>5%)and Non-Zero No-Build Trips",
    "*** Build Linked Transit Trips on Interchanges with Significant (>5%)Transit Loss",
    "*** Build Linked Transit Trips on Interchanges with No Significant (>5%) Change in Transit Trips",
    "*** No-Build Linked Transit Trips on Interchanges with Significant (>5%) Transit Loss and Zero Build Trips",
    "*** No-Build Linked Transit Trips on Interchanges with Significant (>5%) Transit Loss and Non-Zero Build Trips",
    "*** No-Build Linked Transit Trips on Interchanges with Significant (>5%) Transit Gain",
    "*** No-Build Linked Transit Trips on Interchanges with No Significant (>5%) Change in Transit Trips"]


def entry(title, *refs):
    return title.ljust(88) + "".join(ref.rjust(8) for ref in refs)


def section(number, title):
    return [(" SECTION %d: " % number if number < 15 else "SECTION %d: " % number) + title, "-" * 96]


def body(tables):
    """A body of (section, table number, heading lines) in that order."""
    out, current = ["", "\f" + "=" * 129, PAGE], None
    for s, number, heading in tables:
        if s != current:
            out += ["SECTION %4d: TITLE" % s, "=" * 129]
            current = s
        out += ["-" * 133, PAGE, "Table " + number.rjust(10), " "] + heading
    return out


def gains_contents(ref):
    """Section 14's contents, the reference of class k (1..8) and access a
    (1..4) given by ref(k, a)."""
    lines = section(14, "DISTRICT TO DISTRICT ANALYSIS OF GAINS AND LOSSES BETWEEN NO-BUILD AND BUILD")
    lines += [" " * 88 + "    Walk    KNR     PNR   All Acc", " " * 88 + "    ------- ------- ------- -------"]
    for k in range(1, 9):
        lines.append(entry(CLASS_ROWS[k - 1], *("14.%02d" % ref(k, a) for a in range(1, 5))))
    return lines


# The body of section 14: the eight classes of walk access, then of KNR,
# PNR and all access.
GAINS_BODY = [(14, "14.%02d" % (8 * a + k + 1),
               [CLASS_TITLES[k] + " (All Transit/All car HH) ***", "District to District Summary ",
                "All Purposes All Transit " + ACCESS[a] + " All car HH"])
              for a in range(4) for k in range(8)]

SIMPLE_CONTENTS = (section(1, "SUMMARY OF KEY INPUTS") + [entry("Run Parmameters:", "1.01"),
                                                          entry("Station Listing:", "1.02")] +
                   section(13, "SUMMARY OF HIGHWAY TIME, DISTANCE AND SPEED") +
                   [entry("Existing Time:", "13.01"), entry("No-Build Time:", "13.02")] +
                   section(16, "GTFS TRIP GROUP BOARDINGS") + ["Existing Peak    1023.01"])


def simple_body(highway_scenarios=(1, 2), listing_section=1):
    return body([(1, "1.01", ["Run Parameters", "--------------"]),
                 (listing_section, "1.02", ["Station Listing for Scenario  3: BUILD"])] +
                [(13, "13.%02d" % (i + 1), ["*** UNWEIGHTED AVERAGE HIGHWAY TIME (MINUTES) FOR ZONE-TO-ZONE ***",
                                            "District to District Highway Impedance Summary for Scenario  %d: X" % s])
                 for i, s in enumerate(highway_scenarios)] +
                [(16, "1023.01", ["***** Peak ROUTE INDEX FOR Existing SCENARIO ************"]),
                 (16, "1023.00001", ["GTFS Trip Group Ridership Report for Trip Group     1"])])


def detail_contents(cars_of_row):
    """One block of section 15 (existing district tables), one column (FGO
    walk access); row r names purpose r // 4 and the car class cars_of_row(r)."""
    lines = section(15, "DETAILED DISTRICT-TO-DISTRICT LINKED TRIPS")
    lines += ["SCENARIO PURPOSE CARS   FGO-WLK", "-------- ------- ----   -------"]
    words = ["Existing", "District", "to", "District", "Linked", "Trips"]
    for r in range(16):
        p, o = r // 4, cars_of_row(r)
        purpose = "  %s  " % ["HBW", "HBO", "NHB", "ALL"][p] if r % 4 == 0 else " " * 7
        cars = [" 0  ", " 1  ", " 2  ", "All "][o]
        lines.append((words[r] if r < 6 else "").ljust(8) + " " + purpose + " " + cars + "  " + " %4d.01" % (15 + r))
    return lines


PURPOSES = ["Home-Based Work", "Home-Based Other", "Non-Home Based", "All Purposes"]
CARS = ["0 car HH", "1 car HH", "2+ car HH", "All car HH"]
DETAIL_BODY = [(15, "%d.01" % (15 + r),
                ["*** WEEKDAY LINKED TRANSIT TRIPS (Fixed Guideway Only/%s) ***" % CARS[r % 4],
                 "District to District MODEL Summary for Scenario  1: Y2020 EXISTING",
                 "%s Fixed Guideway Only Walk Access %s" % (PURPOSES[r // 4], CARS[r % 4])])
               for r in range(16)]


def calibration_body(warnings):
    """Section 3's first table as the model prints it: the calibration's
    warnings (each over several lines) ahead of its title."""
    head = []
    for k in range(warnings):
        head += [" WARNING: station group %d ended 40 %% off its count after the last pass of the district" % k,
                 " " * 10 + "factors; the groups off their counts are GRN-W, GRN-N, BLU-N, BLU-S,"]
    head += [" ", "Station Group Boardings After Adjustment", "Scenario  1: Y2020 EXISTING",
             "Modeled linked transit trips:          41000.00"]
    return body([(3, "3.01", head)])


GROUP_CONTENTS = section(3, "SUMMARY OF STATION GROUP CALIBRATION RESULTS") + [
    entry("Station Group to Station Group Ridership-Existing:", "3.01")]


def problems(contents, tables):
    n, found = check_report.contents_problems(HEAD + contents + tables)
    return n, [(p[0], p[1], p[2]) for p in found]


def main():
    cases = [
        # Each gain and loss class points at its table in every access column.
        ("section 14 as the body prints it", gains_contents(lambda k, a: 8 * (a - 1) + k), body(GAINS_BODY), 32, []),
        # The old contents numbered the classes across the access columns:
        # only the first and the last reference named their table.
        ("section 14 numbered across", gains_contents(lambda k, a: 4 * (k - 1) + a), body(GAINS_BODY), 32,
         [(14, 14, "%02d" % n) for n in range(2, 32)]),
        ("titles, scenarios and periods agree", SIMPLE_CONTENTS, simple_body(), 5, []),
        # A table that names another scenario than its entry; a table found
        # only in another section.
        ("a scenario of section 13 swapped", SIMPLE_CONTENTS, simple_body(highway_scenarios=(2, 1)), 5,
         [(13, 13, "01"), (13, 13, "02")]),
        ("a table in another section", SIMPLE_CONTENTS, simple_body(listing_section=13), 5, [(1, 1, "02")]),
        # Section 15: the purpose of a block's row carries down to the rows
        # below it, and each row names its car class.
        ("section 15 rows", detail_contents(lambda r: r % 4), body(DETAIL_BODY), 16, []),
        ("section 15 cars swapped", detail_contents(lambda r: [1, 0, 2, 3][r % 4] if r < 4 else r % 4),
         body(DETAIL_BODY), 16, [(15, 15, "01"), (15, 16, "01")]),
        # An entry the check has no rule for is a problem of its own.
        # The calibration's warnings head the table, however many lines they
        # take; the title and the scenario follow them.
        ("no warnings above a table's title", GROUP_CONTENTS, calibration_body(0), 1, []),
        ("warnings running long above a table's title", GROUP_CONTENTS, calibration_body(6), 1, []),
        ("a table without its title under its warnings", GROUP_CONTENTS,
         body([(3, "3.01", [" WARNING: a group is off its count", "Scenario  1: Y2020 EXISTING"])]), 1,
         [(3, 3, "01")]),
        ("an unknown entry", section(11, "SUMMARY OF TRIPS") + [entry("Bus Trips:", "11.01")],
         body([(11, "11.01", ["SUMMARY OF TRIPS BY SUBMODE", "Purpose Home-Based Work"])]), 1, [(11, 11, "01")]),
    ]
    for name, contents, tables, count, want in cases:
        got = problems(contents, tables)
        assert got == (count, want), (name, got)
    # A report without contents (a calibration set-up) has nothing to check.
    assert check_report.contents_problems(body(GAINS_BODY)) == (0, [])
    print("ok")


if __name__ == "__main__":
    main()
