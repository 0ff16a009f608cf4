"""The planner's input files of the sample project (everything under Inputs,
plus the rewritten project penalty file the path step reads)."""

import math

import shapefile as shp
from region import (BASE_YEAR, FORECAST_YEARS, STATE_FIPS, Zone, county_of, to_lonlat, ll2d, miles)
from shapefile import Field

GEO = "TR"

# Forecast-year definitions: agency zone field names and calendar years.
YEAR_FIELDS = {"YRTAZ": "TAZ", "YR00POP": "POP00", "YR00EMPLOY": "EMP00", "YR00CLONE": ""}
for _k, _year in enumerate(FORECAST_YEARS, 1):
    YEAR_FIELDS["YRFRPOP%d" % _k] = "POP%02d" % (_year % 100)
    YEAR_FIELDS["YRFREMPLOY%d" % _k] = "EMP%02d" % (_year % 100)
    YEAR_FIELDS["YRFRCLONE%d" % _k] = ""


def year_definitions(boarding_target):
    """The year-definition values in the menu's key order; boarding_target:
    the planner's regional boarding target (boarding_target below)."""
    v = {}
    for key in ("YRTAZ", "YR00POP", "YR00EMPLOY", "YR00CLONE"):
        v[key] = YEAR_FIELDS[key]
    for k in range(1, 5):
        for key in ("YRFRPOP%d" % k, "YRFREMPLOY%d" % k, "YRFRCLONE%d" % k):
            v[key] = YEAR_FIELDS[key]
    v["YR00YEAR"] = str(BASE_YEAR)
    for k, year in enumerate(FORECAST_YEARS, 1):
        v["YRFRYEAR%d" % k] = str(year)
    v.update({"YRZONE": "T", "YRDIST": "F", "YRRIDERS": str(boarding_target), "YRRIDERS2": "0", "YRSKIPSMOOTH": "F"})
    return v


def write_year_definitions(path, values):
    with open(path, "w", newline="") as f:
        f.write("! Forecast year definitions of the sample project\r\n")
        for key, value in values.items():
            f.write("%s=%s\r\n" % (key, value))


def write_tract_layer(stem, region, special_zones=()):
    fields = [Field("STATE", "C", 2), Field("COUNTY", "C", 3), Field("TRACT", "C", 6), Field("BLKGROUP", "C", 1),
              Field("TAZ", "C", 6), Field("LSAD", "C", 2), Field("LSAD_TRANS", "C", 6), Field("NAME", "C", 20),
              Field("POP2000", "N", 10), Field("EMP2000", "N", 10), Field("AREA_SQMI", "N", 12, 4)]
    records = []
    for t in region.tracts:
        name = "%d.%s" % (int(t.code[:4]), t.code[4:]) if t.code[4:] != "00" else str(int(t.code[:4]))
        records.append(([t.lonlat_ring()], [STATE_FIPS, t.county, t.code, "", "", "", "", "Census Tract " + name,
                                            t.population, t.employees, t.area]))
    # Special zones follow the tracts: no residents, no census flows.
    for z in special_zones:
        records.append(([z.lonlat_ring()], [STATE_FIPS, z.county, z.code, "", "", "", "", z.name, 0, 0, z.area]))
    shp.write_layer(stem, shp.POLYGON, fields, records)


class SpecialZone(Zone):
    """A zone of a special market (the airport, the university): a small
    square on the centre of a tract, its code a "$" and five letters."""

    def __init__(self, tract, code, name, half=0.15):
        x, y = tract.centre
        super().__init__([(x - half, y - half), (x + half, y - half), (x + half, y + half), (x - half, y + half)])
        self.county = tract.county
        self.code = code
        self.name = name
        # The zone lies in its host tract's district: the model takes only
        # districts 1-98, so a zone outside the district table ends its run.
        self.district = tract.district

    @property
    def key(self):
        return STATE_FIPS + self.county + self.code + " "


def special_market_places(region):
    """The tracts of the airport at the north-west end of the project and of
    the university east of downtown."""
    airport = min(region.tracts, key=lambda t: miles(t.centre, (-5.0, 10.0)))
    university = min(region.tracts, key=lambda t: miles(t.centre, (2.5, -0.5)))
    return airport, university


def special_zones(region):
    airport, university = special_market_places(region)
    return [SpecialZone(airport, "$AIRPT", "Airport"), SpecialZone(university, "$UNIVS", "University")]


def write_block_layer(stem, region):
    fields = [Field("STATE", "C", 2), Field("COUNTY", "C", 3), Field("TRACT", "C", 6), Field("BLOCK", "C", 4),
              Field("POP2000", "N", 8)]
    records = [([b.lonlat_ring()], [STATE_FIPS, b.tract.county, b.tract.code, b.number, b.population])
               for b in region.blocks]
    shp.write_layer(stem, shp.POLYGON, fields, records)


