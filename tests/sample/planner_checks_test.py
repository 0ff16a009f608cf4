#!/usr/bin/env python3
"""The planner's checks of examples/sample/checks.py on a small report and
project made here: each check passes a sound figure and fails the fault it
is there for (stations off their counts, a walkable station without
walkers, person trips of the editor's default rates, census jobs piled
downtown, a district's 2+-car commuters published without transit riders,
households without a car parking and riding, access shares off the
sample's hidden truth)."""
import contextlib
import io
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples", "sample"))
import check_report  # noqa: E402
import checks  # noqa: E402
import figures  # noqa: E402


def station_listing(counts):
    """Table 1.02 as the model writes it: (stop id, count) per station."""
    out = ["Station Listing for Scenario  3: Y2028 BUILD", " S2S#  Sequence  Station Name ...", "=" * 40]
    for stop, count in counts:
        out.append("%4d    %6s  %-20s %-9s%4d-%-6s%5d    %1s       %11d" % (24, "0", stop, stop[:4], 1, "GRP", 1, "E", count)
                   + "".join("%9.2f" % 0 for _ in range(5)) + "  " + stop.ljust(25))
    return out + ["=" * 40]


def station_loads(rows):
    """Table 9.01: (stop id, existing ALL, build WLK, build ALL) per station."""
    out = ["***** AVG WEEKDAY STATION UTILIZATION (All Transit/All car HH) ************", "=" * 40]
    for stop, existing, walk, build in rows:
        values = [0, 0, 0, 0, existing, 0, 0, 0, 0, existing, walk, 0, 0, 0, build]
        out.append("%-25s %-20s" % (stop, "Station") + "".join("%10d" % v for v in values))
    return out + ["=" * 40]


def person_trips(trips, residents):
    return ["*** WEEKDAY PERSON TRIPS (Person Trip Input to Mode Choice *Before Regional or Group Transit Factoring*) ***",
            "District to District Person Trip Summary for Scenario  1: Y2020 EXISTING",
            "All Purposes All car HH", "Idist     Downt    Total", "Total  %10d" % trips,
            "SUMMARY OF DISTRICT LEVEL CTPP, POPULATION, AND EMPLOYMENT",
            "Total      762669   780148  1759996 %8d  2394023  2394023   780141" % residents]


def jobs(rows):
    """Table 12.01: (district, census jobs, agency jobs of the census year)."""
    out = ["SUMMARY OF DISTRICT LEVEL CTPP, POPULATION, AND EMPLOYMENT"]
    for name, census, agency in rows:
        out.append("%-8s %8d %8d %8d %8d %8d %8d %8d" % (name, 1000, census, 1000, 1000, 1000, 1000, agency))
    return out + ["Total      762669   780148  1759996  2212871  2394023  2394023   780141"]


def section_11(trips):
    """All-purpose rows of section 11: trips[(cars label, access label)] =
    (existing, no-build, build), each printed with its (empty) survey column."""
    out = ["Purpose All Purposes"]
    for (cars, access), values in trips.items():
        out.append("%s All Transit         %-11s |" % (cars, access) + "".join("%8d%8d" % (v, 0) for v in values))
    return out


def access_trips(shares):
    """Section 11 rows whose existing trips have the given access shares by cars."""
    trips = {}
    for cars in (" 0 car H", " 1 car H", " 2+ car ", " All car"):
        for access, label in (("walk", "Walk Access"), ("kiss-and-ride", "KNR Access"), ("park-and-ride", "PNR Access")):
            n = 1000 * shares[access]
            trips[(cars, label)] = (n, n, n)
        trips[(cars, "All Access")] = (1000, 1000, 1000)
    return trips


def results(check, lines, *extra):
    plan = check_report.Planner()
    check(plan, lines, *extra)
    return plan.count, len(plan.failed)


def write_table(stem, fields, rows):
    """A fixed-column table and its dictionary: fields (name, width), rows of texts."""
    with open(stem + ".DCT", "w") as f:
        f.write(" \n%d\n" % sum(w for _, w in fields))
        at = 1
        for name, width in fields:
            f.write('"%s",C,%d,%d,0,%d,0,,"","",,"Blank",\n' % (name, at, width, width))
            at += width
    with open(stem + ".ASC", "w") as f:
        for row in rows:
            f.write("".join(str(v).rjust(w) for (_, w), v in zip(fields, row)) + "\n")


def project_with(zones, stations):
    """A project folder with the zone tools' zone and station tables:
    zones (latitude, longitude, residents), stations (stop id, latitude, longitude)."""
    folder = tempfile.mkdtemp(prefix="planner_checks_")
    out = os.path.join(folder, "OutputData")
    os.makedirs(out)
    write_table(os.path.join(out, "TR_ZoneData"), [("YCOORD2", 20), ("XCOORD2", 20), ("ZonePop", 12)],
                [("%.6f" % la, "%.6f" % lo, "%.2f" % p) for la, lo, p in zones])
    write_table(os.path.join(out, "StationData"), [("XCOORD2", 20), ("YCOORD2", 19), ("GTFS_STOPID1", 26)],
                [("%.6f" % lo, "%.6f" % la, " " + s) for s, la, lo in stations])
    return folder


