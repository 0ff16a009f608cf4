"""Consistency of the planner's report of a sample run: the same totals
printed in different sections must agree; then the checks a planner makes
before trusting a forecast (calibration against the counts, person trips
against the trip rates, access modes, trips against travellers, the
project against the build), each with its range and its reason.

    python3 check_report.py [--no-legs] [--truth TRUTH.json] REPORT.prn

Prints one line per check and ends with status 1 when any check fails.
--no-legs: the run's skims carry no legs (the comma-separated skim form),
so there are no route, station or trip-group loads to compare.
--truth: the sample's hidden truth (examples/sample/truth/SIZE.json); the
existing year's access shares by cars are compared with it.
Figures are compared after each section's own rounding, so small
differences of a few trips are allowed.  The zone-pair tables (".asc")
are read from the project's OutputData folder beside the Reports folder."""

import glob
import math
import os
import re
import sys

import checks


def sections(lines):
    """Lines of each numbered section, by section number."""
    out, current = {}, None
    for line in lines:
        m = re.match(r"SECTION +(\d+): ", line)
        if m:
            current = int(m.group(1))
            out[current] = []
        elif current is not None:
            out[current].append(line)
    return out


def numbers(line):
    return [float(x) for x in re.findall(r"-?\d+(?:\.\d+)?", line)]


def total_after(lines, marker, start=0):
    """The numbers of the first "Total" line after the first line holding marker."""
    for i in range(start, len(lines)):
        if marker in lines[i]:
            for line in lines[i + 1:]:
                if line.startswith("Total") and numbers(line):
                    return numbers(line)
            break
    return None


def submode_totals(sec):
    """Section 11, all purposes, all households, all transit, all access:
    the model figures of each scenario column and the project figure."""
    in_all = False
    for line in sec:
        if line.startswith("Purpose "):
            in_all = "All Purposes" in line
        if in_all and re.match(r" All car All Transit +All Access", line):
            pairs = numbers(line.split("|", 1)[1])
            return pairs[0::2]
    return None


def district_totals(sec, label):
    """Grand totals of the district tables whose segment line is label, in order."""
    out = []
    for i, line in enumerate(sec):
        if line.strip() == label:
            t = total_after(sec, label, i)
            if t:
                out.append(t[-1])
    return out


# ------------------------------------------------------------ table of contents
#
# Every reference of the table of contents must head a table of the body in
# its own section, and that table's title and heading lines must name what
# the entry names: its title and, where the contents sets references in
# columns, the column's and the row's access mode, path, purpose, car class
# and scenario.  The contents words things otherwise than the tables do, so
# each entry is turned into the phrases its table prints (below); an entry
# with no rule is a problem of its own, so a new entry cannot go unchecked.

PATHS = {"FGO": "Fixed Guideway Only", "FGB": "Fixed Guideway+Bus", "BUS": "Bus Only", "TRN": "All Transit",
         "FG": "All Fixed Guideway"}
ACCESS = {"WLK": "Walk Access", "KNR": "KNR Access", "PNR": "PNR Access", "All": "All Access",
          "Walk": "Walk Access", "All Acc": "All Access"}
PURPOSES = {"HBW": "Home-Based Work", "HBO": "Home-Based Other", "NHB": "Non-Home Based", "ALL": "All Purposes"}
CARS = {"0": "0 car HH", "1": "1 car HH", "2": "2+ car HH", "All": "All car HH"}
SCENARIOS = {"Existing": 1, "No-Build": 2, "Build": 3}