def write_agency_layer(stem, region):
    fields = [Field("TAZ", "N", 6), Field("COUNTY", "C", 3)]
    for year in (BASE_YEAR,) + FORECAST_YEARS:
        fields += [Field("POP%02d" % (year % 100), "N", 9), Field("EMP%02d" % (year % 100), "N", 9)]
    fields.append(Field("AREA_SQMI", "N", 12, 4))
    records = []
    for z in region.agency_zones:
        values = [z.number, county_of(*z.centre)]
        for year in (BASE_YEAR,) + FORECAST_YEARS:
            values += [z.pop[year], z.emp[year]]
        values.append(z.area)
        records.append(([z.lonlat_ring()], values))
    shp.write_layer(stem, shp.POLYGON, fields, records)


def write_district_table(stem, region, special_zones=()):
    """The planner's district definitions, as the district converter writes them;
    the station-buffer tool carries them over to its district-zone shapefile.
    Special zones follow the tracts, each in its host tract's district.
    Returns the key zones (one named zone per district)."""
    names = {}
    for t in region.tracts:
        names.setdefault(t.district, []).append(t)
    key_of = {}
    for (number, name), tracts in names.items():
        cx = sum(t.centre[0] for t in tracts) / len(tracts)
        cy = sum(t.centre[1] for t in tracts) / len(tracts)
        key_of[min(tracts, key=lambda t: miles(t.centre, (cx, cy))).key] = name
    with open(stem + ".DCT", "w", newline="") as d:
        for line in (" ", "95", '"Description",C,1,18,0,18,0,,"","",,"Blank",',
                     '"ST-CO-TAZ",C,19,12,0,12,0,,"","",,"Blank",', '"District",I,31,3,0,3,0,,"","",,"Blank",',
                     '"YCOORD2",R,34,20,0,20,6,,"","",,"Blank",', '"XCOORD2",R,54,20,0,20,6,,"","",,"Blank",',
                     '"TAZMoParkCost",R,74,10,0,10,2,,"","",,"Blank",', '"CloneTAZ",C,84,12,0,12,0,,"","",,"Blank",'):
            d.write(line + "\r\n")
    with open(stem + ".ASC", "w", newline="") as a:
        for t in region.tracts:
            lon, lat = to_lonlat(*t.centre)
            parking = 150.0 if t.district[0] == 1 else 0.0
            a.write("%-18s%-12s%3d%20.6f%20.6f%10.2f%-12s\r\n"
                    % (key_of.get(t.key, ""), t.key, t.district[0], lat, lon, parking, ""))
        for z in special_zones:
            lon, lat = to_lonlat(*z.centre)
            a.write("%-18s%-12s%3d%20.6f%20.6f%10.2f%-12s\r\n" % ("", z.key, z.district[0], lat, lon, 0.0, ""))
    # in table order, as the menu reads them back from the table
    return [t.key for t in region.tracts if t.key in key_of]


def write_auto_skim(path, region):
    """Agency-zone auto skim: origin, destination, then distance and time for the
    current, opening, 10-year and 20-year forecasts.  No header line."""
    zones = region.agency_zones
    congestion = (1.0, 1.06, 1.13, 1.2)
    lonlat = [to_lonlat(*z.centre)[::-1] for z in zones]
    with open(path, "w", newline="") as f:
        for a, za in enumerate(zones):
            out = []
            for b, zb in enumerate(zones):
                if a == b:
                    dist = 0.5 * math.sqrt(za.area)
                else:
                    dist = 1.2 * ll2d(lonlat[a][0], lonlat[a][1], lonlat[b][0], lonlat[b][1]) + 0.3
                core = math.exp(-min(math.hypot(*za.centre), math.hypot(*zb.centre)) / 4.0)
                speed = 20.0 + 22.0 * (1 - math.exp(-dist / 6.0)) - 6.0 * core
                minutes = 3.0 + 60.0 * dist / speed
                values = []
                for c in congestion:
                    values += ["%.2f" % dist, "%.2f" % (minutes * (1 + (c - 1) * (0.5 + core)))]
                out.append("%d,%d,%s\r\n" % (za.number, zb.number, ",".join(values)))
            f.write("".join(out))


