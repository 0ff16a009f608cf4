"""Control files and environment that the menu writes for each program,
filled in from the templates in templates/ for one project folder.

Until the menu writes them itself, these stand in for its step actions; the
templates hold the fixed lines and the values computed here fill them."""

import os
import string

from parameters import GEOGRAPHY, FILE_SETS, COLUMN_SUFFIX, RUN_TITLE, SYSTEM_NAME, MPO_CODE, left_adjusted

TEMPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "templates")

SCENARIOS = (("EXST", 1), ("NOBL", 2), ("BLD-", 3))
# Path blocks: (PathName, folder code, peak?)
BLOCKS = (("1-Peak TR", "PK_TR", True), ("2-OffPeak TR", "OP_TR", False),
          ("3-Peak FG", "PK_FG", True), ("4-OffPeak FG", "OP_FG", False),
          ("5-Peak Bus", "PK_BS", True), ("6-OffPeak Bus", "OP_BS", False))
RUN_YEAR_OPTION = 2          # the batch grows the no-build and build tables to the opening year


def scenario_labels():
    """File labels of the three scenarios: their file-set folders joined by "-",
    separators removed."""
    labels = []
    for s in range(3):
        names = []
        for page in range(5):
            for c in range(4):
                n = 12 * page + 4 * s + c + 1
                if n in FILE_SETS:
                    names.append(FILE_SETS[n].replace("/", "").replace("\\", "").replace(" ", ""))
        labels.append("-".join(names))
    return labels


def _fill(name, values):
    text = open(os.path.join(TEMPLATES, name)).read()
    out = []
    for line in text.split("\n"):
        filled = string.Template(line).substitute(values)
        # a line that was only a placeholder for an empty group of lines goes away
        if filled == "" and line.strip().startswith("${"):
            continue
        out.append(filled)
    while out and out[-1] == "":
        out.pop()
    return out


def _write(path, lines):
    with open(path, "w", newline="") as f:
        for line in lines:
            f.write(line + "\r\n")


def base_values(project, params, yeardef, key_zones):
    labels = scenario_labels()
    values = {
        "P": project, "G": GEOGRAPHY, "F1": "06", "S1": "CA", "MPO": MPO_CODE, "D": "District",
        "L1": labels[0], "L2": labels[1], "L3": labels[2],
        "CTLFILENAME": project + "SampleMetro.ctl",
        "RUNTITLE": RUN_TITLE, "SYSTEMNAME": SYSTEM_NAME,
        "Y0": yeardef["YRFRYEAR1"] or "CURR", "Y": yeardef["YRFRYEAR%d" % RUN_YEAR_OPTION],
        "RUNYEAROPTION": "%2d" % RUN_YEAR_OPTION,
        "YRRIDERS": yeardef["YRRIDERS"],
        "GROUPCALIBTYPE": params["GROUPCALIBTYPE"][:2].ljust(2),
        "BOARDCOST": "%8.4f" % (5.0 * float(params["XFRBALANCE"])),
        "ACCESSWEIGHT": "%4.2f" % (1.5 * float(params["WALKPENFACTOR"])),
        "VOT": "%7.2f" % 15.0,
        "HBWGEN1": params["TARVOHBWGEN1"].strip(), "HBWGEN2": params["TARVOHBWGEN2"].strip(),
        "HBWGEN3": params["TARVOHBWGEN3"].strip(),
    }
    for key, value in params.items():
        values["p_" + key.replace("(", "_").replace(")", "")] = left_adjusted(value)
    for key, value in yeardef.items():
        values.setdefault(key, value)
    # The home-based work target of all car classes as the menu passes it on:
    # the parameter file's, else the forecast-year definitions' older field.
    values["HBWLINKTARGET"] = params["TARVOHBWLINK4"].strip() or yeardef["YRRIDERS2"]
    values["PRINTCENTROIDS"] = "\n".join("PrintICentroid=%s\nPrintJCentroid=%s" % (k, k) for k in key_zones)
    return values


