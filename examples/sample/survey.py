"""The on-board survey table that a calibration run reads (InputSurveyFile):
one line per zone pair in fixed text columns, the one codec of the file.

Columns (1-based, as the model reads them):
  2-13, 14-25   production and attraction zone keys;
  480k + 120o + 40p - 134   for path k, cars o and purpose p (1..3 each),
                four F10 values: walk, kiss-and-ride and park-and-ride access
                trips and their sum (the first group, (1, 1, 1), at 506-545);
  3700 + 80k + 20a + 10s    the surveyed stop s (1 boarding, 2 alighting) of
                path k and access a, 10 columns (the model's default stop
                layout, with the alternative kiss-and-ride fields);
  4290-4299, 4310-4319      the zone pair's distance in miles at the
                production and at the attraction end (F10.2), which a run
                of all purposes reads before it takes a pair's
                non-home-based trips.

Trips are expanded survey trips: each respondent stands for the trips of
its expansion factor."""

LINE_LENGTH = 4319
STOP_BASE = 3700


def trip_column(path, cars, purpose):
    return 480 * path + 120 * cars + 40 * purpose - 134


def stop_column(path, access, end):
    return STOP_BASE + 80 * path + 20 * access + 10 * end


def _put(buf, first, text):
    buf[first - 1:first - 1 + len(text)] = list(text)


def _f10(value, decimals):
    text = "%10.*f" % (decimals, value)
    if len(text) != 10:
        raise ValueError("survey value %r does not fit 10 columns" % value)
    return text


class Pair:
    """The surveyed trips of one zone pair."""

    def __init__(self, p_zone, a_zone, distance):
        self.p_zone, self.a_zone, self.distance = p_zone, a_zone, distance
        self.trips = {}   # (path, cars, purpose, access) -> expanded trips
        self.stops = {}   # (path, access) -> (boarding stop, alighting stop)

    def add(self, path, cars, purpose, access, trips, stops=None):
        key = (path, cars, purpose, access)
        self.trips[key] = self.trips.get(key, 0.0) + trips
        if stops and (path, access) not in self.stops:
            self.stops[(path, access)] = stops


def pair_line(pair):
    for key in (pair.p_zone, pair.a_zone):
        if len(key) > 12:
            raise ValueError("zone key %r is longer than 12 characters" % key)
    buf = [" "] * LINE_LENGTH
    _put(buf, 2, "%-12s" % pair.p_zone)
    _put(buf, 14, "%-12s" % pair.a_zone)
    for k in (1, 2, 3):
        for o in (1, 2, 3):
            for p in (1, 2, 3):
                acc = [pair.trips.get((k, o, p, a), 0.0) for a in (1, 2, 3)]
                first = trip_column(k, o, p)
                for n, v in enumerate(acc + [sum(acc)]):
                    _put(buf, first + 10 * n, _f10(v, 1))
    for (k, a), ends in pair.stops.items():
        for s, stop in enumerate(ends, 1):
            if stop:
                if len(stop) > 10:
                    raise ValueError("stop id %r is longer than 10 characters" % stop)
                _put(buf, stop_column(k, a, s), "%-10s" % stop)
    _put(buf, 4290, _f10(pair.distance, 2))
    _put(buf, 4310, _f10(pair.distance, 2))
    return "".join(buf).rstrip(" ")


def write_survey(path, pairs):
    """Writes the pairs in the order given, CRLF line ends as the suite's
    other planner tables.  Every line is padded to its last field, so that
    no line is shorter than the lines before it."""
    with open(path, "w", newline="") as f:
        for pair in pairs:
            f.write(pair_line(pair).ljust(4319) + "\r\n")


def read_survey(path):
    """The trips of a survey file by (path, cars, purpose, access), summed
    over its zone pairs: what the model adds into its survey totals."""
    totals = {}
    with open(path, newline="") as f:
        for line in f:
            line = line.rstrip("\r\n")
            for k in (1, 2, 3):
                for o in (1, 2, 3):
                    for p in (1, 2, 3):
                        first = trip_column(k, o, p)
                        for a in (1, 2, 3):
                            v = float(line[first - 1 + 10 * (a - 1):first - 1 + 10 * a])
                            if v:
                                totals[(k, o, p, a)] = totals.get((k, o, p, a), 0.0) + v
    return totals
