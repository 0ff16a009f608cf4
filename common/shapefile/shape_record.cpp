// Reading one shape record into the reader's current record. Every count and
// part start is checked against the record's stored length before use.
#include <cmath>
#include <string>

#include "common/fortran_format.h"
#include "common/shapefile/shape_bytes.h"
#include "common/shapefile/shapefile.h"

namespace common::shapefile {

namespace {

constexpr std::int64_t kRecordHeaderBytes = 8;
constexpr std::size_t kPolyFixedBytes = 44;  // type, box, part count, point count

[[noreturn]] void corrupt(const SHAPESLOT& slot, std::int64_t rec) {
  throw ShapeError("Corrupt shape record " + std::to_string(rec) + " in " + slot.SHAPEUNIT[0].path());
}

// A coordinate of a polygon or polyline that is not a number moves the
// shape's edges (and its area) without a trace: the record is damaged. (A
// point record may be written so by exports for a point without a place,
// which its readers tell as such.)
void require_finite(const SHAPESLOT& slot, std::int64_t rec, double x, double y, std::int64_t point) {
  if (std::isfinite(x) && std::isfinite(y)) return;
  throw ShapeError("Corrupt shape record " + std::to_string(rec) + " in " + slot.SHAPEUNIT[0].path() + ": point " +
                   std::to_string(point) + " has a coordinate that is not a number");
}

bool is_point(std::int32_t t) { return t == kPoint || t == kPointZ || t == kPointM; }
bool is_polygon(std::int32_t t) { return t == kPolygon || t == kPolygonZ || t == kPolygonM; }
bool is_polyline(std::int32_t t) { return t == kPolyLine || t == kPolyLineZ || t == kPolyLineM; }
bool is_multipoint(std::int32_t t) { return t == kMultiPoint || t == kMultiPointZ || t == kMultiPointM; }

void read_null(ShapeRecord& out) {
  out.SHAPERECTYPE = kNullShape;
  out.SHAPERECBOX = {};
  out.SHAPERECNPARTS = 0;
  out.SHAPERECNPOINTS = 0;
  out.SHAPERECPARTINDEX.clear();
  out.SHAPERECPOINTS.clear();
}

void read_point(const unsigned char* c, std::size_t n, const SHAPESLOT& slot, std::int64_t rec,
                ShapeRecord& out) {
  if (n < 20) corrupt(slot, rec);
  const double x = detail::load_f64_le(c + 4), y = detail::load_f64_le(c + 12);
  out.SHAPERECTYPE = detail::load_i32_le(c);
  out.SHAPERECBOX = {x, y, x, y};
  out.SHAPERECNPARTS = 0;
  out.SHAPERECNPOINTS = 0;
  out.SHAPERECPARTINDEX.clear();
  out.SHAPERECPOINTS.clear();
}

// GIS exports often write stations as multipoints: one point is read as that
// point, none as a null shape; several points have no one location.
void read_multipoint(const unsigned char* c, std::size_t n, const SHAPESLOT& slot, std::int64_t rec,
                     ShapeRecord& out) {
  constexpr std::size_t kFixed = 40;  // type, box, point count
  if (n < kFixed) corrupt(slot, rec);
  const std::int32_t npoints = detail::load_i32_le(c + 36);
  if (npoints < 0 || kFixed + 16ull * static_cast<std::uint64_t>(npoints) > n) corrupt(slot, rec);
  if (npoints == 0) {
    read_null(out);
    out.SHAPERECTYPE = detail::load_i32_le(c);
    return;
  }
  if (npoints > 1)
    throw ShapeError("Shape record " + std::to_string(rec) + " of " + slot.SHAPEUNIT[0].path() +
                     " is a multipoint of " + std::to_string(npoints) +
                     " points; only one point per record can be read");
  const double x = detail::load_f64_le(c + kFixed), y = detail::load_f64_le(c + kFixed + 8);
  out.SHAPERECTYPE = detail::load_i32_le(c);
  out.SHAPERECBOX = {x, y, x, y};
  out.SHAPERECNPARTS = 0;
  out.SHAPERECNPOINTS = 0;
  out.SHAPERECPARTINDEX.clear();
  out.SHAPERECPOINTS.clear();
}

// Polygon and polyline records share their layout; Z and M values follow the
// X and Y block and are not read.
void read_poly(const unsigned char* c, std::size_t n, const SHAPEREADER& reader, int s,
               std::int64_t rec, ShapeRecord& out) {
  const SHAPESLOT& slot = reader.slot(s);
  if (n < kPolyFixedBytes) corrupt(slot, rec);
  const std::int32_t nparts = detail::load_i32_le(c + 36);
  const std::int32_t npoints = detail::load_i32_le(c + 40);
  if (nparts < 0 || npoints < 0) corrupt(slot, rec);
  if (nparts > reader.limits.max_parts)
    throw ShapeError("No. of shape parts exceeds limit: " + format_i(s, 3) + format_i(nparts, 15) +
                     format_i(reader.limits.max_parts, 15));
  if (npoints > reader.limits.max_points)
    throw ShapeError("No. of shape polygon points exceeds limit: " + format_i(s, 3) +
                     format_i(npoints, 15) + format_i(reader.limits.max_points, 15));
  const std::uint64_t need = kPolyFixedBytes + 4ull * static_cast<std::uint64_t>(nparts) +
                             16ull * static_cast<std::uint64_t>(npoints);
  if (need > n) corrupt(slot, rec);

  // Part starts must name points of this record, in order.
  const unsigned char* parts = c + kPolyFixedBytes;
  std::int32_t previous = 0;
  for (std::int32_t p = 0; p < nparts; ++p) {
    const std::int32_t start = detail::load_i32_le(parts + 4 * p);
    if (start < previous || start >= npoints) corrupt(slot, rec);
    previous = start;
  }

  out.SHAPERECTYPE = detail::load_i32_le(c);
  out.SHAPERECBOX = {detail::load_f64_le(c + 4), detail::load_f64_le(c + 12),
                     detail::load_f64_le(c + 20), detail::load_f64_le(c + 28)};
  out.SHAPERECNPARTS = nparts;
  out.SHAPERECNPOINTS = npoints;
  out.SHAPERECPARTINDEX.resize(static_cast<std::size_t>(nparts));
  for (std::int32_t p = 0; p < nparts; ++p)
    out.SHAPERECPARTINDEX[static_cast<std::size_t>(p)] = detail::load_i32_le(parts + 4 * p) + 1;
  const unsigned char* pts = parts + 4 * static_cast<std::size_t>(nparts);
  out.SHAPERECPOINTS.resize(static_cast<std::size_t>(npoints));
  for (std::int32_t i = 0; i < npoints; ++i) {
    ShapePoint& pt = out.SHAPERECPOINTS[static_cast<std::size_t>(i)];
    pt.x = detail::load_f64_le(pts + 16 * static_cast<std::size_t>(i));
    pt.y = detail::load_f64_le(pts + 16 * static_cast<std::size_t>(i) + 8);
    require_finite(slot, rec, pt.x, pt.y, i + 1);
  }
  for (double v : out.SHAPERECBOX)
    if (!std::isfinite(v))
      throw ShapeError("Corrupt shape record " + std::to_string(rec) + " in " + slot.SHAPEUNIT[0].path() +
                       ": its bounding box holds a value that is not a number");
}

}  // namespace

void GETSHAPEREC(SHAPEREADER& reader, int s, std::int64_t rec) {
  const SHAPESLOT& slot = reader.slot(s);
  const ShapeFile& shp = slot.SHAPEUNIT[0];
  if (!shp.is_open()) throw ShapeError("Shapefile slot not open: " + format_i(s, 3));
  if (rec < 1 || rec > slot.SHAPENREC)
    throw ShapeError("Shape record out of range: " + format_i(s, 3) + format_i(rec, 15) +
                     format_i(slot.SHAPENREC, 15));
  // Messages name the record as stored, where a GIS shows it.
  const std::int64_t stored = slot.SHAPELIVE.empty() ? rec : slot.SHAPELIVE[static_cast<std::size_t>(rec - 1)];

  const ShapeIndexEntry& entry = slot.SHAPEINDEX[static_cast<std::size_t>(stored - 1)];
  const std::int64_t header_at = 2 * static_cast<std::int64_t>(entry.offset_words);
  const std::int64_t content_bytes = 2 * static_cast<std::int64_t>(entry.length_words);
  // The record must lie wholly after the main header and inside the file.
  if (header_at < 100 || content_bytes < 4 ||
      header_at + kRecordHeaderBytes + content_bytes > shp.size())
    corrupt(slot, stored);

  reader.scratch.resize(static_cast<std::size_t>(content_bytes));
  if (!shp.read_at(header_at + kRecordHeaderBytes, reader.scratch.data(), reader.scratch.size()))
    corrupt(slot, stored);
  const unsigned char* c = reader.scratch.data();
  const std::size_t n = reader.scratch.size();

  const std::int32_t type = detail::load_i32_le(c);
  if (type == kNullShape)
    read_null(reader.current);
  else if (is_point(type))
    read_point(c, n, slot, stored, reader.current);
  else if (is_multipoint(type))
    read_multipoint(c, n, slot, stored, reader.current);
  else if (is_polygon(type) || (is_polyline(type) && reader.limits.read_polylines))
    read_poly(c, n, reader, s, stored, reader.current);
  else
    throw ShapeError("Unsupported shape type " + std::to_string(type) + " in record " +
                     std::to_string(stored) + " of " + shp.path());
  // A file whose header box was left at zeros is caught on its records.
  if (reader.limits.lonlat_degrees && outside_lonlat_degrees(reader.current.SHAPERECBOX))
    throw ShapeError(not_degrees_message(shp.path(), reader.current.SHAPERECBOX));
}

}  // namespace common::shapefile