def write_environment(path, values):
    _write(path, _fill("environment.txt", values))


def write_cenflow(path, values):
    lines = _fill("Cenflow.ctl", values)
    if values["SPECIAL"]:
        # Operating mode 2: the planner's special-market file and the output base.
        at = lines.index("  SpecialMktsType=None")
        lines[at:at + 1] = ["  SpecialMktsFilename='%sInputs/TARVO_Imported_Trip_Tables.csv'" % values["P"],
                            "  SpecialMktsOutFilename='%s'" % values["SPECIALBASE"],
                            "  SpecialMktsType=Special    "]
    _write(path, lines)


def _skednet_values(values, part):
    scenario = (part - 1) // 6
    block = (part - 1) % 6
    name, folder, peak = BLOCKS[block]
    code = SCENARIOS[scenario][0]
    label = values["L%d" % (scenario + 1)]
    feeds = []
    for page in range(5):
        for c in range(4):
            n = 12 * page + 4 * scenario + c + 1
            if n in FILE_SETS:
                feeds += ["GTFRootSuffix=" + (COLUMN_SUFFIX[c] or " "),
                          "GTFRoot=" + values["P"] + "Inputs/" + FILE_SETS[n],
                          "  GTFCalendarDay=20240515",
                          "  RouteIDBegCol=1", "  RouteIDEndCol=100",
                          "  StopIDBegCol=1", "  StopIDEndCol=100",
                          "  TripIDBegCol=1", "  TripIDEndCol=100"]
    # weights from the fixed-guideway factors as the menu computes them (251FGPathType off)
    f0, f1 = (float(values["p_" + k]) for k in ("FGTYPE0FACTOR", "FGOTHERFACTOR"))
    w0, w1 = "%.5f" % (1 - 0.2 * f0), "%.5f" % (1 - 0.2 * f1)
    c0, c1, c3 = "%.5f" % (3.0 * (1 - f0)), "%.5f" % (3.0 * (1 - f1)), "0.00000"
    if block < 2:
        order = (0, 1, 2, 3, 4, 5, 6, 7, 8) if block == 0 else (0, 1, 2, 4, 3, 5, 6, 7, 8)
        const = {0: c0, 3: c3}
        constmodes = ["ConstMode%d=%s" % (d, const.get(d, c1)) for d in order]
        ivtt = ["IVTTMode%d=%s" % (d, w0 if d == 0 else "1.0" if d == 3 else w1) for d in range(9)]
        switches = []
        adjust = "-5.0"
    elif block < 4:
        constmodes = ["ConstMode%d=%s" % (d, c0 if d == 0 else c1) for d in (0, 1, 2, 4, 5, 6, 7, 8)]
        fg3 = "10000.0" if peak else "100000.0"
        ivtt = ["IVTTMode%d=%s" % (d, w0 if d == 0 else fg3 if d == 3 else w1) for d in range(9)]
        switches = ["ModeUseFlag3=FALSE"]
        adjust = "0.0"
    else:
        constmodes = []
        ivtt = ["IVTTMode%d=%s" % (d, "1.0" if d == 3 else "100000.0") for d in range(9)]
        switches = ["ModeUseFlag%d=FALSE" % d for d in (0, 1, 2, 4, 5, 6, 7, 8)]
        adjust = "0.0"
    v = dict(values)
    v.update({
        "FEEDS": "\n".join(feeds), "PATHNAME": name, "STARTHR": "07" if peak else "12",
        "HWSTARTHR": "7" if peak else "12", "HWSTARTMIN": "00" if peak else "30",
        "ARRIVALHR": "8" if peak else "13", "CONSTMODES": "\n".join(constmodes),
        "IVTTMODES": "\n".join(ivtt), "MODESWITCHES": "\n".join(switches),
        "OUTPUTROOT": "%sSkims/%s_%s_TARVO_Path_%s_%s" % (values["P"], GEOGRAPHY, label, folder, code),
        "FGBUSADJ": adjust, "GTFEXPORT": "true" if block < 2 else "false",
        "FOLDER": folder, "CODE": code,
    })
    return v


