#!/usr/bin/env python3
"""The model's folders include each other in the order the run works.

A file may include headers of its own layer and of the layers before it.
An include of a later layer is an error, unless it is one of the known
exceptions below (each with why it stays). A known exception that no longer
occurs is an error too, so that the list stays the list of what remains.

Usage: model_include_order.py <source folder> [--list]
  --list: print every include against the order with its reason, and the counts.
"""
import pathlib
import re
import sys

# The layers, first to last, as the run works: the run's basic types and how
# its steps report; the control file; the group tables the pass adds to and
# the calibration balances (they include nothing of the model); the start-up
# inputs; the census market; the pair pass's preparation, path stations,
# mode choice, loads and outputs; the calibration; the reports; the user
# benefits; the whole run's state (model_common.h); the run routine and its
# passes; the program.
LAYERS = [
    ["types", "run_messages", "held_steps", "run_drops", "model_error"],
    ["control"],
    ["summaries"],
    ["inputs"],
    ["market"],
    ["pair"],
    ["stations"],
    ["choice"],
    ["loads"],
    ["output"],
    ["calib"],
    ["report"],
    ["benefits"],
    ["model_common"],
    ["run"],
    ["apps"],
]

# Why a step's file includes the whole run's state: some step of it still
# takes MODELCOMMON (or a group defined only there, such as the calibration
# state), or gives the whole-run form of a step that takes groups.
WHOLE_RUN = "a step here still takes the whole run (MODELCOMMON)"
REPORT_LAYOUT = "the calibration writes its listings in the report's layout, as the run's reports do"

