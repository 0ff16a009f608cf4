// YEARSCALE on damaged copies of a small project: every input, every kind of
// damage, and never the success line with records silently gone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>

#include "../support/damage_table.h"
#include "fixture.h"
#include "shape_fixtures.h"

namespace {

namespace dt = tarvo_test::damage;
using dt::Expect;
using dt::Kind;

const std::string Z1 = "170310000001", Z2 = "170310000002", Z3 = "170310000003";
// The sample project's names: the scenario tables sit side by side, so a
// table cut at a record boundary shows against its sibling.
const std::string kTable = "TR_Exist_Zone2ZoneEXST", kSibling = "TR_NoBuild_Zone2ZoneNOBL";

void write_project(const std::filesystem::path& dir) {
  growth_test::Project p;
  const std::vector<growth_test::ZoneRow> zones = {{Z1, 100, 100, 150, 100, 100, 120, 1, 41.9f, -87.6f, ""},
                                                  {Z2, 100, 100, 150, 100, 100, 120, 2, 41.8f, -87.7f, ""},
                                                  {Z3, 80, 90, 110, 50, 60, 70, 2, 41.7f, -87.8f, ""}};
  p.write_factors(zones);
  p.write_districts(zones);
  const std::vector<growth_test::PairRow> pairs = {growth_test::pair(Z1, Z2, 10, 10, 10),
                                                   growth_test::pair(Z2, Z1, 5, 5, 5),
                                                   growth_test::pair(Z3, Z1, 4, 6, 8),
                                                   growth_test::pair(Z3, Z2, 2, 2, 2)};
  p.write_binary_table(pairs, kTable);
  p.write_binary_table(pairs, kSibling);
  for (const auto& e : std::filesystem::directory_iterator(p.dir)) std::filesystem::copy(e.path(), dir / e.path().filename());
  // What the zone tools wrote the factor and district files from, or with:
  // the district-zone shapefile, a polygon per zone, and the auto equivalence
  // file, a line per zone with agency data. The district file is newer.
  std::vector<shapefile_test::TestShape> squares;
  std::vector<std::vector<std::string>> keys;
  std::string equiv;
  for (const auto& z : zones) {
    const double x = z.lon, y = z.lat;
    squares.push_back({5, {{{x, y}, {x, y + 0.01}, {x + 0.01, y + 0.01}, {x + 0.01, y}, {x, y}}}});
    keys.push_back({z.key});
    equiv += "\"" + z.key + "\",1         \r\n";
  }
  shapefile_test::write_shp((dir / "zones").string(), 5, squares);
  shapefile_test::write_dbf((dir / "zones").string(), {{"ST-CO-TAZ", 'C', 12, 0}}, keys);
  dt::write_all(dir / "equiv.csv", equiv);
  std::filesystem::last_write_time(dir / "districts.asc", std::filesystem::file_time_type::clock::now() +
                                                              std::chrono::seconds(1));
  // Names relative to the project, so each copy reads its own files.
  dt::write_all(dir / "grow.ctl",
                "GeographyType=TZ\r\nFactorFilename=factors.asc\r\nInputZone2ZoneFilename=" + kTable +
                    ".asc\r\nOutputZone2ZoneFilename=grown.asc\r\nHomeDistrictFilename=districts.asc\r\n"
                    "WorkDistrictFilename=districts.asc\r\nBalance=Attractions\r\nPrintfile=grow.prn\r\n"
                    "RunYearOption= 4\r\n");
}

dt::Outcome run(const std::filesystem::path& dir) {
  // The menu's names of the zone tools' files, which the run holds its inputs to.
  const std::string d = dir.string() + "/";
  return dt::run_in(dir,
                    "TARVO_UI=console TARVOLogfileDirectory='" + d + "' TARVODistrictFile='" + d +
                        "districts.asc' TARVODistrictZone='" + d + "zones' TARVOOutFactorFilename='" + d +
                        "factors.asc' TARVOEquivFile='" + d + "equiv.csv' '" TARVO_PROGRAM_DIR "/YEARSCALE' grow.ctl",
                    {"yearscale.log"});
}

}  // namespace