# Titles of the contents whose tables say the same in other words.
SAME_TABLE = {
    1: {"Run Parmameters": ["Run Parameters"],
        "Station Listing": ["Station Listing for Scenario"]},
    2: {"Type 10/12 Group-Level Calibration Summary-Stations/Stops-SKIPPED-":
            ["Type 10/12 Group-Level Calibration Summary-Stations/Stops", "Calibration Type=11"],
        "Type 11/12 Group-Level Calibration Summary-Station/Route Summary":
            ["Type 10/12 Group-Level Calibration Summary-Routes"]},
    3: {"Station Group to Station Group Ridership-Existing": ["Station Group Boardings After Adjustment",
                                                             "Scenario 1:"],
        "Station Group to Station Group Ridership-No-Build": ["Station Group Boardings After Adjustment",
                                                             "Scenario 2:"],
        "Station Group to Station Group Ridership-Build": ["Station Group Boardings After Adjustment", "Scenario 3:"],
        "Station Group to Station Group Build Trips": ["GROUP UTILIZATION BY BUILD TRANSIT TRIPS (Transit trips)"],
        "Station Group to Station Group Build Trips (Added by Station Factors)":
            ["GROUP UTILIZATION BY BUILD TRANSIT TRIPS (Transit trips added by station factors)"],
        "Station Group to Station Group Project Trips": ["GROUP UTILIZATION BY PROJECT TRIPS (Project trips)"],
        "Station Group to Station Group Project Trips (Added by Station Factors)":
            ["GROUP UTILIZATION BY PROJECT TRIPS (Project trips added by station factors)"]},
    8: {"Incremental District-to-District Vehicle PMT": ["District to District Incremental WEEKDAY AUTOMOBILE PMT"]},
    9: {"Average Weekday Station Boardings by Mode of Access": ["Comparison of Station Boardings by Scenario"]},
    10: {"Average Weekday Route Boardings by Zone (Production-End) Access Type":
             ["ROUTE UTILIZATION ZONE BY (PRODUCTION-END) ACCESS TYPE"],
         "Average Weekday Route Boardings by Station Group and Zone (Production-End) Access Type":
             ["ROUTE UTILIZATION DETAIL BY GROUP AND (PRODUCTION-END) ACCESS TYPE"],
         "Peak Route-Level Trips, Miles, and Hours": ["***** PEAK TRIPS, MILES AND HOURS BY ROUTE"],
         "Off-Peak Route-Level Trips, Miles, and Hours": ["***** OFF-PEAK TRIPS, MILES AND HOURS BY ROUTE"],
         "Avgerage Weekday Route Boardings by Route Access Type": ["ROUTE UTILIZATION BY ROUTE ACCESS TYPE"],
         "Average Weekday Route-to-Route Transfers": ["ROUTE-TO-ROUTE TRANSFERS"]},
    11: {"Home-Based Work": ["Purpose Home-Based Work"], "Home-Based Other": ["Purpose Home-Based Other"],
         "Non-Home Based": ["Purpose Non-Home Based"], "Total": ["Purpose All Purposes"]},
    12: {"SE Summary": ["SUMMARY OF DISTRICT LEVEL CTPP, POPULATION, AND EMPLOYMENT"]},
    16: {"Route Summary": ["GTFS Trip Group Route Summary Report"],
         "Station Summary": ["GTFS Trip Group Stop Summary Report"]},
}

# Section 14: the rows name the change classes, the columns the access modes.
CHANGE_CLASSES = {
    "Build Trips for Interchanges with Zero No-Build Trips (Gain)":
        "*** Build Linked Transit Trips on Interchanges with Significant Transit Gain (>5%) and Zero No-Build Trips",
    "Build Trips for Interchanges with Non-Zero No-Build Trips and 5% Gain vs. No-Build":
        "*** Build Linked Transit Trips on Interchanges with Significant Transit Gain (>5%)and Non-Zero No-Build Trips",
    "Build Trips for Interchanges with 5% Loss vs. No-Build":
        "*** Build Linked Transit Trips on Interchanges with Significant (>5%)Transit Loss",
    "Build Trips for Interchanges with No Significant Change vs. No-Build":
        "*** Build Linked Transit Trips on Interchanges with No Significant (>5%) Change in Transit Trips",
    "No-Build Trips for Interchanges with Zero Build Trips (Loss)":
        "*** No-Build Linked Transit Trips on Interchanges with Significant (>5%) Transit Loss and Zero Build Trips",
    "No-Build Trips for Interchanges with Non-Zero Build Trips and 5% Loss vs. No-Build":
        "*** No-Build Linked Transit Trips on Interchanges with Significant (>5%) Transit Loss and Non-Zero Build Trips",
    "No-Build Trips for Interchanges with 5% Gain vs. No-Build":
        "*** No-Build Linked Transit Trips on Interchanges with Significant (>5%) Transit Gain",
    "No-Build Trips for Interchanges with No Significant Change vs. Build":
        "*** No-Build Linked Transit Trips on Interchanges with No Significant (>5%) Change in Transit Trips",
}

# Sections 4 to 7: the build scenario's tables of one path type and car class.
PROJECT_KINDS = {
    "Linked District-to-District Transit": "*** WEEKDAY LINKED TRANSIT TRIPS (",
    "Incremental Linked Dist-to-Dist Transit": "*** WEEKDAY INCREMENTAL LINKED TRANSIT TRIPS (",
    "Linked District-to-District Project": "*** WEEKDAY LINKED TRANSIT TRIPS ON PROJECT (",
    "Unlinked Station-to-Station Project": "STATION UTILIZATION BY PROJECT TRIPS (",
}
PROJECT_SEGMENTS = {"All Trips": ("All Transit", "All car HH"), "FG Trips": ("All Fixed Guideway", "All car HH"),
                    "All Trips by 0 Car HH": ("All Transit", "0 car HH"),
                    "FG Trips by 0 Car HH": ("All Fixed Guideway", "0 car HH")}

