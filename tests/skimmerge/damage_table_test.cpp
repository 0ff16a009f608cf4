// LOSMERGE on damaged copies of a small project: every input, every kind of
// damage, and never the success line with pairs or skims silently gone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "common/listings/skim_counts.h"
#include "tests/skimmerge/project_fixture.h"
#include "tests/support/damage_table.h"

namespace {

namespace dt = tarvo_test::damage;
using dt::Expect;
using dt::Kind;
using skimmerge_test::csv_times;
using skimmerge_test::kCsvHeader;
using skimmerge_test::kZones;
using skimmerge_test::native;
using skimmerge_test::Project;

// Peak TR set native, peak FG comma-separated, the other sets empty or absent;
// the no-build scenario's table beside the merged one.
void write_project(const std::filesystem::path& dir) {
  Project p;
  p.write_table();
  p.write_table("NOBL");
  p.write_blocks();
  p.write_auto();
  p.write_native_set("PK_TR_", {{{native(1, 0, 1, 10), native(1, 0, 2, 20), native(1, 1, 0, 5)},
                                 {native(2, 1, 1, 30), native(2, 2, 0, 40)},
                                 {native(3, 2, 1, 50)}}});
  // The marker as the path builder writes it: a line per access type follows.
  std::string marker = " Skims contained in binary files organized by access mode\r\n";
  for (const char* a : {"    1: WLKskim.bin", "    2: KNRskim.bin", "    3: PNRskim.bin"}) marker += std::string(a) + "\r\n";
  skimmerge_test::write_file(p.skims("PK_TR_", "skim.csv"), marker);
  skimmerge_test::write_file(
      p.skims("PK_FG_", "skim.csv"),
      kCsvHeader + skimmerge_test::csv_skim_line(1, kZones[0], kZones[0], csv_times(1), {{2, "T1", "S1", "S2"}}) +
          "\r\n" + skimmerge_test::csv_skim_line(1, kZones[0], kZones[1], csv_times(2), {}) + "\r\n" +
          skimmerge_test::csv_skim_line(2, kZones[2], kZones[2], csv_times(3), {}) + "\r\n");
  skimmerge_test::write_file(p.skims("PK_BS_", "skim.csv"), kCsvHeader);
  // The record counts the path builder writes beside each set.
  namespace counts = common::listings::skim_counts;
  const auto write_counts = [&](const std::string& set, const std::vector<counts::Entry>& entries) {
    skimmerge_test::write_file(p.skims(set, std::string(counts::kSuffix)), counts::format(entries));
  };
  // With the lines of the listings and their checksums, as the path builder
  // writes them for a set that searched paths.
  const auto check = [&](const char* listing) {
    return counts::Entry{counts::check_entry(listing), *counts::listing_check(p.skims("PK_TR_", listing))};
  };
  write_counts("PK_TR_", {{"WLKskim.bin", 3},
                          {"KNRskim.bin", 2},
                          {"PNRskim.bin", 1},
                          {"SKIMstops.txt", 4},
                          check("SKIMstops.txt"),
                          {"SKIMtrips.txt", 2},
                          check("SKIMtrips.txt")});
  write_counts("PK_FG_", {{"skim.csv", 3}});
  write_counts("PK_BS_", {{"skim.csv", 0}});
  std::filesystem::copy(p.P, dir, std::filesystem::copy_options::recursive);
}

dt::Outcome run(const std::filesystem::path& dir) {
  const std::string P = dir.string() + "/";
  return dt::run_in(dir, "TARVO_UI=console TARVOLogfileDirectory='" + P + "' '" TARVO_PROGRAM_DIR
                          "/LOSMERGE' '" + P + "' 'Skims\\' '" + P +
                          "' 'OutputData\\' 'OutputData\\' EXST TZ LBL", {"losmerge.log"});
}

}  // namespace

