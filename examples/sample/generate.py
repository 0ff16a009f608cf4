#!/usr/bin/env python3
"""Generates the sample project: a synthetic metropolitan area with every
input the suite reads, and the control files the menu would write.

    generate.py [--seed N] FOLDER     write the project into FOLDER
    generate.py [--seed N] --check    generate into a temporary folder and
                                      check that every file parses

The same seed always gives the same files.
"""

import argparse
import os
import random
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import calibrate       # noqa: E402
import census          # noqa: E402
import controls        # noqa: E402
import inputs          # noqa: E402
import parameters      # noqa: E402
import transit         # noqa: E402
import truth           # noqa: E402
from region import Region   # noqa: E402

PROJECT_FOLDERS = ["Inputs", "Logfiles", "GTFOutput", "GTFOutput/PK_TR_EXST", "GTFOutput/OP_TR_EXST",
                   "GTFOutput/PK_TR_NOBL", "GTFOutput/OP_TR_NOBL", "GTFOutput/PK_TR_BLD-", "GTFOutput/OP_TR_BLD-",
                   "Districts", "OutputData", "Stops", "Skims", "Scratch", "Reports"]
CTPP_NAMES = ("CA_ctpp1_t030_t046.dat", "CA_ctpp2_t001_t017.dat", "CA_ctpp3_sumlv140.dat")
PARAMETER_FILE = "SampleMetro.ctl"


def park_and_ride(lines):
    """Lots at the outer ends of the given rail lines: (name, xy, type, cost)."""
    lots = []
    for route in lines:
        for stop in (route.stops[0], route.stops[-1]):
            if stop.id not in ("CBD", "GRCBD"):
                lots.append((stop.name + " Lot", (stop.xy[0] + 0.05, stop.xy[1] + 0.05), 1, 0.0))
    return lots


# Variants of the build scenario for sensitivity runs: the project at twice
# or half its frequency, or a build scenario equal to the no-build (the
# project runs on weekends only, and the radial it replaces keeps running).
VARIANTS = ("none", "double-frequency", "half-frequency", "no-project")
BETTER_BUSES = {"103": transit.BUS_HEADWAYS_BETTER, "112": transit.BUS_HEADWAYS_BETTER}


def scaled(route, factor):
    """The route's headways times factor (0.5: twice the frequency)."""
    return [(a, b, h * factor) for a, b, h in route.headways]


def write_build_feeds(inp, network, project=None, changed=None):
    """The build scenario's two feeds: rail and bus (the no-build's routes,
    changed: headways of some of them by route id) and the project's
    (project: the Green Line's headways; None as planned).  Returns the
    counts of write_feed for each."""
    nobuild = [network.blue, network.gold] + network.buses + [network.nobuild_bus]
    build = transit.write_feed(inp + "Build/", "SMT", nobuild, dict(BETTER_BUSES, **(changed or {})))
    heads = None if project is None else {network.green.id: project}
    return build, transit.write_feed(inp + "Project/", "SMT", [network.green], heads)


def write_feeds(inp, network, variant="none"):
    """The four GTFS file sets.  Returns stops and trips per scenario."""
    existing = [network.blue, network.gold] + network.buses
    nobuild = existing + [network.nobuild_bus]
    project = {"double-frequency": scaled(network.green, 0.5), "half-frequency": scaled(network.green, 2.0),
               "no-project": []}.get(variant)
    counts = {}
    counts["Exist"] = transit.write_feed(inp + "Exist/", "SMT", existing)
    counts["NoBuild"] = transit.write_feed(inp + "NoBuild/", "SMT", nobuild, BETTER_BUSES)
    counts["Build"], counts["Project"] = write_build_feeds(inp, network, project)
    for folder in ("Exist/", "NoBuild/", "Build/"):
        transit.write_pnr(inp + folder, park_and_ride([network.blue, network.gold]))
    transit.write_pnr(inp + "Project/", park_and_ride([network.green]))
    parallel = network.parallel_bus()
    replaced = ["EXCLUDEROUTE,%s" % parallel.id] if variant != "no-project" else []
    transit.write_editlist(inp + "Build/", ["! the west radial is replaced by the Green Line in the build scenario"]
                           + replaced)
    return {
        "EXST": counts["Exist"],
        "NOBL": counts["NoBuild"],
        "BLD-": tuple(a + b for a, b in zip(counts["Build"], counts["Project"])),
    }, existing


SIZES = {"full": (20, 20, 18, 17), "small": (10, 10, 9, 9)}   # tract grid, agency-zone grid
# Configurations: "sample" as the planner starts; "special-csv" the same
# project with comma-separated skims and the special-market operating mode
# (two special zones, the airport and the university, take the special trips).
CONFIGS = ("sample", "special-csv")


