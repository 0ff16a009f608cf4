"""ESRI shapefile (.shp/.shx) and dBASE III (.dbf) writing and checking.

Only what the sample needs: point (1) and polygon (5) layers with a dBASE
table of C and N fields.  The readers are used by the self-check; they
verify every count and offset against the file instead of trusting it.
"""

import datetime
import os
import struct

POINT = 1
POLYGON = 5


class Field:
    """One dBASE field: name (at most 10 characters), type C or N, width, decimals."""

    def __init__(self, name, ftype, width, decimals=0):
        if len(name) > 10 or ftype not in "CN" or not 0 < width < 255:
            raise ValueError("bad dBASE field %r" % (name,))
        self.name, self.type, self.width, self.decimals = name, ftype, width, decimals

    def format(self, value):
        if self.type == "C":
            text = "" if value is None else str(value)
            return text.encode("latin-1", "replace")[: self.width].ljust(self.width)
        if value is None:
            return b" " * self.width
        if self.decimals:
            text = "%*.*f" % (self.width, self.decimals, value)
        else:
            text = "%*d" % (self.width, int(value))
        if len(text) > self.width:
            text = "*" * self.width
        return text.encode("ascii")


def _box(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def _ring_area2(ring):
    return sum(ring[i][0] * ring[i + 1][1] - ring[i + 1][0] * ring[i][1] for i in range(len(ring) - 1))


def _closed_clockwise(ring):
    """Shapefile outer rings run clockwise and repeat their first point."""
    ring = [tuple(p) for p in ring]
    if ring[0] != ring[-1]:
        ring.append(ring[0])
    if _ring_area2(ring) > 0:
        ring.reverse()
    return ring


def write_layer(stem, shape_type, fields, records):
    """Writes stem.shp, stem.shx and stem.dbf.

    records: list of (geometry, values); geometry is (x, y) for points or a
    list of rings (each a list of (x, y)) for polygons; values a list in
    field order.
    """
    contents = []
    for geometry, _ in records:
        if shape_type == POINT:
            x, y = geometry
            contents.append((struct.pack("<idd", POINT, x, y), (x, y, x, y)))
        else:
            rings = [_closed_clockwise(r) for r in geometry]
            points = [p for r in rings for p in r]
            box = _box(points)
            starts, n = [], 0
            for r in rings:
                starts.append(n)
                n += len(r)
            body = struct.pack("<i4d2i", POLYGON, *box, len(rings), len(points))
            body += struct.pack("<%di" % len(starts), *starts)
            body += b"".join(struct.pack("<2d", *p) for p in points)
            contents.append((body, box))

    if contents:
        boxes = [c[1] for c in contents]
        file_box = (min(b[0] for b in boxes), min(b[1] for b in boxes),
                    max(b[2] for b in boxes), max(b[3] for b in boxes))
    else:
        file_box = (0.0, 0.0, 0.0, 0.0)

    def header(length_words):
        return (struct.pack(">7i", 9994, 0, 0, 0, 0, 0, length_words)
                + struct.pack("<2i", 1000, shape_type)
                + struct.pack("<4d", *file_box) + struct.pack("<4d", 0, 0, 0, 0))

    shp_words = 50 + sum(4 + len(c[0]) // 2 for c in contents)
    with open(stem + ".shp", "wb") as shp, open(stem + ".shx", "wb") as shx:
        shp.write(header(shp_words))
        shx.write(header(50 + 4 * len(contents)))
        offset = 50
        for number, (body, _) in enumerate(contents, 1):
            shp.write(struct.pack(">2i", number, len(body) // 2) + body)
            shx.write(struct.pack(">2i", offset, len(body) // 2))
            offset += 4 + len(body) // 2

    write_dbf(stem + ".dbf", fields, [values for _, values in records])


def write_dbf(path, fields, rows):
    today = datetime.date(2024, 1, 1)  # fixed, so that a seed gives identical files
    record_length = 1 + sum(f.width for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    with open(path, "wb") as dbf:
        dbf.write(struct.pack("<4BIHH20x", 3, today.year - 1900, today.month, today.day,
                              len(rows), header_length, record_length))
        for f in fields:
            dbf.write(f.name.encode("ascii").ljust(11, b"\0") + f.type.encode("ascii")
                      + b"\0" * 4 + bytes([f.width, f.decimals]) + b"\0" * 14)
        dbf.write(b"\r")
        for values in rows:
            if len(values) != len(fields):
                raise ValueError("row has %d values for %d fields" % (len(values), len(fields)))
            dbf.write(b" " + b"".join(f.format(v) for f, v in zip(fields, values)))
        dbf.write(b"\x1a")


class LayerError(Exception):
    pass


def read_dbf(path):
    """Returns (fields as (name, type, width, decimals), rows as lists of stripped texts)."""
    data = open(path, "rb").read()
    if len(data) < 33:
        raise LayerError("%s: shorter than a dBASE header" % path)
    nrec, hlen, rlen = struct.unpack_from("<IHH", data, 4)
    nfields = (hlen - 33) // 32
    if hlen < 33 or (hlen - 33) % 32 or data[hlen - 1] != 0x0D:
        raise LayerError("%s: header length %d does not end in a field terminator" % (path, hlen))
    fields = []
    for i in range(nfields):
        d = data[32 + 32 * i: 64 + 32 * i]
        fields.append((d[:11].split(b"\0")[0].decode("ascii"), chr(d[11]), d[16], d[17]))
    if 1 + sum(f[2] for f in fields) != rlen:
        raise LayerError("%s: record length %d is not 1 + the field widths" % (path, rlen))
    if len(data) not in (hlen + nrec * rlen, hlen + nrec * rlen + 1):
        raise LayerError("%s: %d bytes for %d records of %d" % (path, len(data), nrec, rlen))
    rows = []
    for r in range(nrec):
        rec = data[hlen + r * rlen: hlen + (r + 1) * rlen]
        pos, row = 1, []
        for f in fields:
            row.append(rec[pos: pos + f[2]].decode("latin-1").strip())
            pos += f[2]
        rows.append(row)
    return fields, rows


def read_layer(stem):
    """Checks stem.shp against stem.shx and returns (shape type, list of (box, parts, points))."""
    shp = open(stem + ".shp", "rb").read()
    shx = open(stem + ".shx", "rb").read()
    for name, data in ((".shp", shp), (".shx", shx)):
        if len(data) < 100 or struct.unpack_from(">i", data, 0)[0] != 9994:
            raise LayerError("%s%s: not a shapefile" % (stem, name))
        if struct.unpack_from(">i", data, 24)[0] * 2 != len(data):
            raise LayerError("%s%s: header length does not match the file size" % (stem, name))
    shape_type = struct.unpack_from("<i", shp, 32)[0]
    if struct.unpack_from("<i", shx, 32)[0] != shape_type:
        raise LayerError("%s: .shp and .shx shape types differ" % stem)
    shapes = []
    for i in range((len(shx) - 100) // 8):
        offset, length = struct.unpack_from(">2i", shx, 100 + 8 * i)
        start = offset * 2
        if start + 8 + length * 2 > len(shp):
            raise LayerError("%s: record %d runs past the end of the file" % (stem, i + 1))
        number, length2 = struct.unpack_from(">2i", shp, start)
        if number != i + 1 or length2 != length:
            raise LayerError("%s: record %d header disagrees with the index" % (stem, i + 1))
        body = shp[start + 8: start + 8 + length * 2]
        rtype = struct.unpack_from("<i", body, 0)[0]
        if rtype == POINT:
            x, y = struct.unpack_from("<2d", body, 4)
            shapes.append(((x, y, x, y), [0], [(x, y)]))
        elif rtype == POLYGON:
            box = struct.unpack_from("<4d", body, 4)
            nparts, npoints = struct.unpack_from("<2i", body, 36)
            if 44 + 4 * nparts + 16 * npoints != len(body):
                raise LayerError("%s: record %d part and point counts disagree with its length" % (stem, i + 1))
            parts = list(struct.unpack_from("<%di" % nparts, body, 44))
            pts = [struct.unpack_from("<2d", body, 44 + 4 * nparts + 16 * k) for k in range(npoints)]
            shapes.append((box, parts, pts))
        else:
            raise LayerError("%s: record %d has shape type %d" % (stem, i + 1, rtype))
    return shape_type, shapes


def exists(stem):
    return all(os.path.exists(stem + ext) for ext in (".shp", ".shx", ".dbf"))
