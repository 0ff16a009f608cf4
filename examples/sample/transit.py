"""The transit networks of the sample: two existing rail lines, a bus grid
with radials, the no-build changes and the project, a new fixed-guideway
line; their GTFS feeds, park-and-ride lots, edit list, stations and counts."""

import csv
import math
import os

from region import to_lonlat, miles

SERVICE_DAY = "20240515"          # a Wednesday inside every feed's calendar
RAIL, BUS = 0, 3                  # GTFS route types

# Rail lines as polylines in miles around the centre; the station spacing in miles.
BLUE = [(1.0, 11.5), (0.5, 6.0), (0.2, 2.0), (0.0, 0.0), (0.5, -3.0), (1.5, -7.0), (2.5, -11.0)]
GOLD = [(0.0, 0.0), (3.0, 1.5), (7.0, 3.5), (11.0, 6.0), (14.0, 8.5)]
GREEN = [(-11.5, 1.0), (-6.0, 0.5), (-2.0, 0.2), (0.0, 0.0), (-1.0, 3.0), (-3.5, 6.5), (-5.5, 9.5)]


def _length(line):
    return sum(miles(line[k], line[k + 1]) for k in range(len(line) - 1))


def _point_at(line, s):
    for k in range(len(line) - 1):
        seg = miles(line[k], line[k + 1])
        if s <= seg or k == len(line) - 2:
            f = min(1.0, s / seg) if seg else 0.0
            return (line[k][0] + f * (line[k + 1][0] - line[k][0]),
                    line[k][1] + f * (line[k + 1][1] - line[k][1]))
        s -= seg
    return line[-1]


def stops_along(line, spacing, keep_vertex=None):
    """Evenly spaced stops along a polyline; keep_vertex puts one stop exactly on
    that vertex (the shared downtown station)."""
    length = _length(line)
    if keep_vertex is None:
        n = max(1, round(length / spacing))
        return [_point_at(line, length * k / n) for k in range(n + 1)]
    # split at the vertex so that a stop falls on it
    idx = line.index(keep_vertex)
    first, second = line[: idx + 1], line[idx:]
    a = stops_along(first, spacing) if len(first) > 1 else [keep_vertex]
    b = stops_along(second, spacing) if len(second) > 1 else [keep_vertex]
    return a[:-1] + [keep_vertex] + b[1:]


PLACES = ("Midtown", "Riverside", "Oak Park", "College Green", "Fairgrounds", "Mill Creek", "Elmhurst",
          "Cedar Hills", "Lakeview", "Old Town", "Depot", "Harbor Point", "Northgate", "Southgate",
          "Willow Bend", "Civic Center", "Medical Center", "Arena", "Stadium", "Airport Road", "Ridgecrest",
          "Country Club", "Meadowview", "Parkside", "Union Square", "Foothill", "Sunrise", "Valley Hi",
          "Garden Park", "Hillsdale", "Orchard", "Broadway", "Market Street", "University", "Sierra Vista")