TEST(LosmergeDamage, EveryInputEveryKind) {
  dt::Program prog;
  prog.write_project = write_project;
  prog.run = run;
  prog.outputs = {"OutputData/TZ_LBL_Zone2ZoneEXST.bin", "OutputData/TZ_LBL_Zone2ZoneEXSTSTOPList.txt",
                  "OutputData/TZ_LBL_Zone2ZoneEXSTTRIPList.txt"};

  dt::Input placeholder{"OutputData/TZ_LBL_Zone2ZoneEXST.asc"};
  // Only its first 20 bytes are read: the tag of the binary form.
  placeholder.expect = {{Kind::cut_boundary, Expect::same}, {Kind::overlong, Expect::same}};
  // An output that cannot be put in place says why, after its name: here a
  // folder has taken the stop list's name.
  placeholder.rows = {{"stop_list_name_taken",
                       [](const std::string& s, const std::filesystem::path& project) {
                         std::filesystem::create_directory(project / "OutputData/TZ_LBL_Zone2ZoneEXSTSTOPList.txt");
                         return s;
                       },
                       Expect::error, "TZ_LBL_Zone2ZoneEXSTSTOPList.txt: is a directory"}};

  dt::Input table{"OutputData/TZ_LBL_Zone2ZoneEXST.bin", dt::Format::binary, 1756};

  dt::Input blocks{"OutputData/TZ_CensusBlocksinTAZ.asc"};
  blocks.number_line = 2;
  blocks.number_col = 13;
  blocks.number_width = 10;
  // Zones without census blocks have no line, so a file cut at a line end
  // reads as zones without blocks: the run goes on and says how many.
  blocks.expect = {{Kind::cut_boundary, Expect::warn}};
  blocks.warning = {{Kind::cut_boundary, "2 of 3 zones of the zone-to-zone table"}};

  dt::Input equivalence{"OutputData/TZ_TARVO_PATH_Auto_Equiv.csv"};
  equivalence.number_line = 2;
  equivalence.number_col = 16;
  equivalence.number_width = 1;
  // A missing equivalence asks whether to go on (the default answer goes on);
  // zones the file leaves out are zones without agency data: both are said.
  equivalence.expect = {{Kind::missing, Expect::warn}, {Kind::cut_boundary, Expect::warn}};
  equivalence.warning = {{Kind::missing, "No auto equivalency: auto distance and time stay 0"},
                         {Kind::cut_boundary, "are not in the auto equivalence file"}};

  dt::Input auto_skim{"Inputs/TARVO_PATH_AUTO_SKIM.CSV"};
  auto_skim.number_line = 1;
  auto_skim.number_col = 5;
  auto_skim.number_width = 3;
  auto_skim.out_of_range = " -1";  // miles of a drive
  auto_skim.expect = {{Kind::missing, Expect::warn}};
  auto_skim.warning = {{Kind::missing, "No auto skim: auto distance and time stay 0"}};
  // A pair given again with another distance: the later line's values are
  // kept, as the auto skim's rules say, and the lines are counted.
  auto_skim.rows = {{"repeated_pair",
                     [](const std::string& s, const std::filesystem::path&) {
                       return dt::with_line_again(s, 1, [](std::string& l) {
                         l.insert(l.find(',', l.find(',') + 1) + 1, "1");  // after the second comma
                       });
                     },
                     Expect::warn, "give a zone pair again (first: zones "}};

  const std::string set = "Skims/TZ_LBL_TARVO_Path_PK_TR_EXST";
  // Only the first line is read: the rest names the tables the merge finds itself.
  dt::Input marker{set + "skim.csv"};
  marker.expect = {{Kind::cut_mid_line, Expect::same}, {Kind::cut_boundary, Expect::same}, {Kind::nul, Expect::same},
                   {Kind::overlong, Expect::same}};
  dt::Input walk_dictionary{set + "WLKskim.dcb"};
  walk_dictionary.number_line = 2;
  walk_dictionary.number_col = 1;
  walk_dictionary.number_width = 3;
  walk_dictionary.out_of_range = "999";
  // Held against the record counts the path builder wrote beside the set:
  // cut at a record end, or emptied, it holds fewer than they say.
  dt::Input walk{set + "WLKskim.bin", dt::Format::binary, 120};
  // A set without its counts is merged, and said to be unchecked.
  dt::Input counts{set + "skimcount.txt"};
  counts.expect = {{Kind::missing, Expect::warn}};
  counts.warning = {{Kind::missing, "skim set PK_TR_ has no record counts"}};
  // Counts written before the path builder counted its listings: a listing
  // is then taken as it is (the rows of the listings without them below).
  const auto without_listing_counts = [](const std::string& s, const std::filesystem::path&) {
    std::string d;
    for (std::size_t at = 0; at < s.size();) {
      const std::size_t end = s.find('\n', at) == std::string::npos ? s.size() : s.find('\n', at) + 1;
      const std::string line = s.substr(at, end - at);
      if (line.find("SKIMstops.txt") == std::string::npos && line.find("SKIMtrips.txt") == std::string::npos) d += line;
      at = end;
    }
    return d;
  };
  counts.rows = {{"without_listing_counts", without_listing_counts, Expect::same, ""}};
  // The listings are held to the line counts the path builder wrote beside
  // the set: missing, empty, cut short or another network's, they are refused.
  const auto another_network = [](const std::string& s, const std::filesystem::path&) {
    // The no-build or build network of the same set: a stop or trip more.
    const auto [at, len] = dt::line_span(s, 2);
    std::string extra = s.substr(at, len);
    extra.replace(0, 10, "         9");
    return s + extra + "\r\n";
  };
  const auto another_set = [](const std::string& s, const std::filesystem::path&) {
    // Another period's or path type's set of the same network: as many
    // lines, one of them another (here the last letter of its id).
    const auto [at, len] = dt::line_span(s, 2);
    std::string d = s;
    d[at + 20] = d[at + 20] == 'X' ? 'Y' : 'X';
    return d;
  };
  dt::Input stops{set + "SKIMstops.txt"};
  stops.rows = {{"another_network", another_network, Expect::error, ""},
                {"another_set", another_set, Expect::error, ""}};
  dt::Input trips{set + "SKIMtrips.txt"};
  trips.rows = stops.rows;
  // Held to no counts, a listing that cannot be read is skipped and the
  // merge goes on; the skims' stop and trip numbers tell one cut short.
  const auto uncounted = [&](const std::string& file, const char* what) {
    dt::Input in{file};
    in.expect = {{Kind::missing, Expect::warn}, {Kind::empty, Expect::warn}, {Kind::cut_boundary, Expect::warn}};
    const std::string w(what);
    in.warning = {{Kind::missing, w + " listing of skim set PK_TR_ not found"},
                  {Kind::empty, w + " listing of skim set PK_TR_ holds no lines"},
                  {Kind::cut_boundary, w + " numbers of skim set PK_TR_ are not in its"}};
    // A line whose number, or a trip's route type, is not a number is never
    // passed over: the trip's route, mode, times and miles would be lost.
    in.number_line = 2;
    in.number_col = w == "trip" ? 219 : 1;
    in.number_width = w == "trip" ? 2 : 10;
    in.warning[Kind::bad_number] = w == "trip" ? "line 2: the route type (columns 219-220) reads"
                                               : "line 2: the stop number (columns 1-10) reads";
    return in;
  };

  dt::Input csv_set{"Skims/TZ_LBL_TARVO_Path_PK_FG_EXSTskim.csv"};
  csv_set.number_line = 2;
  csv_set.number_col = 29;
  csv_set.number_width = 4;

  prog.inputs = {placeholder, table,  blocks, equivalence, auto_skim, marker, walk_dictionary,
                 walk,        counts, stops, trips,      csv_set};
  EXPECT_GT(dt::run_table(prog, "losmerge"), 0);

  // The project as an earlier path builder left it: counts without the listings'.
  dt::Program older = prog;
  older.write_project = [&](const std::filesystem::path& dir) {
    write_project(dir);
    const std::filesystem::path c = dir / (set + "skimcount.txt");
    dt::write_all(c, without_listing_counts(dt::read_all(c), dir));
  };
  older.inputs = {uncounted(set + "SKIMstops.txt", "stop"), uncounted(set + "SKIMtrips.txt", "trip")};
  EXPECT_GT(dt::run_table(older, "losmerge_uncounted"), 0);
}
