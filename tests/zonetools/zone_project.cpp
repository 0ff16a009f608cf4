/*
 * Builds a small project folder on disk, runs a built zone program in it through the shell, and
 * reads back what the program left there. The ZoneProject constructor makes the folders, the
 * environment and the station layer; a test can then add tracts, change env and call run, after
 * which the log, the captured output and the district table are there to read. Table access goes
 * through layout, which finds each field's place from the file's own header, so edit_district and
 * read_dbf need no fixed offsets.
 */
#include "zone_project.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zonetools_test {

using shapefile_test::Ring;
using shapefile_test::TestField;
using shapefile_test::TestShape;

TractRow tract_at(double lon, double lat) {
  TractRow t;
  t.lon = lon;
  t.lat = lat;
  return t;
}

std::vector<StationRow> default_stations() {
  return {{-121.50, 38.58, 1, 101, 2, "Downtown", "S1"}, {-121.45, 38.60, 2, 102, 1, "Midtown", "S2"}};
}

// A shapefile pairs geometry and attributes by position, so each row adds its shape and its table
// cells in the same pass. The cells must follow the order of the field list below. Type 1 is a
// point, held here as a ring of one vertex.
void write_stations(const std::string& stem, const std::vector<StationRow>& rows) {
  std::vector<TestShape> shapes;
  std::vector<std::vector<std::string>> table;
  for (const auto& r : rows) {
    shapes.push_back({1, {Ring{{r.lon, r.lat}}}});
    table.push_back({std::to_string(r.type), std::to_string(r.id), std::to_string(r.seq), r.name, r.stop1});
  }
  shapefile_test::write_shp(stem, 1, shapes);
  shapefile_test::write_dbf(stem,
                            {{"TARVOTYPE", 'N', 4, 0},
                             {"STATIONID", 'N', 8, 0},
                             {"STATIONSEQ", 'N', 6, 0},
                             {"STATION", 'C', 30, 0},
                             {"STOP_ID1", 'C', 25, 0}},
                            table);
}