def main():
    # Station fit: one of three counted stations at 40 % of its count is a
    # third outside the band; the weighted error stays small.
    counts = station_listing([("A&A", 100), ("B&A", 200), ("C&A", 1000), ("N&P", 0)])
    assert results(checks.station_fit, counts + station_loads([("A&A", 40, 0, 40), ("B&A", 210, 0, 210),
                                                               ("C&A", 1000, 0, 1000)])) == (2, 1)
    assert results(checks.station_fit, counts + station_loads([("A&A", 90, 0, 90), ("B&A", 210, 0, 210),
                                                               ("C&A", 1000, 0, 1000)])) == (2, 0)
    # Stations modelled at five times their count: the weighted error fails too.
    assert results(checks.station_fit, counts + station_loads([("A&A", 500, 0, 500), ("B&A", 1000, 0, 1000),
                                                               ("C&A", 5000, 0, 5000)])) == (2, 2)

    # Walk boardings: a station with 1,500 residents within the walk limit
    # and riders, but no walkers, fails; one without riders (no service) and
    # one with only 500 residents near it do not count.
    lat, lon = 38.58, -121.49
    project = project_with([(lat + 0.005, lon, 1500), (lat + 0.1, lon, 500)],
                           [("W&P", lat, lon), ("X&P", lat, lon + 0.001), ("Y&P", lat + 0.1, lon)])
    walk = lambda rows: results(checks.walk_boardings, station_loads(rows), project)  # noqa: E731
    try:
        assert walk([("W&P", 0, 0, 300), ("X&P", 0, 0, 0), ("Y&P", 0, 0, 80)]) == (1, 1)
        assert walk([("W&P", 0, 25, 300), ("X&P", 0, 0, 0), ("Y&P", 0, 0, 80)]) == (1, 0)
        # The sample's figures name the same stations as the check: those
        # with riders and no walkers, with their residents, the walkable
        # ones apart; a station without riders is not among them.
        loads = station_loads([("W&P", 0, 0, 300), ("X&P", 0, 0, 0), ("Y&P", 0, 0, 80)])
        assert checks.stations_without_walkers(loads, project) == (1.0, 1, [("W&P", 1500.0), ("Y&P", 500.0)])
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            figures.walk_figures(loads, project)
        assert out.getvalue() == ("build-year stations with riders but no walk boardings: 2 (W&P, 1500 residents, "
                                  "Y&P, 500 residents); walkable ones (1,000 residents or more within the "
                                  "1.0-mile walk limit): 1 of 1\n"), out.getvalue()
    finally:
        shutil.rmtree(project, ignore_errors=True)

    # Line speeds of Table 10.03: the miles over the hours of the last
    # scenario that runs the route (the project runs in the build only).
    table = ["***** PEAK TRIPS, MILES AND HOURS BY ROUTE ************", "Route_ID  ...", "=" * 55]
    for route, values in (("BLUE&A", (36, 823.94, 39.77) * 3), ("GREEN&P", (0, 0.0, 0.0) * 2 + (36, 815.68, 35.66))):
        table.append(("%-24s --%-27s" % (route, route[:-2] + " Line")).ljust(55)
                     + "".join(" %6d %12.2f %12.2f" % values[k:k + 3] for k in (0, 3, 6)))
    speeds = figures.report_speeds(table + ["Total      72"])
    assert {k: round(v, 2) for k, v in speeds.items()} == {"BLUE&A": 20.72, "GREEN&P": 22.87}, speeds

    # Person trips a resident: the editor's default rates gave 8.5.
    assert results(checks.person_trips_per_resident, person_trips(18702172, 2212871)) == (1, 1)
    assert results(checks.person_trips_per_resident, person_trips(9056760, 2212955)) == (1, 0)

    # Census jobs by district: downtown at 2.6 times the agency's fails; a
    # district with under 2 % of the jobs is not held to it.
    assert results(checks.census_jobs_by_district, jobs([(" 1-Downt", 336004, 129520), (" 2-E Inn", 444000, 650000),
                                                         (" 3-N Inn", 400, 1000)])) == (1, 1)
    assert results(checks.census_jobs_by_district, jobs([(" 1-Downt", 147684, 130207), (" 2-E Inn", 632064, 649900),
                                                         (" 3-N Inn", 400, 1000)])) == (1, 0)
    # Existing boardings against the boarding target: within 3 %, or, where
    # the linked-trip targets are a survey's expanded trips, within its
    # total's sampling error (2.58 / sqrt(3965) = 4.1 % for the small sample).
    def calibration_summary(boards):
        return ["Initial Calibration Statistics - PURPOSE Home-Based Work", " Transit boarding target    33070.00",
                "Station Group Boardings After Adjustment", "Scenario  1: Y2020 EXISTING",
                "Modeled unlinked transit trips:        %.2f" % boards]
    for boards, respondents, want in ((32007.06, None, (1, 1)), (32007.06, 3965, (1, 0)), (31500.0, 3965, (1, 1)),
                                      (32400.0, 40000, (1, 0)), (31900.0, 40000, (1, 1))):
        got = results(check_report.calibrated_existing, calibration_summary(boards), False, respondents)
        assert got == want, (boards, respondents, got)

    # Households without a car parking and riding: against the on-board
    # survey's share within its sampling error where there is a survey (the
    # existing year fails, the forecast years are noted), so that a survey
    # whose 0-car households park and ride on 30 % of their trips passes
    # 30 % and fails 2 %; without a survey 5 % is a rule of thumb that warns.
    typical = {"walk": 0.85, "kiss-and-ride": 0.13, "park-and-ride": 0.02}
    parking = {"walk": 0.4, "kiss-and-ride": 0.3, "park-and-ride": 0.3}
    for shares, survey, want in ((parking, None, (3, 0)), (typical, None, (3, 0)), (parking, (0.30, 400), (3, 0)),
                                 (typical, (0.30, 400), (3, 1)), (typical, (0.02, 400), (3, 0)),
                                 (parking, (0.02, 400), (3, 1))):
        got = results(check_report.zero_car_park_and_ride, section_11(access_trips(shares)), survey)
        assert got == want, (shares, survey, got)
    # The survey's 0-car share and respondents, read from a survey table.
    project = tempfile.mkdtemp(prefix="planner_checks_")
    try:
        os.makedirs(os.path.join(project, "Inputs"))
        import survey as survey_table
        pair = survey_table.Pair("Z1", "Z2", 2.0)
        pair.add(1, 1, 1, 1, 70.0)
        pair.add(2, 1, 2, 3, 30.0)
        pair.add(1, 2, 1, 3, 500.0)   # 1-car: not counted
        survey_table.write_survey(os.path.join(project, "Inputs", "OnBoardSurvey.txt"), [pair])
        share, n = check_report.survey_zero_car_park_and_ride(project)
        assert abs(share - 0.3) < 1e-9 and abs(n - 100 / 30.0) < 1e-9, (share, n)
    finally:
        shutil.rmtree(project, ignore_errors=True)

    # Transit commuters by district and cars, on flow lines the generator's
    # own writer makes: a district of 3,000 2+-car commuters without one on
    # transit fails (largest remainders published none in whole suburbs);
    # one of 1,000 is not held to it, and riders at the region's share pass.
    import census

    def flow_lines(rows):
        """rows: (tract, 2+-car commuters, of them by bus) -> Part 3 lines."""
        out = []
        for tract, commuters, bus in rows:
            f = census.Flow(6067, tract, 6067, "000101")
            f.val[3][:5] = [commuters, commuters - bus, 0, 0, bus]
            f.val[0] = list(f.val[3])
            out.append(f.line())
        return out

    districts = ["%-18s%-12s%3d" % ("", "06067" + tract, d) for tract, d in
                 (("000101", 1), ("000201", 2), ("000301", 3))]
    for rows, want in (([("000101", 3000, 40), ("000201", 3000, 0), ("000301", 1000, 0)], 1),
                       ([("000101", 3000, 40), ("000201", 3000, 25), ("000301", 1000, 0)], 0)):
        c = checks.Checker()
        checks.check_transit_by_cars(c, flow_lines(rows), districts)
        assert len(c.problems) == want and all("district 2, 2+ cars" in p for p in c.problems), c.problems

    # Access shares against the truth: 4 points off in every car class fails
    # the kiss-and-ride and walk shares of each when the survey beside the
    # truth is large; with 100 respondents a car class its own sampling
    # error is larger than that, and the bound widens to it.  The truth's
    # own shares pass.
    folder = tempfile.mkdtemp(prefix="planner_checks_")
    try:
        truth = os.path.join(folder, "truth.json")
        off = {"walk": 0.81, "kiss-and-ride": 0.17, "park-and-ride": 0.02}
        # Without a survey beside the truth the bound is three points.
        for size, respondents in (("large", 10000), ("small", 100), ("none", 0)):
            if respondents:
                with open(os.path.join(folder, "survey-%s.csv" % size), "w") as f:
                    f.write("p_zone,a_zone,distance,purpose,cars,path,access,respondents,boarding,alighting\n")
                    for cars in (1, 2, 3):
                        for access, name in ((1, "walk"), (2, "kiss-and-ride"), (3, "park-and-ride")):
                            f.write("06067000101,06067000102,1.00,1,%d,3,%d,%d,,\n"
                                    % (cars, access, round(respondents * typical[name])))
            with open(truth, "w") as f:
                json.dump({"size": size, "figures": {"access_shares_existing": {
                    c: typical for c in ("0 car", "1 car", "2+ car", "all")}}}, f)
            failed = 0 if size == "small" else 8
            assert results(check_report.against_truth, {11: section_11(access_trips(off))}, truth) == (12, failed), size
            assert results(check_report.against_truth, {11: section_11(access_trips(typical))}, truth) == (12, 0), size
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
