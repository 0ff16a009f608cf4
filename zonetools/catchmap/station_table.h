// The station part of CATCHMAP: the station shapefile read into the station
// table, the table pair StationData (.DCT/.ASC) and the report's listing.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/shapefile/shapefile.h"
#include "common/shell.h"

namespace zonetools::catchmap {

inline constexpr int kMaxStations = 40000;
inline constexpr int kGroupWarnLimit = 248;   // above: the group box
inline constexpr int kGroupHardLimit = 250;   // above: the run ends
inline constexpr int kMaxNewStations = 260;
inline constexpr int kStationRecordLength = 394;

struct Station {
  float STATLONG = 0.0f;
  float STATLAT = 0.0f;
  std::int32_t STATID = 0;
  std::int32_t STATSEQN = 0;
  std::string STATNAME;   // 35
  std::string STATCODE;   // 9
  std::int16_t STATGRPI = 0;
  std::string STATGRPC;   // 6
  std::int32_t STATBRDS = 0;
  std::array<std::string, 4> STATGTF;  // 25 each
  std::int16_t STATTYPE = 0;
  std::int16_t STATNEWS = 0;
  std::array<float, 25> STATTM{};
  std::int32_t STATFZ = 0;
};

// The kept stations in reading order and the box around them.
struct STATIONDATA {
  std::vector<Station> stations;
  double max_lon = -999999.0, max_lat = -999999.0, min_lon = 999999.0, min_lat = 999999.0;
  double mid_lon = 0.0, mid_lat = 0.0;
  double box_miles = 0.0;  // corner-to-corner great-circle miles
  int unlocated = 0;       // stations without a location (common::has_location)
};

// Reads the station shapefile (slot 1) into the table: field renames, the
// TARVOTYPE filter, the old stop-id format test, the box. Ends the program
// with the tool's error box on too many stations, the old format or none.
void read_station_shapefile(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader,
                            const std::string& shape_base, STATIONDATA& data);

// Writing order: by sequence number, then reading order (the 20-character
// key of sequence and reading number, compared by bytes). Returns reading
// numbers from 1.
std::vector<int> station_write_order(const std::vector<Station>& stations);

// One 394-character table record, without the line end.
std::string station_record(const Station& s);
// One 248-character listing line.
std::string station_listing_line(int reading_number, const Station& s);
// The dictionary text (CR LF line ends).
std::string station_dictionary_text();

// Writes the report's station part and the table pair (the table under a
// temporary name, in place only when the limits pass), then runs the limit
// checks; ends the program when a limit is passed.
void write_station_table(common::SHELLGLOBALS& g, const STATIONDATA& data, const std::string& table_base,
                         std::ostream& report);

}  // namespace zonetools::catchmap
