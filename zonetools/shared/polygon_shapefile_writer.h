// Streams a polygon shapefile set (.shp, .shx, .dbf): placeholder headers
// first, records as they come, headers patched at the end. The three files
// are written under temporary names beside their targets and replace the
// previous set only on commit(), so readers never see a half-written set and
// a failed run leaves the earlier one (and the planner's edits in it).
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/shapefile/dbf_header.h"
#include "common/shapefile/shapefile.h"
#include "platform/files.h"

namespace zonetools {

using common::shapefile::DbfFieldSpec;

class PolygonShapefileWriter {
 public:
  // Which file could not be created or finished.
  enum class Part { None, Shp, Shx, Dbf };

  // base: the set's path without extension. date: the dBASE header date.
  PolygonShapefileWriter(std::string base, std::vector<DbfFieldSpec> fields, const std::tm& date);

  // The first file that could not be created (None when all three are open).
  Part open_failure() const { return open_failure_; }

  // Record length of a dBASE record, deletion flag included.
  int dbf_record_length() const { return record_length_; }
  int dbf_header_length() const { return common::shapefile::dbf_header_length(fields_); }

  // Appends one polygon (written as shape type 5 whatever the record's type;
  // part starts as the reader keeps them, from 1) and its dBASE record, which
  // must hold dbf_record_length() bytes, deletion flag first.
  void write(const common::shapefile::ShapeRecord& shape, std::string_view dbf_record);

  std::int32_t records() const { return records_; }

  // Finishes the headers and renames the files onto their targets, the .shp
  // last. Returns the file that failed (the set is then discarded), or None.
  Part commit();
  // Drops the temporaries; any earlier set stays as it was.
  void discard();

 private:
  std::string base_;
  std::vector<DbfFieldSpec> fields_;
  std::tm date_;
  int record_length_ = 1;
  Part open_failure_ = Part::None;
  std::unique_ptr<platform::AtomicOutput> shp_, shx_, dbf_;
  std::int32_t records_ = 0;
  std::int64_t offset_words_ = 50;  // where the next .shp record starts
  std::array<double, 4> box_{1.0e6, 1.0e6, -1.0e6, -1.0e6};

  std::string main_header(std::int64_t length_words, bool final_box) const;
};

}  // namespace zonetools
