// Step 6, the station locations: the station list (hold file) gathered from
// the planner's station inputs, the existing station shapefile and the GTFS
// test listings; the point shapefile written from a list; the editing in the
// outside GIS.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/shapefile/dbf_header.h"
#include "mainmenu/menu/menu.h"
#include "platform/files.h"

namespace tarvomenu::stations {

// The header line of a station list; the shapefile writer finds the columns
// by these names, in any order.
inline constexpr const char* kListHeader =
    "LATITUDE,LONGITUDE,STATIONSEQ,STATION,STAT_CODE,STAT_GRP,GRP_NAME,DAILYBOARD,STOP_ID1,STOP_ID2,STOP_ID3,"
    "STOP_ID4,TARVOTYPE,NEWSTATION,WALK_PEN,KNR_PEN,PNR_PEN,SAMEGTFX,DIFFGTFX,FAREZONE";
inline constexpr int kStationFields = 20;
inline constexpr std::size_t kMaxStopIds = 120000;       // stop_ids of the existing stations kept
inline constexpr std::size_t kMaxListingRecords = 300000;  // stop lines taken from the test listings

// One station's values; a list without a column leaves its default here.
struct StationValues {
  double LATITUDE = 0.0;
  double LONGITUDE = 0.0;
  std::int32_t STATIONSEQ = 0;
  std::string STATION;    // 35
  std::string STAT_CODE;  // 9
  std::int32_t STAT_GRP = 0;
  std::string GRP_NAME;  // 6
  std::int32_t DAILYBOARD = 0;
  std::array<std::string, 4> STOP_ID;  // 25 each
  std::int32_t TARVOTYPE = 1;
  std::int32_t NEWSTATION = 0;
  float WALK_PEN = 0.0f, KNR_PEN = 0.0f, PNR_PEN = 0.0f, SAMEGTFX = 0.0f, DIFFGTFX = 0.0f;
  std::int32_t FAREZONE = 0;
};

// --- attribute record formatting ---
using DbfField = common::shapefile::DbfFieldSpec;
// The station table's 20 fields in record order (273-byte records).
const std::vector<DbfField>& station_fields();
// Width and decimals of field k (1..100) of a table; a number outside the
// table's capacity is an internal error (std::logic_error naming the table).
int field_width(const std::vector<DbfField>& table, int k);
int field_decimals(const std::vector<DbfField>& table, int k);
// One field's text, exactly its width: a text left-aligned with a leading
// and a closing double quote taken off; an integer, or a real with the
// field's decimals, right-aligned; a number too wide is all asterisks.
std::string dbf_text_field(std::string_view text, int width);
std::string dbf_integer_field(std::int64_t value, int width);
std::string dbf_real_field(double value, int width, int decimals);
// The station's record: a blank deletion flag, then the 20 fields.
std::string station_record(const StationValues& v);
// The dBASE III header of the station table (with its 0x0D end).
std::string station_dbf_header(std::int32_t records, const std::tm& date);

// --- station list lines ---
// The hold-file line of an existing station (CR LF not included).
std::string hold_line(const StationValues& v);
// A text between double quotes, each double quote inside doubled.
std::string quoted(std::string_view text);

// --- the shapefile writer ---
enum class BuildOutcome {
  Written,     // the new set is in place, the previous one kept as the backup
  NoList,      // the list could not be read or is empty
  NoColumns,   // no LATITUDE or LONGITUDE column
  BadLine,     // a data line without a latitude or longitude
  NotWritten,  // a file could not be created or finished; the old set stays
};
// Builds the station shapefile (STATIONFILENAME3 + .shp/.shx/.dbf) from a
// station list; every failure has shown its box.
BuildOutcome build_station_shapefile(TARVOMENUGLOBALS& m, const std::string& list_path);
// The backup set of the station shapefile: the set as it was before the last rebuild.
std::string station_backup_base(const TARVOMENUGLOBALS& m);
// Puts the new files (each complete under its temporary name) in place of
// every file of the set base.*, which first becomes the one backup set
// backup_base.* (an earlier backup is dropped). The .shp goes last. False
// when a step fails: the set in place is then the one there before.
bool replace_station_set(const std::string& base, const std::string& backup_base,
                         const std::vector<platform::AtomicOutput*>& outputs);

// --- the existing station shapefile ---
// Appends a hold-file line (CR LF ended) for every kept station of the
// existing shapefile and collects the stop_ids it covers, sorted; false after
// its error box.
bool read_existing_stations(TARVOMENUGLOBALS& m, std::ostream& hold, std::vector<std::string>& stop_ids);

// --- the GTFS test listings ---
// The stop records (82 characters) of one test listing not yet covered by
// stop_ids (sorted, 25-character texts), appended to records; false when
// the record limit is passed.
bool read_test_listing(std::istream& in, const std::vector<std::string>& stop_ids, std::vector<std::string>& records);
// The hold-file lines of the sorted, de-duplicated records.
std::vector<std::string> listing_lines(std::vector<std::string> records);

// --- editing in the outside GIS ---
// What the editing scripts name. Folders as the GIS sees them (the project
// folder ends with its separator).
struct StationScriptInputs {
  std::string project_folder;
  std::string menu_folder;
  int zone_kind = 0;  // 0 none, 1 the district-zone shapefile, 2 census zone shapefiles
  std::string district_zone_name;
  std::array<std::string, 3> taz_names;
  std::array<bool, 3> taz_found{};
};
// The folder the ArcGIS Pro template project's data lay in when it was made.
inline constexpr const char* kAprxTemplateDataFolder = "C:\\TARVO\\TemplateData\\Station";
StationScriptInputs station_script_inputs(const TARVOMENUGLOBALS& m);
// The lines of makemxd.py (ArcMap) and makeStationaprx.py (ArcGIS Pro).
std::vector<std::string> station_mxd_script(const StationScriptInputs& in);
std::vector<std::string> station_aprx_script(const StationScriptInputs& in);
// Empty when every path can stand in the scripts' raw string literals,
// else the path that cannot.
std::string unscriptable_path(const StationScriptInputs& in);
// Writes Scratch/makemxd.py (gis_kind 2) or Scratch/makeStationaprx.py
// (gis_kind 3), CR LF lines; false after an error box.
bool write_station_script(TARVOMENUGLOBALS& m, int gis_kind);
// What the planner changed in the GIS, from the hold-file lines of the
// stations before and after (a station is its sequence number and name).
struct StationChanges {
  int stations = 0, added = 0, moved = 0, removed = 0;
};
StationChanges compare_stations(const std::vector<std::string>& before, const std::vector<std::string>& after);
// The editing of the station shapefile; ends the step with the status refresh.
void station_editing(TARVOMENUGLOBALS& m);

}  // namespace tarvomenu::stations