# Section 15: the blocks of rows, by the words their first rows carry: the
# scenario and the tables the block points at.
DETAIL_BLOCKS = {
    "Existing District to District Linked Trips": (1, "*** WEEKDAY LINKED TRANSIT TRIPS ("),
    "No-Build District to District Linked Trips": (2, "*** WEEKDAY LINKED TRANSIT TRIPS ("),
    "Build District to District Linked Trips": (3, "*** WEEKDAY LINKED TRANSIT TRIPS ("),
    "Existing Sta-Sta Total Flows": (1, "STATION UTILIZATION BY ALL TRIPS ("),
    "No-Build Sta-Sta Total Flows": (2, "STATION UTILIZATION BY ALL TRIPS ("),
    "Build Sta-Sta Total Flows": (3, "STATION UTILIZATION BY ALL TRIPS ("),
    "Incrmtl. Linked Transit Trips": (3, "*** WEEKDAY INCREMENTAL LINKED TRANSIT TRIPS ("),
    "Linked Trips on Project": (3, "*** WEEKDAY LINKED TRANSIT TRIPS ON PROJECT ("),
    "Station- Station Project Flows": (3, "STATION UTILIZATION BY PROJECT TRIPS ("),
}


def squeeze(text):
    return re.sub(r"\s+", " ", text).strip()


class Numbered:
    """Words followed by a number, and no further digit: a calibration pass's table."""

    def __init__(self, words, n):
        self.text = f"{squeeze(words)} {n}"
        self.pattern = re.compile(re.escape(self.text) + r"(?!\d)")


def iteration(phrase, n):
    return Numbered(phrase, n)


def segment(purpose, path, access, cars):
    return f"{purpose} {path} {access} {cars}"


def expected_heads(section, title, column=None, row=None):
    """What the table of a contents entry prints in its title and heading
    lines: phrases (or patterns) that must all be found there; None when the
    check has no rule for the entry."""
    if section in SAME_TABLE and title in SAME_TABLE[section]:
        return SAME_TABLE[section][title]
    if section == 2:
        m = re.match(r"Iter\. *(\d+) Station Groups by (Production District|Attraction District|Adjustment Results)$",
                     title)
        if m:
            n, what = int(m.group(1)), m.group(2)
            return [iteration({"Production District": "Production District - Station Group Results - Iteration",
                               "Attraction District": "Attraction Districts-Station Group Results - Iteration",
                               "Adjustment Results": "Districts - iteration"}[what], n)] + \
                (["Estimated Adjusted"] if what == "Adjustment Results" else [])
    if section in (4, 5, 6, 7):
        m = re.match(r"Weekday (.+) Trips, Build, (.+)$", title)
        if m and m.group(1) in PROJECT_KINDS and m.group(2) in PROJECT_SEGMENTS:
            path, cars = PROJECT_SEGMENTS[m.group(2)]
            return [PROJECT_KINDS[m.group(1)] + f"{path}/{cars})", "Scenario 3:",
                    segment("All Purposes", path, "All Access", cars)]
    if section == 13:
        m = re.match(r"(Existing|No-Build|Build) +(Time|Distance|Speed)$", title)
        if m:
            return [f"UNWEIGHTED AVERAGE HIGHWAY {m.group(2).upper()}", f"Scenario {SCENARIOS[m.group(1)]}:"]
    if section == 14 and title in CHANGE_CLASSES and column in ACCESS:
        return [CHANGE_CLASSES[title] + " (All Transit/All car HH)",
                segment("All Purposes", "All Transit", ACCESS[column], "All car HH")]
    if section == 15 and row is not None:
        block, purpose, cars = row
        if block not in DETAIL_BLOCKS or purpose not in PURPOSES or cars not in CARS:
            return None
        scenario, kind = DETAIL_BLOCKS[block]
        if column == "AllMode":
            if "LINKED TRANSIT TRIPS (" not in kind or "INCREMENTAL" in kind:
                return None
            return ["*** WEEKDAY PERSON TRIPS", f"Person Trip Summary for Scenario {scenario}:",
                    f"{PURPOSES[purpose]} {CARS[cars]}"]
        path, _, access = (column or "").partition("-")
        if path not in PATHS or access not in ACCESS:
            return None
        return [kind + f"{PATHS[path]}/{CARS[cars]})", f"Scenario {scenario}:",
                segment(PURPOSES[purpose], PATHS[path], ACCESS[access], CARS[cars])]
    if section == 16:
        m = re.match(r"(Existing|No-Build|Build) +(Peak|Off-Pe)$", title)
        if m:
            period = "Peak" if m.group(2) == "Peak" else "Off-Peak"
            return [f"***** {period} ROUTE INDEX FOR {m.group(1)} SCENARIO"]
    if section in (1, 2, 17, 18):
        # Printed as the contents gives it; an entry cut to the contents'
        # width names the start of its table's title.
        return [title]
    return None