FARES = """! Fare structure of the sample region
VOT=15.0
DEFAULTBOARDFARE=2.50
TYPEBOARDFARE=3,,2.00
TYPEBOARDFARE=0,,2.50
! a bus-to-bus transfer is free; a transfer between bus and rail pays the difference
XFERFAREABS=3,,3,,0.00
XFERFAREINC=3,,0,,-2.00
XFERFAREINC=0,,3,,-2.50
XFERFAREABS=0,,0,,0.00
"""


def write_fares(path):
    with open(path, "w", newline="") as f:
        for line in FARES.splitlines():
            f.write(line + "\r\n")


# The region's observed weekday boardings by route and by station come from
# the hidden truth (truth.py and truth/SIZE.json), which the project does not
# hold: one set of boardings, with the station effects in them.  Every count
# the project holds is drawn from it (route counts, station counts, and
# through them the station-group counts), each with its own counting error,
# so that the counts agree with each other as real counts do: within a few
# per cent, never exactly.  The boarding target is the route counts' sum, as
# a planner sets it, so it carries their errors.
COUNT_ERROR = 0.04            # relative error of one route or station count


def boarding_target(route_counts):
    """The planner's regional boarding target: the sum of the route counts."""
    return sum(route_counts.values())


def _counted(value, rng, step):
    return int(round(value * (1.0 + rng.gauss(0.0, COUNT_ERROR)) / step)) * step


def set_station_counts(stations, observed, rng):
    """Each existing station's weekday boardings: its observed boardings, counted."""
    for s in stations:
        if observed.get(s.code):
            s.boardings = _counted(observed[s.code], rng, 1)


def write_route_counts(path, routes, observed, rng):
    """Observed weekday boardings by route, with the route groups of the model's
    calibration.  Route ids are written as the path builder lists them for the
    model's trip lists: the GTFS id, "&" and the feed's suffix (every counted
    route is in the existing feed, suffix A).  Returns the counts by route."""
    groups = {"Rail": 1, "Crosstown": 2, "Avenue": 3, "Radial": 4}
    counts = {}
    with open(path, "w", newline="") as f:
        f.write("ROUTE_ID,GROUP,RIDERSHIP,ROUTE_LONG_NAME,GROUP_NAME\r\n")
        for r in routes:
            kind = "Rail" if r.type == 0 else r.long.split()[0]
            counts[r.id] = _counted(observed[r.id], rng, 10)
            f.write("%s&A,%d,%d,%s,%s\r\n" % (r.id[:23], groups[kind], counts[r.id], r.long, kind))
    return counts


STATION_FIELDS = [Field("LATITUDE", "N", 13, 6), Field("LONGITUDE", "N", 13, 6), Field("STATIONSEQ", "N", 6),
                  Field("STATION", "C", 35), Field("STAT_CODE", "C", 9), Field("STAT_GRP", "N", 8),
                  Field("GRP_NAME", "C", 6), Field("DAILYBOARD", "N", 8), Field("STOP_ID1", "C", 25),
                  Field("STOP_ID2", "C", 25), Field("STOP_ID3", "C", 25), Field("STOP_ID4", "C", 25),
                  Field("TARVOTYPE", "N", 6), Field("NEWSTATION", "N", 8), Field("WALK_PEN", "N", 10, 2),
                  Field("KNR_PEN", "N", 10, 2), Field("PNR_PEN", "N", 10, 2), Field("SAMEGTFX", "N", 10, 2),
                  Field("DIFFGTFX", "N", 10, 2), Field("FAREZONE", "N", 10)]


class Station:
    def __init__(self, name, code, xy, group, group_name, stop_ids, new, seq):
        self.name, self.code, self.xy = name, code, xy
        self.group, self.group_name, self.stop_ids, self.new, self.seq = group, group_name, stop_ids, new, seq
        r = math.hypot(*xy)
        self.type = 3 if code == "CBD" else 1
        self.boardings = 0                 # counted ones are set by set_station_counts
        self.walk_pen = 1.0 if code == "CBD" else 0.0
        self.diff_gtfs = 2.0 if code == "CBD" else 0.0
        self.fare_zone = 1 if r < 7.0 else 2


