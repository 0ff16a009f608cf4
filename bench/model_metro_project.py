#!/usr/bin/env python3
"""A metropolitan model project made from a sample project run up to the model.

    model_metro_project.py SAMPLE_PROJECT OUT_FOLDER --pairs N [--zones Z] [--seed S] [--repeat-skims]

The sample's three zone-to-zone tables hold the pairs with census flows
(14,250 of the full sample's 475 x 475 zones).  The copy's tables hold N of
all the zone pairs of the region, the same pairs in the same attraction-major
order in every scenario.  Pair (p, a) takes its skims, paths and
attraction-side zone values from a sample record of a's sample zone, and its
production-side values and district from a record of p's sample zone; the
census flows are scaled by sample pairs / N so that the region's market and
the calibration targets stay those of the sample.

A sample zone has about 30 records, so without more the pairs of one
attraction zone would repeat a few dozen skims hundreds of times over, and
the mode choice's tables of recent results would catch far more than in a
real region, whose every pair has skims of its own.  So each pair's times
(the auto time of the skim and of every year, and the seven time measures
of every transit path) are its record's times times a factor of its own,
within 2.5 % of one and the same in every scenario: zeros stay zeros,
boardings, fares and distances stay the record's, and the paths stay the
record's paths (the stop and trip numbers name the sample's network).
--repeat-skims leaves the times as the records have them (the project of
the earlier figures).

The region is the sample's zones when N fits in their pairs.  A larger N
needs more zones: the region then holds Z zones (by default the fewest that
keep N within half of the region's pairs), the sample's and clones of them.
A clone is its sample zone under a new key of the same 12-character form
(the county digits replaced by a county the sample does not use), in its
sample zone's district so that the district tables keep their size, and
with its sample zone's values, location and shape.  Whole copies of the
sample's zones come first, then a part copy of zones spread evenly over the
district file.  The model looks every zone of a pair up in these inputs, so
each clone is added to all of them, after the sample's lines:
  - the district file of each scenario (without a description, which would
    take over its district's name and key zone);
  - the zone data file of each scenario (workers, employment, areas);
  - the population and employment growth factors (InputPopEmp);
  - the no-build district-zone shapefile set, whose shapes the user-benefit
    map pairs with the district file's zones in order (.shp, .shx, .dbf);
  - the MPO equivalence file, read when an auto distance is out of bounds.
A sample that excludes zones, or reads special markets or survey tables,
is refused: those inputs are keyed by zone in ways a clone does not follow.

Everything else (stations, networks, parameter and control files) is the
sample's, with the project's paths pointing at the copy.
"""
import argparse
import math
import os
import random
import shutil
import struct
import sys

RECORD = 1756
FLOATS = 40                      # first byte of the 196 floats
YEARS = FLOATS + 4 * 196 + 4 * 216   # first byte of the 8 auto distances and times by year
P_FIELDS = (0, 1, 4, 6, 8, 11, 12, 13, 14)   # production-side zone values
FLOWS = range(16, 32)            # journey-to-work flows
MAX_ZONES = 9000                 # zones the model takes in a scenario
SPREAD = 0.025                   # a pair's times within this share of its record's


def time_fields():
    """Positions of the record's times among its 196 floats and among its 8
    years: the skim's auto time, measures 1-7 of every transit path (walk or
    drive, transfer walk, egress walk, first and transfer waits, guideway
    and bus riding; 8 and 9 are boardings and fare), and each year's auto
    time."""
    floats = [33] + [34 + 54 * p + 27 * s + 9 * a + m - 1
                     for p in range(3) for s in range(2) for a in range(3) for m in range(1, 8)]
    return floats, [1, 3, 5, 7]


FLOAT_TIMES, YEAR_TIMES = time_fields()


def time_factor(c):
    """Pair number c's own factor for its times."""
    h = (c * 0x9E3779B97F4A7C15 + 0x632BE59BD9B4E019) & (2**64 - 1)
    h = ((h ^ (h >> 31)) * 0xBF58476D1CE4E5B9) & (2**64 - 1)
    h ^= h >> 29
    return 1.0 + SPREAD * (2.0 * (h >> 11) / 2.0**53 - 1.0)


# ---- The control file -------------------------------------------------------

def control_values(ctl):
    """(KEY, value) of each line of the control file, keys in upper case."""
    out = []
    with open(ctl, encoding="latin-1") as f:
        for line in f:
            if "=" in line and not line.startswith("!"):
                k, v = line.split("=", 1)
                out.append((k.strip().upper(), v.strip()))
    return out


def values_of(ctl, key):
    return [v for k, v in control_values(ctl) if k == key]