CONTENTS_REF = re.compile(r"(?<![\d.])(\d+)\.(\d\d)(?=\s|$)")


def contents_entries(lines):
    """The references of the table of contents: (section, table, sub-table,
    title, column, row); column and row are set where the contents sets its
    references in columns (sections 14 and 15)."""
    out, section, columns, detail, detail_columns = [], None, None, [], []
    in_contents = False
    for line in lines:
        if line.strip() == "TABLE OF CONTENTS":
            in_contents = True
            continue
        if not in_contents:
            continue
        if line.startswith("Program TARVO") or line.startswith("SECTION  "):
            break
        m = re.match(r" ?SECTION (\d+): ", line)
        if m:
            section, columns = int(m.group(1)), None
            continue
        if section is None:
            continue
        refs = list(CONTENTS_REF.finditer(line))
        if not refs:
            # A column head: its words name the columns of the rows below.
            words = line.strip()
            if section == 14 and words and not words.startswith("-"):
                columns = re.split(r"\s{2,}", words)
            elif section == 15 and words.startswith("SCENARIO PURPOSE CARS"):
                detail_columns = words.split()[3:]
            continue
        if section == 15:
            detail.append((line, refs))
            continue
        title = line[:refs[0].start()].strip().rstrip(":").strip()
        for k, r in enumerate(refs):
            column = columns[k] if columns and len(refs) > 1 and k < len(columns) else None
            out.append((section, int(r.group(1)), r.group(2), title, column, None))
    # Section 15: blocks of 16 rows (purpose outer, car class inner) whose
    # first rows carry the block's words; the columns are path and access.
    for b in range(0, len(detail), 16):
        rows = detail[b:b + 16]
        words = squeeze(" ".join(line[:8] for line, _ in rows[:6]))
        purpose = None
        for line, refs in rows:
            purpose = line[9:16].strip() or purpose
            cars = line[17:21].strip()
            for k, r in enumerate(refs):
                column = detail_columns[k] if k < len(detail_columns) else None
                out.append((15, int(r.group(1)), r.group(2), words, column, (words, purpose, cars)))
    return out


def _warning(line):
    """A warning the model prints at the head of a table, above its title."""
    return line.lstrip().upper().startswith("WARNING:")


def body_tables(lines, depth=8):
    """The title and heading lines of every table of the body (its first
    `depth` lines that are not blank, after the warnings that may head it,
    however many lines they run to), by (section, table, sub-table digits)."""
    out, section, in_contents = {}, None, False
    for i, line in enumerate(lines):
        if line.strip() == "TABLE OF CONTENTS":
            in_contents = True
        m = re.match(r"SECTION +(\d+): ", line)
        if m and line.startswith("SECTION  "):
            section, in_contents = int(m.group(1)), False
            continue
        m = re.match(r"Table +(\d+)\.(\d+)$", line)
        if m and not in_contents and section is not None:
            head, warned = [], False
            for l in lines[i + 1:]:
                if l.startswith("Program TARVO") or re.match(r"Table +\d+\.\d+$", l) or len(head) == depth:
                    break
                # a warning and its indented continuation lines, up to the blank
                # line that ends them, come before the title
                if not head and (_warning(l) or (warned and l.startswith(" " * 10) and l.strip())):
                    warned = True
                    continue
                warned = False
                if l.strip():
                    head.append(squeeze(l))
            out[(section, int(m.group(1)), m.group(2))] = head
    return out


def contents_problems(lines):
    """The table of contents against the body. Returns the number of
    references checked and the problems: (section, table, sub-table, entry,
    what is wrong)."""
    entries = contents_entries(lines)
    body = body_tables(lines)
    problems = []
    for section, t, sub, title, column, row in entries:
        name = title + (f" [{column}]" if column else "") + \
            (f" [{row[1]} {row[2]}]" if row else "")
        head = body.get((section, t, sub))
        if head is None:
            problems.append((section, t, sub, name, "the body has no such table in this section"))
            continue
        want = expected_heads(section, title, column, row)
        if want is None:
            problems.append((section, t, sub, name, "the check has no rule for this entry"))
            continue
        text = " | ".join(head)
        for w in want:
            found = w.pattern.search(text) if isinstance(w, Numbered) else squeeze(w) in text
            if not found:
                shown = w.text if isinstance(w, Numbered) else squeeze(w)
                problems.append((section, t, sub, name, f"its table does not print \"{shown}\" (it prints: "
                                 f"{text[:160]})"))
                break
    return len(entries), problems