void write_tracts(const std::string& stem, const std::vector<TractRow>& rows) {
  std::vector<TestShape> shapes;
  std::vector<std::vector<std::string>> table;
  for (const auto& r : rows) {
    const double x = r.lon, y = r.lat, s = r.size;
    // The ring runs clockwise from the south-west corner, the direction shapefiles use for an
    // outer ring, and repeats its first vertex to close. A row at -121.50, 38.58 with size 0.01
    // reaches -121.49, 38.59.
    shapes.push_back({5, {Ring{{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}, {x, y}}}});
    table.push_back({r.state, r.county, r.tract, r.lsad, r.lsad_trans, r.pop, r.emp});
  }
  shapefile_test::write_shp(stem, 5, shapes);
  shapefile_test::write_dbf(stem,
                            {{"STATE", 'C', 2, 0},
                             {"COUNTY", 'C', 3, 0},
                             {"TRACT", 'C', 6, 0},
                             {"LSAD", 'C', 2, 0},
                             {"LSAD_TRANS", 'C', 6, 0},
                             {"POP2000", 'N', 10, 0},
                             {"EMP2000", 'N', 10, 0}},
                            table);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the carriage return of a CRLF line in place, so it is dropped here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

std::map<std::string, std::string> menu_env(const std::string& d) {
  return {{"TARVOLogfileDirectory", d + "Logfiles/"},
          {"TARVOReportDirectory", d + "Reports/"},
          {"TARVOStationFile", d + "Inputs/Stations.shp"},
          {"TARVOZoneFile1", d + "Inputs/Tracts.shp"},
          {"TARVOZoneFile2", ""},
          {"TARVOZoneFile3", ""},
          {"TARVOGeographyType", "TR"},
          {"TARVOStateID1", "06"},
          {"TARVOStateID2", "0"},
          {"TARVOStateID3", "0"},
          {"TARVOZoneDataFile", d + "OutputData/TR_ZoneData.asc"},
          {"TARVOStationDataFile", d + "OutputData/StationData.asc"},
          {"TARVODistrictZone", d + "Districts/TR_DistrictZone.shp"},
          {"TARVODistrictFile", d + "Inputs/TR_District.asc"},
          {"TARVOStationOnly", "N"}};
}

// The folders must exist before the station files are written into Inputs. No tract layer is
// written, so a test whose program reads Inputs/Tracts.shp has to call write_tracts first.
ZoneProject::ZoneProject() {
  for (const char* f : {"Inputs", "Logfiles", "Reports", "OutputData", "Districts"})
    std::filesystem::create_directories(path(f));
  env = menu_env(path(""));
  write_stations(path("Inputs/Stations"), default_stations());
}

int ZoneProject::run(const std::string& program, const std::string& answers) {
  // Values are wrapped in single quotes for the shell, so none of them may contain one. The cd
  // puts out.txt and err.txt in the project folder, where each run replaces them.
  std::string cmd = "cd '" + path("") + "' && env TARVO_UI=console TARVO_UI_ANSWERS='" + answers + "'";
  for (const auto& [k, v] : env) cmd += " " + k + "='" + v + "'";
  cmd += " '" TARVO_PROGRAM_DIR "/" + program + "' ' ' </dev/null >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  // A sanitizer report in the program counts as a failed run.
  const std::string err = read_file(path("err.txt"));
  if (err.find("runtime error:") != std::string::npos || err.find("Sanitizer") != std::string::npos) return -2;
  // Exit codes are 0 to 255, so neither -1, for a shell that did not exit normally, nor -2 can be
  // taken for one.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ZoneProject::last_message(const std::string& log_name) const {
  const auto lines = read_lines(path("Logfiles/" + log_name));
  if (lines.empty() || lines.back().size() < 23) return "";
  std::string text = lines.back().substr(22);
  // For text that is all blanks the search gives npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

namespace {
struct DbfLayout {
  int header = 0, record = 0, count = 0;
  std::vector<std::pair<std::string, std::pair<int, int>>> fields;  // name, offset, width
};

DbfLayout layout(const std::string& bytes) {
  auto le = [&](std::size_t at, int n) {
    int v = 0;
    // Little-endian, taken from the highest byte down: bytes 193 and 1 give 1 * 256 + 193 = 449.
    for (int i = n - 1; i >= 0; --i) v = v * 256 + static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  DbfLayout d;
  d.count = le(4, 4);
  d.header = le(8, 2);
  d.record = le(10, 2);
  // Byte 0 of a record is its deletion flag, so fields start at 1; widths 4 and 8 put the first
  // three at 1, 5 and 13.
  int offset = 1;
  for (std::size_t at = 32; at + 32 <= bytes.size() && bytes[at] != '\x0D'; at += 32) {
    std::string name = bytes.substr(at, 11);
    name = name.substr(0, name.find('\0'));
    const int width = static_cast<unsigned char>(bytes[at + 16]);
    d.fields.push_back({name, {offset, width}});
    offset += width;
  }
  return d;
}
}  // namespace

// Records count from 1 here, but from 0 in the rows read_dbf returns.
void edit_district(const std::string& dbf_path, int record, int district, const std::string& name) {
  std::string bytes = read_file(dbf_path);
  const DbfLayout d = layout(bytes);
  for (const auto& [field, place] : d.fields) {
    std::string value;
    if (field == "DISTRICT") {
      value = std::to_string(district);
      // Numbers are right-aligned. The district must not have more digits than the field is wide,
      // or the unsigned subtraction wraps.
      value = std::string(static_cast<std::size_t>(place.second) - value.size(), ' ') + value;
    } else if (field == "DIST_NAME") {
      value = name;
      value.resize(static_cast<std::size_t>(place.second), ' ');
    } else {
      continue;
    }
    // The new value is exactly as long as the field, so no later byte moves and the header stays
    // true.
    bytes.replace(static_cast<std::size_t>(d.header + (record - 1) * d.record + place.first), value.size(), value);
  }
  std::ofstream(dbf_path, std::ios::binary) << bytes;
}

// Values keep their blank padding, and the deletion flag is not looked at, so records marked
// deleted are returned too.
std::vector<std::map<std::string, std::string>> read_dbf(const std::string& dbf_path) {
  const std::string bytes = read_file(dbf_path);
  const DbfLayout d = layout(bytes);
  std::vector<std::map<std::string, std::string>> rows;
  for (int r = 0; r < d.count; ++r) {
    std::map<std::string, std::string> row;
    for (const auto& [field, place] : d.fields)
      row[field] = bytes.substr(static_cast<std::size_t>(d.header + r * d.record + place.first),
                                static_cast<std::size_t>(place.second));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace zonetools_test
