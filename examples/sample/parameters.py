"""The project parameter file of the sample, in the editor's 679-line order,
and the values that the control-file templates take from it."""

RUN_TITLE = "Sample Metro Green Line Alternatives Analysis"
SYSTEM_NAME = "Sample Metro Transit"
MPO_CODE = "6921"
# The planning-area list's own entry for the code, as the editor writes it.
MPO_NAME = "6921 (CA-Area 08 [Metropolitan Planning Organization])"
GEOGRAPHY = "TR"
WALKCONTYPE = "01"

# File sets: (entry number, folder, suffix).  Column 0 of page 1 carries the
# rail-and-bus feed of each scenario (entries 1, 5, 9), column 1 the project
# feed, which only the build scenario uses (entry 10).
FILE_SETS = {1: "Exist/", 5: "NoBuild/", 9: "Build/", 10: "Project/"}
COLUMN_SUFFIX = {0: "A", 1: "P", 2: "", 3: ""}

NUMBER_KEYS = [
    ("TARVOHBOHBW1", 1.098), ("TARVOHBOHBW2", 0.535), ("TARVOHBOHBW3", 0.503),
    ("TARVONHBHB1", 0.199), ("TARVONHBHB2", 0.193), ("TARVONHBHB3", 0.234),
    ("FGTYPE0FACTOR", 1.0), ("FGOTHERFACTOR", 1.0),
]
# Station groups by static factors (06); the district constants of both the
# production and the attraction districts calibrated to the census (02): with
# the attraction side alone the trips by production district keep the
# uncalibrated model's pattern (W Outer 4 trips where the census gives 60).
TEXT_CODES = [("GROUPCALIBTYPE", "06"), ("CTPPCALIBTYPE", "02"), ("WALKCONTYPE", WALKCONTYPE)]
# Person trips per census commuter, by the cars of the household (0, 1, 2+),
# as the planner enters them.  The model multiplies the home-based other
# rate by its built-in purpose ratio (2.5 at every distance), so the editor's
# defaults (6.58, 5.65, 6.04 home-based other; 3.45, 3.26, 3.68
# non-home-based) give about 15 home-based other trips a commuter, ten times
# the work trips, and 8.5 trips a resident a day.  Household travel surveys
# give 3.5 to 4.5 trips a person a day, about a fifth of them home-based
# work, half home-based other and a third non-home-based: at the default work
# rates that is about 5 home-based other trips a commuter (a rate of 2 times
# the ratio) and 3 non-home-based, for about 4 trips a resident.
TRIP_RATES = {"HBW": (1.64, 1.43, 1.54), "HBO": (2.20, 1.90, 2.05), "NHB": (2.80, 2.65, 3.00)}
NUMBER_KEYS_2 = [
    ("HBWTOTRATIO", 0.4), ("UNLLNKRATIO", 1.4), ("XFRBALANCE", 1.0), ("PNRPENALTY", 0.0),
    ("AUTOTIMEFACTOR", 1.0), ("AUTOTIMECONSTANT", 0.0), ("PNRDENSITYFACTOR", 1.0),
    ("PNRBUSPENFACTOR", 1.0), ("WALKPENFACTOR", 1.0), ("KNRUSEFACTOR", 1.0),
] + [(k, v) for k, v in zip(["TARVO%sGEN%d" % (p, c) for p in ("HBW", "HBO", "NHB") for c in (1, 2, 3)],
                             [r for p in ("HBW", "HBO", "NHB") for r in TRIP_RATES[p]])]
LINK_KEYS = ["TARVO%sLINK%d" % (p, k) for p in ("HBW", "HBO", "NHB") for k in range(1, 5)]
# The planner's linked-trip targets; a blank one is not entered.  A planner
# with an on-board survey sets each purpose's target of all car classes to
# the survey's weekday trips of that purpose, expanded, to the hundred, and
# the unlinked-to-linked ratio to the boarding target (the route counts'
# sum) over the survey's expanded trips: the counts and the survey then give
# the model one regional level.  Taken from the model's built-in purpose
# shares and a ratio of 1.4 instead, the targets ask a region whose riders
# change vehicles more often, or whose purposes mix otherwise, for trips it
# does not make.
def survey_targets(boarding_target, survey_trips):
    """(link targets, unlinked-to-linked ratio) from the survey's expanded
    trips by purpose (HBW, HBO, NHB) and the boarding target."""
    targets = {"TARVO%sLINK4" % p: round(survey_trips[p], -2) for p in ("HBW", "HBO", "NHB")}
    return targets, round(boarding_target / sum(survey_trips.values()), 2)