def check_contents(lines):
    """Prints the contents check; returns 1 when it fails, else 0."""
    n, problems = contents_problems(lines)
    if n == 0:
        print("ok   table of contents: the report has none")
        return 0
    for section, t, sub, entry, why in problems[:10]:
        print(f"FAIL contents: section {section} lists {t}.{sub} ({entry[:70]}): {why}")
    if len(problems) > 10:
        print(f"     ... and {len(problems) - 10} more")
    print(("FAIL " if problems else "ok   ") +
          f"table of contents: {n - len(problems)} of {n} references head a table of their section "
          "that prints what the entry names")
    return 1 if problems else 0


def main(path, legs=True):
    lines = open(path, encoding="latin-1").read().splitlines()
    sec = sections(lines)
    problems, checks = [], 0
    checks += 1
    if check_contents(lines):
        problems.append("table of contents")

    def agree(what, a, b, tolerance):
        nonlocal checks
        checks += 1
        ok = a is not None and b is not None and abs(a - b) <= tolerance
        print(("ok   " if ok else "FAIL ") + f"{what}: {a} vs {b}")
        if not ok:
            problems.append(what)

    sub = submode_totals(sec.get(11, []))
    if not sub or len(sub) < 4:
        print("FAIL section 11 has no all-purpose total")
        return 1
    existing, nobuild, build, project = sub[0], sub[1], sub[2], sub[-1]

    # Section 4: the build, incremental and project tables.
    s4 = sec.get(4, [])
    agree("build trips, sections 4 and 11",
          (total_after(s4, "*** WEEKDAY LINKED TRANSIT TRIPS (All Transit/All car HH) ***") or [None])[-1], build, 1)
    agree("gain over the no-build, section 4 and section 11",
          (total_after(s4, "*** WEEKDAY INCREMENTAL LINKED TRANSIT TRIPS (All Transit/All car HH)") or [None])[-1],
          build - nobuild, 1)
    agree("project trips, sections 4 and 11",
          (total_after(s4, "*** WEEKDAY LINKED TRANSIT TRIPS ON PROJECT (All Transit/All car HH)") or [None])[-1],
          project, 1)

    # Section 14: the change classes split the build and the no-build trips.
    classes = district_totals(sec.get(14, []), "All Purposes All Transit All Access All car HH")
    eight = len(classes) == 8
    agree("build trips in gain/loss classes 1-4", sum(classes[:4]) if eight else None, build, 4)
    agree("no-build trips in gain/loss classes 5-8", sum(classes[4:]) if eight else None, nobuild, 4)

    # Section 18: the user benefits count the no-build and build trips.
    s18 = sec.get(18, [])
    base = total_after(s18, "Part 1. D2DTransit Trips Base (All Purposes-All car HH)")
    built = total_after(s18, "Part 2. D2DTransit Trips Build (All Purposes-All car HH)")
    agree("no-build trips, sections 18 and 11", base[-1] if base else None, nobuild, 1)
    agree("build trips, sections 18 and 11", built[-1] if built else None, build, 1)

    # Sections 10 and 16: route boardings and the riders on the trip groups.
    if not legs:
        print(f"{checks} checks, {len(problems)} failed (no legs: route loads not compared)")
        return 1 if problems else 0
    routes = total_after(sec.get(10, []), "ROUTE UTILIZATION ZONE BY (PRODUCTION-END) ACCESS TYPE") or []
    riders = total_after(sec.get(16, []), "Daily Riders by Route Recorded in Trip Group Summary") or []
    first = total_after(sec.get(10, []), "ROUTE UTILIZATION BY ROUTE ACCESS TYPE") or []
    for k, name in enumerate(("existing", "no-build", "build")):
        agree(f"{name} route boardings, sections 10 and 16",
              routes[4 + 4 * k] if len(routes) >= 13 else None, riders[k] if len(riders) >= 3 else None, 3)
    # Every linked trip boards a first route once in each direction.
    agree("existing first boardings and linked trips", sum(first[1:4]) if len(first) >= 4 else None, existing, 3)
    for line in sec.get(16, []):
        m = re.match(r"(Existing|No-Build|Build) +Total", line)
        if m:
            ons, offs = numbers(line)[:2]
            agree(f"{m.group(1).lower()} trip-group ons and offs", ons, offs, 1)

    print(f"{checks} checks, {len(problems)} failed")
    return 1 if problems else 0


# ---------------------------------------------------------------- planner checks

class Planner:
    """Collects the planner's checks: each has a figure, a range and a reason."""

    def __init__(self):
        self.failed = []
        self.count = 0

    def within(self, what, value, low, high, reason, method=None):
        """method: why the model's own method gives a figure out of the range;
        such a figure is printed as a note and does not fail the run."""
        self.count += 1
        ok = value is not None and low <= value <= high
        shown = "none" if value is None else f"{value:.4g}"
        mark = "ok   " if ok else "note " if method else "FAIL "
        print(mark + f"{what}: {shown}, range {low:.4g} to {high:.4g} ({reason})" +
              ("" if ok or not method else f"; {method}"))
        if not ok and not method:
            self.failed.append(what)


