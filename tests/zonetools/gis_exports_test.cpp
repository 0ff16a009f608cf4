// The zone tools on what planners' GIS exports look like: files written by
// GDAL's ogr2ogr (multipoint stations, UTF-8 names, deleted records, a .prj,
// coordinates never reprojected) and a dBASE header one byte off. Tests that
// need GDAL skip when it is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "platform/process.h"
#include "zone_project.h"

using namespace zonetools_test;

namespace {

bool have_gdal() { return std::system("command -v ogr2ogr >/dev/null 2>&1 && command -v ogrinfo >/dev/null 2>&1") == 0; }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ogr2ogr into a shapefile set; returns the path without ".shp".
std::string ogr2ogr(const std::string& out_stem, const std::string& in, const std::vector<std::string>& options) {
  std::vector<std::string> args = {"ogr2ogr", "-f", "ESRI Shapefile"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(out_stem + ".shp");
  args.push_back(in);
  EXPECT_EQ(platform::run_and_wait(args), 0) << "ogr2ogr " << in;
  return out_stem;
}

std::string from_geojson(const ZoneProject& p, const std::string& name, const std::string& geojson,
                         const std::vector<std::string>& options = {}) {
  const std::string in = p.path(name + ".geojson");
  std::ofstream(in) << geojson;
  return ogr2ogr(p.path("Inputs/" + name), in, options);
}

// Marks the records matching where deleted, as a GIS edit session does, and
// leaves them in the table (no repack).
void delete_records(const std::string& stem, const std::string& layer, const std::string& where) {
  ASSERT_EQ(platform::run_and_wait({"ogrinfo", "-q", "-oo", "AUTO_REPACK=NO", stem + ".shp", "-dialect", "SQLite",
                                    "-sql", "DELETE FROM " + layer + " WHERE " + where}),
            0);
}

bool valid_utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// ogrinfo's whole read of a set: its messages on standard error.
std::string ogrinfo_messages(const ZoneProject& p, const std::string& shp) {
  const std::string err = p.path("ogrinfo_err.txt");
  const std::string cmd = "ogrinfo -ro -al -q '" + shp + "' >/dev/null 2>'" + err + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return read_file(err);
}

std::string feature(const std::string& geometry, const std::string& properties) {
  return R"({"type": "Feature", "properties": {)" + properties + R"(}, "geometry": )" + geometry + "}";
}

std::string collection(const std::vector<std::string>& features) {
  std::string s = R"({"type": "FeatureCollection", "features": [)";
  for (std::size_t i = 0; i < features.size(); ++i) s += (i ? ",\n" : "\n") + features[i];
  return s + "]}";
}

// Names in UTF-8 whose last character that would fit a column of 20 (the
// station table) or 18 (the District table) does so only in part.
const char* kStationName = "Estaci\xC3\xB3n G\xC3\xBC" "emes  \xC3\x91u\xC3\xB1oa";
const char* kDistrictName = "Estaci\xC3\xB3n G\xC3\xBC" "emes\xC3\x91u\xC3\xB1oa";
const char* kKanjiName = "A\xE5\x8C\x97\xE5\x8C\xBA\xE3\x81\xAE\xE4\xB8\xAD\xE5\xBF\x83\xE9\x83\xA8\xE9\xA7\x85";

std::string station(const std::string& geometry, int id, int seq, const std::string& name) {
  return feature(geometry, R"("TARVOTYPE": 1, "STATIONID": )" + std::to_string(id) + R"(, "STATIONSEQ": )" +
                               std::to_string(seq) + R"(, "STATION": ")" + name + R"(", "STOP_ID1": "S)" +
                               std::to_string(id) + "\"");
}

}  // namespace

