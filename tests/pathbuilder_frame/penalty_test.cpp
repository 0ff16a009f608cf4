/*
 * Checks the two steps of penalty handling, which meet in PENALTYROW: reading a penalty file into
 * rows, and applying rows to a stop table. The reader tests write a small file and inspect the
 * rows, while the stop tests build rows by hand and inspect the stops they change. Messages and
 * report lines are caught by the Harness. Errors that end the reading throw RunError, whereas a
 * bad fare zone only clears INPUTOK and lets the call return.
 */
#include <gtest/gtest.h>

#include "frame_harness.h"
#include "pathbuilder/control/penalty_file.h"
#include "pathbuilder/control/stop_penalties.h"
#include "pathbuilder/gtfs/idcode.h"

namespace {

using frame_test::Harness;
using frame_test::TempDir;
using pathbuilder::PENALTYROW;

// The 13 columns in the order the data rows below use. Some names have a blank before them, which
// header matching has to ignore.
const std::string kMenuHeader =
    "GTFFileNumber,Stop_ID, Project_Flag, MinLongitude,MinLatitude,MaxLongitude,MaxLatitude,WalkXtraTime,"
    "KNRXtraTime,PNRXtraTime,InternalXferXtraTime,ExternalXferXtraTime,FareZone";

// Rows are returned by value, so they outlive the temporary folder and the output units, both of
// which are local to one call.
std::vector<PENALTYROW> read(Harness& h, const std::string& text) {
  TempDir dir;
  frame_test::write_file(dir / "pen.txt", text);
  pathbuilder::OutputUnits units;
  return pathbuilder::read_penalty_file(h.io, dir / "pen.txt", units);
}

TEST(PenaltyFile, ReadsRowsByHeaderName) {
  Harness h;
  // CRLF line ends, a blank line between the rows and a quoted "*" are all accepted; the quotes
  // are not part of the id.
  const auto rows = read(h, kMenuHeader + "\r\n0,4711&B,1,-118.5,33.9,-118.1,34.2,1.5,2,3,4,5,3.7\r\n\r\n"
                                          "2,\"*\",0,-180,-90,180,90,0,0,0,0,0,0\r\n");
  ASSERT_EQ(rows.size(), 2u);  // the blank line is no row
  EXPECT_EQ(rows[0].Stop_ID, "4711&B");
  EXPECT_EQ(rows[0].MinLongitude, -118.5f);
  EXPECT_EQ(rows[0].ExternalXferXtraTime, 5.0f);
  // The reader keeps the fraction. It is cut off when the row is applied to a stop, where 3.7
  // becomes zone 3.
  EXPECT_EQ(rows[0].FareZone, 3.7f);
  EXPECT_EQ(rows[1].GTFFileNumber, 2);
  EXPECT_EQ(rows[1].Stop_ID, "*");
  EXPECT_TRUE(h.report_has("fieldindex     2    2"));
}

TEST(PenaltyFile, HeaderMatching) {
  // No fare zone column: a warning, zones 0. Short feed column name matches too.
  Harness h;
  // Matching ignores case, as stop_id shows, and lines may end in a bare line feed.
  const auto rows = read(h,
                         "GTFFILENUM,stop_id,Project_Flag,MinLongitude,MinLatitude,MaxLongitude,MaxLatitude,"
                         "WalkXtraTime,KNRXtraTime,PNRXtraTime,InternalXferXtraTime,ExternalXferXtraTime\n"
                         "1,A,0,0,0,0,0,0,0,0,0,0\n");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].FareZone, 0.0f);
  EXPECT_TRUE(h.has_message("***Warning: No FareZone Field in Project_Penalty file"));

  // Stop_ID_2 is not the stop column; a fare zone past the 15th field is never seen.
  Harness bad;
  // Twelve columns and a, b, c make 15, which puts FareZone in 16th place, beyond the fields that
  // are examined.
  EXPECT_THROW(read(bad, "GTFFileNumber,Stop_ID_2,Project_Flag,MinLongitude,MinLatitude,MaxLongitude,MaxLatitude,"
                         "WalkXtraTime,KNRXtraTime,PNRXtraTime,InternalXferXtraTime,ExternalXferXtraTime,a,b,c,"
                         "FareZone\n"),
               pathbuilder::gtfs::RunError);
  // Both messages are expected from one call: the missing stop column does not end the header
  // check at once, so the fare zone warning is still logged.
  const auto m = bad.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "***Error: No Stop_ID Field in Project_Penalty file"), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), "***Warning: No FareZone Field in Project_Penalty file"), m.end());
  EXPECT_EQ(bad.g.RUNSTATUS, 9);
}

TEST(PenaltyFile, RowLimitAndMissingFile) {
  std::string text = kMenuHeader + "\n";
  for (int i = 0; i < 50000; ++i) text += "0,S,0,0,0,0,0,0,0,0,0,0,0\n";
  Harness ok;
  // The limit is inclusive: 50000 rows are accepted and one more throws.
  EXPECT_EQ(read(ok, text).size(), 50000u);
  Harness over;
  EXPECT_THROW(read(over, text + "0,S,0,0,0,0,0,0,0,0,0,0,0\n"), pathbuilder::gtfs::RunError);
  EXPECT_TRUE(over.has_message("Too many records in Project_Penalty File. Limit=  50000"));

  Harness missing;
  pathbuilder::OutputUnits units;
  EXPECT_THROW(pathbuilder::read_penalty_file(missing.io, "/nonexistent/pen.txt", units), pathbuilder::gtfs::RunError);
  EXPECT_TRUE(missing.has_message("Unable to open project_penalty file:/nonexistent/pen.txt"));
}