def first_after(lines, marker, pattern, start=0):
    """The first match of pattern on a line after the first line holding marker."""
    for i in range(start, len(lines)):
        if marker in lines[i]:
            for line in lines[i + 1:]:
                m = re.match(pattern, line)
                if m:
                    return m
            return None
    return None


def calibrated_existing(plan, lines, legs, respondents=None):
    """The existing year after calibration against the boarding target, the
    station-group counts and the route-group counts.  respondents: those of
    the survey whose expanded trips are the linked-trip targets, where known
    (the sample's); the boardings then follow that survey's total, whose
    sampling error, 1 / sqrt(respondents), widens the band where it is
    larger than the three per cent."""
    target = first_after(lines, "Initial Calibration Statistics", r" Transit boarding target +([\d.]+)")
    at = next((i for i, l in enumerate(lines) if l.startswith("Station Group Boardings After Adjustment")), None)
    boards = first_after(lines, "Station Group Boardings After Adjustment", r"Modeled unlinked transit trips: +([\d.]+)")
    if target is None or at is None or boards is None:
        plan.within("calibrated existing boardings against the target", None, 0, 0, "no calibration summary")
        return
    goal = float(target.group(1))
    import truth as hidden
    band = max(0.03, hidden.SAMPLING_Z / math.sqrt(respondents)) if respondents else 0.03
    plan.within("calibrated existing boardings against the target", float(boards.group(1)) / goal, 1 - band, 1 + band,
                "a calibrated base year reproduces the region's boardings within 3 %" + (
                    "" if band == 0.03 else ", or the sampling error of the linked-trip targets' survey of %d "
                    "respondents" % respondents))
    if not legs:
        return
    # Station groups: the first table after the heading, scenario 1.
    names = total = count = None
    previous = ""
    for line in lines[at:]:
        if previous.startswith("Origin Group") and names is None:
            names = line.split()
        previous = line
        if line.startswith("Total      :"):
            total = numbers(line.split(":", 1)[1])
        elif line.startswith("Count      :"):
            count = [float(v) if v != "-" else 0.0 for v in line.split(":", 1)[1].split()]
            break
    for k, name in enumerate(names or []):
        if count and k < len(count) and count[k] > 0:
            plan.within(f"station group {name} boardings against its count", total[k] / count[k], 0.85, 1.15,
                        "every counted station group within 15 % of its count")
    # Route groups: the counts by route and group, and the existing route loads.
    groups, counts = {}, {}
    for line in lines:
        m = re.match(r" +\d+ (\S+) +--.*? {2,}(\d+) +(\d+)\. +\S", line)
        if m and int(m.group(2)) > 0:
            groups[m.group(1)] = int(m.group(2))
            counts[m.group(2)] = counts.get(m.group(2), 0.0) + float(m.group(3))
    loads = {}
    head = next((i for i, l in enumerate(lines) if "AVG WEEKDAY ROUTE UTILIZATION ZONE BY (PRODUCTION-END)" in l), None)
    for line in lines[head or len(lines):]:
        if re.match(r"Total +\d", line):
            break
        m = re.match(r"(\S+) +--", line)
        if m and m.group(1) in groups:
            values = numbers(line[line.index("  ", line.index("--")):])
            g = str(groups[m.group(1)])
            loads[g] = loads.get(g, 0.0) + values[4]
    for g in sorted(counts):
        plan.within(f"route group {g} boardings against its counts", loads.get(g, 0.0) / counts[g], 0.85, 1.15,
                    "every counted route group within 15 % of its counts")


def report_row(lines, pattern):
    for line in lines:
        m = re.match(pattern, line)
        if m:
            return [float(v) for v in m.groups()]
    return None


