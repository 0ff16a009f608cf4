// Trip groups, trip-group stops and GTFS stops; special markets; factor
// curves; work arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <limits>

#include "common/text.h"
#include "common/zonepair/special_market_record.h"
#include "model/inputs/factor_files.h"
#include "model/inputs/special_markets.h"
#include "model/inputs/trip_groups.h"
#include "model/inputs/work_arrays.h"
#include "model/choice/factor_curves.h"
#include "tests/model_inputs/fixture.h"

using namespace tarvo::model;
using namespace model_inputs_test;

namespace {

// Builds a trip group record of 93 columns: eight fields with commas between them, the identifiers
// right-aligned in 25 columns like the numbers. The last field, eight wide from column 86, ends at
// column 93.
std::string trip_group_line(int t, const std::string& trip_id, int route, const std::string& route_id, int g, int time,
                            int next) {
  return LineBuilder()
      .num(1, 8, std::to_string(t)).at(9, ",").num(10, 25, trip_id).at(35, ",").num(36, 8, std::to_string(route))
      .at(44, ",").num(45, 25, route_id).at(70, ",").num(71, 8, std::to_string(g)).at(79, ",")
      .num(80, 5, std::to_string(time)).at(85, ",").num(86, 8, std::to_string(next));
}

// The stop identifier is written 25 wide.
std::string group_stop_line(int g, int seq, int stop, const std::string& id) {
  return LineBuilder().num(1, 7, std::to_string(g)).at(8, ",").num(9, 4, std::to_string(seq)).at(13, ",")
      .num(14, 8, std::to_string(stop)).at(22, ",").at(23, common::pad(id, 25));
}

std::string gtfs_stop_line(int n, const std::string& id, const std::string& lat, const std::string& lon,
                           const std::string& name = "") {
  // The number ends at column 10 and the identifier starts at 23, the name at 49. Latitude fills
  // columns 140 to 151 and longitude 153 to 164; the columns between stay blank.
  return LineBuilder().num(1, 10, std::to_string(n)).at(23, id).at(49, name).num(140, 12, lat).num(153, 12, lon);
}

}  // namespace