def generate(folder, seed, size="full", config="sample", variant="none"):
    project = os.path.abspath(folder).rstrip("/") + "/"
    for sub in PROJECT_FOLDERS:
        os.makedirs(project + sub, exist_ok=True)
    inp = project + "Inputs/"
    rng = random.Random(seed)

    nx, ny, anx, any_ = SIZES[size]
    network = transit.Network()
    region = Region(rng, nx, ny, anx, any_, [s.xy for s in network.rail_stations()])
    region.rail_station_points = [s.xy for s in network.blue.stops + network.gold.stops]
    flows = census.make_flows(region, rng, census.FLOW_FLOOR[size])
    region.fill_agency_data()
    census.write_tables(inp, region, flows, CTPP_NAMES)

    special = config == "special-csv"
    special_zones = inputs.special_zones(region) if special else []
    inputs.write_tract_layer(inp + "TR06_d00", region, special_zones)
    inputs.write_block_layer(inp + "CensusBlocks_CA", region)
    inputs.write_agency_layer(inp + "MPO%sTAZPopEmp" % parameters.MPO_CODE, region)
    stations = inputs.stations_of(network)
    # the counts draw their errors from their own stream, so the region stays as it was
    count_rng = random.Random(seed + 1)
    # what is observed comes from the hidden truth (truth.py), which the
    # project does not hold: its boardings, counted here, and its survey
    observed_truth = truth.load(size)
    observed = observed_truth["routes"]
    inputs.set_station_counts(stations, observed_truth["stations"], count_rng)
    truth.write_project_survey(inp + calibrate.SURVEY_FILE, size)
    inputs.write_station_layer(inp + "TARVOStations", stations)
    key_zones = inputs.write_district_table(inp + "TR_District", region, special_zones)
    inputs.write_auto_skim(inp + "TARVO_PATH_Auto_Skim.csv", region)
    inputs.write_fares(inp + "TARVO_fare_structure.ctl")
    inputs.write_special_markets(inp + "TARVO_Imported_Trip_Tables.csv", region, special_zones)
    feed_counts, counted_routes = write_feeds(inp, network, variant)
    route_counts = inputs.write_route_counts(inp + "Route_Counts.txt", counted_routes, observed, count_rng)
    yeardef = inputs.year_definitions(inputs.boarding_target(route_counts))
    inputs.write_year_definitions(inp + "TARVOYearDef.ctl", yeardef)
    inputs.write_project_penalty(project + "OutputData/STOP_Project_Penalty.txt", stations)
    targets, unlinked_ratio = parameters.survey_targets(int(yeardef["YRRIDERS"]), truth.survey_trips(size))
    params = parameters.write_parameter_file(project + PARAMETER_FILE,
                                             "2 (Special Markets)" if special else "1 (Synthetic)",
                                             targets, unlinked_ratio)
    controls.write_all(project, params, yeardef, key_zones, special=special, csv_skims=special)

    summary = {
        "tracts": len(region.tracts), "blocks": len(region.blocks), "agency_zones": len(region.agency_zones),
        "census_zone_pairs": sum(1 for f in flows if f.res_county // 1000 == 6 and f.res_county % 1000 != 17
                                 and f.work_county % 1000 != 17),
        "census_flow_lines": len(flows),
        "workers": sum(t.workers for t in region.tracts),
        "stations": len(stations),
        "config": config,
        "special_zones": len(special_zones),
    }
    for code, (nstops, ntrips, nstoptimes) in feed_counts.items():
        summary["stops_" + code] = nstops
        summary["trips_" + code] = ntrips
        summary["stop_times_" + code] = nstoptimes
    with open(project + "Scratch/sample_summary.txt", "w") as f:
        for k, v in summary.items():
            f.write("%s=%s\n" % (k, v))
    return project, summary


def main(argv=None):
    ap = argparse.ArgumentParser(description="Generate the sample project.")
    ap.add_argument("folder", nargs="?", help="project folder to write")
    ap.add_argument("--seed", type=int, default=20240515)
    ap.add_argument("--size", choices=sorted(SIZES), default="full",
                    help="full: about 475 tracts and 300 agency zones; small: 247 and 81")
    ap.add_argument("--config", choices=CONFIGS, default="sample",
                    help="special-csv: comma-separated skims and the special-market set-up")
    ap.add_argument("--variant", choices=VARIANTS, default="none",
                    help="a build scenario for sensitivity runs: the project at twice or half its frequency, or none")
    ap.add_argument("--check", action="store_true", help="generate into a temporary folder and check every file")
    ap.add_argument("--keep", action="store_true", help="with --check: keep the temporary folder")
    args = ap.parse_args(argv)
    if args.check:
        import checks
        tmp = tempfile.mkdtemp(prefix="sample-project-")
        try:
            project, summary = generate(os.path.join(tmp, "Sample Project"), args.seed, args.size, args.config)
            problems = checks.check_project(project, summary)
            problems += checks.check_deterministic(os.path.abspath(__file__), tmp, args.seed, args.config)
            for p in problems:
                print("FAIL: " + p)
            print("%d passed, %d failed" % (checks.CHECKS_RUN[0] - len(problems), len(problems)))
            return 1 if problems else 0
        finally:
            if args.keep:
                print("kept " + tmp)
            else:
                shutil.rmtree(tmp, ignore_errors=True)
    if not args.folder:
        ap.error("give a project folder, or --check")
    project, summary = generate(args.folder, args.seed, args.size, args.config, args.variant)
    print("Sample project written to " + project)
    for k, v in summary.items():
        print("  %-20s %s" % (k, v))
    return 0


if __name__ == "__main__":
    sys.exit(main())