FLAG_KEYS = ["ProjectTripType", "251FGRule", "251FGPathType", "251StrictFreq", "251IGNORPCONSTANTSPNR",
             "251AUTOTIMEPNRRULE", "251FUTUREAUTOPNRRULE", "251SHORTPNRAUTORULE"]
# The advanced settings in the editor's order: park-and-ride density and
# short-trip tables, district-constant limits (Min and max alternate per
# purpose), low-share settings, biases and the last five factors.
ADVANCED_KEYS = (
    ["251PNRDensity%d1" % i for i in range(1, 8)] + ["251PNRDensity%d2" % i for i in range(1, 8)]
    + ["251PNRMaxDen", "251PNRMaxShr", "251PNRCircMatters", "251PNRBackMatters", "251CIRCUITYTHRESHOLD",
       "251CIRCUITYMINIMUM", "251CIRCUITYTTFACTOR", "251CAPSUMTRNCONST"]
    + ["251PNRSHORTPEN%d1" % i for i in range(1, 5)] + ["251PNRSHORTPEN%d2" % i for i in range(1, 5)]
    + ["251%s%d%s" % (p, c, s) for c in range(3) for p in ("HBW", "HBO", "NHB")
       for s in ("CarMinConst", "carMaxConst")]
    + ["251%dCar%s" % (c, s) for c in range(3)
       for s in ("LowShareP", "LowShareA", "LowShareMultP", "LowShareMultA", "LeastCalTrips")]
    + ["251%d%sBiasMinutes" % (c, m) for c in range(3) for m in ("Bus", "FGB")]
    + ["251G4GFactorLimitBound", "251KNRConstMultFGO", "251KNRConstMultFGB", "251AutoTimeBeginAc",
       "251LongAutoTimeFac"])


def number_text(value):
    """A number as the editor's validation rewrites it: 10 columns, 4 decimals."""
    return "%10.4f" % value


def parameter_lines(op_mode="1 (Synthetic)", targets=None, unlinked_ratio=None):
    """(key, value) pairs in file order; values as they stand in the file."""
    lines = [("RunTitle", RUN_TITLE), ("GeographyType", GEOGRAPHY), ("SystemName", SYSTEM_NAME),
             ("DistrictName", "District"), ("StateCode(1)", "CA"), ("StateCode(2)", ""),
             ("StateCode(3)", ""), ("StateNumber(1)", "06"), ("StateNumber(2)", "00"),
             ("StateNumber(3)", "00"), ("MPOCODE", MPO_CODE), ("MPONAME", MPO_NAME), ("SuburbCBDFlag", "0")]
    for n in range(1, 61):
        column = (n - 1) % 4
        first_page = n <= 12
        values = [FILE_SETS.get(n, ""),
                  COLUMN_SUFFIX[column] if first_page else "",
                  "20240515" if first_page else "",
                  # Identifier positions as the editor saves them: the whole
                  # identifier, for every entry.
                  "1", "100", "1", "100", "1", "100"]
        names = ["GTFFileDataPrefix", "GTFFileDataSuffix", "GTFCalendarDay", "RouteIDColumnsBeg",
                 "RouteIDColumnsEnd", "TripIDColumnsBeg", "TripIDColumnsEnd", "StopIDColumnsBeg", "StopIDColumnsEnd"]
        lines += [("%s(%d)" % (name, n), v) for name, v in zip(names, values)]
    lines += [(k, number_text(v)) for k, v in NUMBER_KEYS]
    lines += TEXT_CODES
    given = {"UNLLNKRATIO": unlinked_ratio} if unlinked_ratio is not None else {}
    lines += [(k, number_text(given.get(k, v))) for k, v in NUMBER_KEYS_2]
    targets = targets or {}
    lines += [(k, number_text(targets[k]) if k in targets else "") for k in LINK_KEYS]
    lines += [("TARVOOpMode", op_mode), ("ImportTripFilename", "")]
    lines += [(k, "0") for k in FLAG_KEYS]
    for k in ADVANCED_KEYS:
        fixed = k in ("251PNRDensity71", "251PNRSHORTPEN41")
        lines.append((k, "99.00" if fixed else "-99.99"))
    return lines


def write_parameter_file(path, op_mode="1 (Synthetic)", targets=None, unlinked_ratio=None):
    lines = parameter_lines(op_mode, targets, unlinked_ratio)
    if len(lines) != 679:
        raise AssertionError("parameter file has %d lines, not 679" % len(lines))
    with open(path, "w", newline="") as f:
        for key, value in lines:
            f.write("%s=%s\r\n" % (key, value.rstrip(" ")))
    return dict(lines)


def left_adjusted(text):
    """The model control file's left-adjusted form: leading blanks move behind."""
    text = text.rstrip(" ")
    stripped = text.lstrip(" ")
    return stripped + " " * (len(text) - len(stripped))
