/*
 * Checks the fare structure reader against a small network held in memory. FareRun does the work
 * in its constructor: it builds the feeds and routes, writes the fare text to a temporary file and
 * has read_fare_structure read it. The results then lie in three places: boarding fares on the
 * route records, value of time with transfer and zone fares in FareTables, and messages with the
 * INPUTOK flag in the harness. A bad command clears INPUTOK and reading continues, whereas a file
 * that cannot be opened throws.
 */
#include <gtest/gtest.h>

#include "frame_harness.h"
#include "pathbuilder/control/control_file.h"
#include "pathbuilder/control/fare_structure.h"
#include "pathbuilder/gtfs/idcode.h"

namespace {

using frame_test::Harness;
using frame_test::TempDir;
using pathbuilder::FareTables;

// At least one suffix is required, since the first route takes suffixes[0]. An empty fare text
// stands for a run without a fare file, because FAREGIVEN is then false.
struct FareRun {
  Harness h;
  pathbuilder::RUNSETTINGS s;
  pathbuilder::gtfs::GtfsTables t;
  FareTables fares;

  // Feeds with suffixes A and B (or the given), routes Red (bus, A), Blue (rail, B).
  explicit FareRun(const std::string& fare_text, std::vector<char> suffixes = {'A', 'B'}) {
    s.NFEEDS = static_cast<int>(suffixes.size());
    for (std::size_t i = 0; i < suffixes.size(); ++i) s.FEED[i].GTFROOTSUFFIXOF = suffixes[i];
    auto route = [&](const char* id, int type, char suffix, int feed) {
      pathbuilder::gtfs::RouteRecord r;
      // The stored code includes the feed suffix, while fare commands name the plain route id, so
      // the reader has to bridge the two.
      r.code = pathbuilder::gtfs::short_code(id, suffix);
      r.route_type = type;
      r.suffix = suffix;
      r.feed = feed;
      r.short_name = id;
      t.ROUTE.push_back(r);
    };
    route("Red", 3, suffixes[0], 1);
    route("Blue", 1, suffixes.size() > 1 ? suffixes[1] : suffixes[0], 2);
    TempDir dir;
    s.FAREGIVEN = !fare_text.empty();
    frame_test::write_file(dir / "fares.ctl", fare_text);
    pathbuilder::OutputUnits units;
    pathbuilder::read_fare_structure(h.io, s, dir / "fares.ctl", t, fares, units);
  }
};

TEST(FareStructure, ValueOfTime) {
  struct Case {
    std::string line;
    float vot, mpm;
    bool error;
  };
  // MPM is 60 / VOT, minutes per unit of money: 60 / 15 = 4, and the default 12 gives 5. Values of
  // 1 and 200 are reported and leave the default standing. A negative value is accepted and sets
  // MPM to 0.
  const std::vector<Case> cases = {
      {"VOT=15", 15.0f, 4.0f, false},
      {"VOT=1", 12.0f, 5.0f, true},
      {"VOT=200", 12.0f, 5.0f, true},
      {"VOT=-5", -5.0f, 0.0f, false},
  };
  for (const auto& c : cases) {
    FareRun r(c.line + "\n");
    EXPECT_EQ(r.fares.VOT, c.vot) << c.line;
    EXPECT_EQ(r.fares.MPM, c.mpm) << c.line;
    EXPECT_EQ(r.h.io.INPUTOK, c.error ? 0 : 1) << c.line;
  }
}

TEST(FareStructure, BoardingFares) {
  // Red is type 3 in feed A and gets 2.50 over the default of 1.00. Blue does not match the type
  // command and gets its fare by name.
  FareRun r("DEFAULTBOARDFARE=1.00\nTYPEBOARDFARE=3,&A,2.50\nROUTEBOARDFARE=Blue,,1.75\n");
  EXPECT_EQ(r.t.ROUTE[0].board_fare, 2.5f);
  EXPECT_EQ(r.t.ROUTE[1].board_fare, 1.75f);
  // Blank fields match all types and feeds, so both routes get 2.50. The second command then finds
  // no route, as feed B holds only the rail route.
  FareRun all("TYPEBOARDFARE=,,2.50\nTYPEBOARDFARE=3,&B,9\n");
  EXPECT_EQ(all.t.ROUTE[0].board_fare, 2.5f);  // the type-3 route is in feed A
  EXPECT_EQ(all.t.ROUTE[1].board_fare, 2.5f);
  // A blank suffix feed: the route id comes back without a suffix character to strip.
  FareRun blank("ROUTEBOARDFARE=Red,,1.25\n", {' '});
  EXPECT_EQ(blank.t.ROUTE[0].board_fare, 1.25f);
}

TEST(FareStructure, TransferAndZoneFares) {
  FareRun inc("XFERFAREINC=,,,,0\n");
  // An increment of zero is stored as a special value, because a plain 0 already means that no
  // transfer fare was set. The arguments run feed, type, feed, type, while the file puts the type
  // before the suffix.
  EXPECT_EQ(inc.fares.xferfare(1, 0, 2, 7), pathbuilder::kZeroIncrement);
  EXPECT_EQ(inc.fares.xferfare(2, 3, 1, 3), pathbuilder::kZeroIncrement);
  // Later commands overwrite earlier ones where they match. Bus in A to rail in B matches all
  // three and ends at 0.75; the opposite direction matches only the increment.
  FareRun abs("XFERFAREABS=3,&A,1,&B,0.50\nXFERFAREINC=,,,,-0.25\nXFERFAREABS=3,&A,,,0.75\n");
  EXPECT_EQ(abs.fares.xferfare(1, 3, 2, 1), 0.75f);
  EXPECT_EQ(abs.fares.xferfare(2, 1, 1, 3), -0.25f);
  // Boarding zone 0 stands for any boarding zone, so both 7 and 99 to zone 2 cost 1.00. The second
  // command is limited to feed B, and feed A keeps 0 for zones 3 to 4.
  FareRun zone("ZONEFARE=,0,2,1.00\nZONEFARE=&B,3,4,2.00\n");
  EXPECT_EQ(zone.fares.zonefare(1, 7, 2), 1.0f);
  EXPECT_EQ(zone.fares.zonefare(2, 99, 2), 1.0f);
  EXPECT_EQ(zone.fares.zonefare(2, 3, 4), 2.0f);
  EXPECT_EQ(zone.fares.zonefare(1, 3, 4), 0.0f);
  EXPECT_EQ(zone.h.io.INPUTOK, 1);
}

TEST(FareStructure, BadCommandsAreReportedAndReadingGoesOn) {
  FareRun r("* comment\n!VOT=2\nFOO=1\nVOT 12\nZONEFARE=,100,1,1.00\nTYPEBOARDFARE=9,,1\n"
            "XFERFAREABS=,B,,,1\nXFERFAREINC=,,,,5\nVOT=20\n");
  EXPECT_EQ(r.fares.VOT, 20.0f);  // the last line still counts
  EXPECT_EQ(r.h.io.INPUTOK, 0);
  for (const char* m : {"*** Error in Fare Structure File: Unrecognized Command: VOT 12",
                        "*** Error in Fare Structure File: ZoneFare--- with farezones <=0 or >99: ,100,1,1.00",
                        "*** Error in Fare Structure File: TypeBoardFare with route type (0-7): 9,,1",
                        "*** Error in Fare Structure File: XferFare--- with bad suffix (&c): ,B,,,1",
                        "*** Error in Fare Structure File: XFERFAREINC not between $-200 and $0: ,,,,5"})
    EXPECT_TRUE(r.h.report_has(m)) << m;
  // The count guards against additional errors: neither the two comment lines nor FOO=1 adds one.
  int errors = 0;
  for (const auto& l : r.h.report) errors += l.rfind("*** Error in Fare Structure File", 0) == 0;
  EXPECT_EQ(errors, 5);
}

TEST(FareStructure, SummaryAndNoFile) {
  FareRun three("ZONEFARE=&C,2,3,1.50\n", {'A', 'B', 'C'});
  int matrices = 0;
  for (const auto& l : three.h.report) matrices += l.rfind("Transfer Fare Data for GTFS file set ", 0) == 0;
  // One matrix for each ordered pair of feeds, a feed with itself included: 3 * 3 = 9.
  EXPECT_EQ(matrices, 9);
  EXPECT_TRUE(three.h.report_has("Transfer Fare Data for GTFS file set  1, Suffix: &A to GTFS file set  2, Suffix: &B"));
  EXPECT_TRUE(three.h.report_has("Zone Fare Data for GTFS file set  3, Suffix: &C"));
  EXPECT_TRUE(three.h.report_has(" On FZ       1      2      3"));
  // Rows are boarding zones and columns alighting zones, so the fare from 2 to 3 stands third in
  // row 2. The table ends at zone 3, the highest one named.
  EXPECT_TRUE(three.h.report_has("      2   0.00   0.00   1.50"));

  FareRun none("");
  EXPECT_EQ(none.h.report, std::vector<std::string>{"Begin Fare Structure Processing"});
  EXPECT_EQ(none.fares.xferfare(2, 7, 2, 7), 0.0f);

  // Set up by hand because FareRun always writes its file, and this case needs a fare file that is
  // announced but absent.
  Harness h;
  pathbuilder::RUNSETTINGS s;
  s.NFEEDS = 1;
  s.FAREGIVEN = true;
  pathbuilder::gtfs::GtfsTables t;
  FareTables f;
  pathbuilder::OutputUnits units;
  EXPECT_THROW(pathbuilder::read_fare_structure(h.io, s, "/nonexistent/fare.ctl", t, f, units),
               pathbuilder::gtfs::RunError);
  EXPECT_TRUE(h.has_message("Unable to open TARVO_Fare_Structure file:/nonexistent/fare.ctl"));
}

}  // namespace
