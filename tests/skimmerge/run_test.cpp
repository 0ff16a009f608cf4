// Whole skim-merge runs on a small project: binary and text tables, native
// and comma-separated skim sets, both ways of filling the auto skim, and the
// fatal errors with their status file and log.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <regex>

#include "common/text.h"
#include "platform/env.h"
#include "platform/process.h"
#include "skimmerge/run/runit.h"
#include "skimmerge/skims/skim_sets.h"
#include "tests/common/shell_harness.h"
#include "tests/skimmerge/project_fixture.h"

namespace {

using common::zonepair::fi::skim;
using skimmerge_test::csv_skim_line;
using skimmerge_test::csv_times;
using skimmerge_test::kCsvHeader;
using skimmerge_test::kZones;
using skimmerge_test::native;
using skimmerge_test::pad;
using skimmerge_test::Project;
using skimmerge_test::read_file;
using skimmerge_test::write_file;

// A project whose peak TR set is native, peak FG and BS comma-separated,
// off-peak sets absent.
void write_mixed_project(Project& p) {
  // Uses p.binary, so a test that wants the text form sets it before calling.
  p.write_table();
  p.write_blocks();
  p.write_auto();
  // This id sorts after every zone of the table, yet the record is first in the walk file. The
  // records behind it must still be merged, so an unknown zone may not hold up the ones that
  // follow.
  skimmerge::SkimRecord outside = native(1, 0, 1, 0);
  outside.itaz = "480019999999";  // not in the table: passed over
  // Three walk records make 360 bytes. The PNR table exists but holds nothing.
  p.write_native_set("PK_TR_", {{{outside, native(1, 0, 1, 10), native(1, 0, 2, 20)}, {native(2, 1, 1, 30)}, {}}});
  // The first line is a walk record for pair 1-1. The second has access 4, the egress type, which
  // is skipped with a note in the log. The third is a PNR record for pair 3-3 whose values, such
  // as 100000.00, need nine characters and overflow the eight columns of the text table.
  write_file(p.skims("PK_FG_", "skim.csv"),
             kCsvHeader +
                 csv_skim_line(1, kZones[0], kZones[0], csv_times(1), {{2, "T1", "S1", "S2"}, {3, "T2", "S3", "S4"}}) +
                 "\r\n" + csv_skim_line(4, kZones[0], kZones[1], csv_times(1), {}) + "\r\n" +
                 csv_skim_line(3, kZones[2], kZones[2], csv_times(100000), {}) + "\r\n");
  // With only a header the set is present but empty, unlike the off-peak sets, which have no
  // files.
  write_file(p.skims("PK_BS_", "skim.csv"), kCsvHeader);
}

// Reads records until read_binary reports no more. A file that cannot be opened gives an empty
// vector, so callers check for nine records before indexing.
std::vector<common::zonepair::ZONE2ZONERECORD> read_binary_table(const std::string& path) {
  std::vector<common::zonepair::ZONE2ZONERECORD> v;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return v;
  common::zonepair::ZONE2ZONERECORD r;
  while (common::zonepair::read_binary(f, r)) v.push_back(r);
  std::fclose(f);
  return v;
}

// Strips line ends but not blanks, because the fixed-width "Complete" line is compared whole in
// one test.
std::string status(const Project& p, const std::string& code = "EXST") {
  std::string s = read_file(p.out("TZ_LBL_LosmergeStatus" + code + ".prn"));
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Runs the merge in this process through the shell harness and returns its exit code, 0 for
// success. An empty args means the standard eight, so this helper cannot pass an empty command
// line.
int run(tarvo_test::ShellRun& r, const Project& p, skimmerge::RunOptions o = {},
        std::vector<std::string> args = {}) {
  return r.run("LOSMERGE", args.empty() ? p.args() : args,
               [o](common::SHELLGLOBALS& g) { skimmerge::run_losmerge(g, o); });
}

// Follows the mixed project through to the binary table: pairs are picked by record number and
// each expected value comes from native(), csv_times() or the small input files. The order of
// checks is native skims, converted skims, a pair without skims, census, auto, then the files
// written beside the table.
TEST(LosmergeRun, BinaryTableGetsEveryColumnOfItsSkims) {
  Project p;
  write_mixed_project(p);
  tarvo_test::ShellRun r;
  ASSERT_EQ(run(r, p), 0) << r.err();
  const auto log = r.log("losmerge.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(tarvo_test::from_column_23(log.back()), "Losmerge Successful");
  EXPECT_EQ(status(p), "Complete" + std::string(20, ' ') + "  36000000");

  const auto t = read_binary_table(p.table_path());
  ASSERT_EQ(t.size(), 9u);
  // Pair 1-2 from the native walk table with a fare (120-byte records).
  const auto& a = t[1];
  // The measure number of skim() counts from 1, so measure m holds times[m - 1], here 10 to 17.
  // Measure 9 is the fare.
  for (int m = 1; m <= 8; ++m) EXPECT_FLOAT_EQ(a.INFLOAT1[skim(0, 0, 0, m)], 10.0f + static_cast<float>(m - 1));
  EXPECT_FLOAT_EQ(a.INFLOAT1[skim(0, 0, 0, 9)], 1.75f);
  // Boarding and alighting stops alternate by leg: istop_no {1, 2, 3, 90000} and jstop_no {2, 3,
  // 4, 0} give 1, 2, 2, 3, 3, 4, 90000, 0.
  const std::array<std::int32_t, 8> stops = {1, 2, 2, 3, 3, 4, 90000, 0};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(a.ININTEGER1[i], stops[i]);
  // Trip numbers start at 144, after the stop numbers of six blocks with three access modes and
  // eight stops each (6 * 3 * 8).
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(a.ININTEGER1[144 + k], native(1, 0, 1, 0).trip_no[k]);
  EXPECT_EQ(a.ININTEGER2[0], 1);
  // Kiss-and-ride record of pair 2-2 (116 bytes: no fare).
  EXPECT_FLOAT_EQ(t[4].INFLOAT1[skim(0, 0, 1, 1)], 30.0f);
  // native() did set a fare of 1.75, but the 116-byte record has no room for it, so the column
  // must read 0 and not the stale 99.
  EXPECT_FLOAT_EQ(t[4].INFLOAT1[skim(0, 0, 1, 9)], 0.0f);
  EXPECT_EQ(t[4].ININTEGER2[1], 1);
  // Converted peak FG walk of pair 1-1: in-vehicle sum of the non-bus modes.
  EXPECT_FLOAT_EQ(t[0].INFLOAT1[skim(1, 0, 0, 1)], 1.0f);
  // These are the csv_times(1) values for tram, metro, rail, ferry, cable car, gondola, funicular
  // and other, 89 in all. Bus, 10, is left out and goes to measure 7 on its own.
  EXPECT_FLOAT_EQ(t[0].INFLOAT1[skim(1, 0, 0, 6)], 7 + 8 + 9 + 11 + 12 + 13 + 14 + 15);
  EXPECT_FLOAT_EQ(t[0].INFLOAT1[skim(1, 0, 0, 7)], 10.0f);
  // Peak FG is the third block, so its walk stops begin at 2 * 3 * 8 = 48.
  EXPECT_EQ(t[0].ININTEGER1[48], 0);  // converted sets carry no stop numbers
  // Pair 2-1 has no skims: every skim field cleared, the flows kept.
  const auto& c = t[3];
  // Columns 32 and 33 hold the auto skim, which this pair does receive, so they are compared with
  // themselves. In effect only 34 to 195 are required to be zero.
  for (int i = 32; i < 196; ++i) EXPECT_EQ(c.INFLOAT1[static_cast<std::size_t>(i)], i == 32 || i == 33 ? c.INFLOAT1[static_cast<std::size_t>(i)] : 0.0f) << i;
  for (auto v : c.ININTEGER1) EXPECT_EQ(v, 0);
  for (auto v : c.ININTEGER2) EXPECT_EQ(v, 0);
  EXPECT_FLOAT_EQ(c.INFLOAT1[20], 7.25f);
  // Census blocks: zone 1 (2 sq mi, 10 blocks), zone 2 absent (kept), zone 3 (area -1).
  EXPECT_FLOAT_EQ(t[1].INFLOAT1[6], 10.0f);
  // Blocks divided by area: 10 / 2 = 5. Columns 6 and 8 belong to the production zone, 7 and 9 to
  // the attraction zone.
  EXPECT_FLOAT_EQ(t[1].INFLOAT1[8], 5.0f);
  EXPECT_FLOAT_EQ(t[1].INFLOAT1[7], -5.0f);
  EXPECT_FLOAT_EQ(t[1].INFLOAT1[9], -5.0f);
  EXPECT_FLOAT_EQ(t[8].INFLOAT1[6], 30.0f);
  // With an area of -1 the factor is set to -1; dividing would have given -30.
  EXPECT_FLOAT_EQ(t[8].INFLOAT1[8], -1.0f);
  EXPECT_FLOAT_EQ(t[8].INFLOAT1[9], -1.0f);
  // Auto skim: zones 1 and 2 are auto zone 1, zone 3 auto zone 2.
  EXPECT_FLOAT_EQ(t[1].INFLOAT1[32], 1.5f);
  EXPECT_FLOAT_EQ(t[1].INFLOAT1[33], 3.0f);
  // Pair 1-3 runs from auto zone 1 to auto zone 2, the row with all four years. YEAR holds
  // distance and time in turn, and the first year's pair also goes to columns 32 and 33.
  const std::array<float, 8> years = {10, 20, 11, 21, 12, 22, 13, 23};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(t[2].YEAR[i], years[i]);
  EXPECT_FLOAT_EQ(t[2].INFLOAT1[32], 10.0f);
  EXPECT_FLOAT_EQ(t[6].YEAR[7], 19.0f);  // 3-1: later years from year 1

  // Stop and trip lists beside the table: only the native set contributes.
  const auto stops_list = tarvo_test::lines_of(p.out("TZ_LBL_Zone2ZoneEXSTSTOPList.txt"));
  ASSERT_EQ(stops_list.size(), 4u);
  EXPECT_EQ(stops_list[0].size(), 461u);  // 460 and the CR
  EXPECT_EQ(stops_list[0].substr(0, 30), "         1PKSTOP1             ");
  EXPECT_EQ(stops_list[0].substr(70, 25), pad("gtfs1", 25));
  const auto trips = tarvo_test::lines_of(p.out("TZ_LBL_Zone2ZoneEXSTTRIPList.txt"));
  ASSERT_EQ(trips.size(), 2u);
  EXPECT_EQ(trips[1].size(), 713u);
  // Six two-character fields, one for each set and period. Peak TR supplies the 3, and the five
  // that contribute nothing read -1.
  EXPECT_EQ(trips[1].substr(130, 12), " 3-1-1-1-1-1");
  EXPECT_EQ(trips[1].substr(142, 40), pad("--10-Main St", 40));
  // Sets without the trip show 9999.99 in this group of six numbers and -9999.99 in the group 60
  // columns further on. Single precision holds 9999.99 as about 9999.9902, hence the digits.
  EXPECT_EQ(trips[1].substr(382, 20), "  400.5000 9999.9902");
  EXPECT_EQ(trips[1].substr(442, 20), "  460.2500-9999.9902");
  // Converted tables: 186-byte records per access type, complete dictionaries.
  EXPECT_EQ(read_file(p.skims("PK_FG_", "WLK-CONVERT.bin", "")).size(), 186u);
  // The FG file has one walk line, one PNR line and an egress line. The egress line goes into no
  // table, so KNR stays at zero bytes.
  EXPECT_EQ(read_file(p.skims("PK_FG_", "KNR-CONVERT.bin", "")).size(), 0u);
  EXPECT_EQ(read_file(p.skims("PK_FG_", "PNR-CONVERT.bin", "")).size(), 186u);
  EXPECT_EQ(read_file(p.skims("PK_BS_", "PNR-CONVERT.bin", "")).size(), 0u);
  EXPECT_EQ(read_file(p.skims("PK_BS_", "PNR-CONVERT.dcb", "")), skimmerge::converted_dictionary_text());
  // The egress line is skipped and noted.
  bool egress = false;
  for (const auto& l : log) egress = egress || l.find("egress skim lines not merged") != std::string::npos;
  EXPECT_TRUE(egress);
}

// Runs the same project twice, the second time with auto_table_limit at 0, and compares the
// finished tables byte for byte. Both table forms are tried.
TEST(LosmergeRun, DirectAutoPassWritesTheSameBytes) {
  for (const bool binary : {true, false}) {
    std::string tables[2];
    for (int direct = 0; direct < 2; ++direct) {
      // A new project for each run, because a run rewrites its own table and a second pass over it
      // would not start from the stale values.
      Project p;
      p.binary = binary;
      write_mixed_project(p);
      tarvo_test::ShellRun r;
      skimmerge::RunOptions o;
      if (direct) o.auto_table_limit = 0;
      ASSERT_EQ(run(r, p, o), 0) << r.err();
      tables[direct] = read_file(p.table_path());
    }
    // A text record is 2632 characters and its CR LF.
    ASSERT_EQ(tables[0].size(), 9 * (binary ? common::zonepair::kBinaryRecordLength : 2634u));
    // 1.5 as a little-endian float, or as text. Without this check two runs that both left out the
    // auto skim would compare equal. The explicit length 4 is needed because the string starts
    // with null bytes.
    EXPECT_NE(tables[0].find(binary ? std::string("\0\0\xC0\x3F", 4) : std::string("    1.50")), std::string::npos);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole tables.
    EXPECT_TRUE(tables[0] == tables[1]) << binary;
  }
}

TEST(LosmergeRun, TextTableGetsMeasuresAndStopIds) {
  Project p;
  p.binary = false;
  write_mixed_project(p);
  // Replaces the native marker, so peak TR is now comma-separated; the line stands without a
  // header. Its legs have types 3, 2, 3 and 1, where 3 is bus, so only the stops of the second and
  // fourth legs should reach the table.
  write_file(p.skims("PK_TR_", "skim.csv"),
             csv_skim_line(1, kZones[0], kZones[1], csv_times(1),
                           {{3, "T1", "S1", "S2"}, {2, "T2", "S3", "S4"}, {3, "T3", "S5", "S6"}, {1, "T4", "S7", "S8"}}) +
                 "\r\n");
  write_file(p.skims("PK_BS_", "skim.csv"), csv_skim_line(2, kZones[0], kZones[1], csv_times(2), {}) + "\r\n");
  tarvo_test::ShellRun r;
  // With a blank code the run looks for a table name without EXST, which does not exist yet, and
  // fails. The renames that follow make the same arguments work.
  ASSERT_EQ(run(r, p, {}, p.args("")), 1) << "the table name carries the code";
  std::rename(p.out("TZ_LBL_Zone2ZoneEXST.asc").c_str(), p.out("TZ_LBL_Zone2Zone.asc").c_str());
  for (const char* set : {"PK_TR_", "PK_FG_", "PK_BS_"})
    std::rename(p.skims(set, "skim.csv").c_str(), p.skims(set, "skim.csv", "").c_str());
  tarvo_test::ShellRun r2;
  ASSERT_EQ(run(r2, p, {}, p.args("")), 0) << r2.err();
  EXPECT_EQ(common::rtrim(read_file(p.out("TZ_LBL_LosmergeStatus.prn"))).substr(0, 8), "Complete");
  const auto lines = tarvo_test::lines_of(p.out("TZ_LBL_Zone2Zone.asc"));
  ASSERT_EQ(lines.size(), 9u);
  const std::string& a = lines[1];
  ASSERT_EQ(a.size(), 2633u);
  // Nine columns of eight characters: the first five times, the non-bus sum 89, bus 10, boardings
  // 16 and a zero fare.
  EXPECT_EQ(a.substr(312, 72), "    1.00    2.00    3.00    4.00    5.00   89.00   10.00   16.00    0.00");
  // Stop ids of the non-bus legs 2 and 4, packed to the front.
  EXPECT_EQ(a.substr(1608, 80), pad("S3", 10) + pad("S4", 10) + pad("S7", 10) + pad("S8", 10) + std::string(40, ' '));
  // Bus sets get measures (KNR block of set 5) but no stop ids.
  EXPECT_EQ(a.substr(312 + 216 * 4 + 72, 8), "    2.00");
  // Auto columns, and the block factors of the text form.
  EXPECT_EQ(a.substr(296, 16), "    1.50    3.00");
  // The first year of the auto skim comes after the stop ids, at 1608 + 960 = 2568, and repeats
  // the two auto columns.
  EXPECT_EQ(a.substr(2568, 16), "    1.50    3.00");
  // Blocks and then factors, each for the production and the attraction zone. For area -1 the text
  // form shows 0.00 as the second factor, where the binary table of the first test has -1.
  EXPECT_EQ(lines[8].substr(88, 32), "      30      30   -1.00    0.00");
  // Zone 1 on both sides: 10 blocks over 2 square miles give 5.00 twice.
  EXPECT_EQ(lines[0].substr(88, 32), "      10      10    5.00    5.00");
  // A value too wide for 8 columns (3-3 PNR of the FG set).
  EXPECT_EQ(lines[8].substr(312 + 216 * 2 + 144, 8), "********");
  // A pair without skims: zeros and blank ids.
  const std::string& c = lines[3];
  // Steps through all 162 skim columns. ASSERT ends the test at the first bad one and so prints a
  // single column.
  for (std::size_t col = 312; col < 1608; col += 8) ASSERT_EQ(c.substr(col, 8), "    0.00") << col;
  // The id area is four non-bus blocks of three access modes with eight ids of ten characters: 4 *
  // 3 * 8 * 10 = 960. The records started out filled with X.
  EXPECT_EQ(c.substr(1608, 960), std::string(960, ' '));
  // No set is native any more, so there are no stops to list.
  EXPECT_FALSE(platform::file_exists(p.out("TZ_LBL_Zone2ZoneSTOPList.txt")));
}

struct ErrorCase {
  const char* name;
  // Runs on a complete project and damages one input.
  std::function<void(Project&)> spoil;
  std::string box;  // start of the box text
};

// Each case damages one file of a good project and expects a non-zero exit code, the right
// message, a status still at "Losmerge Started" and no success line at the end of the log.
TEST(LosmergeRun, FatalErrorsLeaveTheRunStartedAndTheTableWhole) {
  const std::vector<ErrorCase> cases = {
      {"size", [](Project& p) { write_file(p.skims("PK_TR_", "WLKskim.dcb"), "  \r\n  117\r\n"); },
       "Error:  Skim dictionary file has unrecognized file size:  117"},
      {"dict", [](Project& p) { write_file(p.skims("PK_TR_", "KNRskim.dcb"), "  \r\nabc\r\n"); },
       "Error:  Skim dictionary file counld not be opened:"},
      {"access", [](Project& p) { p.write_native_set("PK_TR_", {{{native(4, 0, 1, 1)}, {}, {}}}); },
       "Error:  unrecognized access type          4"},
      {"auto", [](Project& p) { write_file(p.P + "Inputs/TARVO_PATH_AUTO_SKIM.CSV", "orig,dest,dist,time\r\n"); },
       "Error:  Auto Skimfile has non-numeric zone, distance, or time data:orig"},
      {"csv", [](Project& p) { write_file(p.skims("PK_BS_", "skim.csv"), "accesstype,TAZ_i\r\n"); },
       "Error:  Error reading string"},
      {"blocks", [](Project& p) { std::remove(p.out("TZ_CensusBlocksinTAZ.asc").c_str()); },
       "Error:  Block input file not found: "},
      {"peak", [](Project& p) { std::remove(p.skims("PK_TR_", "PNRskim.bin").c_str()); },
       "Error:  Skim scratch file not found :"},
      // A skim cut inside a record (a killed path builder) names its file.
      {"short skim",
       [](Project& p) {
         // The walk table has three records, 360 bytes; dropping 7 leaves the 353 named in the
         // message.
         const std::string bin = p.skims("PK_TR_", "WLKskim.bin");
         const std::string bytes = read_file(bin);
         write_file(bin, bytes.substr(0, bytes.size() - 7));
       },
       "Error:  Skim file is not a whole number of 120-byte records (353 bytes):"},
      {"nan skim",
       [](Project& p) {
         // The bad record is second in the file, and the message must give that number.
         auto bad = native(1, 0, 2, 20);
         bad.times[3] = std::numeric_limits<float>::quiet_NaN();
         p.write_native_set("PK_TR_", {{{native(1, 0, 1, 10), bad}, {}, {}}});
       },
       "Error:  Skim file holds a value that is not a finite number, record         2:"},
      {"infinite fare",
       [](Project& p) {
         auto bad = native(2, 1, 1, 30);
         bad.fare = std::numeric_limits<float>::infinity();
         // write_native_set would store this KNR record in 116 bytes and lose the infinite fare.
         // The dictionary and the table are therefore written again below with 120-byte records.
         p.write_native_set("PK_TR_", {{{native(1, 0, 1, 10)}, {bad}, {}}}, 120);
         write_file(p.skims("PK_TR_", "KNRskim.dcb"), "  \r\n120\r\n");
         std::string bytes(120, '\0');
         skimmerge::pack_native(bad, reinterpret_cast<std::uint8_t*>(bytes.data()), true);
         write_file(p.skims("PK_TR_", "KNRskim.bin"), bytes);
       },
       "Error:  Skim file holds a value that is not a finite number, record         1:"},
      {"overflow in a csv skim",
       [](Project& p) {
         // 1e39 is a valid double but exceeds the largest float, about 3.4e38. It replaces the
         // third time of the second data line; the header is not counted, so the message says
         // record 2.
         write_file(p.skims("PK_BS_", "skim.csv"), kCsvHeader + csv_skim_line(1, kZones[0], kZones[0], csv_times(1), {}) +
                                                       "\r\n" +
                                                       std::regex_replace(csv_skim_line(1, kZones[0], kZones[1],
                                                                                        csv_times(1), {}),
                                                                          std::regex(",3\\.00,"), ",1e39,") +
                                                       "\r\n");
       },
       "Error:  Skim file holds a value that is not a finite number, record         2:"},
      // A listing cut inside its last line, past the columns read or inside
      // the stop number: the stops after it are lost with it.
      {"stop listing cut in its last line",
       [](Project& p) {
         const std::string path = p.skims("PK_TR_", "SKIMstops.txt");
         const std::string bytes = read_file(path);
         write_file(path, bytes.substr(0, bytes.size() - 20));
       },
       "SKIMstops.txt line 5: the last line has no line end and is shorter than the line before it (146 characters "
       "where it has 164): the listing is cut short"},
      {"trip listing cut inside a number",
       [](Project& p) {
         const std::string path = p.skims("PK_TR_", "SKIMtrips.txt");
         const std::string bytes = read_file(path);
         // Six blanks after the last line end form a fourth line, after the header and two trips,
         // as if the file had stopped within a right-adjusted trip number.
         write_file(path, bytes + "      ");
       },
       "SKIMtrips.txt line 4: the last line has no line end and is shorter than the line before it (6 characters "
       "where it has 256): the listing is cut short"},
      // The zone-to-zone table: cut inside a record, or empty.
      {"short table",
       [](Project& p) {
         const std::string bytes = read_file(p.table_path());
         // The message reports 1656 bytes after eight whole records, which is one record less the
         // 100 bytes removed.
         write_file(p.table_path(), bytes.substr(0, bytes.size() - 100));
       },
       "Error:  Scenario file is not a whole number of records (1656 bytes after record 8):"},
      {"empty table", [](Project& p) { write_file(p.table_path(), ""); }, "Error:  Scenario file holds no records:"},
  };
  for (const auto& c : cases) {
    Project p;
    write_mixed_project(p);
    c.spoil(p);
    // Read after the damage, not before, since two of the cases change the table itself.
    const std::string before = read_file(p.table_path());
    tarvo_test::ShellRun r;
    EXPECT_NE(run(r, p), 0) << c.name;
    EXPECT_NE(r.err().find(c.box), std::string::npos) << c.name << ": " << r.err();
    EXPECT_EQ(r.err().find("(null)"), std::string::npos);
    EXPECT_EQ(status(p), "Losmerge Started") << c.name;
    const auto log = r.log("losmerge.log");
    EXPECT_NE(tarvo_test::from_column_23(log.back()), "Losmerge Successful") << c.name;
    // In the access case the table may already have changed when the run stops, so it is not
    // compared. The check for a leftover .skr file still applies to it.
    if (std::string(c.name) != "access") {
      EXPECT_TRUE(read_file(p.table_path()) == before) << c.name;
    }
    EXPECT_FALSE(platform::file_exists(p.table_path() + ".skr")) << c.name;
  }
}

// Seven arguments are refused before even the status file is written. In the second part only the
// .asc file is removed: the .bin is still there, but the run opens the table through the .asc name
// and must report it missing.
TEST(LosmergeRun, CommandLineAndMissingTable) {
  Project p;
  write_mixed_project(p);
  {
    tarvo_test::ShellRun r;
    auto args = p.args();
    args.pop_back();
    EXPECT_NE(run(r, p, {}, args), 0);
    EXPECT_NE(r.err().find("needs 8 arguments, received 7"), std::string::npos) << r.err();
    EXPECT_FALSE(platform::file_exists(p.out("TZ_LBL_LosmergeStatusEXST.prn")));
  }
  std::remove(p.out("TZ_LBL_Zone2ZoneEXST.asc").c_str());
  tarvo_test::ShellRun r;
  EXPECT_NE(run(r, p), 0);
  EXPECT_NE(r.err().find("Error:  Open#  1 Error #         2 Scenario input file not found: " + p.P), std::string::npos)
      << r.err();
}

// Takes away one auto input at a time and answers the question both ways. "no" must end the run as
// a failure; "yes" must finish it without the auto skim.
TEST(LosmergeRun, MissingAutoInputsAskAndNoStopsTheRun) {
  struct Case {
    std::string file, question, answer;
  };
  const std::vector<Case> cases = {
      {"Inputs/TARVO_PATH_AUTO_SKIM.CSV", "Question:  *** Warning--- no auto skim, OK to continue?", "no"},
      {"Inputs/TARVO_PATH_AUTO_SKIM.CSV", "Question:  *** Warning--- no auto skim, OK to continue?", "yes"},
      {"OutputData/TZ_TARVO_PATH_Auto_Equiv.csv", "Question:  *** Warning--- no auto equivalency, OK to continue?", "no"},
      {"OutputData/TZ_TARVO_PATH_Auto_Equiv.csv", "Question:  *** Warning--- no auto equivalency, OK to continue?", "yes"},
  };
  for (const auto& c : cases) {
    Project p;
    write_mixed_project(p);
    std::remove((p.P + c.file).c_str());
    // The second constructor argument is the answer given to the question.
    tarvo_test::ShellRun r("", c.answer);
    const int code = run(r, p);
    EXPECT_NE(r.err().find(c.question), std::string::npos) << c.file << r.err();
    if (c.answer == "no") {
      EXPECT_NE(code, 0);
      EXPECT_EQ(status(p), "Losmerge Started");
      EXPECT_NE(tarvo_test::from_column_23(r.log("losmerge.log").back()), "Losmerge Successful");
    } else {
      EXPECT_EQ(code, 0) << c.file;
      EXPECT_EQ(status(p).substr(0, 8), "Complete");
      const auto t = read_binary_table(p.table_path());
      ASSERT_EQ(t.size(), 9u);
      // Zero, not the 99 and 55 the table started with: the auto columns are cleared even when
      // there is nothing to put in them.
      EXPECT_FLOAT_EQ(t[1].INFLOAT1[32], 0.0f);
      EXPECT_FLOAT_EQ(t[1].YEAR[7], 0.0f);
      EXPECT_FLOAT_EQ(t[1].INFLOAT1[skim(0, 0, 0, 1)], 10.0f);  // the transit merge still ran
    }
  }
}

// The merge goes through the table and the skim file together. Once it has taken 1-3, the record
// for 1-2 lies behind it and is dropped, while 3-3 is still ahead and is merged.
TEST(LosmergeRun, OutOfOrderSkimRecordsAreDroppedAndCounted) {
  Project p;
  write_mixed_project(p);
  p.write_native_set("PK_TR_", {{{native(1, 0, 2, 20), native(1, 0, 1, 10), native(1, 2, 2, 5)}, {}, {}}});
  tarvo_test::ShellRun r;
  ASSERT_EQ(run(r, p), 0) << r.err();
  const auto t = read_binary_table(p.table_path());
  EXPECT_FLOAT_EQ(t[2].INFLOAT1[skim(0, 0, 0, 1)], 20.0f);
  // The dropped pair reads 0, so its stale 99 was cleared all the same.
  EXPECT_FLOAT_EQ(t[1].INFLOAT1[skim(0, 0, 0, 1)], 0.0f);  // dropped
  EXPECT_FLOAT_EQ(t[8].INFLOAT1[skim(0, 0, 0, 1)], 5.0f);
  bool counted = false;
  for (const auto& l : r.log("losmerge.log"))
    counted = counted || l.find("out of table order dropped, PK_TR_WLK:         1") != std::string::npos;
  EXPECT_TRUE(counted);
}

}  // namespace

namespace {

// The built program, in a project folder with a blank passed as '?'.
TEST(LosmergeProgram, RunsFromTheMenusCommandLine) {
  // The blank in the folder name is the point of the test.
  Project p("my proj/");
  write_mixed_project(p);
  TempFolder logs;
  platform::set_env("TARVOLogfileDirectory", logs.path + "/");
  platform::set_env("TARVO_UI", "console");
  auto args = p.args();
  // Arguments 0 and 2 both hold the project folder. The files on disk keep the blank, so a clean
  // exit shows that the program turned '?' back into one.
  std::replace(args[0].begin(), args[0].end(), ' ', '?');
  std::replace(args[2].begin(), args[2].end(), ' ', '?');
  // Process::start takes the program as the first item, so this goes in after the edits above,
  // which count from the unshifted list.
  args.insert(args.begin(), std::string(TARVO_PROGRAM_DIR) + "/LOSMERGE");
  auto proc = platform::Process::start(args);
  ASSERT_TRUE(proc.has_value());
  EXPECT_EQ(proc->wait(), 0);
  platform::unset_env("TARVOLogfileDirectory");
  const auto log = tarvo_test::lines_of(logs / "losmerge.log");
  ASSERT_FALSE(log.empty());
  // The first line is compared whole; the later ones from column 23.
  EXPECT_EQ(log.front(), "Started");
  EXPECT_EQ(tarvo_test::from_column_23(log[1]), "Losmerge-v2.52 - 12/12/2022");
  EXPECT_EQ(tarvo_test::from_column_23(log[2]), "Allocated scenario index space for  36000000 records");
  EXPECT_EQ(tarvo_test::from_column_23(log.back()), "Losmerge Successful");
  EXPECT_EQ(status(p).substr(0, 8), "Complete");
}

}  // namespace

namespace {

// A skim set without records beside sets with records is merged, with a
// warning naming it; so is a scenario whose sets are all empty.
TEST(LosmergeRun, EmptySkimSetsAreNamedInTheLog) {
  // In the first round only peak BS is empty; in the second, peak TR and FG are emptied too.
  for (const bool all_empty : {false, true}) {
    Project p;
    write_mixed_project(p);
    if (all_empty) {
      p.write_native_set("PK_TR_", {{{}, {}, {}}});
      write_file(p.skims("PK_FG_", "skim.csv"), kCsvHeader);
    }
    tarvo_test::ShellRun r;
    ASSERT_EQ(run(r, p), 0) << r.err();
    const auto log = r.log("losmerge.log");
    auto said = [&](const std::string& text) {
      return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // The wording changes: a set that is empty beside filled ones gets a warning, but when all
    // present sets are empty each is named in a plain line.
    const std::string lead = all_empty ? " Skim set " : " *** Warning--- skim set ";
    // The whole name, though the message list keeps only 113 characters.
    EXPECT_TRUE(said(lead + "PK_BS_ holds no skim records: " + p.skims("PK_BS_", "skim.csv"))) << all_empty;
    // Peak TR may be named only in the round that emptied it.
    EXPECT_EQ(said(lead + "PK_TR_ holds no skim records"), all_empty);
    EXPECT_FALSE(said("OP_TR_ holds no"));  // absent off-peak sets are not empty ones
    EXPECT_EQ(tarvo_test::from_column_23(log.back()), "Losmerge Successful");
  }
}

// The label, code and geography are parts of every file name: none may lead
// out of the project, and nothing is written when one would.
TEST(LosmergeRun, LabelsThatWouldLeaveTheProjectStopTheRun) {
  // arg is the position in Project::args: 5 for the code, 7 for the label.
  struct Case {
    std::size_t arg;
    std::string value, box;
  };
  const std::vector<Case> cases = {
      {7, "../../x", "Error:  Scenario label \"../../x\" cannot be part of a file name: it holds \"..\""},
      {7, "a/b", "Error:  Scenario label \"a/b\" cannot be part of a file name: it holds a path separator"},
      {7, "", "Error:  Scenario label is blank"},
      {5, "EX/T", "Error:  Scenario code \"EX/T\" cannot be part of a file name: it holds a path separator"},
  };
  for (const auto& c : cases) {
    Project p;
    write_mixed_project(p);
    auto args = p.args();
    args[c.arg] = c.value;
    tarvo_test::ShellRun r;
    EXPECT_NE(run(r, p, {}, args), 0) << c.value;
    EXPECT_NE(r.err().find(c.box), std::string::npos) << c.value << ": " << r.err();
    // Looks for a status file under the usual name and, in the next line, in the project folder
    // itself, where a label with ".." might have put one.
    EXPECT_FALSE(platform::file_exists(p.out("TZ_LBL_LosmergeStatusEXST.prn"))) << c.value;
    EXPECT_FALSE(platform::file_exists(p.P + "x_LosmergeStatusEXST.prn")) << c.value;
  }
}

// The folders are kept at 300 characters: a longer project folder is said to
// be one, not left to read as a census-block file not found.
TEST(LosmergeRun, AProjectFolderPastThePathLimitIsSaidSo) {
  // Two names of 150 characters, because common file systems allow no more than 255 in one. With
  // their slashes they add 302 characters, so the limit is passed wherever the temporary folder
  // is.
  Project p(std::string(150, 'a') + "/" + std::string(150, 'b') + "/");
  ASSERT_GT(p.P.size(), 300u);
  write_mixed_project(p);
  tarvo_test::ShellRun r;
  EXPECT_NE(run(r, p), 0);
  EXPECT_NE(r.err().find("Project folder of the skims (argument 1) is a path longer than 300 characters (" +
                         std::to_string(p.P.size()) + ")"),
            std::string::npos)
      << r.err();
  // The length must be reported before any file is looked for; a path cut at 300 characters would
  // show up here as a missing file.
  EXPECT_EQ(r.err().find("not found"), std::string::npos) << r.err();
  EXPECT_FALSE(platform::file_exists(p.out("TZ_LBL_LosmergeStatusEXST.prn")));
}

}  // namespace
