// The zone half's outputs: the zone table pair ZoneData (.DCT/.ASC) and the
// district-zone shapefile, one record each per kept zone, in the same order.
// Both are written under temporary names and put in place together only
// when the run completes.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/shapefile/shapefile.h"
#include "common/shell.h"
#include "platform/files.h"
#include "zonetools/catchmap/catchmap_params.h"
#include "zonetools/catchmap/district_carryover.h"
#include "zonetools/shared/polygon_shapefile_writer.h"

namespace zonetools::catchmap {

inline constexpr int kZoneRecordLength = 130;
inline constexpr int kDistrictZoneRecordLength = 119;

// The run's states and their census file numbers.
struct StateList {
  std::vector<std::string> CTPP3FILESTATE;  // 2 characters each
  std::vector<std::int16_t> CTPP3FILENO;
};
StateList build_state_list(const CatchmapParams& p);
// File number of the last listed state with that code, else 0.
std::int16_t state_file_number(const StateList& states, const std::string& state);

// What the zone pass hands over for one kept zone.
struct ZoneValues {
  std::string FIPS;      // 8
  std::string TAZ2;      // 7
  std::int16_t CFN = 0;
  std::string AREA2, PCT1All2, PCT2All2, PCT6PNR2;  // 8 each, already formatted
  float YCOORD2 = 0.0f;
  float XCOORD2 = 0.0f;
  std::string key;       // ST-CO-TAZ, 12
  std::string ZoneType;  // 2
  float ZonePop = 0.0f;
  float ZoneEmp = 0.0f;
};

std::string zone_dictionary_text();
// One 130-character record, without the line end.
std::string zone_data_record(const ZoneValues& z);
std::vector<DbfFieldSpec> district_zone_fields();
// The 119-byte attribute record, deletion flag first; district 99 and blank
// clone and name when the zone has no earlier row.
std::string district_zone_dbf_record(const ZoneValues& z, const DistrictRow* earlier);

class ZoneOutputs {
 public:
  ZoneOutputs(std::string zone_table_base, std::string district_zone_base, const std::tm& date);
  // Creates the zone table pair (ends the program when it cannot).
  void open_tables(common::SHELLGLOBALS& g);
  // Creates the shapefile set (ends the program when it cannot).
  void open_shapefile(common::SHELLGLOBALS& g);

  void write(const ZoneValues& z, const common::shapefile::ShapeRecord& shape, const DistrictRow* earlier);

  // The census zone files' projection file (.prj), copied beside the
  // district-zone set on commit so that a GIS opens it in place; the first
  // one given is kept.
  void note_projection(const std::string& prj_path) {
    if (prj_source_.empty()) prj_source_ = prj_path;
  }

  std::int32_t records() const { return records_; }
  std::int32_t zones_without_state() const { return zones_without_state_; }

  // Puts the finished table pair and shapefile set in place, removing the
  // earlier set's spatial-index side files (ends the program on failure).
  void commit(common::SHELLGLOBALS& g);

 private:
  std::string table_base_;
  std::string shape_base_;
  std::tm date_;
  std::unique_ptr<platform::AtomicOutput> dct_, asc_;
  std::unique_ptr<PolygonShapefileWriter> shapes_;
  std::string prj_source_;
  std::int32_t records_ = 0;
  std::int32_t zones_without_state_ = 0;
};

}  // namespace zonetools::catchmap