def station_name(k, prefix):
    """The k-th rail station's name: a place, numbered when places run out, and its line."""
    place = PLACES[k % len(PLACES)] + ("" if k < len(PLACES) else " %d" % (k // len(PLACES) + 1))
    return "%s %s" % (place, {"BL": "(Blue)", "GD": "(Gold)", "GR": "(Green)"}[prefix])


class Stop:
    def __init__(self, stop_id, name, xy):
        self.id, self.name, self.xy = stop_id, name, xy

    @property
    def lonlat(self):
        return to_lonlat(*self.xy)


class Route:
    def __init__(self, route_id, short, long_name, rtype, stops, speed_mph, headways, new=0):
        self.id, self.short, self.long = route_id, short, long_name
        self.type, self.stops, self.speed, self.headways, self.new = rtype, stops, speed_mph, headways, new

    def run_minutes(self):
        """Running time to each stop from the first, with a dwell at every stop."""
        out, t = [0.0], 0.0
        for a, b in zip(self.stops, self.stops[1:]):
            t += 60.0 * miles(a.xy, b.xy) / self.speed + 0.4
            out.append(t)
        return out


# Headways in minutes by time of day: (from hour, to hour, headway).
RAIL_HEADWAYS = [(4.75, 6, 30), (6, 9, 12), (9, 15.5, 15), (15.5, 18.5, 12), (18.5, 21, 20), (21, 24.25, 30)]
BUS_HEADWAYS = [(5.5, 6, 30), (6, 9, 15), (9, 15.5, 20), (15.5, 18.5, 15), (18.5, 21, 30), (21, 23.0, 60)]
BUS_HEADWAYS_BETTER = [(5.5, 6, 20), (6, 9, 10), (9, 15.5, 15), (15.5, 18.5, 10), (18.5, 21, 20), (21, 23.5, 30)]


def departures(headways):
    out, t = [], headways[0][0] * 60
    for start, end, h in headways:
        t = max(t, start * 60)
        while t < end * 60:
            out.append(t)
            t += h
    return out


def hms(minutes):
    s = int(round(minutes * 60))
    return "%02d:%02d:%02d" % (s // 3600, s // 60 % 60, s % 60)


class Network:
    """Builds every route once; the scenarios pick their routes from here."""

    def __init__(self):
        self.rail_stops = {}
        self.named = 0
        self.blue = self._rail("BLUE", "Blue", "Blue Line North - South", BLUE, 1.0, "BL")
        self.gold = self._rail("GOLD", "Gold", "Gold Line Downtown - Northeast", GOLD, 1.2, "GD")
        self.green = self._rail("GREEN", "Green", "Green Line West - Natomas", GREEN, 1.0, "GR", new=1)
        self.buses = self._buses()
        self.nobuild_bus = self._bus_route("118", "Crosstown 118", [(-14.0, 12.0), (12.0, 12.0)], 0.5, 200)

    def _rail(self, route_id, short, long_name, line, spacing, prefix, new=0):
        stops = []
        for n, xy in enumerate(stops_along(line, spacing, keep_vertex=(0.0, 0.0)), 1):
            if xy == (0.0, 0.0):
                # Blue and Gold share the downtown stop of their feed; the project feed has its own.
                stop = self.rail_stops.get("CBD") if prefix != "GR" else None
                if stop is None:
                    stop = Stop("CBD" if prefix != "GR" else "GRCBD", "Downtown Transit Center", xy)
                    if prefix != "GR":
                        self.rail_stops["CBD"] = stop
            else:
                stop = Stop("%s%02d" % (prefix, n), station_name(self.named, prefix), xy)
                self.named += 1
            stops.append(stop)
        return Route(route_id, short, long_name, RAIL, stops, 24.0 if not new else 27.0, RAIL_HEADWAYS, new)

    def _bus_route(self, route_id, name, line, spacing, first_stop):
        pts = [p for p in stops_along(line, spacing)
               if abs(p[0]) <= 17.5 and abs(p[1]) <= 15.5]
        stops = [Stop("S%05d" % (first_stop * 100 + k), "%s stop %d" % (name, k), p) for k, p in enumerate(pts, 1)]
        speed = 12.0 if any(math.hypot(*p) < 3 for p in pts) else 15.0
        return Route(route_id, route_id, name, BUS, stops, speed, BUS_HEADWAYS)

    def _buses(self):
        routes, n = [], 101
        for y in (-9.0, -5.0, -2.0, 2.0, 5.0, 9.0):
            routes.append(self._bus_route(str(n), "Crosstown %d" % n, [(-14.0, y), (14.0, y)], 0.5, n))
            n += 1
        for x in (-10.0, -5.0, 3.0, 6.0, 10.0):
            routes.append(self._bus_route(str(n), "Avenue %d" % n, [(x, -13.0), (x, 13.0)], 0.5, n))
            n += 1
        for deg in (20, 110, 160, 200, 250, 300):
            a = math.radians(deg)
            end = (13.0 * math.cos(a), 13.0 * math.sin(a))
            routes.append(self._bus_route(str(n), "Radial %d" % n, [(0.15, 0.1), end], 0.4, n))
            n += 1
        return routes

    def rail_stations(self):
        """Every rail stop of the existing lines and the project, once each."""
        out = {}
        for line in (self.blue, self.gold, self.green):
            for stop in line.stops:
                out.setdefault(stop.xy, stop)
        return list(out.values())

    def parallel_bus(self):
        """The bus route that the project replaces west of downtown (radial at 160 degrees)."""
        return next(r for r in self.buses if r.long.endswith("%d" % 115))


def write_feed(folder, agency, routes, headway_override=None, calendar=True):
    """Writes a GTFS feed; returns (stops, trips) counted."""
    os.makedirs(folder, exist_ok=True)
    stops, seen = [], set()
    for r in routes:
        for s in r.stops:
            if s.id not in seen:
                seen.add(s.id)
                stops.append(s)

    def writer(name, header):
        f = open(os.path.join(folder, name), "w", newline="")
        w = csv.writer(f, lineterminator="\r\n")
        w.writerow(header)
        return f, w

    f, w = writer("agency.txt", ["agency_id", "agency_name", "agency_url", "agency_timezone"])
    w.writerow([agency, "Sample Metro Transit", "https://transit.invalid/", "America/Los_Angeles"])
    f.close()

    f, w = writer("stops.txt", ["stop_id", "stop_name", "stop_desc", "stop_lat", "stop_lon", "parent_station"])
    for s in stops:
        lon, lat = s.lonlat
        w.writerow([s.id, s.name, "", "%.6f" % lat, "%.6f" % lon, ""])
    f.close()

    f, w = writer("routes.txt", ["route_id", "agency_id", "route_short_name", "route_long_name",
                                 "route_desc", "route_type", "new_route"])
    for r in routes:
        w.writerow([r.id, agency, r.short, r.long, "", r.type, r.new])
    f.close()

    if calendar:
        f, w = writer("calendar.txt", ["service_id", "monday", "tuesday", "wednesday", "thursday",
                                       "friday", "saturday", "sunday", "start_date", "end_date"])
        w.writerow(["WKDY", 1, 1, 1, 1, 1, 0, 0, "20240101", "20261231"])
        w.writerow(["WKND", 0, 0, 0, 0, 0, 1, 1, "20240101", "20261231"])
        f.close()
        f, w = writer("calendar_dates.txt", ["service_id", "date", "exception_type"])
        w.writerow(["WKDY", "20240527", 2])     # a holiday runs the weekend schedule
        w.writerow(["WKND", "20240527", 1])
        f.close()

    ft, wt = writer("trips.txt", ["route_id", "service_id", "trip_id", "trip_headsign", "direction_id"])
    fs, ws = writer("stop_times.txt", ["trip_id", "arrival_time", "departure_time", "stop_id",
                                       "stop_sequence", "pickup_type", "drop_off_type"])
    ntrips = nstoptimes = 0
    for r in routes:
        run = r.run_minutes()
        heads = (headway_override or {}).get(r.id, r.headways)
        for service, deps in (("WKDY", departures(heads) if heads else []),
                              ("WKND", departures([(7, 22, 60)]) if r.type == RAIL else [])):
            for direction in (0, 1):
                seq = r.stops if direction == 0 else list(reversed(r.stops))
                times = run if direction == 0 else [run[-1] - t for t in reversed(run)]
                for k, dep in enumerate(deps, 1):
                    trip_id = "%s%s%d%03d" % (r.id, service[-1], direction, k)
                    wt.writerow([r.id, service, trip_id, seq[-1].name, direction])
                    ntrips += 1
                    for n, (stop, t) in enumerate(zip(seq, times), 1):
                        arrive = dep + t
                        depart = arrive + (0.0 if n in (1, len(seq)) else 0.3)
                        ws.writerow([trip_id, hms(arrive), hms(depart), stop.id, n,
                                     1 if n == len(seq) else 0, 1 if n == 1 else 0])
                        nstoptimes += 1
    ft.close()
    fs.close()
    return len(stops), ntrips, nstoptimes


def write_pnr(folder, lots):
    """The suite's park-and-ride list of a feed: (name, (x, y), type, cost)."""
    with open(os.path.join(folder, "pnr.txt"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\r\n")
        w.writerow(["PNRName", "Latitude", "Longitude", "PNRType", "PNRCost"])
        for name, xy, ptype, cost in lots:
            lon, lat = to_lonlat(*xy)
            w.writerow([name, "%.6f" % lat, "%.6f" % lon, ptype, "%.2f" % cost])


def write_editlist(folder, lines):
    with open(os.path.join(folder, "editlist.txt"), "w", newline="") as f:
        f.write("Command,id1,id2,id3\r\n")
        for line in lines:
            f.write(line + "\r\n")
