// Skim records of traced paths: the time-sample choice, the binary record
// at its byte positions, the compacted CSV line and the written files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <iterator>
#include <string>
#include <vector>

#include "common/binary_record.h"
#include "pathbuilder/search/skim_records.h"
#include "tests/support/temp_folder.h"
#include "trace_harness.h"

namespace trace_test {
namespace {

// A number of time samples, a zone pair and the sample expected for it, counted from 1.
struct SampleCase {
  int n;
  std::int64_t o, j;
  int sample;
};

TEST(SkimRecords, SampleChoiceSpreadsThePairs) {
  // The expected values agree with 1 + n * x / 100 rounded down: for n = 7, x = 54 gives 3.78 and
  // so sample 4, x = 99 gives 6.93 and so 7, and x = 0 gives 1. With n at 1 or 0 the answer is 1.
  for (const SampleCase& k : {SampleCase{7, 3, 12, 4},   // x = 54
                              SampleCase{7, 8, 11, 7},   // x = 99
                              SampleCase{7, 9, 11, 1},   // x = 0
                              SampleCase{1, 3, 12, 1}, SampleCase{0, 3, 12, 1},
                              SampleCase{20, 8, 11, 20}, SampleCase{2, 2, 3, 2}})
    EXPECT_EQ(sample_for_pair(k.n, k.o, k.j), k.sample) << k.n << " " << k.o << " " << k.j;
}

// Fixes the byte layout, which readers of the file depend on. The fields follow each other without
// padding: a 2-byte number and two 12-byte zone keys put the first float at 26.
TEST(SkimRecords, BinaryRecordOfOneRideAtItsBytePositions) {
  BasicTree t;
  trace_search(t.r, t.c);
  const SkimBytes b = pack_skim_record(make_skim_record(t.r, 1, 1, 2, t.c.skims.at(1, 1, 2)));
  const common::ConstBytes in(b);
  // Positions below count from 0 (the file layout counts from 1).
  EXPECT_EQ(common::get_i16(in, 0), 1);
  EXPECT_EQ(common::get_text(in, 2, 12), "060010000001");
  EXPECT_EQ(common::get_text(in, 14, 12), "060010000002");
  // The times follow from the links of BasicTree: the walk from 470 to 475 gives 5, the bus
  // leaving at 480 gives a wait of 5, the ride to 490 gives 10 and the walk to 493 gives 3.
  EXPECT_FLOAT_EQ(common::get_f32(in, 26), 5.0f);   // access
  EXPECT_FLOAT_EQ(common::get_f32(in, 34), 3.0f);   // egress
  EXPECT_FLOAT_EQ(common::get_f32(in, 38), 5.0f);   // first wait
  EXPECT_FLOAT_EQ(common::get_f32(in, 46), 0.0f);   // fixed guideway
  EXPECT_FLOAT_EQ(common::get_f32(in, 50), 10.0f);  // bus
  EXPECT_FLOAT_EQ(common::get_f32(in, 54), 1.0f);   // boardings
  // Each of the four legs has 8 bytes for its two stops, from 58 up to 90. Modes of 2 bytes each
  // then run to 98 and trip numbers of 4 bytes each to 114.
  EXPECT_EQ(common::get_i32(in, 58), t.s1);
  EXPECT_EQ(common::get_i32(in, 62), t.s2);
  // Legs that were not ridden hold 0 for stops and trip but -1 for the mode.
  for (int leg = 2; leg <= 4; ++leg) {
    EXPECT_EQ(common::get_i32(in, 58 + 8 * (leg - 1)), 0);
    EXPECT_EQ(common::get_i16(in, 90 + 2 * (leg - 1)), -1) << "MODE-0" << leg;
    EXPECT_EQ(common::get_i32(in, 98 + 4 * (leg - 1)), 0) << "TRIP_NO-0" << leg;
  }
  EXPECT_EQ(common::get_i16(in, 90), 3);
  EXPECT_EQ(common::get_i32(in, 98), t.bus);
  EXPECT_EQ(common::get_i16(in, 114), 0);

  const SKIMRECORD two = make_skim_record(t.r, 1, 1, 3, t.c.skims.at(1, 1, 3));
  // The pair 1 to 3 adds the metro ride from 495 to 505. Its route type 1 puts those 10 minutes
  // under fixed guideway, and its link is the one that BasicTree marks with project.
  EXPECT_FLOAT_EQ(two.FG__TIME, 10.0f);
  EXPECT_EQ(two.LEGMODE[1], 1);
  EXPECT_EQ(two.PROJECTFLG, 1);
}

TEST(SkimRecords, CentroidBoardingStopIsNotAStationNumber) {
  BasicTree t;
  trace_search(t.r, t.c);
  SkimElement e = t.c.skims.at(1, 1, 2);
  // The element is a copy, so the change does not reach the skims of the tree.
  e.board_stop[0] = 2;  // a zone centroid: its stop id begins with "Z"
  const SKIMRECORD rec = make_skim_record(t.r, 1, 1, 2, e);
  EXPECT_EQ(rec.ISTOP_NO[0], 0);
  EXPECT_EQ(rec.JSTOP_NO[0], t.s2);
}

// Columns of a CSV line, commas inside quotes not separating.
int columns(const std::string& line) {
  // Starts at 1 because a line has one more column than separating commas.
  int n = 1;
  bool quoted = false;
  for (char ch : line) {
    if (ch == '"') quoted = !quoted;
    if (ch == ',' && !quoted) ++n;
  }
  return n;
}

TEST(SkimRecords, CsvLineOfOneRideAfterCompaction) {
  BasicTree t;
  trace_search(t.r, t.c);
  const std::string line = CONDENSESKIMOUT(skim_csv_line(t.r, 1, 1, 2, t.c.skims.at(1, 1, 2)));
  // The comma and quotes in the name of S1 become question marks, which keeps the columns intact,
  // and names are padded to 20 characters. The three unused legs show -1 followed by empty fields.
  // Near the end, 4.35 is the path distance over the straight one, about 3.01 / 0.69 before
  // rounding.
  EXPECT_EQ(line,
            " 1,060010000001,060010000002,5.00,0.,3.00,5.00,0.,10.00,0.,0.,0.,10.00,0.,0.,0.,0.,0.,1,0.,MB,"
            "03,R1       A,T1       A,S1 Main? A,S2 MarketA,0,0,-1,,,,,,,-1,,,,,,,-1,,,,,,,-1,,,,,,,"
            "\"S1 Main? ?North?    \",\"S2 Market           \",40.009998,-75.000000,40.020000,-75.010002,"
            "40.029999,-75.019997,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,0.,40.020000,-75.000000,0.69,3.01,4.35,$,0.");
  EXPECT_EQ(columns(line), columns(skim_csv_header()));
  // Zones at one point: no detour factor.
  t.r.tables.STOP[1].stop_lat = t.r.tables.STOP[0].stop_lat;
  // Both zones already share the longitude, so copying the latitude makes the straight distance 0.
  // The factor is then written as -99.00 instead of a quotient.
  const std::string same = CONDENSESKIMOUT(skim_csv_line(t.r, 1, 1, 2, t.c.skims.at(1, 1, 2)));
  EXPECT_EQ(same.substr(same.size() - 20), ",0.,3.48,-99.00,$,0.") << same;
  const std::string two = CONDENSESKIMOUT(skim_csv_line(t.r, 1, 1, 3, t.c.skims.at(1, 1, 3)));
  EXPECT_EQ(columns(two), columns(skim_csv_header()));
  EXPECT_NE(two.find(",MB HR,03,R1       A,T1       A,S1 Main? A,S2 MarketA,0,0,01,R2       A,T2       A,"),
            std::string::npos);
}

// The line written compacted field by field against the edited line
// compacted afterwards, over awkward numbers and texts.
TEST(SkimRecords, CompactWriterGivesTheCondensedLine) {
  const float inf = std::numeric_limits<float>::infinity();
  // Signed zeros, values that round to zero from either side, exact ties at two decimals such as
  // 0.125 and 2.375, large magnitudes, and numbers that are not finite.
  const float awkward[] = {0.0f,    -0.0f,    0.004f,   -0.004f, 0.125f,  -0.125f, 2.375f,   -99.875f, 10.0f,
                           100.0f,  0.5f,     1e-7f,    -1e-7f,  40.0000005f, 99999.99f, -9999.99f, 1e7f,
                           -1e7f,   1000.0f,  -1000.0f, 123.4567895f, std::nanf(""), inf, -inf};
  BasicTree t;
  trace_search(t.r, t.c);
  // One cache can serve all lines of this tree because its trip and stop texts do not change here.
  // The loop over texts further down does change them and starts a new cache for each tree.
  SkimLineTexts kept;  // trip and stop texts from the earlier lines
  const auto same = [&](const SkimElement& e, const std::string& what) {
    // Starting from a filled string shows that the writer replaces the old content and does not
    // append to it.
    std::string fast = "left over";
    compact_skim_csv_line(t.r, 1, 1, 3, e, fast, &kept);
    EXPECT_EQ(fast, CONDENSESKIMOUT(skim_csv_line(t.r, 1, 1, 3, e))) << what;
  };
  const SkimElement base = t.c.skims.at(1, 1, 3);  // two rides
  same(base, "as traced");
  for (const float v : awkward) {
    SkimElement e = base;
    for (float* f : {&e.access, &e.transfer_walk, &e.egress, &e.first_wait, &e.transfer_wait, &e.in_vehicle,
                     &e.early_departure, &e.fare})
      *f = v;
    e.in_vehicle_by_type.fill(v);
    same(e, "times " + std::to_string(v));
    // Coordinates of a stop and of the destination zone (distances and the
    // detour factor follow from them).
    auto& stop = t.r.tables.STOP[static_cast<std::size_t>(t.s2 - 1)];
    // Index 2 is zone 3, the destination of this pair, as stop numbers count from 1.
    auto& zone = t.r.tables.STOP[2];
    // Copies, not references: both records are put back after the check so that each value is
    // tried on otherwise unchanged tables.
    const gtfs::StopRecord stop_was = stop, zone_was = zone;
    stop.stop_lat = v;
    zone.stop_lon = -v;
    same(base, "coordinates " + std::to_string(v));
    stop = stop_was;
    zone = zone_was;
  }
  // The values take one to three characters, with 99 and 100 on either side of the step from two
  // digits to three.
  for (const std::int16_t boardings : {std::int16_t{-10}, std::int16_t{-1}, std::int16_t{0}, std::int16_t{99}, std::int16_t{100}}) {
    SkimElement e = base;
    e.boardings = boardings;
    same(e, "boardings " + std::to_string(boardings));
  }
  // Texts that end in a zero pattern, start with blanks, hold separators or
  // are empty; a zone key or mode with a comma or quote is left to the
  // compaction of the whole line.
  const std::string texts[] = {"Route 0.00", "Line  0.000000", "0.000000", "   padded", "A,B\"C", "", " 0.00", "0.00", "X"};
  for (const std::string& text : texts) {
    BasicTree u;
    trace_search(u.r, u.c);
    u.r.tables.ROUTE[0].short_name = text;
    // TRIP[1] is the metro and ROUTE[0] the bus route, so the text reaches both legs of the line.
    u.r.tables.TRIP[1].trip_code = common::format_text(text, 10);
    u.r.tables.STOP[static_cast<std::size_t>(u.s1 - 1)].stop_id = common::format_text(text, 10);
    u.r.tables.STOP[static_cast<std::size_t>(u.s3 - 1)].stop_name = text;
    u.r.tables.STOP[2].stop_name = "Zone - " + text;
    SkimElement e = u.c.skims.at(1, 1, 3);
    // The copy is limited to the size of modes. A shorter text overwrites only the front and
    // leaves the traced characters behind it.
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), e.modes.size()), e.modes.begin());
    SkimLineTexts texts;
    for (int line = 1; line <= 2; ++line) {  // the second from the kept texts
      std::string fast;
      compact_skim_csv_line(u.r, 1, 1, 3, e, fast, &texts);
      EXPECT_EQ(fast, CONDENSESKIMOUT(skim_csv_line(u.r, 1, 1, 3, e))) << "[" << text << "] line " << line;
    }
  }
}