// Multipoint stations with UTF-8 names longer than their columns; a record a
// GIS marked deleted is no station.
TEST(GisExports, MultiPointStationsWithUtf8NamesAndADeletedRecord) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogr2ogr, ogrinfo) not installed";
  ZoneProject p;
  const std::string stem =
      from_geojson(p, "Stations",
                   collection({station(R"({"type": "MultiPoint", "coordinates": [[-121.50, 38.58]]})", 101, 1, kStationName),
                               station(R"({"type": "MultiPoint", "coordinates": [[-121.45, 38.60]]})", 102, 2, "Gone"),
                               station(R"({"type": "MultiPoint", "coordinates": [[-121.40, 38.62]]})", 103, 3, "East")}),
                   {"-lco", "ENCODING=UTF-8"});
  delete_records(stem, "Stations", "STATIONID = 102");
  p.env["TARVOStationOnly"] = "Y";
  ASSERT_EQ(p.run("CATCHMAP"), 0) << p.boxes();
  EXPECT_EQ(p.last_message("Catchmap.log"), "Catchmap Successful");
  EXPECT_TRUE(has(read_file(p.path("Logfiles/Catchmap.log")),
                  "Skipped 1 record(s) marked deleted in " + stem + ".dbf"));
  const auto table = read_lines(p.path("OutputData/StationData.ASC"));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].size(), 394u);
  EXPECT_EQ(table[0].substr(10, 20), "         -121.500000");
  // "Estación Güemes  " is 19 bytes: the 2-byte "Ñ" is left out whole.
  EXPECT_EQ(table[0].substr(50, 20), "Estaci\xC3\xB3n G\xC3\xBC" "emes   ");
  EXPECT_TRUE(valid_utf8(table[0])) << table[0];
  EXPECT_EQ(table[1].substr(50, 4), "East");

  // A multipoint of two points has no one location: the run ends naming it.
  const std::string before = read_file(p.path("OutputData/StationData.ASC"));
  from_geojson(p, "Stations",
               collection({station(R"({"type": "MultiPoint", "coordinates": [[-121.50, 38.58]]})", 101, 1, "A"),
                           station(R"({"type": "MultiPoint", "coordinates": [[-121.4, 38.6], [-121.3, 38.7]]})",
                                   102, 2, "Both")}),
               {"-overwrite"});
  EXPECT_EQ(p.run("CATCHMAP"), 1);
  EXPECT_TRUE(has(p.boxes(), "Error: Shape record 2 of " + stem + ".shp is a multipoint of 2 points")) << p.boxes();
  EXPECT_EQ(read_file(p.path("OutputData/StationData.ASC")), before);
}

// Zones never reprojected (state-plane feet) and stations on a local grid end
// the run with a message naming the file, before any output is replaced.
TEST(GisExports, CoordinatesThatAreNotDegreesNameTheFile) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogr2ogr, ogrinfo) not installed";
  ZoneProject p;
  write_tracts(p.path("Inputs/Tracts"), {tract_at(-121.50, 38.58), tract_at(-121.46, 38.60)});
  const std::string feet =
      ogr2ogr(p.path("Inputs/TractsFeet"), p.path("Inputs/Tracts.shp"), {"-s_srs", "EPSG:4326", "-t_srs", "EPSG:2226"});
  p.env["TARVOZoneFile1"] = feet + ".shp";
  EXPECT_EQ(p.run("CATCHMAP"), 1);
  EXPECT_TRUE(has(p.boxes(), "Error: " + feet + ".shp holds coordinates that are not longitude/latitude degrees"))
      << p.boxes();
  EXPECT_TRUE(has(p.boxes(), "reproject the file, for example with ogr2ogr -t_srs EPSG:4326")) << p.boxes();
  EXPECT_FALSE(exists(p.district_shape() + ".shp"));

  const std::string grid = from_geojson(
      p, "Grid", collection({station(R"({"type": "Point", "coordinates": [5120.0, 880.0]})", 1, 1, "Local")}));
  p.env["TARVOStationFile"] = grid + ".shp";
  p.env["TARVOStationOnly"] = "Y";
  const std::string stations = read_file(p.path("OutputData/StationData.ASC"));
  EXPECT_EQ(p.run("CATCHMAP"), 1);
  EXPECT_TRUE(has(p.boxes(), "Error: " + grid + ".shp holds coordinates that are not longitude/latitude degrees"))
      << p.boxes();
  EXPECT_EQ(read_file(p.path("OutputData/StationData.ASC")), stations);
}

// The district-zone set is what the planner opens next in a GIS: it carries
// the census zones' .prj and reads back through GDAL without a warning.
TEST(GisExports, DistrictZonesCarryTheProjectionAndReadCleanlyInGdal) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogr2ogr, ogrinfo) not installed";
  ZoneProject p;
  TractRow second = tract_at(-121.46, 38.60);
  second.tract = "000200";
  write_tracts(p.path("Inputs/Hand"), {tract_at(-121.50, 38.58), second});
  const std::string tracts = ogr2ogr(p.path("Inputs/Tracts"), p.path("Inputs/Hand.shp"), {"-a_srs", "EPSG:4269"});
  ASSERT_TRUE(exists(tracts + ".prj"));
  ASSERT_EQ(p.run("CATCHMAP"), 0) << p.boxes();
  EXPECT_EQ(read_file(p.district_shape() + ".prj"), read_file(tracts + ".prj"));
  const std::string messages = ogrinfo_messages(p, p.district_shape() + ".shp");
  EXPECT_EQ(messages, "") << messages;
  FILE* info = ::popen(("ogrinfo -ro -so -al '" + p.district_shape() + ".shp' 2>&1").c_str(), "r");
  ASSERT_NE(info, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, info)) out += buf;
  ::pclose(info);
  EXPECT_TRUE(has(out, "NAD83")) << out;
  EXPECT_TRUE(has(out, "Feature Count: 2")) << out;

  // AREATAB reads that set back into the District table.
  ASSERT_EQ(p.run("AREATAB"), 0) << p.boxes();
  EXPECT_EQ(read_lines(p.path("Inputs/TR_District.ASC")).size(), 2u);
}