TEST(TripGroups, ThreeListingsOfEveryScenarioAndPeriod) {
  TempFolder tmp;
  ScheduleFileNames names;
  // Gives all four scenario and period pairs header-only listings first, since a missing file ends
  // the run. Scenario 1, period 1 is then overwritten with records, and the others show what an
  // empty listing gives.
  for (int k = 1; k <= 2; ++k)
    for (int p = 1; p <= 2; ++p) {
      const std::string tag = std::to_string(k) + std::to_string(p);
      names.trip_groups[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)] = tmp / ("tg" + tag);
      names.group_stops[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)] = tmp / ("gs" + tag);
      names.gtfs_stops[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)] = tmp / ("st" + tag);
      write_file(tmp / ("tg" + tag), {"header"});
      write_file(tmp / ("gs" + tag), {"header"});
      write_file(tmp / ("st" + tag), {"header"});
    }
  // Group 2 gets times 600, 420 and 420, so its earliest trip is neither the first line nor
  // unique. Trip 80001 is past the limit; its time of 1 would make it the earliest of group 1 if
  // it were not skipped.
  write_file(tmp / "tg11", {"header", trip_group_line(3, "late", 7, "R7", 2, 600, 0),
                            trip_group_line(5, "early", 8, "R8", 2, 420, 3),
                            trip_group_line(6, "tie", 9, "R9", 2, 420, 0), trip_group_line(1, "one", 7, "R7", 1, 300, 0),
                            trip_group_line(80001, "past", 7, "R7", 1, 1, 0)});
  write_file(tmp / "gs11", {"header", group_stop_line(1, 1, 4, "STOP-A"), group_stop_line(2, 1, 3, "STOP-B")});
  write_file(tmp / "st11", {"header", gtfs_stop_line(4, "S4", "40.5", "-74.25", "Fourth Avenue"),
                            gtfs_stop_line(3, "S3", "40.5", "-74.5"), gtfs_stop_line(0, "S0", "1", "1")});
  TripGroupInputs out;
  Captured cap;
  read_trip_groups(names, 2, out, cap.sink());
  const PeriodSchedule& s = out.at(1, 1);
  // The highest trip number, not the number of lines: four trips are accepted, numbered 1, 3, 5
  // and 6.
  EXPECT_EQ(s.NTRIPS, 6);
  EXPECT_EQ(s.NTRIPGROUPS, 2);
  EXPECT_EQ(s.group_of_trip(5), 2);
  // Trip 5 lies at index 4, and the line names trip 3 as the next in its block.
  EXPECT_EQ(s.TRIPNEXTTRIPINBLOCK[4], 3);
  // A number past the limit answers 0, no group, and does not read beyond the array.
  EXPECT_EQ(s.group_of_trip(80001), 0);
  // A group describes itself by its earliest trip; the first line wins a tie.
  EXPECT_EQ(s.groups[1].TGRPTIME, 420);
  EXPECT_EQ(common::trim(s.groups[1].TGRPTRIPID), "early");
  // Route 8 belongs to trip 5. Trip 6 has the same time of 420 but comes later in the file, so its
  // route 9 must not replace it.
  EXPECT_EQ(s.groups[1].TGRPROUTENO, 8);
  EXPECT_EQ(s.NTRIPGROUPSTOPS, 2);
  // Group stops keep the order of the file, so index 1 is the second record and not stop number 2.
  EXPECT_EQ(s.stops[1].TGRPSTOPSSTOPNO, 3);
  EXPECT_EQ(common::trim(s.stops[1].TGRPSTOPSSTOPID), "STOP-B");
  // GTFS stops at their numbers; the gaps stay blank; number 0 is skipped with a message.
  EXPECT_EQ(s.NGTFSSTOPS, 4);
  EXPECT_EQ(common::trim(s.gtfs_stops[3].GTFSSTOPID), "S4");
  EXPECT_EQ(common::trim(s.gtfs_stops[3].GTFSSTOPNAME), "Fourth Avenue");
  EXPECT_FLOAT_EQ(s.gtfs_stops[3].GTFSSTOPLON, -74.25f);
  // Stop 2 is in no line. The list runs to the highest number, 4, and its unlisted entries are
  // blank.
  EXPECT_EQ(common::trim(s.gtfs_stops[1].GTFSSTOPID), "");
  // Header-only files: counts 0.
  EXPECT_EQ(out.at(2, 2).NTRIPS, 0);
  EXPECT_EQ(out.at(2, 2).NGTFSSTOPS, 0);
  EXPECT_TRUE(cap.reported("trip or group number above 80000 skipped: 1"));
  EXPECT_TRUE(cap.reported("GTFS stops numbered below 1 or above 80000 skipped: 1"));
  // The arrays are sized by the highest group number, which is 2 here.
  EXPECT_NE(std::find(cap.messages.begin(), cap.messages.end(), "Allocating tripgroup arrays to 2 records"),
            cap.messages.end());

  // The 12 letters and 81 blanks make 93 columns, the full record width, so the line fails for its
  // content and not for being short. The message shows scenario 2, period 1 and the text without
  // its trailing blanks.
  write_file(tmp / "tg21", {"header", "garbage line" + std::string(81, ' ')});
  EXPECT_EQ(input_error([&] { read_trip_groups(names, 2, out, cap.sink()); }),
            "Error reading trip group file     2    1>garbage line<");
  std::remove((tmp / "tg22").c_str());
  // Repairs the first listing so that reading gets as far as the removed tg22; otherwise the
  // garbage line would end the run again before it.
  write_file(tmp / "tg21", {"header"});
  EXPECT_EQ(input_error([&] { read_trip_groups(names, 2, out, cap.sink()); }),
            "Unable to open input offpeak trip group file: " + (tmp / "tg22"));
}

// The three listings of a period name one another; a listing that lost lines
// at a line boundary is told by what the others name.
TEST(TripGroups, ListingsThatDoNotCoverOneAnotherEndTheRun) {
  TempFolder tmp;
  ScheduleFileNames names;
  // Fills the names of scenario 1 only, which is enough because the reader is called for one
  // scenario below.
  names.trip_groups[0] = {tmp / "tg1", tmp / "tg2"};
  names.group_stops[0] = {tmp / "gs1", tmp / "gs2"};
  names.gtfs_stops[0] = {tmp / "st1", tmp / "st2"};
  // The second period has headers alone: three listings without records name nothing that another
  // could lack.
  for (const char* f : {"tg2", "gs2", "st2"}) write_file(tmp / f, {"header"});
  const std::vector<std::string> groups = {"header", trip_group_line(1, "a", 7, "R7", 1, 300, 0),
                                           trip_group_line(2, "b", 7, "R7", 2, 320, 0)};
  const std::vector<std::string> stops = {"header", group_stop_line(1, 1, 1, "S1"), group_stop_line(2, 1, 2, "S2")};
  const std::vector<std::string> gtfs = {"header", gtfs_stop_line(1, "S1", "40", "-74"),
                                         gtfs_stop_line(2, "S2", "40", "-74")};
  struct Case {
    std::vector<std::string> tg, gs, st;
    std::string error;
  };
  // The first case is the complete set and must pass. Each later one drops the last line of a
  // single listing, and the error must name the file that lost it, not the one that refers to it.
  const Case cases[] = {
      {groups, stops, gtfs, ""},
      {{groups[0], groups[1]}, stops, gtfs,
       "Trip group 2 of the trip group stops is not in the trip group file: " + (tmp / "tg1")},
      {groups, {stops[0], stops[1]}, gtfs, "Trip group 2 has no stops in the trip group stops file: " + (tmp / "gs1")},
      {groups, stops, {gtfs[0], gtfs[1]},
       "Stop 2 of the trip group stops is not in the GTFS stops file: " + (tmp / "st1")},
  };
  for (const Case& c : cases) {
    write_file(tmp / "tg1", c.tg);
    write_file(tmp / "gs1", c.gs);
    write_file(tmp / "st1", c.st);
    // Fresh results for each case, so that nothing read in an earlier case can fill the gap left
    // in this one.
    TripGroupInputs out;
    Captured cap;
    EXPECT_EQ(input_error([&] { read_trip_groups(names, 1, out, cap.sink()); }), c.error);
  }
}