def write_skednet(path, values, part):
    lines = []
    for line in _fill("Skednet.ctl", _skednet_values(values, part)):
        lines += line.split("\n")
    if values["CSVSKIMS"]:
        lines.append("CSVSkim=TRUE")
    _write(path, lines)


def write_growth(path, values, scenario, special=False):
    code, _ = SCENARIOS[scenario]
    v = dict(values)
    v.update({"LABEL": values["L%d" % (scenario + 1)], "CODE": code,
              "YEAR": values["Y0"] if scenario == 0 else values["Y"],
              "OPTION": " 1" if scenario == 0 else "%2d" % RUN_YEAR_OPTION})
    lines = _fill("GrowCtlS.ctl" if special else "GrowCtl.ctl", v)
    if values["SPECIAL"]:
        # The special-market tables of the extraction, grown with the scenario
        # (the special-markets-only run reads the model's "S" tables).
        at = next(i for i, line in enumerate(lines) if line.startswith("Scratchfile="))
        lines[at:at] = ["SpecialMktsInFilename=" + values["SPECIALBASE"] + ("S" if special else ""),
                        "SpecialMktsOutFilename=" + values["SPECIALBASE"] + v["YEAR"][:4]]
    _write(path, lines)


def write_model(path, values, override=None):
    """The model's control file; the planner's override file, when there is
    one, is appended as the menu does: each line left-adjusted, blank lines
    kept, so its settings win over the menu's."""
    lines = _fill("TARVOCtl.ctl", values)
    if values["SPECIAL"]:
        lines = ["SpecialMktsType=Special" if line == "SpecialMktsType=None" else line for line in lines]
        # The special-market group: the model grows the special tables itself.
        base = values["SPECIALBASE"]
        build = os.environ.get("TARVO_BUILD_DIR") or os.path.join(
            os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "build")
        at = next(i for i, line in enumerate(lines) if line.startswith("MPOEquiv=")) + 1
        lines[at:at] = ["SpecialMktsFilename1=" + base + values["Y0"][:4].ljust(4),
                        "SpecialMktsFilename2=" + base + values["Y"][:4].ljust(4),
                        "GrowCtlFilename=" + values["P"] + "Scratch/GrowCtlS",
                        "GrowExeFilename=" + os.path.join(build, "TARVOCOMPONENTS", "YEARSCALE"),
                        "SpecialMktsBaseFile1=" + base,
                        "SpecialMktsBaseFile2=" + base + "S"]
    if override and os.path.isfile(override):
        with open(override, newline="") as f:
            for line in f.read().splitlines():
                lines.append(left_adjusted(line[:5000]))
    _write(path, lines)


def write_all(project, params, yeardef, key_zones, special=False, csv_skims=False):
    """Every control file into Scratch and the environment list beside them.
    special: the special-market operating mode; csv_skims: the path builder
    writes comma-separated skims."""
    values = base_values(project, params, yeardef, key_zones)
    values.update({"SPECIAL": special, "CSVSKIMS": csv_skims,
                   "SPECIALBASE": project + "OutputData/TARVO_Imported_Trip_Tables"})
    scratch = project + "Scratch/"
    write_environment(scratch + "sample_environment.txt", values)
    write_cenflow(scratch + "Cenflow.ctl", values)
    for part in range(1, 19):
        write_skednet(scratch + "Skednet%02d.ctl" % part, values, part)
        if csv_skims:
            # the planner's per-part override, which the menu appends to the part's file
            _write(project + "Inputs/Skednetoverride%02d.ctl" % part, ["CSVSkim=TRUE"])
    for s in range(3):
        write_growth(scratch + "GrowCtl%d.ctl" % (s + 1), values, s)
        write_growth(scratch + "GrowCtlS%d.ctl" % (s + 1), values, s, special=True)
    write_model(scratch + "TARVOCtl.ctl", values, project + "Inputs/TARVOOverride.ctl")
    return values