TEST(SkimRecords, LegCountsComeFromTheStopPairIndex) {
  BasicTree t;
  t.r.settings.PROCFULLDAY = 1;
  auto& s2s = t.r.net.s2s;
  // A pair is keyed by the boarding stop in the upper 32 bits and the alighting stop in the lower,
  // here 4 and 5. The entry in stop2stopkey2 counts from 1 and leads to the two byte tables.
  s2s.s2spair = {(static_cast<std::uint64_t>(t.s1) << 32) | static_cast<std::uint32_t>(t.s2)};
  s2s.stop2stopkey2 = {1};
  // Counts are stored less 127 so that a signed byte can hold up to 254: 6 is kept as -121, and 40
  // below as -87.
  s2s.window_byte = {static_cast<std::int8_t>(6 - 127)};
  s2s.day_byte = {static_cast<std::int8_t>(40 - 127)};
  trace_search(t.r, t.c);
  const std::string line = CONDENSESKIMOUT(skim_csv_line(t.r, 1, 1, 2, t.c.skims.at(1, 1, 2)));
  // Without an index, as in the tests above, the same two columns show 0,0.
  EXPECT_NE(line.find(",S1 Main? A,S2 MarketA,6,40,-1,"), std::string::npos) << line;

  s2s.stop2stopkey2 = {7};  // points past the table
  EXPECT_THROW(skim_csv_line(t.r, 1, 1, 2, t.c.skims.at(1, 1, 2)), gtfs::RunError);
  // The message names the bad key 7 and the stops 4 and 5 of the leg.
  EXPECT_EQ(t.report.back().rfind("***Error: bad s2skey-path string 1 part 1      7>     4     5", 0), 0u)
      << t.report.back();
}