TEST(SpecialMarkets, CountsSumsModeShareFilesAndCalibrationSteps) {
  TempFolder tmp;
  auto write_records = [](const std::string& path, const std::vector<common::zonepair::SPECMKTRECORD>& recs) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (const auto& r : recs) common::zonepair::write_record(f, r);
    std::fclose(f);
  };
  // Both keys must have at least 12 characters, since 12 are copied without looking for an end.
  // The transit trips go to position at and their total to the one after it.
  auto rec = [](const char* p, const char* a, float transit, float total, std::size_t at = 0) {
    common::zonepair::SPECMKTRECORD r;
    std::copy_n(p, 12, r.P_ZONE.begin());
    std::copy_n(a, 12, r.A_ZONE.begin());
    r.VALUES[at] = transit;  // HBW, 0 cars at 0, 1 car at 2
    r.VALUES[at + 1] = total;
    return r;
  };
  // The first record has a $ in just one key and 12.9 transit trips against a total of 0. The
  // second has it in both keys, with 3 of 10. The two types tried below differ in whether the
  // first one counts.
  write_records(tmp / "sm.bin", {rec("36061$001000", "360610002000", 12.9f, 0.0f, 2),
                                 rec("36061$001000", "36061$002000", 3.0f, 10.0f)});
  SpecialMarketSettings s;
  s.option_on = true;
  s.type = "TYPE2 SPEC";
  s.file_names = {tmp / "sm.bin", "", ""};
  s.stem = tmp / "sm";
  s.calibration_year_name = "2020";
  s.application_year_name = "2045";
  platform::StagingSet staged;
  s.staging = &staged;
  SpecialMarketInputs out;
  Captured cap;
  // Starts at 9 so that a call which leaves the steps alone can be told from one that sets them to
  // 11.
  int steps = 9;
  setup_special_markets(s, out, steps, cap.sink());
  // The mode-share files wait, staged, for the end of the run.
  EXPECT_FALSE(std::filesystem::exists(mode_share_name(s.stem, 2)));
  EXPECT_TRUE(staged.commit_all().empty());
  EXPECT_EQ(out.NSPECRECORDS[0], 2);
  EXPECT_EQ(out.NSPECRECORDS[1], 2);  // no horizon file: the calibration-year file again
  EXPECT_FLOAT_EQ(static_cast<float>(out.SPECIALMARKETSSUM[0][0][0]), 3.0f);  // only both keys marked count
  EXPECT_EQ(steps, 9);
  EXPECT_TRUE(cap.reported("Records read:       2"));
  EXPECT_TRUE(cap.reported("0 car HH            3        10"));
  std::FILE* f = std::fopen(mode_share_name(s.stem, 2).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(std::ftell(f), 96);
  std::fclose(f);

  // With this type the first record counts too. Its transit trips have no total to be a share of,
  // and that is what changes the steps to 11.
  s.type = "SPECIAL";
  setup_special_markets(s, out, steps, cap.sink());
  EXPECT_EQ(steps, 11);  // transit trips without totals
  EXPECT_TRUE(cap.reported("1 car HH           12         0"));  // 12.9 truncated

  write_records(tmp / "cut.bin", {rec("36061$001000", "360610002000", 1, 1)});
  // Appends a single byte to one whole record, so the length is no longer a multiple of the record
  // size.
  std::FILE* c = std::fopen((tmp / "cut.bin").c_str(), "ab");
  std::fputc(0, c);
  std::fclose(c);
  s.file_names[0] = tmp / "cut.bin";
  InputEnd end{};
  EXPECT_EQ(input_error([&] { setup_special_markets(s, out, steps, cap.sink()); }, &end),
            " input special market .bin file is cut short: " + (tmp / "cut.bin"));
  EXPECT_EQ(end, InputEnd::ProgramEnd);
  // The damaged file is still named in the settings. With the option off it must not be read, or
  // the call would throw and fail the test.
  s.option_on = false;
  cap.report.clear();
  setup_special_markets(s, out, steps, cap.sink());
  EXPECT_EQ(cap.report, (std::vector<std::string>{"", "Special Market File: NONE", " "}));
}

