// A small project for the zone tools: station and census-tract shapefiles
// written by the test, the environment the menu sets, and runs of the built
// programs with the console interface.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shape_fixtures.h"

namespace zonetools_test {

struct StationRow {
  double lon = 0.0, lat = 0.0;
  int type = 1;      // TARVOTYPE
  int id = 0;
  int seq = 0;
  std::string name;
  std::string stop1;
};

struct TractRow {
  double lon = 0.0, lat = 0.0;  // south-west corner of a square
  double size = 0.01;           // degrees
  std::string state = "06", county = "067", tract = "000100";
  std::string lsad, lsad_trans;
  std::string pop = "100", emp = "50";
};

TractRow tract_at(double lon, double lat);

// Near Sacramento: two stations 0.05 degrees apart.
std::vector<StationRow> default_stations();

void write_stations(const std::string& stem, const std::vector<StationRow>& rows);
void write_tracts(const std::string& stem, const std::vector<TractRow>& rows);

std::vector<std::string> read_lines(const std::string& path);
std::string read_file(const std::string& path);
bool exists(const std::string& path);
// The environment the menu sets for the programs, for a project folder d
// (with its trailing '/').
std::map<std::string, std::string> menu_env(const std::string& d);

class ZoneProject {
 public:
  ZoneProject();
  std::string path(const std::string& name) const { return dir_.path(name); }
  std::map<std::string, std::string> env;

  // Runs CATCHMAP or AREATAB as the menu does; returns the exit code.
  int run(const std::string& program, const std::string& answers = "");
  // The last log line's message text, from column 23, trailing blanks removed.
  std::string last_message(const std::string& log_name) const;
  // The boxes the console interface printed in the last run.
  std::string boxes() const { return read_file(path("err.txt")); }

  std::string district_shape() const { return path("Districts/TR_DistrictZone"); }

 private:
  shapefile_test::TempFolder dir_;
};

// Overwrites DISTRICT and DIST_NAME of a record of the district-zone
// attribute table, as a planner's GIS edit would.
void edit_district(const std::string& dbf_path, int record, int district, const std::string& name);

// Fields of the district-zone .dbf by name, per record.
std::vector<std::map<std::string, std::string>> read_dbf(const std::string& dbf_path);

}  // namespace zonetools_test