// District names in UTF-8 longer than the table's 18 columns, and a zone a
// GIS marked deleted.
TEST(GisExports, DistrictTableFromAGisEditedSet) {
  if (!have_gdal()) GTEST_SKIP() << "GDAL (ogr2ogr, ogrinfo) not installed";
  ZoneProject p;
  auto zone = [](double x, const std::string& key, int district, const std::string& name) {
    const std::string ring = "[[" + std::to_string(x) + ", 38.5], [" + std::to_string(x + 0.01) + ", 38.5], [" +
                             std::to_string(x + 0.01) + ", 38.51], [" + std::to_string(x) + ", 38.5]]";
    return feature(R"({"type": "Polygon", "coordinates": [)" + ring + "]}",
                   R"("ST-CO-TAZ": ")" + key + R"(", "DISTRICT": )" + std::to_string(district) +
                       R"(, "DIST_NAME": ")" + name + "\"");
  };
  const std::string stem = from_geojson(
      p, "Districts",
      collection({zone(-121.50, "06067000100", 1, kDistrictName), zone(-121.49, "06067000200", 2, "Old"),
                  zone(-121.48, "06067000300", 3, kKanjiName)}),
      {"-lco", "ENCODING=UTF-8"});
  delete_records(stem, "Districts", "DISTRICT = 2");
  p.env["TARVODistrictZone"] = stem + ".shp";
  ASSERT_EQ(p.run("AREATAB"), 0) << p.boxes();
  EXPECT_TRUE(has(read_file(p.path("Logfiles/Areatab.log")), "Skipped 1 record(s) marked deleted in " + stem + ".dbf"));
  const auto table = read_lines(p.path("Inputs/TR_District.ASC"));
  ASSERT_EQ(table.size(), 2u);
  for (const auto& line : table) {
    EXPECT_EQ(line.size(), 95u);
    EXPECT_TRUE(valid_utf8(line)) << line;
  }
  // "Estación Güemes" is 17 bytes; "A" and five 3-byte characters are 16.
  EXPECT_EQ(table[0].substr(0, 33), "Estaci\xC3\xB3n G\xC3\xBC" "emes 06067000100   1");
  EXPECT_EQ(table[1].substr(0, 33), "A\xE5\x8C\x97\xE5\x8C\xBA\xE3\x81\xAE\xE4\xB8\xAD\xE5\xBF\x83  "
                                    "06067000300   3");
}

// A dBASE header length one byte off would shift every field: AREATAB refuses
// the file and keeps the last District table.
TEST(GisExports, DbaseHeaderOneByteOffKeepsTheLastTable) {
  ZoneProject p;
  shapefile_test::write_shp(p.district_shape(), 5,
                            {{5, {{{-121.5, 38.5}, {-121.5, 38.51}, {-121.49, 38.51}, {-121.49, 38.5}, {-121.5, 38.5}}}}});
  shapefile_test::write_dbf(p.district_shape(), {{"ST-CO-TAZ", 'C', 12, 0}, {"DIST_NAME", 'C', 18, 0}},
                            {{"06067000100", "North"}});
  ASSERT_EQ(p.run("AREATAB"), 0) << p.boxes();
  const std::string good = read_file(p.path("Inputs/TR_District.ASC"));
  const std::string dbf = p.district_shape() + ".dbf";
  const std::vector<char> whole = shapefile_test::read_bytes(dbf);
  for (int delta : {1, -1}) {
    std::vector<char> b = whole;
    b[8] = static_cast<char>(b[8] + delta);  // header length 97, low byte
    shapefile_test::write_bytes(dbf, b);
    EXPECT_EQ(p.run("AREATAB"), 1) << delta;
    EXPECT_TRUE(has(p.boxes(), "Error: Corrupt dBASE ")) << p.boxes();
    EXPECT_TRUE(has(p.boxes(), dbf)) << p.boxes();
    EXPECT_NE(p.last_message("Areatab.log"), "Areatab Successful");
    EXPECT_EQ(read_file(p.path("Inputs/TR_District.ASC")), good) << delta;
  }
}