TEST(FactorCurves, PiecewiseLinearByIndexOrder) {
  // Fills the points from 1 upward and sets point 99, the end of the curve, on its own. The points
  // between keep the zeros of the initialiser, which matters when the end differs from the last
  // point filled.
  auto curve = [](std::vector<std::pair<float, float>> pts, std::pair<float, float> last) {
    FactorCurve f{};
    for (std::size_t i = 0; i < pts.size(); ++i) {
      curve_point(f, static_cast<int>(i + 1)) = pts[i].first;
      curve_value(f, static_cast<int>(i + 1)) = pts[i].second;
    }
    curve_point(f, 99) = last.first;
    curve_value(f, 99) = last.second;
    return f;
  };
  const FactorCurve a = curve({{10, 1}, {20, 2}, {30, 3}}, {30, 3});
  // The end lies past the third point here. For x = 40 the segment runs from the zero point 98 to
  // (50, 9), giving 40 / 50 * 9 = 7.2 and not the 6 of a line from (30, 3).
  const FactorCurve b = curve({{10, 1}, {20, 2}, {30, 3}}, {50, 9});
  // The end at 100 comes before the third point at 250. For x = 75 the line from (50, 0) to (250,
  // 12) gives 25 / 200 * 12 = 1.5, while x = 120 is past the end and takes 12.
  const FactorCurve c = curve({{25, 0}, {50, 0}, {250, 12}}, {100, 12});
  // Two points share x = 10. At 10 itself the first value, 1, holds; beyond it the line starts
  // from the second, so x = 15 gives 5 + 5 / 10 * 2 = 6.
  const FactorCurve d = curve({{10, 1}, {10, 5}, {20, 7}}, {20, 7});
  struct Case {
    const FactorCurve* f;
    float x, y;
  };
  for (const Case& k : {Case{&a, 5, 1}, Case{&a, 10, 1}, Case{&a, 15, 1.5f}, Case{&a, 25, 2.5f}, Case{&a, 31, 3},
                        Case{&b, 40, 7.2f}, Case{&c, 75, 1.5f}, Case{&c, 120, 12}, Case{&d, 10, 1}, Case{&d, 15, 6}}) {
    // No curve here yields -1, so a call that left y unset would be noticed.
    float y = -1.0f;
    SETFACTOR(k.x, y, *k.f);
    EXPECT_FLOAT_EQ(y, k.y) << "x = " << k.x;
  }
  EXPECT_EQ(setfactor(std::numeric_limits<float>::quiet_NaN(), a), 0.0f);
}

TEST(WorkArrays, SizedToTheSequencesAndGroupCalibrationType) {
  StationInputs st;
  st.city[0].NSEQN = 3;
  st.city[1].NSEQN = 5;
  WorkArrays w;
  Captured cap;
  allocate_s2s_arrays(w, st, 2, cap.sink());
  // One more than the larger of the two sequence counts, 5 + 1. The 36 in the sizes below is this
  // number squared.
  EXPECT_EQ(w.S, 6);
  EXPECT_EQ(w.MODELS2SPA.size(), 2u * 320u * 36u);
  EXPECT_EQ(w.MODELS2SPPA.size(), 320u * 36u);
  // Calibration type 6 needs no G4G arrays: the flag stays false and no message is added. Type 12
  // allocates them.
  allocate_g4g_arrays(w, 6, cap.sink());
  EXPECT_FALSE(w.g4g_allocated);
  EXPECT_EQ(cap.messages, (std::vector<std::string>{"Allocating S2S arrays to 6 records"}));
  allocate_g4g_arrays(w, 12, cap.sink());
  EXPECT_TRUE(w.g4g_allocated);
  EXPECT_EQ(cap.messages.back(), "Allocating G4G arrays to    3500000 records... done");
}

