#!/usr/bin/env python3
"""The model's damage table: every input of a model run, damaged in each way
a file gets damaged, and what TARVO must then do. Each cell runs the real
TARVO on the small sample project with that one file damaged:

  error(text)  the run ends with a numbered message holding `text` (the file,
               line or record named), exit status not 0, no success line;
  SAME         the damage is harmless by rule (a byte-order mark, CR CR LF
               line ends, a file the run does not read, a table a planner
               edits whose whole last line lacks its line end): the run completes
               and writes the same results report as the intact project;
  warn(text)   the run goes on, as the rules for that input say, and the count
               line `text` (non-zero) reaches the log before the completion
               line and the head of the results report (with a line naming
               what was lost, where the cell gives one);
  error_logged(text), error_boxed(text)
               for a file read only on the way to an error that ends the run
               anyway: the damage `text` is named in the log, or in an
               "Error" box;
  NA           the kind does not apply to the file (a binary table has no
               lines, a text file no dBASE header).

Never a success line with data silently gone. A last check kills a run part
way and runs again: the killed run leaves the previous complete report, and
the next run removes what it left. Another kills a run while it writes its
binary tables and ends one on a table cut short half-way: neither changes
any previous output. Outputs it cannot write (a folder that cannot be
written, a full disk) end a run naming the output and the cause.

  tarvo_damage_test.py BUILD_DIR SOURCE_DIR [--jobs N] [--only FILE]

TARVO_DAMAGE_TEST_PROJECT names a small project already run up to the model
(it is never changed: each cell links to it and writes its own outputs);
otherwise the small sample is generated and run up to the model first.
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from sample_project import environment, find_case

# ---------------------------------------------------------------- the kinds
KINDS = ["missing", "empty", "cut_mid_line", "cut_at_line", "bom", "nul", "bad_number", "out_of_range",
         "overlong_line", "cr_cr_lf", "dbf_longer", "dbf_shorter", "short_record", "unended", "repeated_record"]

SAME = ("same",)
NA = None


def error(text):
    return ("error", text)


def warn(text, detail=None):
    """Goes on; `detail`, when given, is a line that names what was lost and
    reaches the log and the report's head with the count."""
    return ("warn", text, detail)


def error_logged(text):
    """The run ends (it would in any case: the file only describes the
    error) and its log names the damage `text`."""
    return ("error_logged", text)


def error_boxed(text):
    """The run ends with an "Error" box holding `text` (a message longer than
    the log's line keeps its end only in the box)."""
    return ("error_boxed", text)


# ------------------------------------------------------------ damaging a file
def lines_of(data):
    return data.split(b"\n")  # the last element is b"" when the file ends with a line end


def put_columns(line, first, text):
    """Line with text written over 1-based columns first.., padded as needed."""
    line = line.ljust(first - 1 + len(text))
    return line[:first - 1] + text + line[first - 1 + len(text):]


