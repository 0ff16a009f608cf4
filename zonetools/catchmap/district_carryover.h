// The planner's earlier districts, carried over by zone key into the new
// district-zone shapefile: from the District table when it holds rows,
// otherwise from the earlier shapefile's attribute table.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/shapefile/shapefile.h"
#include "common/shell.h"

namespace zonetools::catchmap {

inline constexpr int kMaxPreexistingDistricts = 30000;

struct DistrictRow {
  std::string DISTRECNAME;   // 18
  std::int16_t DISTRECDIST = 0;
  std::string DISTRECCLONE;  // 12
};

struct PREEXISTINGDISTRICTS {
  std::vector<DistrictRow> rows;        // row r: element r - 1
  std::vector<std::string> DISTRECID;   // sorted: key (12) + 8 blanks
  std::vector<std::int32_t> DISTRECLOC; // row number of each sorted entry
  bool table_opened = false;
};

// Loads the rows and writes the summary to the report. district_file is the
// District table's name as given; district_zone_base the shapefile without
// ".shp". Ends the program on more than the limit of rows.
void load_preexisting_districts(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader,
                                const std::string& district_file, const std::string& district_zone_base,
                                std::ostream& report, PREEXISTINGDISTRICTS& d);

// The row for a zone key (compared exactly on 12 characters); of several rows
// with the key, the first read.
const DistrictRow* lookup_district(const PREEXISTINGDISTRICTS& d, const std::string& key);

}  // namespace zonetools::catchmap