TEST(WorkArrays, CollapsingTheCollectedKeysKeepsTheirTripsWithThem) {
  // Keys in collection order 30, 10, 30, 20, each with the trips loaded
  // under it while the list was unsorted.
  WorkArrays w;
  const auto key = [](int g) {
    summaries::G4GKEYRECORD k = summaries::blank_g4g_key();
    summaries::set_g4g_code(k, 1, 1, 1, summaries::make_g4g_code(10, g, 1, 0));
    return k;
  };
  for (int g : {30, 10, 30, 20}) summaries::append_g4g_key(w.G4GKEY, key(g));
  // Each key owns 40 consecutive values in the order of the key list, so moving a key without its
  // 40 values would hand its trips to another key.
  w.G4GTRIPS.assign(4 * 40, 0.0f);
  const float trips[4] = {3.0f, 1.0f, 4.0f, 2.0f};
  for (std::size_t k = 0; k < 4; ++k) {
    w.G4GTRIPS[k * 40] = trips[k];            // layer 1, path 1, walk
    // Ten times the first value at a second position, so that a collapse which moved just the
    // start of each block, or mixed positions, would show.
    w.G4GTRIPS[k * 40 + 10 + 4] = 10 * trips[k];  // layer 1, path 3, KNR
  }
  collapse_g4g_store(w);
  ASSERT_EQ(w.G4GKEY.NG4GKEY, 3);
  ASSERT_EQ(w.G4GTRIPS.size(), 3u * 40u);
  const float expected[3] = {1.0f, 2.0f, 7.0f};  // groups 10, 20 and the two 30s summed
  for (int g : {10, 20, 30}) {
    // The key number counts from 1, and the check below must come before the subtraction: a key
    // not found would otherwise turn into a huge index.
    const std::int64_t e = summaries::find_g4g_key(w.G4GKEY, key(g));
    ASSERT_GE(e, 1) << g;
    const std::size_t at = static_cast<std::size_t>(e - 1) * 40;
    EXPECT_FLOAT_EQ(w.G4GTRIPS[at], expected[g / 10 - 1]) << g;
    EXPECT_FLOAT_EQ(w.G4GTRIPS[at + 14], 10 * expected[g / 10 - 1]) << g;
  }
  // Keys without trips collapse as the list alone does.
  WorkArrays bare;
  for (int g : {30, 10, 30}) summaries::append_g4g_key(bare.G4GKEY, key(g));
  collapse_g4g_store(bare);
  EXPECT_EQ(bare.G4GKEY.NG4GKEY, 2);
  EXPECT_TRUE(bare.G4GTRIPS.empty());
}

TEST(FactorFiles, NamesOpeningOrderAndRecords) {
  TempFolder tmp;
  PassOutputFiles f;
  platform::StagingSet staged;
  PassFileSettings s;
  s.staging = &staged;
  s.OUTPUTDATA = tmp / "run";
  s.purpose_code = "HBW";
  std::vector<std::string> dictionaries;
  // Collects the tags in the order the opening code asks for them, to be compared as a whole
  // further down.
  s.data_dictionary = [&](std::string_view tag) { dictionaries.emplace_back(tag); };
  s.scenario = 1;
  open_pass_files(s, f);
  EXPECT_EQ(f.factors.path(), tmp / "runHBWEXSTfactors.bin");
  // Marks a byte at the start and one far into the record, so a record written or read in part
  // does not compare equal.
  FactorRecordBytes rec{};
  rec[0] = 7;
  rec[566] = 9;
  ASSERT_TRUE(f.factors.write(rec));
  close_pass_files(f, true);
  s.scenario = 3;
  EXPECT_EQ(input_error([&] { open_pass_files(s, f); }), "Unable to open output factor file: NOBL");
  // Checked before scenario 2 is opened below, so the PROJ tag cannot come from that call.
  EXPECT_EQ(dictionaries, (std::vector<std::string>{"EXST", "PROJ", "BLD-"}));
  // The record reads back whole, by number, once the run put it in place.
  EXPECT_TRUE(staged.commit_all().empty());
  FactorFile in;
  ASSERT_TRUE(in.open_read(tmp / "runHBWEXSTfactors.bin"));
  FactorRecordBytes back{};
  // Records count from 1. Just one was written, so asking for the second must fail.
  ASSERT_TRUE(in.read_at(1, back));
  EXPECT_EQ(back, rec);
  EXPECT_FALSE(in.read_at(2, back));
  // No output data name: no file at all.
  s.OUTPUTDATA = "";
  s.scenario = 2;
  PassOutputFiles none;
  open_pass_files(s, none);
  EXPECT_FALSE(none.factors.is_open());
}