TEST(YearscaleDamage, EveryInputEveryKind) {
  dt::Program prog;
  prog.write_project = write_project;
  prog.run = run;
  prog.outputs = {"grown.asc", "grown.bin", "grown.dcb", "grownSTOPList.txt", "grownTRIPList.txt", "grow.prn"};

  dt::Input control{"grow.ctl"};
  control.number_line = 9;  // RunYearOption= 4
  control.number_col = 15;
  control.number_width = 2;
  control.out_of_range = "9";
  // The year is taken as the nearest of 1-4, as the control file's rules
  // say, but never without a word in the log.
  control.expect = {{Kind::out_of_range, Expect::warn},
                    // Keys are read by name: a file cut at a line end lacks
                    // later keys, of which the output name is the one required.
                    {Kind::cut_boundary, Expect::error},
                    // Its last line without its end, as an editor leaves it, is whole.
                    {Kind::unended, Expect::same}};
  control.warning = {{Kind::out_of_range, "RunYearOption=9"}};
  const auto replace = [](std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  control.rows = {
      // An output that cannot be created says why, after the name.
      {"output_under_a_file",
       [&](const std::string& s, const std::filesystem::path&) {
         return replace(s, "OutputZone2ZoneFilename=grown.asc", "OutputZone2ZoneFilename=factors.asc/grown.asc");
       },
       Expect::error, "factors.asc/grown.asc: not a directory"},
      // A name longer than the run keeps would be cut and then not found.
      {"path_over_600",
       [&](const std::string& s, const std::filesystem::path&) {
         return replace(s, "FactorFilename=factors.asc", "FactorFilename=" + std::string(590, 'd') + "/factors.asc");
       },
       Expect::error, "longer than 600 characters"}};

  dt::Input factors{"factors.asc"};
  factors.number_line = 2;
  factors.number_col = 13;
  factors.number_width = 14;
  factors.out_of_range = "-5.00000";
  // Cut at a line end, the file holds the first zones of the auto
  // equivalence file written with it: refused, where zones simply missing
  // would be grown by the catch-all zone with a warning.

  // A zone given again is summed, as the factor table's rules say, and told.
  factors.rows = {{"repeated_zone",
                   [](const std::string& s, const std::filesystem::path&) {
                     return dt::with_line_again(s, 2, [](std::string& l) { l.replace(12, 14, "      50.00000"); });
                   },
                   Expect::warn, "give a zone again (first: " + Z2 + " on lines 2 and 4)"}};

  dt::Input districts{"districts.asc"};
  districts.number_line = 2;
  districts.number_col = 31;
  districts.number_width = 3;
  // Cut at a line end, it holds fewer lines than the district-zone shapefile
  // it was converted from has zones; empty, it holds no district at all.
  // A zone's line given again changes nothing; given again with another
  // district it has no one district, and is refused as the model refuses it.
  districts.expect = {{Kind::twice, Expect::same}};
  districts.rows = {{"zone_in_two_districts",
                     [](const std::string& s, const std::filesystem::path&) {
                       return dt::with_line_again(s, 2, [](std::string& l) { l.replace(30, 3, "  3"); });
                     },
                     Expect::error, "lines 2 and 4 both give zone " + Z2 + " in districts 2 and 3"},
                    {"zone_in_two_places",
                     [](const std::string& s, const std::filesystem::path&) {
                       return dt::with_line_again(
                           s, 1, [](std::string& l) { l.replace(33, 20, "           41.500000"); }, true);
                     },
                     Expect::error, "lines 1 and 2 both give zone " + Z1 + " with different places or clone zones"}};

  dt::Input placeholder{kTable + ".asc"};
  // Only its first 20 bytes are read: the tag of the binary form.
  placeholder.expect = {{Kind::cut_boundary, Expect::same}, {Kind::overlong, Expect::same}};

  dt::Input table{kTable + ".bin", dt::Format::binary, 1756};
  table.rows = {
      // Bytes that are no records name no zone of the project: refused, not
      // grown under the catch-all zone.
      {"random_bytes",
       [](const std::string& s, const std::filesystem::path&) {
         std::string d(s.size(), '\0');
         unsigned x = 12345;
         for (char& c : d) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
         return d;
       },
       Expect::error, "neither in the factor file nor in the district file"},
      // The last record names the first one's pair again: the later wins, as
      // the table's rules say, and is told.
      {"repeated_pair",
       [](const std::string& s, const std::filesystem::path&) {
         std::string d = s;
         d.replace(d.size() - 1756 + 8, 28, s.substr(8, 28));
         return d;
       },
       Expect::warn, "give a zone pair again (first: " + Z1 + " to " + Z2 + " again at record 4)"}};
  dt::Input dictionary{kTable + ".dcb"};
  // The lists are copied beside the grown table as they are; their reader,
  // the model, checks them against the stop and trip numbers of the records.
  dt::Input stops{kTable + "STOPList.txt"};
  stops.not_checked = {Kind::empty, Kind::cut_mid_line, Kind::cut_boundary};
  dt::Input trips = stops;
  trips.file = kTable + "TRIPList.txt";
  prog.inputs = {control, factors, districts, placeholder, table, dictionary, stops, trips};
  const int cells = dt::run_table(prog, "yearscale");
  EXPECT_GT(cells, 0);
}