def edit_record(data, header, first, text, which=None):
    """Data with `text` over columns `first`.. of the middle record line."""
    ls = lines_of(data)
    n = len(ls) - (1 if ls[-1] == b"" else 0)
    i = which if which is not None else max(1 if header else 0, n // 2)
    cr = ls[i].endswith(b"\r")
    body = ls[i].rstrip(b"\r")
    ls[i] = put_columns(body, first, text) + (b"\r" if cr else b"")
    return b"\n".join(ls)


def cut_mid_line(data):
    at = data.find(b"\n", len(data) // 2)
    at = at if at > 0 else len(data) - 1
    start = data.rfind(b"\n", 0, at) + 1
    return data[:start + max(1, (at - start) // 2)]


def cut_at_line(data, header):
    ls = lines_of(data)
    n = len(ls) - (1 if ls[-1] == b"" else 0)
    keep = max(2 if header else 1, n // 2)
    return b"\n".join(ls[:keep]) + b"\n"


def short_record(data, header):
    """The middle record line cut to half its length, its line end kept: a
    fixed-column record shorter than its layout, the rest of the file whole."""
    ls = lines_of(data)
    n = len(ls) - (1 if ls[-1] == b"" else 0)
    i = max(1 if header else 0, n // 2)
    cr = ls[i].endswith(b"\r")
    body = ls[i].rstrip(b"\r")
    ls[i] = body[:len(body) // 2] + (b"\r" if cr else b"")
    return b"\n".join(ls)


def repeated_record(data, header):
    """The middle record given twice, the copy on the next line: a key
    (zone, station stop, route) listed twice."""
    ls = lines_of(data)
    n = len(ls) - (1 if ls[-1] == b"" else 0)
    i = max(1 if header else 0, n // 2)
    ls.insert(i + 1, ls[i] if ls[i].endswith(b"\r") or not ls[0].endswith(b"\r") else ls[i] + b"\r")
    return b"\n".join(ls)


def nul_in_line(data, header):
    return edit_record(data, header, 5, b"\0")


def overlong(data, header):
    ls = lines_of(data)
    n = len(ls) - (1 if ls[-1] == b"" else 0)
    i = max(1 if header else 0, n // 2)
    ls[i] = ls[i].rstrip(b"\r") + b" " * 6000
    return b"\n".join(ls)


def unended(data):
    """The file whole, but its last line without its line end, as editors
    and spreadsheet exports often leave it."""
    return data[:-2] if data.endswith(b"\r\n") else data[:-1] if data.endswith(b"\n") else data


def cr_cr_lf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\r\n")


def dbf_records(data, more):
    """A dBASE file whose records run one past (more) or stop one short of its header's count."""
    head_len = int.from_bytes(data[8:10], "little")
    rec_len = int.from_bytes(data[10:12], "little")
    n = int.from_bytes(data[4:8], "little")
    end = head_len + n * rec_len
    body = data[:end]
    if more:
        return body + data[end - rec_len:end] + b"\x1a"
    return body[:end - rec_len] + b"\x1a"


def text_damage(kind, header, bad=None, out_of_range=None):
    """The damaging function of `kind` for a text file."""
    return {
        "empty": lambda d: b"",
        "cut_mid_line": cut_mid_line,
        "cut_at_line": lambda d: cut_at_line(d, header),
        "bom": lambda d: b"\xef\xbb\xbf" + d,
        "nul": lambda d: nul_in_line(d, header),
        "bad_number": bad,
        "out_of_range": out_of_range,
        "overlong_line": lambda d: overlong(d, header),
        "cr_cr_lf": cr_cr_lf,
        "short_record": lambda d: short_record(d, header),
        "unended": unended,
        "repeated_record": lambda d: repeated_record(d, header),
    }.get(kind)


def control_value(key, value):
    """The control file with `key`'s first line set to `value` (added when absent)."""
    def f(data):
        pat = re.compile(rb"^" + re.escape(key.encode()) + rb"=.*$", re.M | re.I)
        if pat.search(data):
            return pat.sub((key + "=" + value).encode(), data, count=1)
        return data + (key + "=" + value + "\r\n").encode()
    return f


# -------------------------------------------------------------- the table
# Each input: how its path is found, whether it has a header line, the
# damage of its numbers, and the expected outcome of each kind.
CUT = "Input file cut short"
NUL = "holds a NUL byte in line"
LONG = "is longer than 5000 characters"
NONE = "Input file has no records"
GAPS = "stop and trip numbers without their line in the stop and trip lists"
MAP = "maps not written: 1"
# A fixed-column record shorter than the columns its writer always fills.
SHORT = "is shorter than its record"


# Byte offsets in a binary zone-to-zone record: the first stop number and
# the first project flag.
STOP_NUMBERS = 40 + 4 * 196
PROJECT_FLAGS = STOP_NUMBERS + 4 * 216 + 4 * 8


def table_number(data, offset, form, value):
    """The binary table with one number of its middle record set to `value`."""
    data = bytearray(data)
    struct.pack_into(form, data, (len(data) // 1756 // 2) * 1756 + offset, value)
    return bytes(data)


def route_count_unknown(data):
    """The second record's route renamed to one the trip lists lack."""
    ls = data.split(b"\n")
    f = ls[1].split(b",")
    f[0] = b"NOSUCH&Z"
    ls[1] = b",".join(f)
    return b"\n".join(ls)


def route_count_bad(data):
    """The ridership of the second record made text."""
    ls = data.split(b"\n")
    f = ls[1].split(b",")
    f[2] = b"x" + f[2]
    ls[1] = b",".join(f)
    return b"\n".join(ls)


def listing(missing, cut_at_line_text, bad_text, oor=None, oor_text=None, short=error(SHORT)):
    # A listing the path builder and the skim merge write: every line ends.
    return {
        "missing": error(missing), "empty": error("Input file is empty"), "cut_mid_line": error(CUT),
        "cut_at_line": error(cut_at_line_text), "bom": SAME, "nul": error(NUL), "bad_number": error(bad_text),
        "out_of_range": oor_text if oor_text else NA, "overlong_line": error(LONG), "cr_cr_lf": SAME,
        "dbf_longer": NA, "dbf_shorter": NA, "short_record": short, "unended": error(CUT),
    }


def plain(missing, cut_at_line, bad_text, oor_text=NA, empty=error(NONE), short=error(SHORT), edited=False,
          repeated=NA):
    """A fixed-column table; `edited`: one a planner may keep in an editor,
    whose complete last line may lack its line end; `repeated`: a record
    given twice, where its key must be once."""
    return {"repeated_record": repeated,
        "missing": error(missing), "empty": empty, "cut_mid_line": error(CUT), "cut_at_line": cut_at_line,
        "bom": SAME, "nul": error(NUL), "bad_number": error(bad_text) if isinstance(bad_text, str) else bad_text,
        "out_of_range": oor_text, "overlong_line": error(LONG), "cr_cr_lf": SAME, "dbf_longer": NA,
        "dbf_shorter": NA, "short_record": short, "unended": SAME if edited else error(CUT),
    }


INPUTS = {
    # name: (where, header, bad-number damage, out-of-range damage, cells)
    "control file": ("control", False, control_value("VOT", "abc"), control_value("SummaryType", "99"), {
        "missing": error("Error Opening Control File"), "empty": error("Control file: Input file has no records"),
        "cut_mid_line": error("Control file: Input file cut short"),
        "cut_at_line": error("Control file: scenario 2 has no"), "bom": SAME, "nul": error(NUL),
        "bad_number": error("Error reading control file record VOT=abc"),
        "out_of_range": error("SUMMARYTYPE must be 1 to 5, not 99"), "overlong_line": error(LONG),
        "cr_cr_lf": SAME, "dbf_longer": NA, "dbf_shorter": NA, "unended": error("Control file: Input file cut short")}),
    "trip groups": ("InputPKTripGroups", True, lambda d: edit_record(d, True, 1, b"   x0001"),
                    lambda d: edit_record(d, True, 1, b"   90000"),
                    listing("Unable to open input peak trip group file", "of the trip group stops is not in the trip",
                            "Error reading trip group file", oor_text=warn(
                                "trip group and GTFS stop records beyond the table limits: 1"))),
    "trip group stops": ("InputPKTripGroupStops", True, lambda d: edit_record(d, True, 1, b"     x1"),
                         lambda d: edit_record(d, True, 1, b"  99999"),
                         listing("Unable to open input peak trip group stops file", "has no stops in the trip group",
                                 "Error reading trip group stops file",
                                 oor_text=error("of the trip group stops is not in the trip group file"))),
    "GTFS stops": ("InputPKStops", True, lambda d: edit_record(d, True, 140, b"  xx.746666 "),
                   lambda d: edit_record(d, True, 1, b"    900000"),
                   listing("Unable to open input peak GTFS stops file", "of the trip group stops is not in the GTFS",
                           "Error reading GTFS stops file",
                           oor_text=error("of the trip group stops is not in the GTFS stops file"))),
    # The middle stop of the list is on a path of the table (the commuters of
    # every tract reach most districts), so the stop numbered 0 leaves the
    # table a stop without its line; the trip list's row shows the gaps'
    # warning.
    "stop list": ("stop list", False, lambda d: edit_record(d, False, 1, b"        x1"),
                  lambda d: edit_record(d, False, 1, b"         0"),
                  plain("Input stop id list file not found", error("of the zone-to-zone table is not in the stop list"),
                        "Error reading stop id list file",
                        error("of the zone-to-zone table is not in the stop list"),
                        empty=error("of the zone-to-zone table is not in the stop list"), short=NA)),
    "trip list": ("trip list", False, lambda d: edit_record(d, False, 1, b"        x1"),
                  lambda d: edit_record(d, False, 1, b"         0"),
                  plain("Input trip id list file not found", error("of the zone-to-zone table is not in the trip list"),
                        "Error reading trip id list file", warn(GAPS),
                        empty=error("of the zone-to-zone table is not in the trip list"))),
    "zone-to-zone table": ("InputCTPP&SkimFile.bin", None, None, lambda d: table_number(d, STOP_NUMBERS, "<i", 90001), {
        "missing": error("Input CTPPSkim file not found"), "empty": error(NONE),
        "cut_mid_line": error("Input CTPPSkim file cut short"), "cut_at_line": error("Zone-to-zone tables differ"),
        "bom": NA, "nul": NA, "bad_number": NA, "out_of_range": error("a stop number outside 0 to 80000"),
        "overlong_line": NA, "cr_cr_lf": NA, "dbf_longer": NA, "dbf_shorter": NA}),
    "zone-to-zone table project flags": ("InputCTPP&SkimFile.bin", None, None,
                                         lambda d: table_number(d, PROJECT_FLAGS, "<h", 2), {
        "out_of_range": error("a project flag other than 0 or 1")}),
    "route counts": ("RouteCountFilename", True, route_count_bad, route_count_unknown, {
        "missing": error("Route Count file not found"), "empty": error("Route Count did not have a legal header"),
        "cut_mid_line": error("fields:"), "cut_at_line": warn("routes of the trip lists without a count record"),
        "bom": SAME, "nul": error(NUL),
        "bad_number": warn("route count records with a number not read (taken as 0): 1"),
        # Records of one route add up; a route listed again is counted.
        "repeated_record": warn("route count records naming a route listed before (counts added)"),
        # A count of a route the network lacks: named with its count.
        "out_of_range": warn("route count records for routes not in the trip lists", "  NOSUCH&Z: "), "overlong_line": error(LONG), "cr_cr_lf": SAME, "dbf_longer": NA,
        "dbf_shorter": NA, "unended": SAME}),
    "district file": ("InputDistrictFile", False, lambda d: edit_record(d, False, 31, b" x1"),
                      lambda d: edit_record(d, False, 31, b" 99"),
                      plain("Input district file not found",
                            warn("zone-pair records dropped, zone not in the district file"),
                            "Non-integer district number",
                            error("district number less than 1 or greater than 98"), edited=True,
                            repeated=error("is given twice"))),
    "zone summary": ("InputZoneFile", False, lambda d: edit_record(d, False, 46, b"   x1234"), None,
                     plain("Input zone data file not found",
                           error("Input zone data file lacks"),
                           "Non-numeric data in zone file", edited=True, repeated=error("is given twice"))),
    "growth factors": ("InputPopEmp", False, lambda d: edit_record(d, False, 13, b"         x1234"), None,
                       plain("Input pop emp data file not found",
                             error("Input pop emp data file lacks"),
                             "Non-numeric data in pop emp file", edited=True, repeated=error("is given twice"))),
    "station file": ("InputStationFile", False, lambda d: edit_record(d, False, 267, b"      x1"),
                     lambda d: edit_record(d, False, 267, b"     300"),
                     plain("Input station file not found", warn("fixed-guideway stops not in the station file",
                                                                "names no station for"),
                           "Non-numeric", error("Errors reading station file"), edited=True,
                           repeated=error("is given twice"))),
    "district shapefile (.shp)": ("InputDistrictShapeFile.shp", None, None, None, {
        "missing": warn(MAP), "empty": warn(MAP), "cut_mid_line": warn(MAP), "cut_at_line": NA, "bom": NA, "nul": NA, "bad_number": NA,
        "out_of_range": NA, "overlong_line": NA, "cr_cr_lf": NA, "dbf_longer": NA, "dbf_shorter": NA}),
    "district shapefile (.dbf)": ("InputDistrictShapeFile.dbf", None, None, None, {
        "missing": warn(MAP), "empty": warn(MAP), "cut_mid_line": warn(MAP), "cut_at_line": NA, "bom": NA,
        "nul": NA, "bad_number": NA, "out_of_range": NA, "overlong_line": NA, "cr_cr_lf": NA,
        # A table whose records disagree with its header's count is refused
        # by the shapefile reader, longer or shorter: the map is not written.
        "dbf_longer": warn(MAP), "dbf_shorter": warn(MAP)}),
}


# Inputs the small sample does not read, or reads only on the way to an
# error: the cell first makes the project read them.
def add_to_first_scenario(ctl, line):
    """The control file with `line` added to the first scenario's block."""
    with open(ctl, "rb") as f:
        lines = f.read().split(b"\n")
    at = next(i for i, l in enumerate(lines) if l.upper().startswith(b"INPUTSTATIONFILE=")) + 1
    lines.insert(at, line.encode() + (b"\r" if lines[0].endswith(b"\r") else b""))
    with open(ctl, "wb") as f:
        f.write(b"\n".join(lines))


def with_survey(cell):
    """An on-board survey of the first scenario: a line per zone pair of the
    district file's first zones, trips at the first group's columns."""
    with open(input_path(cell.ctl, "InputDistrictFile"), "rb") as f:
        zones = [l[18:30] for l in f.read().split(b"\n") if len(l) >= 30][:12]
    out = []
    for i, p in enumerate(zones):
        line = put_columns(b" " * 4400, 2, p)
        line = put_columns(line, 14, zones[(i + 3) % len(zones)])
        for n, v in enumerate((b"      10.0", b"       2.0", b"       1.0")):
            line = put_columns(line, 506 + 10 * n, v)
        out.append(line)
    path = os.path.join(cell.dir, "Inputs", "Survey_Existing.txt")
    with open(path, "wb") as f:
        f.write(b"\n".join(out) + b"\n")
    add_to_first_scenario(cell.ctl, "InputSurveyFile=" + path)


def with_long_auto_distance(cell):
    """A zone pair with trips whose auto distance is 5,000 miles: the run
    ends at it, naming the MPO zones the agency equivalence file gives. The
    pair's production zone is put first in that file, where a byte-order
    mark would hide it."""
    equiv = input_path(cell.ctl, "MPOEquiv")
    lines = [l for l in cell.own(equiv).split(b"\n") if l.strip()]
    keys = {l.split(b",")[0].strip(b'" \r'): i for i, l in enumerate(lines)}
    path = input_path(cell.ctl, "InputCTPP&SkimFile.bin")
    data = bytearray(cell.own(path))
    for at in range(0, len(data), 1756):
        p = bytes(data[at + 8:at + 20]).strip()
        a = bytes(data[at + 24:at + 36]).strip()
        if p in keys and a in keys and struct.unpack_from("<f", data, at + 164)[0] > 0:  # all-mode census trips
            struct.pack_into("<ff", data, at + 168, 5000.0, 1.0)  # auto distance and time
            break
    else:
        raise RuntimeError("no pair with trips of two equivalence zones")
    with open(path, "wb") as f:
        f.write(bytes(data))
    lines.insert(0, lines.pop(keys[p]))
    with open(equiv, "wb") as f:
        f.write(b"\n".join(lines) + b"\n")


LIMIT = "auto distance found that exceeds limit of 1,000 miles"
MPO_NAMED = "(MPO Zones "
INPUTS.update({
    "survey": ("InputSurveyFile", False, lambda d: edit_record(d, False, 506, b"      x1.0"),
               lambda d: edit_record(d, False, 2, b"999999999999"), {
        "missing": error("Input survey file not found"), "empty": error(NONE), "cut_mid_line": error(CUT),
        # A survey carries no count and nothing else names its pairs: a cut at
        # a line end is not told (each line is a pair the planner observed).
        "cut_at_line": NA, "bom": SAME, "nul": error(NUL),
        # A trip group that does not convert is skipped by rule, and counted.
        "bad_number": warn("survey trip groups that do not convert (skipped): 1"),
        "out_of_range": warn("survey zones not in the district file"),
        "overlong_line": error(LONG), "cr_cr_lf": SAME, "dbf_longer": NA, "dbf_shorter": NA, "unended": SAME},
        with_survey),
    "agency equivalence": ("MPOEquiv", False, None, None, {
        # The run ends at the long distance whatever the file holds; the file
        # only names the MPO zones, and a damaged one is named in the log.
        "missing": error_boxed("Could not open MPO Equiv file"), "empty": error_logged(NONE),
        "cut_mid_line": error_logged(CUT),
        "cut_at_line": error(LIMIT), "bom": error_boxed(MPO_NAMED), "nul": error_logged(NUL), "bad_number": NA,
        "out_of_range": NA, "overlong_line": error_logged(LONG), "cr_cr_lf": error_boxed(MPO_NAMED), "dbf_longer": NA,
        "dbf_shorter": NA}, with_long_auto_distance),
})
def as_calibration(cell):
    """The cell runs the sample's calibration run of the existing year: its
    control file (application type 4), the sample's on-board survey and the
    station table in comma fields."""
    with open(os.path.join(cell.pristine, "Scratch", "TARVOCalibration.ctl"), "rb") as f:
        text = f.read().replace(cell.pristine.encode() + b"/", cell.dir.encode() + b"/")
    with open(cell.ctl, "wb") as f:
        f.write(text)
    cell.report = first_value(control_lines(cell.ctl), "OutputReport")
    if os.path.islink(cell.report):
        os.unlink(cell.report)


def survey_value(text):
    return lambda d: edit_record(d, False, 506, text)


def survey_zones(moved):
    """The survey's zone keys moved: every key to another state, or every
    second key (in key order) to a county the project lacks."""
    def f(data):
        ls = data.split(b"\n")
        keys = sorted({l[at:at + 11] for l in ls if len(l) >= 25 for at in (1, 13)})
        chosen = set(keys if moved == "state" else keys[::2])
        for i, l in enumerate(ls):
            for at in (1, 13):
                key = l[at:at + 11]
                if len(l) >= 25 and key in chosen:
                    key = b"48" + key[2:] if moved == "state" else key[:2] + b"999" + key[5:]
                    l = l[:at] + key + l[at + 11:]
            ls[i] = l
        return b"\n".join(ls)
    return f


def quoted_station_table(data):
    """The station table as a spreadsheet saves it: every field of the header
    and the text fields of the records quoted."""
    ls = data.split(b"\n")
    out = []
    for i, l in enumerate(ls):
        cr = l.endswith(b"\r")
        fields = l.rstrip(b"\r").split(b",")
        if l.strip():
            fields = [b'"' + x + b'"' if i == 0 or (x and not re.match(rb"^-?[0-9.]+$", x)) else x for x in fields]
        out.append(b",".join(fields) + (b"\r" if cr else b""))
    return b"\n".join(out)


SURVEY_TOTAL = "Survey total off"
INPUTS.update({
    # The calibration run reads the sample's own survey, held to the linked
    # trips of its targets.
    "calibration survey": ("InputSurveyFile", False, survey_value(b"       NaN"), survey_value(b"     -50.0"), {
        "missing": error("Input survey file not found"), "empty": error(NONE), "cut_mid_line": error(CUT),
        "cut_at_line": error(SURVEY_TOTAL), "bom": SAME, "nul": error(NUL), "bad_number": error("NaN, not finite"),
        "out_of_range": error("-50.0, negative"), "overlong_line": error(LONG), "cr_cr_lf": SAME,
        "unended": SAME}, as_calibration),
    "calibration station table": ("InputStationFile", True, None, None, {
        "bom": SAME, "cr_cr_lf": SAME, "unended": SAME}, as_calibration),
})
# Damage of the calibration inputs the kinds do not name, as cells of their own.
CALIBRATION_VALUES = [
    ("calibration survey", "9999999.0 trips", "InputSurveyFile", survey_value(b" 9999999.0"), error("over 1000000")),
    ("calibration survey", "a value 200 times the others", "InputSurveyFile", survey_value(b"    2000.0"),
     warn("survey values over 100 times the survey's median: 1", "trips (the survey's median value")),
    ("calibration survey", "zones of another state", "InputSurveyFile", survey_zones("state"),
     error("outside the project")),
    ("calibration survey", "half its zones in a county the project lacks", "InputSurveyFile", survey_zones("county"),
     error("outside the project")),
    ("calibration station table", "quoted header and text fields", "InputStationFile", quoted_station_table, SAME),
]

# The control values the issue names besides, as cells of their own.
CONTROL_VALUES = [
    ("VOT=-5", control_value("VOT", "-5"), warn("control values replaced: 1")),
    ("GroupCalibrationType=ZZ", control_value("GroupCalibrationType", "ZZ"), warn("control values replaced: 1")),
    ("SummaryType=99", control_value("SummaryType", "99"), error("SUMMARYTYPE must be 1 to 5, not 99")),
    # No set-up has this type: the run went on as a calibration set-up over
    # three scenarios, with 27.6 times the linked trips.
    ("ApplicationType=7", control_value("ApplicationType", "7"), error("APPLICATIONTYPE must be 0 to 4, not 7")),
    ("NCALDISTCONST=0", control_value("NCALDISTCONST", "0"), error("NCALDISTCONST must be 1 or more, not 0")),
    ("UNL-to-LNKRatio=0", control_value("UNL-to-LNKRatio", "0"), error("UNL-TO-LNKRATIO must be above 0")),
    # Values the run replaces by its own rule, each counted.
    ("IVTTCoefficient=0.03", control_value("IVTTCoefficient", "0.03"), warn("control values replaced: 1")),
    ("ALTKNRFLAG=3", control_value("ALTKNRFLAG", "3"), warn("control values replaced: 1")),
    # The planner's override lines, appended after the menu's: a purpose past
    # the model's three, and a constant no calibration gives.
    ("KAUTO(4,1)=-1", control_value("KAUTO(4,1)", "-1"), error("KAUTO(4,1) has an index outside 1 to 3")),
    ("KAUTO(1,1)=-9999", control_value("KAUTO(1,1)", "-9999"),
     warn("mode constants beyond what a calibration gives: 1", "KAUTO(1,1)=-9999.0000")),
]


# -------------------------------------------------------------- the project
def control_lines(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1").splitlines()


def first_value(lines, key):
    """The value of `key` in the first scenario block (or anywhere before it)."""
    for line in lines:
        if "=" in line and line.split("=", 1)[0].strip().upper() == key.upper():
            return line.split("=", 1)[1].strip()
    return None


def input_path(ctl, where):
    lines = control_lines(ctl)
    if where == "control":
        return ctl
    if where in ("stop list", "trip list"):
        table = os.path.splitext(first_value(lines, "InputCTPP&SkimFile"))[0]
        return table + ("STOPList.txt" if where == "stop list" else "TRIPList.txt")
    ext = ""
    for suffix in (".bin", ".shp", ".dbf"):
        if where.endswith(suffix):
            where, ext = where[:-len(suffix)], suffix
    value = first_value(lines, where)
    if ext == ".bin":
        return os.path.splitext(value)[0] + ".bin"
    if ext:
        return value + ext
    # The model finds an input by any letter case of its name.
    return find_case(value)


class Cell:
    """A copy of the project made of links to the pristine files, but for the
    model's outputs (removed, so the run writes its own) and the one file it
    damages (a real copy)."""

    def __init__(self, pristine, root, name):
        self.pristine = pristine.rstrip("/")
        self.dir = os.path.join(root, name)
        subprocess.run(["cp", "-as", self.pristine + "/.", self.dir + "/"], check=True)
        self.ctl = os.path.join(self.dir, "Scratch", "TARVOCtl.ctl")
        os.unlink(self.ctl)
        with open(os.path.join(self.pristine, "Scratch", "TARVOCtl.ctl"), "rb") as f:
            text = f.read().replace(self.pristine.encode() + b"/", self.dir.encode() + b"/")
        with open(self.ctl, "wb") as f:
            f.write(text)
        lines = control_lines(self.ctl)
        stem = os.path.basename(first_value(lines, "OutputData"))
        # Every output the model writes: under the report folder, the output
        # data stem, the tables' g2g files; the log folder.
        for folder in ("Reports", "Logfiles", "OutputData"):
            d = os.path.join(self.dir, folder)
            for n in os.listdir(d):
                p = os.path.join(d, n)
                if folder != "OutputData" or n.startswith(stem) or n.endswith("g2g.bin"):
                    if os.path.islink(p):
                        os.unlink(p)
        self.report = first_value(lines, "OutputReport")

    def own(self, path):
        """Makes `path` (inside the cell) a real copy and returns its bytes."""
        if os.path.islink(path):
            target = os.readlink(path)
            os.unlink(path)
            shutil.copyfile(target, path)
        with open(path, "rb") as f:
            return f.read()

    def run(self, tarvo, timeout=900):
        env = environment(self.pristine)
        for k, v in list(env.items()):
            if isinstance(v, str) and self.pristine + "/" in v:
                env[k] = v.replace(self.pristine + "/", self.dir + "/")
        env.update(TARVOLogfileDirectory=os.path.join(self.dir, "Logfiles") + "/", TARVO_UI="console",
                   TARVO_THREADS="1")
        # The console shows the message boxes on the error stream.
        with open(os.path.join(self.dir, "boxes.txt"), "wb") as boxes:
            p = subprocess.run([tarvo, self.ctl, "run"], cwd=os.path.dirname(os.path.dirname(tarvo)), env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=boxes,
                               timeout=timeout)
        return p.returncode

    def boxes(self):
        with open(os.path.join(self.dir, "boxes.txt"), "rb") as f:
            return [l.decode("latin-1") for l in f.read().splitlines() if l.startswith(b"Error: ")]

    def messages(self):
        log = os.path.join(self.dir, "Logfiles", "TARVO.log")
        if not os.path.exists(log):
            return []
        with open(log, "rb") as f:
            # The message text begins in column 23.
            return [l[22:].decode("latin-1").rstrip() for l in f.read().splitlines() if l.startswith(b" nmessage")]


def report_body(path, folder):
    """The report without its clock lines, its project folder named alike."""
    with open(path, "rb") as f:
        text = f.read().decode("latin-1").replace(folder, "PROJECT")
    return [l for l in text.splitlines() if not re.search(r"\d{1,2}:\d{2}:\d{2}", l)]


# ------------------------------------------------------------------ a cell
def run_cell(args, pristine, root, reference, name, kind, damage, where, expect, setup=None):
    cell = Cell(pristine, root, re.sub(r"[^A-Za-z0-9]+", "_", name + "_" + kind))
    try:
        if setup:
            setup(cell)
        path = input_path(cell.ctl, where)
        if kind == "missing":
            os.unlink(path)
        else:
            data = cell.own(path)
            with open(path, "wb") as f:
                f.write(damage(data))
        rc = cell.run(args.tarvo)
        msgs = cell.messages()
        last = msgs[-1] if msgs else "(no log)"
        done = any("TARVO successfully completed" in m for m in msgs)
        what, text = expect[0], expect[1] if len(expect) > 1 else None
        if what in ("error", "error_logged", "error_boxed"):
            if done or rc == 0:
                return "completed (exit %d) where an error was due: %s" % (rc, text)
            if what == "error_boxed" and not any(text in b for b in cell.boxes()):
                return "ended with %r, no error box holding %r" % (last, text)
            if what == "error_logged" and not any(text in m for m in msgs):
                return "ended with %r, the log not naming %r" % (last, text)
            if what == "error" and text not in last:
                return "ended with %r, not an error holding %r" % (last, text)
            return None
        if not done or rc != 0:
            return "did not complete (exit %d): %s" % (rc, last)
        if not os.path.exists(cell.report):
            return "completed without its results report"
        if what == "same":
            return None if report_body(cell.report, cell.dir) == reference else "completed with a report that differs"
        # warn: the count line, non-zero, in the log before the completion line and at the report's head.
        hits = [m for m in msgs[:-1] if text in m]
        count = re.search(r": (\d+)$", hits[0]) if hits else None
        if not hits or not count or int(count.group(1)) == 0:
            return "completed without a non-zero %r in the log" % text
        head = report_body(cell.report, cell.dir)[:40]
        if not any(text in l for l in head):
            return "the count %r is not at the head of the report" % text
        detail = expect[2] if len(expect) > 2 else None
        if detail and not (any(detail in m for m in msgs[:-1]) and any(detail in l for l in head)):
            return "what was lost (%r) is not named in the log and at the head of the report" % detail
        return None
    finally:
        if not args.keep:
            shutil.rmtree(cell.dir, ignore_errors=True)


def staged_outputs(args, pristine, root, reference):
    """A killed run leaves the previous complete report; the next run removes what it left."""
    cell = Cell(pristine, root, "killed_run")
    if cell.run(args.tarvo) != 0:
        return "the intact run failed"
    before = report_body(cell.report, cell.dir)
    env = environment(pristine)
    for k, v in list(env.items()):
        if isinstance(v, str) and pristine + "/" in v:
            env[k] = v.replace(pristine + "/", cell.dir + "/")
    env.update(TARVOLogfileDirectory=os.path.join(cell.dir, "Logfiles") + "/", TARVO_UI="console", TARVO_THREADS="1")
    p = subprocess.Popen([args.tarvo, cell.ctl, "run"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    folder = os.path.dirname(cell.report)
    base = os.path.basename(cell.report)
    deadline = time.time() + 300
    # Killed once its report is well under way.
    while time.time() < deadline and p.poll() is None:
        temps = [n for n in os.listdir(folder) if n.startswith(base + ".tmp-")]
        if temps and os.path.getsize(os.path.join(folder, temps[0])) > 100000:
            break
        time.sleep(0.05)
    if p.poll() is not None:
        return "the run ended before it could be killed"
    p.send_signal(signal.SIGKILL)
    p.wait()
    if report_body(cell.report, cell.dir) != before:
        return "a killed run changed the previous report"
    if not [n for n in os.listdir(folder) if n.startswith(base + ".tmp-")]:
        return "the killed run left no temporary report (the test did not kill it mid-write)"
    if cell.run(args.tarvo) != 0:
        return "the run after the killed one failed"
    if [n for n in os.listdir(folder) if ".tmp-" in n]:
        return "the next run left the killed run's temporary files"
    if report_body(cell.report, cell.dir) != reference:
        return "the run after the killed one wrote another report"
    shutil.rmtree(cell.dir, ignore_errors=True)
    return None


def model_outputs(cell, skip=()):
    """Every file the model put in place in the cell (the cell's own files,
    not the links to the pristine project or temporary files), by its bytes."""
    out = {}
    for folder in ("Reports", "OutputData"):
        d = os.path.join(cell.dir, folder)
        for n in os.listdir(d):
            p = os.path.join(d, n)
            if os.path.islink(p) or not os.path.isfile(p) or p in skip or ".tmp-" in n:
                continue
            with open(p, "rb") as f:
                out[os.path.join(folder, n)] = hashlib.sha1(f.read()).hexdigest()
    return out


def changed_outputs(before, after):
    """The first few outputs that are new, gone or changed."""
    return sorted(n for n in set(before) | set(after) if before.get(n) != after.get(n))[:5]


def temporaries(cell):
    return sorted(n for folder in ("Reports", "OutputData") for n in os.listdir(os.path.join(cell.dir, folder))
                  if ".tmp-" in n)


def staged_run_outputs(args, pristine, root):
    """Every output of a model run is put in place only when the run completes:
    a run killed while it writes its binary tables, and a run that ends on a
    fatal input error half-way through, leave the previous run's outputs as
    they were; the next run removes the killed run's temporary files."""
    cell = Cell(pristine, root, "staged_outputs")
    tables = [l.split("=", 1)[1].strip() for l in control_lines(cell.ctl)
              if l.split("=", 1)[0].strip().upper() == "INPUTCTPP&SKIMFILE"]
    build_table = os.path.splitext(tables[-1])[0] + ".bin"
    intact = cell.own(build_table)
    if cell.run(args.tarvo) != 0:
        return "the intact run failed"
    before = model_outputs(cell, (build_table,))

    def start_and_wait_for_tables():
        env = environment(pristine)
        for k, v in list(env.items()):
            if isinstance(v, str) and pristine + "/" in v:
                env[k] = v.replace(pristine + "/", cell.dir + "/")
        env.update(TARVOLogfileDirectory=os.path.join(cell.dir, "Logfiles") + "/", TARVO_UI="console",
                   TARVO_THREADS="1")
        p = subprocess.Popen([args.tarvo, cell.ctl, "run"], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started = time.time()
        deadline = started + 600
        data = os.path.join(cell.dir, "OutputData")
        # The existing scenario's trip table well under way (under whatever
        # name this run writes it): the application pass.
        while time.time() < deadline and p.poll() is None:
            for n in os.listdir(data):
                if "EXST.skr" in n:
                    try:
                        st = os.stat(os.path.join(data, n))
                    except FileNotFoundError:
                        continue
                    if st.st_mtime >= started and st.st_size > 378 * 200:
                        return p
            time.sleep(0.02)
        return p

    p = start_and_wait_for_tables()
    if p.poll() is not None:
        return "the run ended before its trip tables were written"
    p.send_signal(signal.SIGKILL)
    p.wait()
    changed = changed_outputs(before, model_outputs(cell, (build_table,)))
    if changed:
        return "a run killed while writing its tables changed the previous outputs: %s" % changed
    if not temporaries(cell):
        return "the killed run left no temporary files (the test did not kill it mid-write)"

    # The build scenario's table is cut short once the run is under way: the
    # run ends on that error when it reaches the build scenario.
    p = start_and_wait_for_tables()
    with open(build_table, "r+b") as f:
        f.truncate(len(intact) - 900)
    p.wait()
    with open(build_table, "wb") as f:
        f.write(intact)
    last = (cell.messages() or ["(no log)"])[-1]
    if p.returncode == 0 or "cut short" not in last:
        return "the run on a table cut short mid-run ended with %r (exit %d)" % (last, p.returncode)
    changed = changed_outputs(before, model_outputs(cell, (build_table,)))
    if changed:
        return "a run that failed half-way changed the previous outputs: %s" % changed
    if temporaries(cell):
        return "the failed run left temporary files: %s" % temporaries(cell)[:3]

    if cell.run(args.tarvo) != 0:
        return "the run after the failed one failed"
    if temporaries(cell):
        return "the complete run left temporary files"
    after = model_outputs(cell, (build_table,))
    if sorted(after) != sorted(before):
        return "the complete run wrote other files: %s" % sorted(set(after) ^ set(before))[:3]
    shutil.rmtree(cell.dir, ignore_errors=True)
    return None


def output_failures(args, pristine, root):
    """Outputs the run cannot write end it naming the output and the system's
    cause, and change no output of the last good run: an output folder that
    cannot be written (a file where the folder should be, which stops root
    as well), and a disk that fills up early, half-way or at the end of the
    run. A file-size limit stands in for the full disk; the boxes reach the
    test through a pipe, which the limit does not hold."""
    cell = Cell(pristine, root, "output_failures")
    if cell.run(args.tarvo) != 0:
        return "the intact run failed"
    before = model_outputs(cell)
    largest = max(os.path.getsize(os.path.join(cell.dir, n)) for n in before)
    env = environment(pristine)
    for k, v in list(env.items()):
        if isinstance(v, str) and pristine + "/" in v:
            env[k] = v.replace(pristine + "/", cell.dir + "/")
    env.update(TARVOLogfileDirectory=os.path.join(cell.dir, "Logfiles") + "/", TARVO_UI="console", TARVO_THREADS="1")

    def limited_run(limit):
        def limits():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        p = subprocess.run([args.tarvo, cell.ctl, "run"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=900, preexec_fn=limits if limit else None)
        return p.returncode, [l for l in p.stderr.decode("latin-1").splitlines() if l.startswith("Error: ")]

    ctl = cell.own(cell.ctl)
    stem = first_value(control_lines(cell.ctl), "OutputData")
    with open(os.path.join(cell.dir, "OutputData", "afile"), "wb") as f:
        f.write(b"a file, not a folder\n")
    under = os.path.join(cell.dir, "OutputData", "afile", os.path.basename(stem))
    with open(cell.ctl, "wb") as f:
        f.write(control_value("OutputData", under)(ctl))
    code, boxes = limited_run(None)
    with open(cell.ctl, "wb") as f:
        f.write(ctl)
    os.unlink(os.path.join(cell.dir, "OutputData", "afile"))
    if code == 0 or not boxes or "Unable to open output" not in boxes[-1] or \
            not boxes[-1].endswith(under + "UtilDetail.csv: not a directory"):
        return "an output folder that cannot be written ended with %r (exit %d)" % (boxes[-1:], code)
    for limit in (largest // 2, largest // 16, 1 << 16):
        code, boxes = limited_run(limit)
        said = boxes[-1] if boxes else "(no box)"
        if code == 0 or ": file too large" not in said or not re.search(r"Unable to (open|write) ", said):
            return "a disk full at %d bytes ended with %r (exit %d)" % (limit, said, code)
        changed = changed_outputs(before, model_outputs(cell))
        if changed:
            return "a disk full at %d bytes changed the previous outputs: %s" % (limit, changed)
        if temporaries(cell):
            return "a disk full at %d bytes left temporary files: %s" % (limit, temporaries(cell)[:3])
    shutil.rmtree(cell.dir, ignore_errors=True)
    return None


def snapshot(folder):
    out = {}
    for d, _, files in os.walk(folder):
        for n in files:
            p = os.path.join(d, n)
            st = os.lstat(p)
            out[p] = (st.st_size, st.st_mtime_ns)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("source")
    # The processors this run may use (taskset, a container), not all the machine's.
    ap.add_argument("--jobs", type=int, default=max(1, min(6, len(os.sched_getaffinity(0)) - 1)))
    ap.add_argument("--only", default="")
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    args.tarvo = os.path.join(os.path.abspath(args.build), "TARVOCOMPONENTS", "TARVO")
    root = tempfile.mkdtemp(prefix="tdmg")
    try:
        pristine = os.environ.get("TARVO_DAMAGE_TEST_PROJECT", "").rstrip("/")
        if not pristine:
            pristine = os.path.join(root, "pristine")
            env = dict(os.environ, SAMPLE_SIZE="small", TARVO_BUILD_DIR=os.path.abspath(args.build))
            with open(os.path.join(root, "run-sample.out"), "wb") as out:
                r = subprocess.run([os.path.join(args.source, "examples", "run-sample"), "--no-build", "--direct",
                                    pristine], env=env, stdout=out, stderr=subprocess.STDOUT)
            if r.returncode != 0:
                print(open(os.path.join(root, "run-sample.out")).read()[-3000:])
                print("the sample did not run")
                return 1
        before = snapshot(pristine)
        ref = Cell(pristine, root, "reference")
        if ref.run(args.tarvo) != 0:
            print("TARVO fails on the intact project:", ref.messages()[-1:])
            return 1
        reference = report_body(ref.report, ref.dir)

        cells = []
        references = {}
        for name, (where, header, bad, oor, expect, *setup) in INPUTS.items():
            if args.only and args.only not in name:
                continue
            setup = setup[0] if setup else None
            # An input the intact project does not read has its own intact run.
            ref_of = reference
            if setup and SAME in expect.values():
                if setup not in references:
                    rc = Cell(pristine, root, "reference_" + setup.__name__)
                    setup(rc)
                    if rc.run(args.tarvo) != 0:
                        print("TARVO fails on the intact project %s:" % setup.__name__, rc.messages()[-1:])
                        return 1
                    references[setup] = report_body(rc.report, rc.dir)
                ref_of = references[setup]
            for kind in KINDS:
                e = expect.get(kind, NA)  # a row without the kind's cell: the kind does not apply
                if e is NA:
                    continue
                if kind == "missing":
                    damage = None
                elif kind in ("dbf_longer", "dbf_shorter"):
                    damage = (lambda more: lambda d: dbf_records(d, more))(kind == "dbf_longer")
                elif header is None:  # binary files: cut only
                    damage = {"empty": lambda d: b"",
                              "cut_mid_line": lambda d: d[:len(d) // 2 + 7] if not where.endswith(".bin")
                              else d[:(len(d) // 1756 // 2) * 1756 + 900],
                              "cut_at_line": lambda d: d[:(len(d) // 1756 // 2) * 1756], "out_of_range": oor}[kind]
                else:
                    damage = text_damage(kind, header, bad, oor)
                cells.append((name, kind, damage, where, e, setup, ref_of))
        if not args.only or "control" in args.only:
            for label, damage, e in CONTROL_VALUES:
                cells.append(("control file", label, damage, "control", e, None, reference))
        for name, label, where, damage, e in CALIBRATION_VALUES:
            if args.only and args.only not in name:
                continue
            if as_calibration not in references:
                rc = Cell(pristine, root, "reference_as_calibration")
                as_calibration(rc)
                if rc.run(args.tarvo) != 0:
                    print("TARVO fails on the intact calibration run:", rc.messages()[-1:])
                    return 1
                references[as_calibration] = report_body(rc.report, rc.dir)
            cells.append((name, label, damage, where, e, as_calibration, references[as_calibration]))

        failures = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = {pool.submit(run_cell, args, pristine, root, c[6], *c[:6]): c for c in cells}
            if not args.only:
                futures[pool.submit(staged_outputs, args, pristine, root, reference)] = ("model outputs", "killed run")
            if not args.only or args.only == "staged run":
                futures[pool.submit(staged_run_outputs, args, pristine, root)] = ("model outputs", "staged run")
            if not args.only or args.only == "output failures":
                futures[pool.submit(output_failures, args, pristine, root)] = ("model outputs", "output failures")
            for f in concurrent.futures.as_completed(futures):
                c = futures[f]
                try:
                    problem = f.result()
                except Exception as ex:  # a cell that could not run is a failure too
                    problem = "%s: %s" % (type(ex).__name__, ex)
                if problem:
                    failures.append("%s / %s: %s" % (c[0], c[1], problem))
        if snapshot(pristine) != before:
            failures.append("the pristine project was changed by a cell")
        print("damage table: %d inputs x %d kinds, %d cells run, %d failed" %
              (len(INPUTS), len(KINDS), len(cells), len(failures)))
        for f in sorted(failures):
            print("  " + f)
        return 1 if failures else 0
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
