"""The synthetic metropolitan area: geography, census tracts and blocks,
planning-agency zones, districts and where people live and work.

Everything is laid out in miles around the region's centre and converted
to longitude/latitude; the same seed always gives the same region.
"""

import math

STATE_POSTAL = "CA"
STATE_FIPS = "06"
LAT0, LON0 = 38.58, -121.49            # centre of the region
MILES_PER_DEG_LAT = 69.0
MILES_PER_DEG_LON = 69.0 * math.cos(math.radians(LAT0))
HALF_WIDTH, HALF_HEIGHT = 18.0, 16.0   # miles
EARTH_RADIUS = 3963.0

# Counties of the study area (code, name); El Dorado lies outside and only
# appears as a source and target of commuters in the census tables.
COUNTIES = {"067": "Sacramento", "061": "Placer", "113": "Yolo"}
OUTSIDE_COUNTY = "017"

# Sub-centres (x, y in miles) that shape where people live and work.
SUBCENTRES = {"north": (10.0, 10.0), "south": (0.0, -10.0), "west": (-13.0, 0.0)}

BASE_YEAR = 2000
FORECAST_YEARS = (2020, 2028, 2038, 2048)   # current, opening, 10-year, 20-year


def to_lonlat(x, y):
    return LON0 + x / MILES_PER_DEG_LON, LAT0 + y / MILES_PER_DEG_LAT


def ll2d(lat1, lon1, lat2, lon2):
    """Great-circle miles, as the suite computes them."""
    if abs(lat1 - lat2) + abs(lon1 - lon2) <= 0.000001:
        return 0.0
    p1, p2 = math.radians(lat1), math.radians(lat2)
    dl = math.radians(lon2 - lon1)
    c = math.sin(p1) * math.sin(p2) + math.cos(p1) * math.cos(p2) * math.cos(dl)
    return EARTH_RADIUS * math.acos(max(-1.0, min(1.0, c)))