def table_names(ctl):
    return [n[:-4] + ".bin" if n.lower().endswith(".asc") else n + ".bin"
            for n in values_of(ctl, "INPUTCTPP&SKIMFILE")]


def find_input(path):
    """The file a name stands for, its case aside (as the model finds it)."""
    if os.path.exists(path):
        return path
    folder, name = os.path.split(path)
    for other in os.listdir(folder or "."):
        if other.lower() == name.lower():
            return os.path.join(folder, other)
    sys.exit("%s: not found" % path)


# ---- The zone-to-zone tables ------------------------------------------------

def read_table(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % RECORD:
        sys.exit("%s: not whole records" % path)
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


def key(rec):
    return rec[8:20], rec[24:36]


# ---- The region's zones -----------------------------------------------------

def text_key(key12):
    return key12.decode("latin-1") if isinstance(key12, bytes) else key12


class Region:
    """The sample's zones and their clones: key -> sample zone's key."""

    def __init__(self, district_keys, zones):
        self.source = {k: k for k in district_keys}
        self.clones = []                       # (clone key, sample key), copy by copy
        if zones <= len(district_keys):
            return
        counties = sorted({k[2:5] for k in district_keys})
        free = (c for c in ("%03d" % i for i in range(1, 1000)) if c not in counties)
        n = len(district_keys)
        copy = 0
        while len(self.source) < zones:
            copy += 1
            take = min(n, zones - len(self.source))
            picked = [district_keys[i * n // take] for i in range(take)]
            try:
                county = {c: next(free) for c in counties}
            except StopIteration:
                sys.exit("too many copies of the sample's zones for new county codes")
            for k in picked:
                c = k[:2] + county[k[2:5]] + k[5:]
                self.source[c] = k
                self.clones.append((c, k))

    def grown(self, sample_keys):
        """The region's keys whose sample zones are sample_keys, sorted."""
        keys = set(sample_keys)
        for c, k in self.clones:
            if k in keys:
                keys.add(c)
        return sorted(keys)


def pick_zones(district_keys, p_zones, a_zones, pairs):
    """The fewest zones that keep the pairs within half of the region's."""
    if pairs <= len(p_zones) * len(a_zones):
        return len(district_keys)
    lo, hi = len(district_keys), MAX_ZONES
    while lo < hi:
        mid = (lo + hi) // 2
        r = Region(district_keys, mid)
        if 2 * pairs <= len(r.grown(p_zones)) * len(r.grown(a_zones)):
            hi = mid
        else:
            lo = mid + 1
    return lo


# ---- Zone-keyed text inputs -------------------------------------------------

def read_lines(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1").splitlines(keepends=True)


def with_clones(path, region, key_of, clone_line):
    """Adds a line for each clone whose sample zone has a line in the file,
    after the file's last line that names a zone."""
    lines = read_lines(path)
    eol = "\r\n" if lines and lines[0].endswith("\r\n") else "\n"
    found = {}
    last = -1
    for i, line in enumerate(lines):
        k = key_of(line.rstrip("\r\n"))
        if k is not None and k in region.source:
            found.setdefault(k, line.rstrip("\r\n"))
            last = i
    if last < 0:
        sys.exit("%s: no zone of the district file" % path)
    if not lines[last].endswith(("\n", "\r")):
        lines[last] += eol
    added = [clone_line(found[k], c, n) + eol
             for n, (c, k) in enumerate(region.clones, start=len(found) + 1) if k in found]
    lines[last + 1:last + 1] = added
    with open(path, "wb") as f:
        f.write("".join(lines).encode("latin-1"))
    return len(added)


def recounty(line, at, clone):
    """The line with the county digits of the key at column `at` (0-based)
    those of the clone's key."""
    return line[:at + 2] + clone[2:5] + line[at + 5:]


def district_key(line):
    return line[18:30].ljust(12) if len(line) >= 30 and line[18:30].strip() else None


def district_clone(line, clone, _):
    return " " * 18 + recounty(line, 18, clone)[18:]


def zone_data_at(line):
    """Where the zone data file's key starts: column 6, or 8 when the state
    code lost its leading zero and its columns 6-7 are blank."""
    return 7 if not line[5:7].strip() else 5


def zone_data_key(line):
    if len(line) < 17:
        return None
    at = zone_data_at(line)
    k = line[at:at + (11 if at == 7 else 12)].ljust(12)
    return "0" + k[1:] if k[0] == " " else k


def zone_data_clone(line, clone, n):
    at = zone_data_at(line)
    number = "%5d" % n if line[:5].strip().isdigit() else line[:5]
    if at == 7:
        return number + recounty(line, at, clone)[5:]
    # A key written " 6..." keeps its blank: the model fills it in.
    return number + line[5] + recounty(line, at, clone)[6:]


def growth_key(line):
    return line[:12].ljust(12) if line[:12].strip() else None


def growth_clone(line, clone, _):
    return recounty(line, 0, clone)


def equiv_key(line):
    if not line.startswith('"'):
        return None
    k = line[1:].split('"', 1)[0]
    return k.ljust(12)[:12]


def equiv_clone(line, clone, _):
    return recounty(line, 1, clone)


# ---- The district-zone shapefile set ----------------------------------------

def shapes_with_clones(stem, region):
    """Appends each clone's shape (its sample zone's) to the .shp and .shx
    and its record, under its own key, to the .dbf."""
    shp_path, shx_path, dbf_path = (find_input(stem + e) for e in (".shp", ".shx", ".dbf"))
    with open(dbf_path, "rb") as f:
        dbf = bytearray(f.read())
    count, head, size = struct.unpack_from("<IHH", dbf, 4)
    name = dbf[32:43].split(b"\0")[0].upper()
    if name not in (b"ST-CO-TAZ", b"TAZ", b"ZONE") or dbf[43:44] != b"C":
        sys.exit("%s: its first field is not the zone key" % dbf_path)
    width = dbf[48]
    keys = [dbf[head + r * size + 1:head + r * size + 1 + width].decode("latin-1").ljust(12)[:12]
            for r in range(count)]
    at = {k: r for r, k in enumerate(keys)}
    with open(shx_path, "rb") as f:
        shx = bytearray(f.read())
    with open(shp_path, "rb") as f:
        shp = bytearray(f.read())
    if (len(shx) - 100) // 8 != count:
        sys.exit("%s: not the %d shapes of its table" % (shx_path, count))
    added = 0
    records, index, rows = [], [], []
    end = len(shp)
    for c, k in region.clones:
        if k not in at:
            continue
        r = at[k]
        offset, length = struct.unpack_from(">ii", shx, 100 + 8 * r)
        content = shp[2 * offset + 8:2 * offset + 8 + 2 * length]
        added += 1
        records.append(struct.pack(">ii", count + added, length) + content)
        index.append(struct.pack(">ii", end // 2, length))
        end += 8 + 2 * length
        row = bytearray(dbf[head + r * size:head + (r + 1) * size])
        row[1:1 + width] = c.ljust(width)[:width].encode("latin-1")
        rows.append(bytes(row))
    shp += b"".join(records)
    shx += b"".join(index)
    struct.pack_into(">i", shp, 24, len(shp) // 2)
    struct.pack_into(">i", shx, 24, len(shx) // 2)
    tail = dbf[head + count * size:]
    dbf = dbf[:head + count * size] + b"".join(rows) + tail
    struct.pack_into("<I", dbf, 4, count + added)
    for path, data in ((shp_path, shp), (shx_path, shx), (dbf_path, dbf)):
        with open(path, "wb") as f:
            f.write(data)
    return added


def add_clones(ctl, region):
    """Adds the clones to every zone-keyed input the control file names."""
    for key_ in ("EXCLUDE", "SPECIALMKTSFILENAME1", "SPECIALMKTSFILENAME2", "INPUTSURVEYFILE"):
        if any(values_of(ctl, key_)):
            sys.exit("the sample's %s is keyed by zone in ways a clone does not follow" % key_)
    done = set()

    def each(key_, key_of, clone_line):
        for path in (find_input(name) for name in values_of(ctl, key_) if name):
            if path not in done:
                done.add(path)
                n = with_clones(path, region, key_of, clone_line)
                print("  %s: %d clones" % (os.path.basename(path), n))

    each("INPUTDISTRICTFILE", district_key, district_clone)
    each("INPUTZONEFILE", zone_data_key, zone_data_clone)
    each("INPUTPOPEMP", growth_key, growth_clone)
    each("MPOEQUIV", equiv_key, equiv_clone)
    for stem in values_of(ctl, "INPUTDISTRICTSHAPEFILE"):
        if stem and stem not in done:
            done.add(stem)
            print("  %s: %d clones" % (os.path.basename(stem), shapes_with_clones(stem, region)))


# ---- The project ------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("sample")
    ap.add_argument("out")
    ap.add_argument("--pairs", type=int, required=True)
    ap.add_argument("--zones", type=int, help="zones of the region (default: see above)")
    ap.add_argument("--seed", type=int, default=20261217)
    ap.add_argument("--repeat-skims", action="store_true",
                    help="every pair keeps its sample record's times (see above)")
    args = ap.parse_args()
    src = os.path.abspath(args.sample).rstrip("/") + "/"
    out = os.path.abspath(args.out).rstrip("/") + "/"
    if os.path.exists(out):
        sys.exit("%s exists" % out)
    shutil.copytree(src, out, symlinks=True)
    # The project's own paths point at the copy (the binary tables' text
    # stubs name their tables too).
    for folder, _, files in os.walk(out):
        for name in files:
            path = os.path.join(folder, name)
            if name.endswith((".ctl", ".txt")) or (name.lower().endswith(".asc") and os.path.getsize(path) < 4096):
                with open(path, encoding="latin-1") as f:
                    text = f.read()
                if src in text:
                    with open(path, "w", encoding="latin-1") as f:
                        f.write(text.replace(src, out))
    for d in ("Logfiles", "Reports"):
        for name in os.listdir(out + d):
            os.remove(out + d + "/" + name)

    ctl = out + "Scratch/TARVOCtl.ctl"
    names = table_names(ctl)
    tables = [read_table(n) for n in names]
    keys = [key(r) for r in tables[0]]
    for t, n in zip(tables[1:], names[1:]):
        if [key(r) for r in t] != keys:
            sys.exit("%s: not the pairs of %s" % (n, names[0]))

    by_attraction, production_of = {}, {}
    for i, (p, a) in enumerate(keys):
        by_attraction.setdefault(text_key(a), []).append(i)
        production_of.setdefault(text_key(p), i)
    district_keys = [k for k in (district_key(l.rstrip("\r\n"))
                                 for l in read_lines(find_input(values_of(ctl, "INPUTDISTRICTFILE")[0])))
                     if k is not None]
    zones = args.zones or pick_zones(district_keys, list(production_of), list(by_attraction), args.pairs)
    if zones > MAX_ZONES:
        sys.exit("at most %d zones in a region" % MAX_ZONES)
    region = Region(district_keys, zones)
    if region.clones:
        for k in list(production_of) + list(by_attraction):
            if k not in region.source:
                sys.exit("zone %s of the tables is not in the district file" % k)
    sample_zone = lambda k: region.source.get(k, k)
    p_zones = region.grown(production_of)
    a_zones = region.grown(by_attraction)
    total = len(p_zones) * len(a_zones)
    if args.pairs > total:
        sys.exit("at most %d pairs from %d zones (%d x %d zones with pairs)" %
                 (total, len(region.source), len(p_zones), len(a_zones)))
    if region.clones:
        print("%d zones, %d of them clones:" % (len(region.source), len(region.clones)))
        add_clones(ctl, region)
    rng = random.Random(args.seed)
    chosen = sorted(rng.sample(range(total), args.pairs))
    scale = len(keys) / args.pairs
    flows = struct.Struct("<%df" % len(FLOWS))
    flows_at = FLOATS + 4 * FLOWS[0]
    all_floats, all_years = struct.Struct("<196f"), struct.Struct("<8f")

    for table, name in zip(tables, names):
        with open(name, "wb", buffering=1 << 22) as f:
            for c in chosen:
                a = a_zones[c // len(p_zones)]
                p = p_zones[c % len(p_zones)]
                cands = by_attraction[sample_zone(a)]
                rec = bytearray(table[cands[(c * 2654435761) % len(cands)]])
                prof = table[production_of[sample_zone(p)]]
                rec[8:24] = prof[8:24]               # P_ZONE, P_DISTRICT
                for i in P_FIELDS:
                    o = FLOATS + 4 * i
                    rec[o:o + 4] = prof[o:o + 4]
                flows.pack_into(rec, flows_at, *(v * scale for v in flows.unpack_from(rec, flows_at)))
                if not args.repeat_skims:
                    f_c = time_factor(c)
                    for st, at, fields in ((all_floats, FLOATS, FLOAT_TIMES), (all_years, YEARS, YEAR_TIMES)):
                        v = list(st.unpack_from(rec, at))
                        for i in fields:
                            if v[i] != 0.0 and math.isfinite(v[i]):
                                v[i] *= f_c
                        st.pack_into(rec, at, *v)
                if region.clones:
                    rec[8:20] = p.encode("latin-1")
                    rec[24:36] = a.encode("latin-1")
                f.write(rec)
    print("%d pairs (%d production x %d attraction zones), flows x %.5f, %s, in %s" %
          (args.pairs, len(p_zones), len(a_zones), scale,
           "the records' own times" if args.repeat_skims else "times of each pair's own", out))


if __name__ == "__main__":
    main()