// The search runs from zone 5, where the trip ends, and reaches zone 9, where it starts. Records
// must turn this round, while the skims stay stored under the zone the search reached.
TEST(SkimRecords, ArrivalBasedRecordNamesTheTripsOriginFirst) {
  Tree t(9);
  t.r.settings.ARRIVALTIME = 510;
  t.c.arrival_based = true;
  t.c.ICENT = 5;
  t.c.AT = 1;
  const int s1 = t.add_stop("S1"), s2 = t.add_stop("S2");
  const int bus = t.add_trip(3);
  auto up = t.add_link(t.add_record(-1, 5, s1, 0, 0, 5), 1, 2370, 2375, 5);
  up = t.add_link(t.add_record(bus, s1, s2, 2380, 2390), up, 2380, 2390, 20, 5);
  t.arrive(9, t.add_link(t.add_record(-1, s2, 9, 0, 0, 3), up, 2390, 2393, 23));
  // Index 4 is zone 5, the root of the search, marked with -1 as BasicTree does for its origin.
  t.c.dest[4].count = -1;
  // A plain Tree has no skim storage yet; it must be there before tracing fills it.
  t.allocate_skims();
  trace_search(t.r, t.c);
  const SKIMRECORD rec = make_skim_record(t.r, 1, 9, 5, t.c.skims.at(1, 1, 9));
  EXPECT_EQ(rec.ITAZ, "060010000009");
  EXPECT_EQ(rec.JTAZ, "060010000005");
  // The ride was searched from S1 to S2, so the rider boards at S2 and leaves at S1.
  EXPECT_EQ(rec.ISTOP_NO[0], s2);
  EXPECT_EQ(rec.JSTOP_NO[0], s1);
  // The CSV line likewise starts at the trip's origin: zone 9, then S2, S1, zone 5.
  const std::string line = CONDENSESKIMOUT(skim_csv_line(t.r, 1, 9, 5, t.c.skims.at(1, 1, 9)));
  EXPECT_EQ(line.substr(0, 28), " 1,060010000009,060010000005");
  // Both stops have the default coordinates, so this shows the place of zone 9; the order of the
  // stops is checked through the record above.
  EXPECT_NE(line.find(",40.090000,-75.000000,40.000000,-75.000000,40.000000,-75.000000,0.,0.,"), std::string::npos)
      << line;

  TempFolder dir;
  ASSERT_TRUE(t.r.units.skimbin[0].open(dir / "WLKskim.bin"));
  write_origin_skims(t.r, t.c);
  ASSERT_TRUE(t.r.units.skimbin[0].close());
  std::ifstream in(dir / "WLKskim.bin", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Exactly one record and nothing else: the last field starts at 114 and takes 2 bytes, and zone
  // 9 is the only zone reached.
  ASSERT_EQ(bytes.size(), 116u);
  EXPECT_EQ(bytes.substr(2, 24), "060010000009060010000005");
}

TEST(SkimRecords, WrittenFilesHoldOnlyTransitPairs) {
  TempFolder dir;
  {
    BasicTree t;
    t.r.settings.SKIMFORMAT = 1;
    trace_search(t.r, t.c);
    ASSERT_TRUE(t.r.units.skimcsv.open(dir / "skim.csv"));
    write_origin_skims(t.r, t.c);
    ASSERT_TRUE(t.r.units.skimcsv.close());
    // Zones 2 and 3 give one record each; the origin, with its count of -1, gives none.
    EXPECT_EQ(t.c.skim_records_written, 2);
  }
  std::ifstream in(dir / "skim.csv");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 28), " 1,060010000001,060010000002");
  EXPECT_EQ(lines[1].substr(0, 28), " 1,060010000001,060010000003");

  BasicTree t;
  t.r.settings.FAREGIVEN = true;
  trace_search(t.r, t.c);
  ASSERT_TRUE(t.r.units.skimbin[0].open(dir / "WLKskim.bin"));
  write_origin_skims(t.r, t.c);
  ASSERT_TRUE(t.r.units.skimbin[0].close());
  // Two records of 120 bytes: FAREGIVEN makes each one 4 bytes longer than the 116 seen without
  // it.
  EXPECT_EQ(std::filesystem::file_size(dir / "WLKskim.bin"), 240u);
}

TEST(SkimRecords, FullDiskEndsTheRunInsteadOfAShortFile) {
  BasicTree t;
  trace_search(t.r, t.c);
  // On Linux this device opens normally but refuses written data as if the disk were full.
  ASSERT_TRUE(t.r.units.skimbin[0].open("/dev/full"));
  // Buffered writes may only fail when the file is flushed: either the
  // write or the close must tell.
  bool failed = false;
  try {
    // Each pass offers two records of 116 bytes, so 2000 passes make 464,000 bytes, which gives a
    // buffer ample occasion to flush within the loop.
    for (int i = 0; i < 2000 && !failed; ++i) write_origin_skims(t.r, t.c);
  } catch (const gtfs::RunError&) {
    failed = true;
    EXPECT_EQ(t.report.back(), "***Error: unable to write skim file /dev/full");
  }
  if (!failed) {
    EXPECT_FALSE(t.r.units.skimbin[0].close());
  }
}

}  // namespace
}  // namespace trace_test