// A stop table of one centroid, one park-and-ride facility and three GTFS stops.
pathbuilder::gtfs::GtfsTables stop_table() {
  using pathbuilder::gtfs::short_code;
  // The order matters: the centroid comes first, the facility second and GTFS stops from index 2
  // on. NCENT and pnr_count give the sizes of the two leading groups and must agree with it.
  pathbuilder::gtfs::GtfsTables t;
  auto add = [&](std::string code, int feed, float lat, float lon) {
    pathbuilder::gtfs::StopRecord s;
    s.stop_id = code;
    s.gtfs_set = feed;
    s.stop_lat = lat;
    s.stop_lon = lon;
    t.STOP.push_back(s);
  };
  add("Z00000001>", 0, 34.0f, -118.0f);
  add("PNR1^     ", 1, 34.0f, -118.0f);
  add(short_code("4711", 'B'), 2, 34.0f, -118.0f);
  add(short_code("4711", ' '), 1, 34.1f, -118.1f);
  add(short_code("9", ' '), 1, 35.0f, -117.0f);
  t.NCENT = 1;
  t.pnr_count = 1;
  // The key lists codes in sorted order with the stop numbers in parallel. Numbers count from 1,
  // so STOP[2] has number 3.
  std::vector<std::pair<std::string, std::int64_t>> keys;
  for (std::size_t i = 0; i < t.STOP.size(); ++i) keys.emplace_back(t.STOP[i].stop_id, i + 1);
  std::sort(keys.begin(), keys.end());
  for (auto& [c, n] : keys) {
    t.STOPKEY.codes.push_back(c);
    t.STOPKEY.numbers.push_back(n);
  }
  return t;
}

// The box holds every stop of stop_table except "9", which lies at 35.0, -117.0. Feed 0, the
// default, matches a stop of any feed, so a row for 4711&B reaches feed 2.
PENALTYROW row(std::string id, float walk, int feed = 0, float fare_zone = 0, float flag = 0) {
  PENALTYROW r;
  r.Stop_ID = std::move(id);
  r.GTFFileNumber = static_cast<std::int16_t>(feed);
  r.MinLongitude = -119, r.MaxLongitude = -117.5, r.MinLatitude = 33.5, r.MaxLatitude = 34.5;
  r.WalkXtraTime = walk;
  r.FareZone = fare_zone;
  r.Project_Flag = flag;
  return r;
}

TEST(StopPenalties, RowsApplyByIdSuffixFeedAndBox) {
  Harness h;
  auto t = stop_table();
  // Rows are applied in order. "*" first gives STOP[2] and STOP[3] a walk penalty of 1, then
  // 4711&B raises STOP[2] to 2; the last two rows change nothing because of their feed and box.
  const int zmax = pathbuilder::apply_stop_penalties(
      h.io, {row("*", 1.0f), row("4711&B", 2.0f, 0, 3.7f), row("4711", 5.0f, 2), row("9", 4.0f)}, t);
  EXPECT_EQ(t.STOP[0].walk_pen, 0.0f);  // centroid stops and facilities are never wildcard targets
  EXPECT_EQ(t.STOP[1].walk_pen, 0.0f);
  EXPECT_EQ(t.STOP[2].walk_pen, 2.0f);  // 4711&B: the later row wins
  EXPECT_EQ(t.STOP[2].fare_zone, 3);
  EXPECT_EQ(t.STOP[3].walk_pen, 1.0f);  // "4711" is the blank-suffix stop, but feed 2 does not match
  EXPECT_EQ(t.STOP[4].walk_pen, 0.0f);  // outside every box
  EXPECT_EQ(zmax, 3);
  EXPECT_TRUE(h.report_has("Maximum Fare Zone=    3"));

  // A later row with zeros clears what an earlier one set.
  auto u = stop_table();
  // A row replaces the stop's values instead of adding to them or keeping the larger.
  pathbuilder::apply_stop_penalties(h.io, {row("4711&B", 2.0f), row("4711&B", 0.0f)}, u);
  EXPECT_EQ(u.STOP[2].walk_pen, 0.0f);
}

TEST(StopPenalties, ListingAndBadFareZone) {
  Harness h;
  auto t = stop_table();
  pathbuilder::apply_stop_penalties(h.io, {row("4711&B", 0, 0, 0, 1.0f), row("4711", 0, 0, 0, 2.0f)}, t);
  int listed = 0;
  // Each comparison adds 0 or 1, so this counts the report lines that mention either 4711 stop.
  for (const auto& l : h.report) listed += l.find("4711") != std::string::npos;
  EXPECT_EQ(listed, 1);  // new-station flag 1 is listed, 2 alone is not
  EXPECT_EQ(h.io.INPUTOK, 1);

  auto u = stop_table();
  // 150 is refused as a zone: the stop keeps 0 and INPUTOK drops from the 1 checked above, without
  // an exception.
  pathbuilder::apply_stop_penalties(h.io, {row("4711&B", 0, 0, 150.0f)}, u);
  EXPECT_EQ(u.STOP[2].fare_zone, 0);
  EXPECT_EQ(h.io.INPUTOK, 0);
}

}  // namespace
