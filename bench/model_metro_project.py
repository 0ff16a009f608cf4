#!/usr/bin/env python3
"""A metropolitan model project made from a sample project run up to the model.

    model_metro_project.py SAMPLE_PROJECT OUT_FOLDER --pairs N [--seed S]

The sample's three zone-to-zone tables hold the pairs with census flows
(12,000 of the full sample's 400 x 400 zones).  The copy's tables hold N of
all the zone pairs, the same pairs in the same attraction-major order in
every scenario.  Pair (p, a) takes its skims, paths and attraction-side zone
values from a sample record of the same attraction zone, and its
production-side values and district from a record of zone p; the census
flows are scaled by sample pairs / N so that the region's market and the
calibration targets stay those of the sample.  Everything else (zones,
stations, networks, parameter and control files) is the sample's, with the
project's paths pointing at the copy.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys

RECORD = 1756
FLOATS = 40                      # first byte of the 196 floats
P_FIELDS = (0, 1, 4, 6, 8, 11, 12, 13, 14)   # production-side zone values
FLOWS = range(16, 32)            # journey-to-work flows


def table_names(ctl):
    names = []
    with open(ctl, encoding="latin-1") as f:
        for line in f:
            if line.startswith("InputCTPP&SkimFile="):
                name = line.split("=", 1)[1].strip()
                names.append(name[:-4] + ".bin" if name.lower().endswith(".asc") else name + ".bin")
    return names


def read_table(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % RECORD:
        sys.exit("%s: not whole records" % path)
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


def key(rec):
    return rec[8:20], rec[24:36]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("sample")
    ap.add_argument("out")
    ap.add_argument("--pairs", type=int, required=True)
    ap.add_argument("--seed", type=int, default=20261217)
    args = ap.parse_args()
    src = os.path.abspath(args.sample).rstrip("/") + "/"
    out = os.path.abspath(args.out).rstrip("/") + "/"
    if os.path.exists(out):
        sys.exit("%s exists" % out)
    shutil.copytree(src, out, symlinks=True)
    # The project's own paths point at the copy.
    for folder, _, files in os.walk(out):
        for name in files:
            if name.endswith((".ctl", ".txt")):
                path = os.path.join(folder, name)
                with open(path, encoding="latin-1") as f:
                    text = f.read()
                if src in text:
                    with open(path, "w", encoding="latin-1") as f:
                        f.write(text.replace(src, out))
    for d in ("Logfiles", "Reports"):
        for name in os.listdir(out + d):
            os.remove(out + d + "/" + name)

    names = table_names(out + "Scratch/TARVOCtl.ctl")
    tables = [read_table(n) for n in names]
    keys = [key(r) for r in tables[0]]
    for t, n in zip(tables[1:], names[1:]):
        if [key(r) for r in t] != keys:
            sys.exit("%s: not the pairs of %s" % (n, names[0]))

    by_attraction, production_of = {}, {}
    for i, (p, a) in enumerate(keys):
        by_attraction.setdefault(a, []).append(i)
        production_of.setdefault(p, i)
    p_zones = sorted(production_of)
    a_zones = sorted(by_attraction)
    total = len(p_zones) * len(a_zones)
    if args.pairs > total:
        sys.exit("at most %d pairs from this sample (%d x %d zones)" % (total, len(p_zones), len(a_zones)))
    rng = random.Random(args.seed)
    chosen = sorted(rng.sample(range(total), args.pairs))
    scale = len(keys) / args.pairs

    for table, name in zip(tables, names):
        with open(name, "wb") as f:
            for c in chosen:
                a = a_zones[c // len(p_zones)]
                p = p_zones[c % len(p_zones)]
                cands = by_attraction[a]
                rec = bytearray(table[cands[(c * 2654435761) % len(cands)]])
                prof = table[production_of[p]]
                rec[8:24] = prof[8:24]               # P_ZONE, P_DISTRICT
                for i in P_FIELDS:
                    o = FLOATS + 4 * i
                    rec[o:o + 4] = prof[o:o + 4]
                for i in FLOWS:
                    o = FLOATS + 4 * i
                    v, = struct.unpack_from("<f", rec, o)
                    struct.pack_into("<f", rec, o, v * scale)
                f.write(rec)
    print("%d pairs (%d production x %d attraction zones), flows x %.5f, in %s" %
          (args.pairs, len(p_zones), len(a_zones), scale, out))


if __name__ == "__main__":
    main()