def miles(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def population_density(x, y):
    r = math.hypot(x, y)
    d = {k: math.hypot(x - cx, y - cy) for k, (cx, cy) in SUBCENTRES.items()}
    return (7000 * math.exp(-r / 5) + 2500 * math.exp(-d["north"] / 3)
            + 2000 * math.exp(-d["south"] / 3) + 1500 * math.exp(-d["west"] / 2) + 300)


def employment_density(x, y):
    r = math.hypot(x, y)
    d = {k: math.hypot(x - cx, y - cy) for k, (cx, cy) in SUBCENTRES.items()}
    return (45000 * math.exp(-r / 0.9) + 6000 * math.exp(-d["north"] / 1.5)
            + 3000 * math.exp(-d["south"] / 2) + 7000 * math.exp(-d["west"] / 1.5)
            + 800 * math.exp(-r / 6) + 80)


def _warp(t, power):
    return math.copysign(abs(t) ** power, t)


def warped_grid(nx, ny, power, jitter, rng):
    """Vertices (nx+1) x (ny+1) in miles, denser towards the centre, with
    interior vertices moved at random so that cells are irregular but still
    tile the region."""
    xs = [HALF_WIDTH * _warp(2.0 * i / nx - 1.0, power) for i in range(nx + 1)]
    ys = [HALF_HEIGHT * _warp(2.0 * j / ny - 1.0, power) for j in range(ny + 1)]
    grid = []
    for i in range(nx + 1):
        column = []
        for j in range(ny + 1):
            x, y = xs[i], ys[j]
            if 0 < i < nx and 0 < j < ny:
                dx = min(xs[i] - xs[i - 1], xs[i + 1] - xs[i])
                dy = min(ys[j] - ys[j - 1], ys[j + 1] - ys[j])
                x += rng.uniform(-jitter, jitter) * dx
                y += rng.uniform(-jitter, jitter) * dy
            column.append((x, y))
        grid.append(column)
    return grid


def polygon_area(ring):
    s = 0.0
    for k in range(len(ring)):
        x1, y1 = ring[k]
        x2, y2 = ring[(k + 1) % len(ring)]
        s += x1 * y2 - x2 * y1
    return abs(s) / 2.0


def polygon_centroid(ring):
    a = cx = cy = 0.0
    for k in range(len(ring)):
        x1, y1 = ring[k]
        x2, y2 = ring[(k + 1) % len(ring)]
        c = x1 * y2 - x2 * y1
        a += c
        cx += (x1 + x2) * c
        cy += (y1 + y2) * c
    a *= 0.5
    return cx / (6 * a), cy / (6 * a)


def _bilinear(quad, u, v):
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = quad   # SW, SE, NE, NW
    x = (1 - u) * (1 - v) * x0 + u * (1 - v) * x1 + u * v * x2 + (1 - u) * v * x3
    y = (1 - u) * (1 - v) * y0 + u * (1 - v) * y1 + u * v * y2 + (1 - u) * v * y3
    return x, y


def subdivide(quad, k):
    """k x k sub-quadrilaterals of a quadrilateral; they tile it exactly."""
    out = []
    for a in range(k):
        for b in range(k):
            out.append([_bilinear(quad, a / k, b / k), _bilinear(quad, (a + 1) / k, b / k),
                        _bilinear(quad, (a + 1) / k, (b + 1) / k), _bilinear(quad, a / k, (b + 1) / k)])
    return out


class Zone:
    """A polygon of the region: a tract, a block or an agency zone."""

    def __init__(self, ring):
        self.ring = ring                      # miles, SW SE NE NW
        self.area = polygon_area(ring)        # square miles
        self.centre = polygon_centroid(ring)

    def amount(self, density):
        """A density field summed over the polygon (16 pieces), so that zones
        of two systems that cover the same ground hold the same amount."""
        return sum(density(*polygon_centroid(p)) * polygon_area(p) for p in subdivide(self.ring, 4))

    def lonlat_ring(self):
        return [to_lonlat(x, y) for x, y in self.ring]


def county_of(x, y):
    if x < -5.5 and y > -10.0:
        return "113"
    if y > 7.0 and x > -2.0:
        return "061"
    return "067"


def district_of(x, y):
    """District number and name: the centre, inner and outer rings by quadrant,
    and the two outlying counties."""
    county = county_of(x, y)
    if county == "113":
        return 11, "Yolo"
    if county == "061":
        return 10, "Placer"
    r = math.hypot(x, y)
    if r < 1.6:
        return 1, "Downtown"
    quadrant = int(((math.degrees(math.atan2(y, x)) + 45) % 360) // 90)   # 0 E, 1 N, 2 W, 3 S
    # The report labels a district by the first five letters of its name, so
    # the quadrant leads: "E Inn" and "E Out" tell the rings apart.
    names = ("E", "N", "W", "S")
    if r < 6.0:
        return 2 + quadrant, names[quadrant] + " Inner"
    if quadrant == 3 and y < -9.0:
        return 12, "Far South"
    return 6 + quadrant, names[quadrant] + " Outer"


class Tract(Zone):
    def __init__(self, ring, county, code):
        super().__init__(ring)
        self.county = county
        self.code = code                      # six digits
        self.population = 0
        self.workers = 0
        self.employees = 0                    # jobs located here (from the flows)
        self.district = district_of(*self.centre)

    @property
    def key(self):
        """The zone key: state, county and the tract code padded to 7."""
        return STATE_FIPS + self.county + self.code + " "

    @property
    def county_code(self):
        return int(STATE_FIPS) * 1000 + int(self.county)


# Tracts holding a rail station are split in four (and the piece holding the
# station again) until the piece's centre lies within this many miles of the
# station and nearer to it than to any other station, or the piece is this
# small (square miles).  The path builder joins a zone's centre to the
# stations of each line within its one-mile walk limit, and the path search
# boards at the one cheapest to walk to: a station a mile from the next gets
# walk riders only from zones whose centre lies nearest to it, so the zone
# holding a station must be one of them.  The zones along the lines are about
# a mile across, as a zone system drawn for a corridor study is.
STATION_ZONE_REACH = 0.6
STATION_ZONE_MIN_AREA = 0.4


def _box_centre(ring):
    """The centre of a ring's bounding box: the zone centre the station-buffer
    tool writes, from which the path builder measures walks."""
    xs, ys = [p[0] for p in ring], [p[1] for p in ring]
    return (min(xs) + max(xs)) / 2.0, (min(ys) + max(ys)) / 2.0


def station_zone(centre, station, stations):
    """Whether a zone centred at centre serves the station as its own: within
    STATION_ZONE_REACH of it and no other station nearer."""
    d = miles(centre, station)
    return d <= STATION_ZONE_REACH and all(d <= miles(centre, q) for q in stations)


def split_at_stations(ring, stations):
    """The ring, or its quarters (recursively) while it holds a station that
    is not its own (station_zone)."""
    inside = [p for p in stations if point_in_ring(p[0], p[1], ring)]
    centre = _box_centre(ring)
    if (not inside or polygon_area(ring) <= STATION_ZONE_MIN_AREA
            or all(station_zone(centre, p, stations) for p in inside)):
        return [ring]
    return [piece for quarter in subdivide(ring, 2) for piece in split_at_stations(quarter, stations)]


class Region:
    def __init__(self, rng, nx=20, ny=20, agency_nx=18, agency_ny=17, stations=()):
        """stations: rail station points (miles); the tracts that hold them are
        split, as STATION_ZONE_REACH says."""
        self.tracts = self._make_tracts(rng, nx, ny, stations)
        self.agency_zones = self._make_agency_zones(rng, agency_nx, agency_ny)
        self.blocks = self._make_blocks()

    # -- tracts -----------------------------------------------------------
    def _make_tracts(self, rng, nx, ny, stations=()):
        grid = warped_grid(nx, ny, 1.5, 0.28, rng)
        cells = []
        for i in range(nx):
            for j in range(ny):
                ring = [grid[i][j], grid[i + 1][j], grid[i + 1][j + 1], grid[i][j + 1]]
                cells.append(ring)
        counters = {"067": 1, "061": 201, "113": 101}
        tracts = []
        # Tract numbers rise from the centre outwards, as census numbering tends to.
        cells.sort(key=lambda ring: (math.hypot(*polygon_centroid(ring)), polygon_centroid(ring)))
        for ring in cells:
            county = county_of(*polygon_centroid(ring))
            n = counters[county]
            counters[county] += 1
            pieces = split_at_stations(ring, stations)
            if len(pieces) > 1:
                # the pieces of a split tract share its number, with split suffixes 01, 02, ...
                for k, piece in enumerate(pieces, 1):
                    tracts.append(Tract(piece, county, "%04d%02d" % (n, k)))
                continue
            suffix = "00" if n % 7 else "01"    # a few split tracts keep their split suffix
            tracts.append(Tract(ring, county, "%04d%s" % (n, suffix)))
        # County totals of population at the magnitude of the real counties.
        scale = nx * ny / 400.0    # a smaller sample keeps each tract's size, not the region's
        targets = {"067": 1260000 * scale, "061": 310000 * scale, "113": 190000 * scale}
        raw = {c: 0.0 for c in COUNTIES}
        for t in tracts:
            t.raw_pop = t.amount(population_density)
            raw[t.county] += t.raw_pop
        for t in tracts:
            t.population = int(round(t.raw_pop * targets[t.county] / raw[t.county]))
            share = 0.44 + 0.06 * math.exp(-math.hypot(*t.centre) / 6)   # more workers near the core
            t.workers = int(round(t.population * share))
        return tracts

    # -- census blocks -----------------------------------------------------
    def _make_blocks(self):
        blocks = []
        for t in self.tracts:
            density = t.population / t.area
            k = 5 if density > 6000 else 4 if density > 2500 else 3
            pieces = subdivide(t.ring, k)
            weights = [population_density(*polygon_centroid(p)) * polygon_area(p) for p in pieces]
            total = sum(weights)
            for n, (ring, w) in enumerate(zip(pieces, weights), 1):
                b = Zone(ring)
                b.tract = t
                b.number = "%d%03d" % (1 + (n - 1) // 10, n)
                b.population = int(round(t.population * w / total))
                blocks.append(b)
        return blocks

    # -- planning-agency zones -------------------------------------------
    def _make_agency_zones(self, rng, nx, ny):
        grid = warped_grid(nx, ny, 1.3, 0.3, rng)
        zones = []
        for j in range(ny):
            for i in range(nx):
                z = Zone([grid[i][j], grid[i + 1][j], grid[i + 1][j + 1], grid[i][j + 1]])
                z.number = len(zones) + 1
                zones.append(z)
        return zones

    def fill_agency_data(self):
        """Base-year population and employment of the agency zones from the same
        density fields as the tracts, scaled to the tracts' totals, and the
        forecasts: faster growth at the fringe, jobs growing everywhere."""
        total_pop = sum(t.population for t in self.tracts)
        total_emp = sum(t.employees for t in self.tracts)
        pops = [z.amount(population_density) for z in self.agency_zones]
        emps = [z.amount(employment_density) for z in self.agency_zones]
        sp, se = sum(pops), sum(emps)
        for z, p, e in zip(self.agency_zones, pops, emps):
            z.pop = {BASE_YEAR: int(round(p * total_pop / sp))}
            z.emp = {BASE_YEAR: int(round(e * total_emp / se))}
            fringe = min(1.0, math.hypot(*z.centre) / 15.0)
            for year in FORECAST_YEARS:
                n = year - BASE_YEAR
                z.pop[year] = int(round(z.pop[BASE_YEAR] * (1 + n * (0.004 + 0.014 * fringe))))
                z.emp[year] = int(round(z.emp[BASE_YEAR] * (1 + n * (0.007 + 0.006 * fringe))))

    def agency_zone_at(self, x, y):
        """The agency zone whose polygon holds the point (nearest centre otherwise)."""
        for z in self.agency_zones:
            if point_in_ring(x, y, z.ring):
                return z
        return min(self.agency_zones, key=lambda z: miles(z.centre, (x, y)))


def point_in_ring(x, y, ring):
    inside = False
    n = len(ring)
    for k in range(n):
        x1, y1 = ring[k]
        x2, y2 = ring[(k + 1) % n]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside
