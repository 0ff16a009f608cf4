"""Journey-to-work flows of the sample and the three census tables in their
fixed-column layouts: CTPP Part 1 (workers by vehicles at the residence), Part 2
(workers at the workplace) and Part 3 (residence-to-workplace flows by
vehicles available and means of transportation).

The flows are drawn first; both other tables are sums of them, so that the
three tables agree with each other and with the zones' workers and jobs.
County totals and the shares that leave or enter the region follow the
census county-to-county worker flows of California, 2012-2016 (CTPP table
A302100), for Sacramento, Placer, Yolo and El Dorado counties.
"""

import math

from region import STATE_FIPS, OUTSIDE_COUNTY, employment_density, miles

SUMMARY_LEVEL_TRACT = "140"
# Smallest flow a tract sends to a workplace tract, by size: flows expected
# below it are kept at it by chance (in proportion to their size) or left
# out, so that the table and the model's zone pairs stay a workable size
# while every workplace keeps its expected share.  The small sample's tests
# run the model many times over: its floor keeps its zone pairs near 3,000.
FLOW_FLOOR = {"full": 40, "small": 250}
WORKED_AT_HOME = 0.05
# Share of each county's commuters who work outside the region, and the
# number who come in from outside (at the magnitude of the real county flows).
OUT_OF_REGION = {"067": 0.014, "061": 0.0085, "113": 0.005}
IN_COMMUTERS = 26700
OUTSIDE_ORIGIN = (19.0, -1.0)           # where the outside county's commuters come from

# Means of transportation columns: total, drove alone, 2-person carpool,
# 3+ carpool, bus, rail, bicycle/walk/other, worked at home.
MEANS = ("total", "alone", "carpool2", "carpool3", "bus", "rail", "other", "home")


def _largest_remainder(total, weights):
    s = sum(weights)
    if total <= 0 or s <= 0:
        return [0] * len(weights)
    exact = [total * w / s for w in weights]
    out = [int(e) for e in exact]
    order = sorted(range(len(weights)), key=lambda k: (-(exact[k] - out[k]), k))
    for k in order[: total - sum(out)]:
        out[k] += 1
    return out


def _drawn(total, weights, rng):
    """total whole counts drawn one by one in proportion to weights (a
    multinomial draw): each cell's expectation is its share of the total."""
    counts = [0] * len(weights)
    if total > 0 and sum(weights) > 0:
        for k in rng.choices(range(len(weights)), weights, k=total):
            counts[k] += 1
    return counts


def vehicle_shares(xy):
    """Shares of workers in households with 0, 1 and 2+ vehicles."""
    core = math.exp(-math.hypot(*xy) / 4.0)
    zero = 0.03 + 0.12 * core
    one = 0.30 + 0.10 * math.exp(-math.hypot(*xy) / 6.0)
    return [zero, one, 1.0 - zero - one]


def mode_weights(vehicles, distance, rail_access, bus_access):
    """Relative weights of the seven travel means for one vehicle class."""
    # Transit carries about 3 % of the region's commuters, so that the work
    # trips of the census at the model's trip rates meet the planner's
    # home-based work target, as a region's own census and counts agree.
    short = math.exp(-distance / 1.5)
    if vehicles == 0:
        w = [0.22, 0.15, 0.05, 0.17 * bus_access, 0.18 * rail_access, 0.10 + 0.5 * short]
    elif vehicles == 1:
        w = [0.72, 0.10, 0.03, 0.03 * bus_access, 0.06 * rail_access, 0.02 + 0.2 * short]
    else:
        w = [0.82, 0.09, 0.03, 0.0072 * bus_access, 0.03 * rail_access, 0.01 + 0.1 * short]
    return w


def mean_minutes(mean, distance):
    """Mean travel time in whole minutes of a means column (whole minutes keep
    aggregate / mean equal to the worker count)."""
    d = max(distance, 0.3)
    return {"alone": 5 + 2.0 * d, "carpool2": 7 + 2.1 * d, "carpool3": 9 + 2.2 * d,
            "bus": 15 + 4.0 * d, "rail": 15 + 2.6 * d, "other": 4 + min(12.0, d) * 10.0}[mean]


class Flow:
    """One census flow line: residence tract (or outside zone) to workplace."""

    def __init__(self, res_county, res_zone, work_county, work_zone):
        self.res_county, self.res_zone = res_county, res_zone
        self.work_county, self.work_zone = work_county, work_zone
        self.val = [[0] * 8 for _ in range(4)]     # rows: all, 0, 1, 2+ vehicles
        self.minutes = [0] * 8                     # whole minutes per means column

    def fill(self, commuters, home, vshares, distance, rail_access, bus_access, rng):
        # Each worker's car class and means are drawn by chance from the
        # shares: the table's cells are counts of people.  Largest remainders
        # gave every small flow its likeliest cells, so a share under one in
        # a flow's size came out as none in every flow of a suburb (its 2+-car
        # transit riders by the hundred).
        classes = _drawn(commuters, vshares, rng)
        homes = _drawn(home, vshares, rng)
        for v in range(3):
            counts = _drawn(classes[v], mode_weights(v, distance, rail_access, bus_access), rng)
            row = self.val[v + 1]
            for m in range(6):
                row[m + 1] = counts[m]
            row[7] = homes[v]
            row[0] = sum(row[1:])
        for m in range(8):
            self.val[0][m] = sum(self.val[r][m] for r in range(1, 4))
        for m, name in enumerate(MEANS[1:7], 1):
            self.minutes[m] = int(round(mean_minutes(name, distance)))
        movers = sum(self.val[0][1:7])
        self.minutes[0] = int(round(sum(self.val[0][m] * self.minutes[m] for m in range(1, 7)) / movers)) if movers else 0

    @property
    def workers(self):
        return self.val[0][0]

    def line(self):
        """CTPP Part 3 line, tract layout: counties in 13-18 and 51-56, zones in
        36-42 and 74-80, workers from column 100, mean times (tenths) from
        919, aggregate times from 1639."""
        head = ("CA          %6d%17s%-7s%8s%6d%17s%-7s%19s"
                % (self.res_county, "", self.res_zone, "", self.work_county, "", self.work_zone, ""))
        val = "".join("%9d" % self.val[r][m] for r in range(4) for m in range(8))
        # travel times are column by column (means column, then the four vehicle rows)
        mtt = "".join("%9d" % (self.minutes[m] * 10) for m in range(8) for r in range(4))
        att = "".join("%11d" % (self.val[r][m] * self.minutes[m]) for m in range(8) for r in range(4))
        return head + val + " " * 531 + mtt + " " * 432 + att


BALANCING_ROUNDS = 40


def census_rounding(n):
    """A count as the census tables publish it: none stays none, 1 to 7 is
    shown as 4 and the rest is rounded to the nearest multiple of 5."""
    if n <= 0:
        return 0
    if n <= 7:
        return 4
    return 5 * int((n + 2) // 5)


# Smallest flow the floor keeps of a district's small flows; less is kept
# at it by chance.
SMALLEST_FLOW = 4


def _floored(expected, district, floor, own, rng):
    """Whole workers of each of a tract's flows, in the census's rounding.
    Flows expected at the floor or above, and the one to its own tract, are
    kept as they are; the rest of each workplace district is carried by as
    many flows as it holds floors (at least one), drawn in proportion to
    their size, so that every district gets the commuters its pull gives
    it, downtown from the farthest tract too.  A district's rest below the
    smallest flow is kept at that by chance.
    district: each workplace's district; own: the tract's own index."""
    out = [e if e >= floor or k == own else 0.0 for k, e in enumerate(expected)]
    rests = {}
    for k, e in enumerate(expected):
        if out[k] == 0.0 and e > 0.0:
            rests.setdefault(district[k], []).append(k)
    for d in sorted(rests):
        members = rests[d]
        rest = mass = sum(expected[k] for k in members)
        if rest < SMALLEST_FLOW:
            if rng.random() * SMALLEST_FLOW >= rest:
                continue
            rest = float(SMALLEST_FLOW)
        picks = max(1, int(round(rest / floor)))
        each = rest / picks
        # a systematic draw: a flow of size s is picked s / step times, give or take one
        step = mass / picks
        at = rng.random() * step
        cumulative = 0.0
        for k in members:
            cumulative += expected[k]
            while picks and at < cumulative:
                out[k] += each
                at += step
                picks -= 1
    return [census_rounding(int(round(x))) for x in out]


def make_flows(region, rng, floor=FLOW_FLOOR["full"]):
    """Draws the flows and sets every tract's jobs and workers (those the
    flows carry).  Returns the flow lines.

    Each tract's commuters go to every workplace tract by a gravity pull, the
    tract's pull times a decay with distance (less across a county line, with
    some chance): real journey-to-work tables carry flows from every tract to
    most districts.  The pulls are balanced to the jobs: each is scaled until
    the commuters it attracts follow the employment density, as the planning
    agency's employment does, so that the census workers at the workplace and
    the agency's jobs agree district by district, not only in total.
    floor: the smallest flow (FLOW_FLOOR)."""
    tracts = region.tracts
    potential = [t.amount(employment_density) for t in tracts]
    rail_stops = region.rail_station_points
    rail_access = [math.exp(-min(miles(t.centre, s) for s in rail_stops) / 1.5) for t in tracts]
    bus_access = [0.6 + 0.8 * math.exp(-math.hypot(*t.centre) / 8.0) for t in tracts]
    homes, insides, outsides, eases = [], [], [], []
    for t in tracts:
        home = census_rounding(int(round(t.workers * WORKED_AT_HOME)))
        commuters = t.workers - home
        outside = census_rounding(int(round(commuters * OUT_OF_REGION[t.county])))
        homes.append(home)
        outsides.append(outside)
        insides.append(commuters - outside)
        eases.append([math.exp(-miles(t.centre, u.centre) / 5.0) * (1.0 if u.county == t.county else 0.75)
                      * rng.uniform(0.7, 1.3) for u in tracts])
    # commuters from the neighbouring county, to the tracts of the strongest pull towards it
    weights = [potential[j] * math.exp(-miles(OUTSIDE_ORIGIN, u.centre) / 10.0) for j, u in enumerate(tracts)]
    top = sorted(range(len(tracts)), key=lambda j: -weights[j])[:25]
    per_origin = _largest_remainder(IN_COMMUTERS, [1.0] * 9)
    incoming = [[0] * len(tracts) for _ in per_origin]
    for k, n in enumerate(per_origin):
        for j, c in zip(top, _largest_remainder(n, [weights[j] for j in top])):
            incoming[k][j] = census_rounding(c)
    # the jobs each tract holds by the employment density, less those the
    # neighbouring county fills
    jobs = sum(insides) + IN_COMMUTERS
    total_potential = sum(potential)
    goal = [max(1.0, jobs * p / total_potential - sum(row[j] for row in incoming)) for j, p in enumerate(potential)]
    pull = list(potential)
    for _ in range(BALANCING_ROUNDS):
        got = [0.0] * len(tracts)
        for i, ease in enumerate(eases):
            w = [p * e for p, e in zip(pull, ease)]
            share = insides[i] / sum(w)
            for j, wj in enumerate(w):
                got[j] += wj * share
        pull = [p * (g / a if a > 0 else 2.0) for p, g, a in zip(pull, goal, got)]
    districts = [t.district[0] for t in tracts]
    flows = []
    attracted = [0] * len(tracts)
    home_of = {}
    for i, t in enumerate(tracts):
        home, inside, outside = homes[i], insides[i], outsides[i]
        w = [p * e for p, e in zip(pull, eases[i])]
        s = sum(w)
        counts = _floored([inside * wj / s for wj in w], districts, floor, i, rng)
        vs = vehicle_shares(t.centre)
        for j, n in enumerate(counts):
            h = home if j == i else 0
            if n == 0 and h == 0:
                continue
            u = tracts[j]
            f = Flow(t.county_code, t.code, u.county_code, u.code)
            f.fill(n, h, vs, max(0.5, miles(t.centre, u.centre)),
                   math.sqrt(rail_access[i] * rail_access[j]), 0.5 * (bus_access[i] + bus_access[j]), rng)
            flows.append(f)
            attracted[j] += f.val[0][0] - f.val[0][7]
        home_of[i] = home
        t.workers = home + outside + sum(counts)
        if outside:
            f = Flow(t.county_code, t.code, int(STATE_FIPS) * 1000 + int(OUTSIDE_COUNTY),
                     "0%d00" % (301 + i % 9))
            f.fill(outside, 0, vs, 22.0, 0.0, 0.5, rng)
            flows.append(f)
    for k, row in enumerate(incoming):
        for j in top:
            c = row[j]
            if c == 0:
                continue
            u = tracts[j]
            f = Flow(int(STATE_FIPS) * 1000 + int(OUTSIDE_COUNTY), "0%d00" % (301 + k), u.county_code, u.code)
            f.fill(c, 0, [0.04, 0.28, 0.68], max(1.0, miles(OUTSIDE_ORIGIN, u.centre)), 0.0, 0.6, rng)
            flows.append(f)
            attracted[j] += f.val[0][0]
    for j, t in enumerate(tracts):
        t.employees = attracted[j]
        t.worked_at_home = home_of[j]
    return flows


def part1_line(county, zone, wtot, whome, summary=SUMMARY_LEVEL_TRACT):
    """CTPP Part 1 residence table line: six (workers, of them at home) pairs at
    columns 4104 + 99(k - 1) and 4194 + 99(k - 1)."""
    line = [" "] * 4697
    head = "P1   %s%06d%17s%-7s" % (summary, county, "", zone)
    line[: len(head)] = head
    for k in range(6):
        for col, value in ((4104 + 99 * k, wtot[k]), (4194 + 99 * k, whome[k])):
            line[col - 1: col + 8] = "%9d" % value
    return "".join(line)


def part2_line(county, zone, total, at_home, summary=SUMMARY_LEVEL_TRACT):
    """CTPP Part 2 workplace table line: all workers in 441-449, those at home in 594-602."""
    line = [" "] * 602
    head = "P2   %s%06d%17s%-7s" % (summary, county, "", zone)
    line[: len(head)] = head
    line[440:449] = "%9d" % total
    line[593:602] = "%9d" % at_home
    return "".join(line)


def write_tables(folder, region, flows, names):
    """Writes the three tables under the names the project expects."""
    by_res = {}
    for f in flows:
        by_res.setdefault((f.res_county, f.res_zone), []).append(f)
    with open(folder + names[0], "w", newline="") as p1:
        for t in region.tracts:
            lines = by_res.get((t.county_code, t.code), [])
            # vehicle classes: all, 0, 1, then 2+ split into 2, 3 and 4+ vehicles
            tot = [sum(f.val[r][0] for f in lines) for r in range(4)]
            home = [sum(f.val[r][7] for f in lines) for r in range(4)]
            two, three = int(tot[3] * 0.60), int(tot[3] * 0.28)
            htwo, hthree = int(home[3] * 0.60), int(home[3] * 0.28)
            wtot = [tot[0], tot[1], tot[2], two, three, tot[3] - two - three]
            whome = [home[0], home[1], home[2], htwo, hthree, home[3] - htwo - hthree]
            p1.write(part1_line(t.county_code, t.code, wtot, whome) + "\r\n")
        # county summary lines and a neighbouring county's tract: both dropped by the clipping
        for county in sorted({t.county_code for t in region.tracts}):
            total = sum(t.workers for t in region.tracts if t.county_code == county)
            p1.write(part1_line(county, "", [total] + [0] * 5, [0] * 6, summary="050") + "\r\n")
        p1.write(part1_line(int(STATE_FIPS) * 1000 + int(OUTSIDE_COUNTY), "030100", [2950, 80, 700, 1300, 600, 270],
                            [160, 5, 40, 70, 30, 15]) + "\r\n")
    with open(folder + names[1], "w", newline="") as p2:
        for t in region.tracts:
            p2.write(part2_line(t.county_code, t.code, t.employees + t.worked_at_home, t.worked_at_home) + "\r\n")
        p2.write(part2_line(int(STATE_FIPS) * 1000 + int(OUTSIDE_COUNTY), "030100", 1800, 160) + "\r\n")
    with open(folder + names[2], "w", newline="") as p3:
        for f in flows:
            p3.write(f.line() + "\r\n")