# (including file, included header) -> why it stays. Paths from model/.
KNOWN = {
    # The run's basic steps reach the run's state itself.
    ("run_messages.cpp", "model_common.h"): "a held step is kept per thread in MODELCOMMON::held",
    ("model_error.cpp", "model_common.h"): "the whole-run forms of the errors take the run and call its say()",
    ("run_drops.cpp", "model_common.h"): "drop_summary reads the whole run's drops and control",
    # Calls into a later layer.
    ("calib/district_factors.cpp", "report/headers.h"): REPORT_LAYOUT,
    ("calib/mode_shares.cpp", "report/headers.h"): REPORT_LAYOUT,
    ("calib/mode_shares.cpp", "report/table_layout.h"): REPORT_LAYOUT,
    ("calib/station_groups.cpp", "report/headers.h"): REPORT_LAYOUT,
    ("calib/station_groups.cpp", "report/report_sections.h"): REPORT_LAYOUT,
    ("calib/station_groups.cpp", "report/station_tables.h"): REPORT_LAYOUT,
    ("calib/station_groups.cpp", "report/table_layout.h"): REPORT_LAYOUT,
    ("control/control_file.cpp", "inputs/input_lines.h"): "the control file is read with the inputs' checked line reader",
    ("loads/segment_loads.cpp", "calib/station_groups.h"): "a segment's loads add its station-group trips to the calibration's sums",
    ("output/pair_output.cpp", "benefits/exchange_files.h"): "a pair's outputs add its user-benefit records to the exchange files",
    ("pair/pair_steps.cpp", "stations/path_stations.h"): "the preparation's unmatched stops are noted in the path stations' look-up",
    ("stations/path_stations.cpp", "calib/g4g_exits.h"): "the group-for-group keys of a pair end the run through the calibration's exits",
    # Every file with a step that still takes the whole run.
    ("benefits/exchange_files.cpp", "model_common.h"): WHOLE_RUN,
    ("benefits/user_benefits.cpp", "model_common.h"): WHOLE_RUN,
    ("calib/calibration_listings.cpp", "model_common.h"): WHOLE_RUN,
    ("calib/district_calibration.cpp", "model_common.h"): WHOLE_RUN,
    ("calib/district_factors.cpp", "model_common.h"): WHOLE_RUN,
    ("calib/district_reports.cpp", "model_common.h"): WHOLE_RUN,
    ("calib/mode_shares.cpp", "model_common.h"): WHOLE_RUN,
    ("calib/special_market_base.cpp", "model_common.h"): WHOLE_RUN,
    ("calib/station_groups.cpp", "model_common.h"): WHOLE_RUN,
    ("choice/segment_choice.cpp", "model_common.h"): WHOLE_RUN,
    ("control/control_file.cpp", "model_common.h"): WHOLE_RUN,
    ("inputs/startup_steps.cpp", "model_common.h"): WHOLE_RUN,
    ("loads/leg_loads.cpp", "model_common.h"): WHOLE_RUN,
    ("loads/load_tables.cpp", "model_common.h"): WHOLE_RUN,
    ("loads/mode_split.cpp", "model_common.h"): WHOLE_RUN,
    ("loads/segment_loads.cpp", "model_common.h"): WHOLE_RUN,
    ("market/census_flows.cpp", "model_common.h"): WHOLE_RUN,
    ("market/program_end.cpp", "model_common.h"): WHOLE_RUN,
    ("market/special_market_check.cpp", "model_common.h"): WHOLE_RUN,
    ("output/pair_output.cpp", "model_common.h"): WHOLE_RUN,
    ("output/rollup.cpp", "model_common.h"): WHOLE_RUN,
    ("output/summary_files.cpp", "model_common.h"): WHOLE_RUN,
    ("pair/pair_steps.cpp", "model_common.h"): WHOLE_RUN,
    ("pair/special_market_pair.cpp", "model_common.h"): WHOLE_RUN,
    ("report/link_loads.cpp", "model_common.h"): WHOLE_RUN,
    ("report/los_listing.cpp", "model_common.h"): WHOLE_RUN,
    ("report/pnr_circuity.cpp", "model_common.h"): WHOLE_RUN,
    ("report/popemp_output.cpp", "model_common.h"): WHOLE_RUN,
    ("report/report_sections.cpp", "model_common.h"): WHOLE_RUN,
    ("report/route_report.cpp", "model_common.h"): WHOLE_RUN,
    ("report/section1.cpp", "model_common.h"): WHOLE_RUN,
    ("stations/path_stations.cpp", "model_common.h"): WHOLE_RUN,
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"model/([^"]+)"', re.M)


def unit(rel):
    """The layer unit of a path under model/: its folder, or a root file's stem."""
    parts = rel.split("/")
    if len(parts) > 1:
        return parts[0]
    return parts[0].rsplit(".", 1)[0]


RANK = {u: i for i, layer in enumerate(LAYERS) for u in layer}


def rank(rel):
    u = unit(rel)
    if u not in RANK:
        raise SystemExit(f"model/{rel}: not in any layer of the order; add its folder to LAYERS")
    return RANK[u]


def scan(root):
    model = root / "model"
    between, against = 0, []
    for path in sorted(list(model.rglob("*.h")) + list(model.rglob("*.cpp"))):
        rel = path.relative_to(model).as_posix()
        for header in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if unit(rel) == unit(header):
                continue
            between += 1
            if rank(header) > rank(rel):
                against.append((rel, header))
    return between, against


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = pathlib.Path(argv[1])
    between, against = scan(root)
    known = [a for a in against if a in KNOWN]
    new = [a for a in against if a not in KNOWN]
    stale = [k for k in KNOWN if k not in set(against)]
    if "--list" in argv:
        for a in against:
            print(f"model/{a[0]} -> model/{a[1]}: {KNOWN.get(a, 'NEW')}")
        print(f"{between} includes between layers, {len(against)} against the order ({len(known)} known)")
    for f, h in new:
        print(f"model/{f} includes model/{h}, a later layer: against the run's order")
    for f, h in stale:
        print(f"known exception no longer found: model/{f} -> model/{h}: take it off the list")
    return 1 if new or stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
