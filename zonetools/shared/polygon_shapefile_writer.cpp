/*
 * Writes a polygon shapefile set as a stream, without holding the shapes in memory. The
 * constructor opens the three outputs and reserves room for their headers; write() then appends
 * one record to each and keeps the running count, offset and overall box; commit() uses these to
 * fill in the headers and put the files in place. A caller has to check open_failure() before the
 * first write(), which uses all three streams. Lengths and offsets in the .shp and .shx are
 * counted in 16-bit words, not bytes.
 */
#include "zonetools/shared/polygon_shapefile_writer.h"

#include <algorithm>
#include <cstring>

namespace zonetools {

namespace {

// The format mixes byte orders: record headers, index entries and the file code and length are
// big-endian, the rest little-endian. Shifting instead of copying memory makes the result the same
// on any host; 9994 becomes 00 00 27 0A here and 0A 27 00 00 in put_le32.
void put_be32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

void put_le32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int shift = 0; shift <= 24; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

void put_f64(std::string& out, double v) {
  std::uint64_t u;
  static_assert(sizeof u == sizeof v);
  std::memcpy(&u, &v, sizeof u);
  for (int shift = 0; shift <= 56; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

constexpr std::int32_t kFileCode = 9994;
constexpr std::int32_t kVersion = 1000;
constexpr std::int32_t kPolygon = 5;

}  // namespace

// Stops at the first file that cannot be opened, leaving the later pointers null.
PolygonShapefileWriter::PolygonShapefileWriter(std::string base, std::vector<DbfFieldSpec> fields,
                                               const std::tm& date)
    : base_(std::move(base)), fields_(std::move(fields)), date_(date) {
  record_length_ = common::shapefile::dbf_record_length(fields_);
  shp_ = std::make_unique<platform::AtomicOutput>(base_ + ".shp", true);
  if (!shp_->is_open()) {
    open_failure_ = Part::Shp;
    return;
  }
  shx_ = std::make_unique<platform::AtomicOutput>(base_ + ".shx", true);
  if (!shx_->is_open()) {
    open_failure_ = Part::Shx;
    return;
  }
  dbf_ = std::make_unique<platform::AtomicOutput>(base_ + ".dbf", true);
  if (!dbf_->is_open()) {
    open_failure_ = Part::Dbf;
    return;
  }
  // Takes up the 100 bytes that commit() later overwrites in place; without it the first record
  // would start at the wrong offset.
  const std::string placeholder = main_header(0, false);
  shp_->stream().write(placeholder.data(), static_cast<std::streamsize>(placeholder.size()));
  shx_->stream().write(placeholder.data(), static_cast<std::streamsize>(placeholder.size()));
  const std::string head = common::shapefile::dbf_header(records_, date_, fields_);
  dbf_->stream().write(head.data(), static_cast<std::streamsize>(head.size()));
}

// Must stay exactly 100 bytes, the 50 words at which offset_words_ starts. The last four numbers
// are the Z and M ranges, which plain polygons leave at 0.
std::string PolygonShapefileWriter::main_header(std::int64_t length_words, bool final_box) const {
  std::string h;
  h.reserve(100);
  put_be32(h, kFileCode);
  for (int i = 0; i < 5; ++i) put_be32(h, 0);
  put_be32(h, static_cast<std::int32_t>(length_words));
  put_le32(h, kVersion);
  put_le32(h, kPolygon);
  for (int i = 0; i < 4; ++i) put_f64(h, final_box ? box_[static_cast<std::size_t>(i)] : 0.0);
  for (int i = 0; i < 4; ++i) put_f64(h, 0.0);
  return h;
}

void PolygonShapefileWriter::write(const common::shapefile::ShapeRecord& shape, std::string_view dbf_record) {
  const std::int32_t parts = shape.SHAPERECNPARTS;
  const std::int32_t points = shape.SHAPERECNPOINTS;
  // Type, box and the two counts take 44 bytes or 22 words, a part index 2 words, a point 8. One
  // part with 5 points gives 22 + 2 + 40 = 64 words.
  const std::int64_t content_words = 22 + 2 * static_cast<std::int64_t>(parts) + 8 * static_cast<std::int64_t>(points);
  ++records_;
  for (int i = 0; i < 2; ++i) box_[static_cast<std::size_t>(i)] = std::min(box_[static_cast<std::size_t>(i)], shape.SHAPERECBOX[static_cast<std::size_t>(i)]);
  for (int i = 2; i < 4; ++i) box_[static_cast<std::size_t>(i)] = std::max(box_[static_cast<std::size_t>(i)], shape.SHAPERECBOX[static_cast<std::size_t>(i)]);

  std::string rec;
  rec.reserve(static_cast<std::size_t>(8 + 2 * content_words));
  put_be32(rec, records_);
  put_be32(rec, static_cast<std::int32_t>(content_words));
  put_le32(rec, kPolygon);
  for (double v : shape.SHAPERECBOX) put_f64(rec, v);
  put_le32(rec, parts);
  put_le32(rec, points);
  // The reader numbers points from 1, the file from 0.
  for (std::int32_t p = 0; p < parts; ++p) put_le32(rec, shape.SHAPERECPARTINDEX[static_cast<std::size_t>(p)] - 1);
  for (std::int32_t i = 0; i < points; ++i) {
    put_f64(rec, shape.SHAPERECPOINTS[static_cast<std::size_t>(i)].x);
    put_f64(rec, shape.SHAPERECPOINTS[static_cast<std::size_t>(i)].y);
  }
  shp_->stream().write(rec.data(), static_cast<std::streamsize>(rec.size()));

  std::string idx;
  // The index needs the start of this record, so it is written before the offset moves on. The
  // extra 4 words are the record header: after a first record of 64 words the next starts at 50 +
  // 68 = 118.
  put_be32(idx, static_cast<std::int32_t>(offset_words_));
  put_be32(idx, static_cast<std::int32_t>(content_words));
  shx_->stream().write(idx.data(), static_cast<std::streamsize>(idx.size()));
  offset_words_ += 4 + content_words;

  // Cut or filled with blanks to the exact length, because dBASE rows are found by position and
  // one odd row would shift all that follow.
  std::string row(dbf_record.substr(0, static_cast<std::size_t>(record_length_)));
  row.resize(static_cast<std::size_t>(record_length_), ' ');
  dbf_->stream().write(row.data(), static_cast<std::streamsize>(row.size()));
}

PolygonShapefileWriter::Part PolygonShapefileWriter::commit() {
  if (open_failure_ != Part::None) return open_failure_;
  // The offset of the next record is by now also the length of the whole .shp. The .shx has 4
  // words per record, so 3 records make 62.
  const std::string shp_head = main_header(offset_words_, true);
  const std::string shx_head = main_header(50 + 4 * static_cast<std::int64_t>(records_), true);
  shp_->stream().seekp(0);
  shp_->stream().write(shp_head.data(), static_cast<std::streamsize>(shp_head.size()));
  shx_->stream().seekp(0);
  shx_->stream().write(shx_head.data(), static_cast<std::streamsize>(shx_head.size()));
  // The end-of-file mark must be written while the stream still stands behind the last row, before
  // the seek to the header.
  dbf_->stream().put('\x1A');
  const std::string dbf_head = common::shapefile::dbf_header(records_, date_, fields_);
  dbf_->stream().seekp(0);
  // The first 8 bytes hold the version, date and record count; the count was 0 when the
  // constructor wrote them, and the field descriptions behind them have not changed.
  dbf_->stream().write(dbf_head.data(), 8);
  // The .shp goes last: the others test the set by its main file.
  if (!dbf_->commit()) {
    discard();
    return Part::Dbf;
  }
  if (!shx_->commit()) {
    discard();
    return Part::Shx;
  }
  if (!shp_->commit()) {
    discard();
    return Part::Shp;
  }
  return Part::None;
}

void PolygonShapefileWriter::discard() {
  // A pointer is null when the constructor gave up before reaching that file.
  if (shp_) shp_->discard();
  if (shx_) shx_->discard();
  if (dbf_) dbf_->discard();
}

}  // namespace zonetools