def stations_of(network):
    """One station per rail stop; the downtown station holds the stops of both feeds."""
    stations = []
    green_seq = {s.id: k for k, s in enumerate(network.green.stops, 1)}
    # the Green Line runs from its west end through downtown to the north:
    # the stations before downtown are the west group, whatever their latitude
    green_downtown = green_seq["GRCBD"]
    for line, north_south in ((network.blue, True), (network.gold, False), (network.green, None)):
        for stop in line.stops:
            if stop.id in ("CBD", "GRCBD"):
                continue
            new = 1 if line is network.green else 0
            if north_south is True:
                group, gname = (1, "BLU-N") if stop.xy[1] > 0 else (2, "BLU-S")
            elif north_south is False:
                group, gname = 3, "GOLD"
            else:
                group, gname = (5, "GRN-W") if green_seq[stop.id] < green_downtown else (6, "GRN-N")
            suffix = "P" if new else "A"
            stations.append(Station(stop.name, stop.id, stop.xy, group, gname, [stop.id + "&" + suffix],
                                    new, green_seq.get(stop.id, 0)))
        if line is network.blue:
            cbd = network.rail_stops["CBD"]
            stations.append(Station(cbd.name, "CBD", cbd.xy, 4, "CBD", ["CBD&A", "GRCBD&P"], 0,
                                    green_seq["GRCBD"]))
    for n, s in enumerate(stations, 1):
        s.id = n
    return stations


def write_station_layer(stem, stations):
    records = []
    for s in stations:
        lon, lat = to_lonlat(*s.xy)
        ids = (s.stop_ids + ["", "", "", ""])[:4]
        records.append(((lon, lat), [lat, lon, s.seq, s.name, s.code, s.group, s.group_name, s.boardings] + ids
                        + [s.type, s.new, s.walk_pen, 0.0, 0.0, 0.0, s.diff_gtfs, s.fare_zone]))
    shp.write_layer(stem, shp.POINT, STATION_FIELDS, records)


def _fortran_f0(value, width):
    """A real with no decimals the way a fixed-point edit writes it: "1." right-aligned."""
    text = "%d." % int(round(value))
    return text.rjust(width) if len(text) <= width else "*" * width


def write_project_penalty(path, stations):
    """The project penalty file the menu rewrites before the path step: one line
    per stop of a new station or a station with extra times or a fare zone."""
    extra = {3: 0.5, 4: 0.5, 5: 1.0, 6: 1.0, 7: 1.5, 8: 1.5}
    with open(path, "w", newline="") as f:
        f.write("GTFFileNumber,Stop_ID, Project_Flag, MinLongitude,MinLatitude,MaxLongitude,MaxLatitude,"
                "WalkXtraTime,KNRXtraTime,PNRXtraTime,InternalXferXtraTime,ExternalXferXtraTime,FareZone\r\n")
        for s in stations:
            add = extra.get(s.type, 0.0)
            times = [s.walk_pen + add, add, add, add, s.diff_gtfs + add]
            if not (s.new == 1 or s.type > 2 or any(times) or s.fare_zone):
                continue
            for stop in s.stop_ids:
                f.write("%3d,%-25s,%s,%11.6f,%11.6f,%11.6f,%11.6f,%s,%s\r\n"
                        % (0, stop, _fortran_f0(1.0 if s.new == 1 else 0.0, 4), -180, -180, 180, 180,
                           ",".join("%6.2f" % t for t in times), _fortran_f0(s.fare_zone, 6)))


SPECIAL_YEARS = ("CURR", "OPYR", "10YR", "20YR")


def special_market_columns():
    names = ["PRODZONE", "ATTRZONE"]
    for purpose in ("HBW", "HBO", "NHB"):
        for year in SPECIAL_YEARS:
            for car in range(3):
                names += ["%s-%dCAR-%s-TRN" % (year, car, purpose), "%s-%dCAR-%s-TOT" % (year, car, purpose)]
    return names


def write_special_markets(path, region, zones=()):
    """Trips the journey-to-work flows do not hold: air travellers to the
    airport at the north-west end of the project and students to the
    university east of downtown, for the four forecast years.  Read only when
    the parameter file selects a special-market operating mode.  With special
    zones given (airport, university) the trips go to them instead of to the
    tracts they lie in."""
    airport, university = zones or special_market_places(region)
    origins = sorted(region.tracts, key=lambda t: (-t.population, t.key))[:40]
    growth = (1.0, 1.12, 1.27, 1.45)
    with open(path, "w", newline="") as f:
        f.write(",".join(special_market_columns()) + "\r\n")
        for target, daily, transit_share, purposes in ((airport, 0.0035, 0.04, (0.1, 0.6, 0.3)),
                                                       (university, 0.0050, 0.12, (0.2, 0.7, 0.1))):
            for o in origins:
                if o is target:
                    continue
                base = o.population * daily * math.exp(-miles(o.centre, target.centre) / 12.0)
                values = []
                for share in purposes:
                    for g in growth:
                        for car, car_share in enumerate((0.08, 0.35, 0.57)):
                            total = base * share * g * car_share
                            trn = total * transit_share * (3.0 if car == 0 else 1.0)
                            values += ["%.2f" % trn, "%.2f" % total]
                f.write("%s,%s,%s\r\n" % (o.key.strip(), target.key.strip(), ",".join(values)))
