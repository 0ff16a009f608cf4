// CATCHMAP as the menu runs it: the environment, a single blank argument,
// the completion line last in the log, boxes answered through the console.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "zone_project.h"

using namespace zonetools_test;

namespace {

// Two zones near the stations, one with an alternate key; one dropped by
// LSAD, one far away, one just past the 25-mile reach.
std::vector<TractRow> tracts() {
  // The full run keeps near1, near2 and split, in this order, and the later tests rely on it: keys
  // 06067000100, 06067000200 and 06067A1.
  TractRow near1 = tract_at(-121.50, 38.58);
  TractRow near2 = tract_at(-121.46, 38.60);
  near2.tract = "000200";
  near2.lsad = "YY";
  TractRow dropped = tract_at(-121.48, 38.57);
  dropped.tract = "000300";
  // The mixed case matters: this spelling of the code must drop the zone too, while the YY of
  // near2 is kept and written out.
  dropped.lsad = "xX";
  TractRow far = tract_at(-118.0, 34.0);
  far.tract = "000400";
  TractRow beyond = tract_at(-121.45, 38.98);
  beyond.tract = "000500";
  TractRow split = tract_at(-121.44, 38.61);
  // Covers three things in one zone: the tract 0006 is filled up to 000600, the alternate code
  // replaces the tract in the key, giving 06067A1 without the leading blank, and the empty
  // population is written as 0.00.
  split.tract = "0006";
  split.lsad_trans = " A1";
  split.pop = "";
  return {near1, near2, dropped, far, beyond, split};
}

// Collects what the command writes to standard output; its error output arrives only if the
// command redirects it. The result is also empty when no shell could be started.
std::string shell_output(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Joins key, district and name of each record in file order. The padding stays, so expected values
// are written at full field width: 12, 3 and 18 characters.
std::vector<std::string> districts_of(const ZoneProject& p) {
  std::vector<std::string> out;
  for (auto& row : read_dbf(p.district_shape() + ".dbf"))
    out.push_back(row["ST-CO-TAZ"] + "|" + row["DISTRICT"] + "|" + row["DIST_NAME"]);
  return out;
}

// Looks for names starting with a dot in the folders the tools write to. All three folders must
// exist, since the directory iterator throws on one that does not.
void expect_no_temporaries(const ZoneProject& p) {
  for (const char* folder : {"OutputData", "Districts", "Inputs"})
    for (const auto& e : std::filesystem::directory_iterator(p.path(folder)))
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

}  // namespace

TEST(CatchmapProgram, StationOnlyWritesTheStationTableAndStops) {
  ZoneProject p;
  write_tracts(p.path("Inputs/Tracts"), tracts());
  p.env["TARVOStationOnly"] = "Y";
  p.env["TARVOStationDataFile"] = p.path("OutputData/StationData.ASC");
  ASSERT_EQ(p.run("CATCHMAP"), 0) << p.boxes();
  EXPECT_EQ(p.last_message("Catchmap.log"), "Catchmap Successful");
  const auto log = read_lines(p.path("Logfiles/Catchmap.log"));
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[0], "Started");
  // The log lines after the first carry a prefix of 22 characters before their text, which the
  // checks here skip.
  EXPECT_EQ(log[1].substr(22, 29), "Catchmap - v2.52 - 12/12/2022");
  // Finding the text at position 0 means the message starts with it. The blank after the path
  // shows that the name ends there, without an extension.
  EXPECT_EQ(log[3].substr(22).find("Reading station shape file: " + p.path("Inputs/Stations") + " "), 0u);

  const auto table = read_lines(p.path("OutputData/StationData.ASC"));
  ASSERT_EQ(table.size(), 2u);
  for (const auto& line : table) EXPECT_EQ(line.size(), 394u);
  // Sequence 1 (Midtown) is written before sequence 2.
  EXPECT_EQ(table[0].substr(50, 7), "Midtown");
  EXPECT_EQ(read_lines(p.path("OutputData/StationData.DCT")).size(), 44u);
  EXPECT_FALSE(exists(p.path("OutputData/TR_ZoneData.ASC")));
  // The project is new, so a zone file found here could only come from this run.
  EXPECT_FALSE(exists(p.district_shape() + ".shp"));
  EXPECT_FALSE(has(p.boxes(), "Question"));
  EXPECT_TRUE(has(read_file(p.path("Reports/Catchmap.prn")), "Station Listing"));
}

TEST(CatchmapProgram, FullRunKeepsZonesWithinReach) {
  ZoneProject p;
  write_tracts(p.path("Inputs/Tracts"), tracts());
  // The extension is given in capitals, yet the files are looked for below under the plain stem
  // with lower-case extensions.
  p.env["TARVODistrictZone"] = p.district_shape() + ".SHP";
  ASSERT_EQ(p.run("CATCHMAP"), 0) << p.boxes();
  EXPECT_EQ(p.last_message("Catchmap.log"), "Catchmap Successful");

  const auto zones = read_lines(p.path("OutputData/TR_ZoneData.ASC"));
  ASSERT_EQ(zones.size(), 3u) << read_file(p.path("Reports/Catchmap.prn"));
  for (const auto& z : zones) {
    EXPECT_EQ(z.size(), 130u);
    // The first 15 columns are compared with themselves; what this checks is that columns 15 to 17
    // hold a right-aligned 1.
    EXPECT_EQ(z.substr(0, 18), z.substr(0, 8) + z.substr(8, 7) + "  1");
    // Three values of eight characters, each 0.000000, stand side by side with no blank between
    // them.
    EXPECT_EQ(z.substr(28, 24), "0.0000000.0000000.000000");
  }
  EXPECT_EQ(zones[0].substr(0, 15), " 06067  000100 ");
  EXPECT_EQ(zones[0].substr(92, 14), "06067000100   ");
  // The key takes 12 columns and the LSAD code the two after it, so the YY of the second tract
  // follows the padded key.
  EXPECT_EQ(zones[1].substr(92, 14), "06067000200 YY");
  EXPECT_EQ(zones[2].substr(8, 7), "000600 ");
  EXPECT_EQ(zones[2].substr(92, 12), "06067A1     ");
  // Two amounts of 12 columns each fill the line from 106 to its end at 130.
  EXPECT_EQ(zones[0].substr(106, 24), "      100.00       50.00");
  EXPECT_EQ(zones[2].substr(106, 12), "        0.00");
  EXPECT_EQ(read_lines(p.path("OutputData/TR_ZoneData.DCT")).size(), 15u);

  const auto d = districts_of(p);
  ASSERT_EQ(d.size(), 3u);
  // With no earlier district information a zone starts in district 99 with a blank name.
  EXPECT_EQ(d[0], "06067000100 | 99|                  ");
  // The check with GDAL runs only where ogrinfo is installed; elsewhere the test passes without
  // it.
  if (std::system("command -v ogrinfo >/dev/null 2>&1") == 0) {
    const std::string info = shell_output("ogrinfo -ro -so -al '" + p.district_shape() + ".shp' 2>&1");
    EXPECT_TRUE(has(info, "Feature Count: 3")) << info;
    EXPECT_TRUE(has(info, "DIST_NAME: String (18.0)")) << info;
    // Every feature read back, with nothing for GDAL to warn about.
    const std::string messages =
        shell_output("ogrinfo -ro -al -q '" + p.district_shape() + ".shp' 2>&1 >/dev/null");
    // The redirections in the command work from left to right: errors go to the pipe first, then
    // normal output is discarded, so only warnings and errors remain to be compared.
    EXPECT_EQ(messages, "") << messages;
  }
  EXPECT_TRUE(has(read_file(p.path("Reports/Catchmap.prn")), "No Pre-existing District Information Found"));
  expect_no_temporaries(p);
}

TEST(CatchmapProgram, NoToTheQuestionKeepsTheZoneOutputs) {
  ZoneProject p;
  write_tracts(p.path("Inputs/Tracts"), tracts());
  ASSERT_EQ(p.run("CATCHMAP"), 0) << p.boxes();
  const std::string zones = read_file(p.path("OutputData/TR_ZoneData.ASC"));
  const std::string dbf = read_file(p.district_shape() + ".dbf");

  auto stations = default_stations();
  // The new name changes the station definitions, which brings up the question on the next run.
  stations[0].name = "Renamed";
  write_stations(p.path("Inputs/Stations"), stations);
  // Only one tract is left in the input, so a rebuild would shrink the zone table from three lines
  // to one. Unchanged bytes after "no" therefore prove that nothing was rebuilt.
  write_tracts(p.path("Inputs/Tracts"), {tracts()[0]});
  ASSERT_EQ(p.run("CATCHMAP", "no"), 0) << p.boxes();
  EXPECT_TRUE(has(p.boxes(), "Question: Station definitions have been updated.")) << p.boxes();
  EXPECT_EQ(p.last_message("Catchmap.log"), "Catchmap Successful");
  // "No" holds back only the zone outputs; the station table is already the new one.
  EXPECT_TRUE(has(read_file(p.path("OutputData/StationData.ASC")), "Renamed"));
  EXPECT_EQ(read_file(p.path("OutputData/TR_ZoneData.ASC")), zones);
  EXPECT_EQ(read_file(p.district_shape() + ".dbf"), dbf);

  // Yes rebuilds them from the one tract left.
  ASSERT_EQ(p.run("CATCHMAP", "yes"), 0) << p.boxes();
  EXPECT_EQ(read_lines(p.path("OutputData/TR_ZoneData.ASC")).size(), 1u);
  EXPECT_EQ(read_dbf(p.district_shape() + ".dbf").size(), 1u);
}

TEST(CatchmapProgram, DistrictCycleKeepsThePlannersDistricts) {
  ZoneProject p;
  write_tracts(p.path("Inputs/Tracts"), tracts());
  ASSERT_EQ(p.run("CATCHMAP"), 0) << p.boxes();
  const std::string dbf = p.district_shape() + ".dbf";
  // Records are counted from 1. Two zones share district 5 and only the first has a name, so the
  // blank name must survive next to the filled one.
  edit_district(dbf, 1, 5, "Downtown");
  edit_district(dbf, 2, 5, "");
  edit_district(dbf, 3, 7, "Airport");
  const std::vector<std::string> planned = {"06067000100 |  5|Downtown          ",
                                            "06067000200 |  5|                  ",
                                            "06067A1     |  7|Airport           "};

  // No District table yet: the edited shapefile itself carries the districts.
  ASSERT_EQ(p.run("CATCHMAP", "yes"), 0) << p.boxes();
  // A rebuild that lost the edits would show district 99 and blank names here, as on a first run.
  EXPECT_EQ(districts_of(p), planned);

  ASSERT_EQ(p.run("AREATAB"), 0) << p.boxes();
  EXPECT_EQ(p.last_message("Areatab.log"), "Areatab Successful");
  const auto table = read_lines(p.path("Inputs/TR_District.ASC"));
  ASSERT_EQ(table.size(), 3u);
  // The first 33 columns are name 18, key 12 and district 3, the part of the line that carries a
  // zone's district.
  EXPECT_EQ(table[0].substr(0, 33), "Downtown          06067000100   5");

  // The table wins over a later shapefile edit...
  edit_district(dbf, 1, 8, "Moved");
  ASSERT_EQ(p.run("CATCHMAP", "yes"), 0) << p.boxes();
  EXPECT_EQ(districts_of(p), planned);

  // ...unless it holds no rows: then the shapefile is read, and that is reported.
  edit_district(dbf, 1, 8, "Moved");
  // Cuts the table to zero bytes but leaves the file in place, which is a different case from the
  // missing table above. The edit had to be repeated first, because the run before rewrote the
  // shapefile with the planned districts.
  std::ofstream(p.path("Inputs/TR_District.ASC"), std::ios::trunc).close();
  ASSERT_EQ(p.run("CATCHMAP", "yes"), 0) << p.boxes();
  EXPECT_EQ(districts_of(p)[0], "06067000100 |  8|Moved             ");
  EXPECT_TRUE(has(read_file(p.path("Reports/Catchmap.prn")), "District table holds no rows"));
  EXPECT_TRUE(has(read_file(p.path("Logfiles/Catchmap.log")), "holds no rows"));
  expect_no_temporaries(p);

  // A name longer than its 18 columns would shift the zone key and district of
  // its line: the run stops at that line and the shapefile stays as it was.
  ASSERT_EQ(p.run("AREATAB"), 0) << p.boxes();
  // AREATAB has just filled the table again from the shapefile, so its lines are whole. The 18
  // inserted characters stretch the first from 95 to 113, the two numbers the message must give.
  std::string text = read_file(p.path("Inputs/TR_District.ASC"));
  text.insert(0, "Old Town Riverside");  // the first name becomes 26 characters
  // Binary mode keeps the line ends exactly as they were read, so the first line is the only one
  // that differs.
  std::ofstream(p.path("Inputs/TR_District.ASC"), std::ios::binary | std::ios::trunc) << text;
  const std::string before = read_file(dbf);
  EXPECT_EQ(p.run("CATCHMAP", "yes"), 1);
  EXPECT_TRUE(has(read_file(p.path("Logfiles/Catchmap.log")),
                  "line 1: 113 characters where a district record has 95"))
      << read_file(p.path("Logfiles/Catchmap.log"));
  EXPECT_EQ(read_file(dbf), before);
}

TEST(CatchmapProgram, StationFieldsOldNamesAndTypes) {
  // The older field names give the same table as the current ones; only
  // TARVOTYPE 1 to 8 enters it.
  const std::vector<std::vector<std::string>> rows = {
      {"1", "11", "2", "First", "A&1"}, {"0", "12", "1", "Zero", ""}, {"-1", "13", "1", "Minus", ""},
      {"9", "14", "1", "Nine", ""},     {"8", "15", "1", "Eight", ""}};
  std::vector<shapefile_test::TestShape> points;
  // Each attribute row gets its own point, 0.01 degrees apart, to keep the .shp and .dbf at the
  // same number of records.
  for (std::size_t i = 0; i < rows.size(); ++i) points.push_back({1, {{{-121.5 + 0.01 * i, 38.58}}}});
  std::string tables[2];
  // The flag picks the field names and also the slot for the result: 0 for the current names, 1
  // for the older ones. Each round has its own project, so the second table cannot be left over
  // from the first.
  for (int old = 0; old < 2; ++old) {
    ZoneProject p;
    p.env["TARVOStationOnly"] = "Y";
    shapefile_test::write_shp(p.path("Inputs/Stations"), 1, points);
    shapefile_test::write_dbf(p.path("Inputs/Stations"),
                              {{"TARVOTYPE", 'N', 4, 0},
                               {old ? "ID" : "STATIONID", 'N', 8, 0},
                               {old ? "STATION_SE" : "stationseq", 'N', 6, 0},
                               {"STATION", 'C', 30, 0},
                               {old ? "GTFS_STOPI" : "STOP_ID1", 'C', 25, 0}},
                              rows);
    ASSERT_EQ(p.run("CATCHMAP"), 0) << p.boxes();
    tables[old] = read_file(p.path("OutputData/StationData.ASC"));
  }
  EXPECT_EQ(tables[0], tables[1]);
  // A record is 394 columns and a two-byte line end, 396 in all. Of the types 1, 0, -1, 9 and 8
  // only the first and last stay, hence two records. Stopping here on a wrong size also keeps the
  // offsets below inside the text.
  ASSERT_EQ(tables[0].size(), 2u * 396u);
  EXPECT_EQ(tables[0].substr(0, 10), "        15");   // sequence 1 before 2
  // Station 11 has sequence 2 and so is the second record; its stop id starts at column 288.
  EXPECT_EQ(tables[0].substr(396 + 288, 3), "A&1");
}

TEST(CatchmapProgram, StationErrorsKeepTheLastTable) {
  ZoneProject p;
  p.env["TARVOStationOnly"] = "Y";
  ASSERT_EQ(p.run("CATCHMAP"), 0) << p.boxes();
  const std::string good = read_file(p.path("OutputData/StationData.ASC"));
  const std::string good_report = read_file(p.path("Reports/Catchmap.prn"));
  // A report that is nearly empty would make the later comparison with it worthless.
  ASSERT_GT(good_report.size(), 30u);

  struct Case {
    const char* what;
    std::vector<shapefile_test::TestField> fields;
    std::vector<std::string> row;
    const char* box;
  };
  // A file without the TARVOTYPE field ends with the same message as one whose types are all out
  // of range. In the stop id case the ten characters fill a field of width 10 and contain no
  // ampersand. Group 251 is the first to be refused, as the run with 250 at the end shows.
  const Case cases[] = {
      {"no kept station", {{"TARVOTYPE", 'N', 4, 0}}, {"9"}, "Error: No Stations Found with TARVOTYPE>0."},
      {"no TARVOTYPE field", {{"STATION", 'C', 8, 0}}, {"A"}, "Error: No Stations Found with TARVOTYPE>0."},
      {"old 10-wide stop id", {{"TARVOTYPE", 'N', 4, 0}, {"STOP_ID1", 'C', 10, 0}}, {"1", "ABCDEFGHIJ"},
       "Error: ***Warning: The station file may be configured using the old 10 character format."},
      {"group above 250", {{"TARVOTYPE", 'N', 4, 0}, {"STAT_GRP", 'N', 4, 0}}, {"1", "251"},
       "Error: Highest station group,    251, exceeds limit of    248."},
  };
  for (const Case& c : cases) {
    // The default points are replaced by a single one, since each case has a single attribute row.
    shapefile_test::write_shp(p.path("Inputs/Stations"), 1, {{1, {{{-121.5, 38.58}}}}});
    shapefile_test::write_dbf(p.path("Inputs/Stations"), c.fields, {c.row});
    EXPECT_EQ(p.run("CATCHMAP"), 1) << c.what;
    EXPECT_TRUE(has(p.boxes(), c.box)) << c.what << "\n" << p.boxes();
    // The last log line differs between the cases, so only the absence of the success line is
    // checked.
    EXPECT_NE(p.last_message("Catchmap.log"), "Catchmap Successful") << c.what;
    EXPECT_EQ(read_file(p.path("OutputData/StationData.ASC")), good) << c.what;
    // The last complete report stays, and the reason is in the log.
    EXPECT_EQ(read_file(p.path("Reports/Catchmap.prn")), good_report) << c.what;
    EXPECT_TRUE(has(read_file(p.path("Logfiles/Catchmap.log")), " Error: ")) << c.what;
  }
  expect_no_temporaries(p);

  // A 10-wide id with its suffix after an ampersand, and group 250, pass.
  shapefile_test::write_dbf(p.path("Inputs/Stations"),
                            {{"TARVOTYPE", 'N', 4, 0}, {"STOP_ID1", 'C', 10, 0}, {"STAT_GRP", 'N', 4, 0}},
                            {{"1", "ABCDEFGH&J", "250"}});
  // The single point written for the last case still matches the one new attribute row. Group 250
  // succeeds but is still reported in a box.
  EXPECT_EQ(p.run("CATCHMAP"), 0) << p.boxes();
  EXPECT_TRUE(has(p.boxes(), "Highest station group,    250")) << p.boxes();
}

TEST(CatchmapProgram, ZoneErrorsAndWarnings) {
  struct Case {
    const char* what;
    std::vector<TractRow> zones;
    int exit_code;
    const char* box;
    const char* last;
    int kept;  // zones in the finished outputs, -1 when none are written
  };
  TractRow a = tract_at(-121.50, 38.58);
  TractRow b = a;
  // Only the position differs, and the key is built from the codes, so both zones get 06067000100.
  b.lon = -121.49;  // same tract code: a duplicate key
  TractRow other_state = a;
  other_state.state = "32";
  TractRow no_county = a;
  no_county.county = "";
  no_county.tract = "000900";
  TractRow far = tract_at(-118.0, 34.0);
  // An empty last message means that only the absence of the success line is checked. The zone
  // without a county is the one case that goes on: it is left out with a warning and the other
  // zone is written, so one is kept.
  const Case cases[] = {
      {"duplicate keys", {a, b}, 1, "Error: Error: Duplicate zone names found.", "", -1},
      {"zone of an unlisted state", {a, other_state}, 1,
       "Error: Census Geography includes     1 zone(s) without state code.", "Catchmap Failed", -1},
      {"no county code", {a, no_county}, 0,
       "Warning: Warning: Zone with no State or County FIPS code found.", "Catchmap Successful", 1},
      {"nothing within reach", {far}, 1, "Error: No zones found within 25 miles of a station", "", -1},
  };
  for (const Case& c : cases) {
    // Each case needs a new project: outputs of an earlier case would defeat the checks that no
    // zone file exists.
    ZoneProject p;
    write_tracts(p.path("Inputs/Tracts"), c.zones);
    EXPECT_EQ(p.run("CATCHMAP"), c.exit_code) << c.what << "\n" << p.boxes();
    EXPECT_TRUE(has(p.boxes(), c.box)) << c.what << "\n" << p.boxes();
    if (*c.last) EXPECT_EQ(p.last_message("Catchmap.log"), c.last) << c.what;
    else EXPECT_NE(p.last_message("Catchmap.log"), "Catchmap Successful") << c.what;
    if (c.kept < 0) {
      EXPECT_FALSE(exists(p.district_shape() + ".shp")) << c.what;
      EXPECT_FALSE(exists(p.path("OutputData/TR_ZoneData.ASC"))) << c.what;
    } else {
      EXPECT_EQ(read_dbf(p.district_shape() + ".dbf").size(), static_cast<std::size_t>(c.kept)) << c.what;
    }
    expect_no_temporaries(p);
  }
}

TEST(CatchmapProgram, TooManyEarlierDistrictRowsEndsBeforeAnyZoneIsWritten) {
  ZoneProject p;
  write_tracts(p.path("Inputs/Tracts"), tracts());
  {
    // The inner block closes the stream, so all rows are on disk before the program starts. 30001
    // is one row above the limit. Each row is 33 characters, just the name, key and district, and
    // all give the same zone the same district, so they do not contradict each other.
    std::ofstream table(p.path("Inputs/TR_District.ASC"), std::ios::binary);
    for (int i = 0; i < 30001; ++i) table << "Name              06067000100   1\r\n";
  }
  EXPECT_EQ(p.run("CATCHMAP"), 1);
  EXPECT_TRUE(has(p.boxes(), "Error: Too many districts in preexisting database.  Limit=   30000")) << p.boxes();
  EXPECT_FALSE(exists(p.district_shape() + ".shp"));
  EXPECT_FALSE(exists(p.path("OutputData/TR_ZoneData.ASC")));
  expect_no_temporaries(p);
}

TEST(CatchmapProgram, StationWithoutLocationReachesNoZone) {
  ZoneProject p;
  auto stations = default_stations();
  // A copy of the last default station, moved to 0, 0. Raising id and sequence by 100 keeps both
  // distinct from the original and sorts the copy behind the placed stations; the second copy goes
  // one further and comes last.
  StationRow lost = stations.back();
  lost.lon = 0.0;
  lost.lat = 0.0;
  lost.id += 100;
  lost.seq += 100;
  lost.name = "Unplaced";
  stations.push_back(lost);
  StationRow unknown = lost;  // a point without coordinates (NaN), as some exports write it
  // Only the longitude is missing here; the latitude stays a normal value, so one bad coordinate
  // has to be enough to leave the station without a place.
  unknown.lon = std::numeric_limits<double>::quiet_NaN();
  unknown.lat = 38.6;
  unknown.id += 1;
  unknown.seq += 1;
  unknown.name = "Unknown";
  stations.push_back(unknown);
  write_stations(p.path("Inputs/Stations"), stations);
  write_tracts(p.path("Inputs/Tracts"), tracts());
  p.env["TARVODistrictZone"] = p.district_shape() + ".SHP";
  ASSERT_EQ(p.run("CATCHMAP"), 0) << p.boxes();
  // The far and the beyond-reach zones stay out, as without the unplaced station.
  EXPECT_EQ(read_lines(p.path("OutputData/TR_ZoneData.ASC")).size(), 3u)
      << read_file(p.path("Reports/Catchmap.prn"));
  // Both stations are counted together, the one at 0, 0 and the one without a number, and the run
  // still succeeds.
  EXPECT_TRUE(has(read_file(p.path("Logfiles/Catchmap.log")),
                  "Warning: 2 station(s) without a location (coordinate 0 or none) reach no zone"));
  // In the table the missing coordinate is written as the 0 of "no location".
  const auto table = read_lines(p.path("OutputData/StationData.ASC"));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[3].substr(50, 7), "Unknown");
  // The two coordinates take 20 columns each after the 10 of the id. Both are 0, so the latitude
  // 38.6 is dropped along with the missing longitude.
  EXPECT_EQ(table[3].substr(10, 40), "            0.000000           0.000000 ");
}