def person_trip_ratios(plan, lines):
    """Person trips of the existing year by purpose against the trip rates:
    home-based other and non-home-based per home-based work trip."""
    rates = {}
    before = next((i for i, l in enumerate(lines) if "--before adjustment--" in l), None)
    for line in lines[(before or len(lines)) + 4:]:
        m = re.match(r" +([123]) +([123]) +[\d.]+ +([\d.]+) +[\d.]+$", line)
        if not m:
            break
        rates[(int(m.group(1)), int(m.group(2)))] = float(m.group(3))
    ratio = {}
    for key in ("A", "B", "Addon", "Min", "Max"):
        row = report_row(lines, r"Purpose(?:Ratio)?%s \(HBW, HBO, NHB\): +(\S+) +(\S+) +(\S+)" % key)
        ratio[key] = row
    if len(rates) != 9 or any(v is None for v in ratio.values()):
        plan.within("person trips by purpose against the trip rates", None, 0, 0, "no trip rates in the report")
        return

    def factor(p):
        # with no distance term the purpose ratio is one number; otherwise it lies within its bounds
        lo, hi = ratio["Min"][p], ratio["Max"][p]
        if ratio["B"][p] == 0:
            r = min(max(ratio["A"][p] + ratio["Addon"][p], lo), hi)
            return r, r
        return lo, hi

    totals = {}
    for name, p in (("Home-Based Work", 1), ("Home-Based Other", 2), ("Non-Home Based", 3)):
        for o, own in ((1, "0 car"), (2, "1 car"), (3, "2+ car")):
            m = first_after(lines, f"{name} {own} HH", r"Total .* (\d+)\s*$",
                            next((i for i, l in enumerate(lines) if "WEEKDAY PERSON TRIPS (Person Trip Input" in l), 0))
            totals[(p, o)] = float(m.group(1)) if m else None
    for p, label in ((2, "home-based other"), (3, "non-home-based")):
        lo_p, hi_p = factor(p - 1)
        lo_w, hi_w = factor(0)
        for o, own in ((1, "0-car"), (2, "1-car"), (3, "2+-car")):
            low = rates[(p, o)] * lo_p / (rates[(1, o)] * hi_w)
            high = rates[(p, o)] * hi_p / (rates[(1, o)] * lo_w)
            w, t = totals[(1, o)], totals[(p, o)]
            # the home-based work target may rescale the work trips by up to a quarter
            plan.within(f"{label} person trips per home-based work trip, {own} households",
                        t / w if w and t is not None else None, low / 1.25, high * 1.25,
                        "the trip rates in force, the work target moving work trips by at most a quarter")


def survey_zero_car_park_and_ride(project):
    """The park-and-ride share of the on-board survey's 0-car respondents and
    their number, read as the calibration command reads the survey
    (scripts/calibrate.py); None without a survey."""
    import calibrate
    path = os.path.join(project, "Inputs", calibrate.SURVEY_FILE)
    if not os.path.exists(path):
        return None
    values = calibrate.command.survey_values(path)
    zero = [(a, v) for (_, o, a), v in values if o == 1]
    total = sum(v for _, v in zero)
    if not total:
        return None
    return sum(v for a, v in zero if a == 3) / total, total / calibrate.command.expansion_of(values)


def zero_car_park_and_ride(plan, sec, survey=None):
    """Households without a car seldom drive to a park-and-ride lot: where
    an on-board survey exists (survey: its 0-car park-and-ride share and
    respondents), the existing year's share is held to the survey's within
    its sampling error and the forecast years' are noted against it; without
    one, 5 % is a rule of thumb that warns (where such households do park
    and ride, a fit to their survey passes 5 %)."""
    import truth as hidden
    in_all = False
    pnr = every = None
    for line in sec:
        if line.startswith("Purpose "):
            in_all = "All Purposes" in line
        if in_all and re.match(r" 0 car H All Transit +PNR Access", line):
            pnr = numbers(line.split("|", 1)[1])
        if in_all and re.match(r" 0 car H All Transit +All Access", line):
            every = numbers(line.split("|", 1)[1])
            break
    if survey:
        want, n = survey
        bound = hidden.SAMPLING_Z * hidden.share_error(n, want)
        low, high = max(0.0, want - bound), want + bound
    for k, name in enumerate(("existing", "no-build", "build")):
        share = pnr[2 * k] / every[2 * k] if pnr and every and every[2 * k] > 0 else None
        what = f"park-and-ride share of 0-car transit trips, {name}"
        if survey:
            plan.within(what, share, low, high,
                        "the on-board survey's %.1f %% of %d respondents within its sampling error" % (100 * want, n),
                        None if k == 0 else "a forecast year's share may leave the survey's band")
        else:
            plan.within(what, share, 0.0, 0.05, "households without a car seldom park and ride",
                        "a rule of thumb without an on-board survey")


def read_asc(stem):
    """Rows of a zone-pair table as dictionaries of its numeric fields."""
    fields = []
    with open(stem + ".dct", encoding="latin-1") as f:
        for line in f.read().splitlines()[2:]:
            parts = line.split(",")
            if len(parts) > 3 and parts[1] == "R":
                fields.append((parts[0].strip('"'), int(parts[2]) - 1, int(parts[3])))
    with open(stem + ".asc", encoding="latin-1") as f:
        for line in f:
            yield {name: float(line[at:at + width]) for name, at, width in fields}


def trips_within_travellers(plan, report):
    """No zone pair has more transit trips than person trips in any purpose,
    scenario and car class of the zone-pair tables."""
    project = os.path.dirname(os.path.dirname(os.path.abspath(report)))
    stem = os.path.join(project, "OutputData", os.path.basename(report)[:-len(".prn")])
    for tag, name in (("EXST", "existing"), ("NOBL", "no-build"), ("BLD-", "build")):
        over = pairs = 0
        for purpose in ("HBW", "HBO", "NHB"):
            path = stem + purpose + tag
            if not os.path.exists(path + ".asc"):
                over = None
                break
            for row in read_asc(path):
                pairs += 1
                for o in "012":
                    if row[f"{purpose}ALL{o}TR"] > row[f"{purpose}{o}ToTrp"] + 0.011:
                        over += 1
        plan.within(f"zone pairs with more transit trips than person trips, {name}", over, 0, 0,
                    "a zone pair's travellers bound its transit trips in every purpose and car class")


def project_within_build(plan, sec):
    sub = submode_totals(sec.get(11, []))
    if not sub or len(sub) < 4:
        plan.within("project trips against build-year trips", None, 0, 1, "no section 11 totals")
        return
    plan.within("project trips per build-year linked trip", sub[-1] / sub[2] if sub[2] else None, 0.0, 1.0,
                "trips on the project are build-year trips")


def truth_survey_path(truth_path):
    """The survey drawn with the sample's truth, beside it."""
    import json
    known = json.load(open(truth_path))
    return os.path.join(os.path.dirname(os.path.abspath(truth_path)), "survey-%s.csv" % known.get("size"))


def truth_survey_respondents(truth_path):
    """Respondents of the survey drawn with the truth (None without it)."""
    import truth as hidden
    path = truth_survey_path(truth_path)
    return sum(row[7] for row in hidden.read_survey_rows(path)) if os.path.exists(path) else None


def against_truth(plan, sec, truth_path):
    """The calibrated existing year's access shares by cars of the household
    against the hidden truth's, where the sample's truth is known: within
    three points, or SAMPLING_Z standard errors of the survey's share where
    its sampling error is larger (the constants are calibrated on a survey
    of a tenth of the trips, and a calibration that fits it is as far from
    the truth as the draw is)."""
    import json
    import figures
    import truth as hidden
    known = json.load(open(truth_path))
    want_shares = known["figures"]["access_shares_existing"]
    # the survey drawn with the truth, beside it; without it the bound is three points
    survey_path = truth_survey_path(truth_path)
    rows = hidden.read_survey_rows(survey_path) if os.path.exists(survey_path) else []
    survey = hidden.car_class_shares(hidden.respondents_by_class(rows))
    cars_of = {"all": 0, "0 car": 1, "1 car": 2, "2+ car": 3}
    access_of = {"walk": 1, "kiss-and-ride": 2, "park-and-ride": 3}
    shares = figures.access_shares(sec.get(11, []), 0)
    for cars, want in sorted(want_shares.items()):
        by_access, n = survey[cars_of[cars]]
        for access, w in sorted(want.items()):
            got = shares.get(cars, {}).get(access)
            bound = 0.03 if not n else max(
                0.03, hidden.SAMPLING_Z * hidden.share_error(n, by_access.get(access_of[access], 0.0)))
            plan.within(f"existing {access} share of {cars} households less the truth's",
                        got - w if got is not None else None, -bound, bound,
                        "the constants calibrated on a survey of %d respondents of these households; the "
                        "station-group calibration to the counts moves the shares a little more" % n)


def planner_checks(path, legs=True, truth=None):
    """The planner's checks of the report at path; returns the number failed.
    truth: the sample's hidden truth (examples/sample/truth/SIZE.json)."""
    lines = open(path, encoding="latin-1").read().splitlines()
    sec = sections(lines)
    plan = Planner()
    respondents = None
    if truth:
        against_truth(plan, sec, truth)
        respondents = truth_survey_respondents(truth)
    calibrated_existing(plan, lines, legs, respondents)
    person_trip_ratios(plan, lines)
    zero_car_park_and_ride(plan, sec.get(11, []),
                           survey_zero_car_park_and_ride(os.path.dirname(os.path.dirname(os.path.abspath(path)))))
    trips_within_travellers(plan, path)
    project_within_build(plan, sec)
    checks.person_trips_per_resident(plan, lines)
    checks.census_jobs_by_district(plan, lines)
    if legs:
        checks.station_fit(plan, lines)
        checks.walk_boardings(plan, lines, os.path.dirname(os.path.dirname(os.path.abspath(path))))
    print(f"{plan.count} planner checks, {len(plan.failed)} failed")
    return len(plan.failed)


if __name__ == "__main__":
    args = sys.argv[1:]
    legs = "--no-legs" not in args
    args = [a for a in args if a != "--no-legs"]
    truth = None
    if len(args) == 3 and args[0] == "--truth":
        truth, args = args[1], args[2:]
    if len(args) != 1:
        sys.exit(__doc__)
    agree_status = main(args[0], legs)
    sys.exit(1 if planner_checks(args[0], legs, truth) or agree_status else 0)
