// A feed file's last line without its line end: read like any other when it
// is whole, refused naming the file and line only where it is provably cut.
#include <gtest/gtest.h>

#include "scenario.h"

namespace gtfs_test {
namespace {

const std::vector<std::string> kStops = {"S1,0", "S2,1", "S3,2"};

// Rows that leave off their empty trailing fields, as feeds and validators'
// test feeds do; none of these files ends its last line.
const char* kShortRoutes =
    "route_id,agency_id,route_short_name,route_long_name,route_desc,route_type,route_url,route_color,"
    "route_text_color\n"
    "R1,A,1,One,,3\n"
    "R2,A,2,Two,,2";
const char* kShortStopTimes =
    "trip_id,arrival_time,departure_time,stop_id,stop_sequence,stop_headsign,pickup_type,drop_off_type,"
    "shape_dist_traveled\n"
    "T1,07:00:00,07:00:00,S1,1,,0,0\n"
    "T1,07:05:00,07:05:00,S2,2,,0,0\n"
    "T1,07:09:00,07:09:00,S3,3";

TEST(LastLine, WholeRowsWithoutTheirLineEndOrTrailingFieldsAreRead) {
  Scenario sc({"T1,R1"}, kStops);
  sc.file("routes.txt", kShortRoutes);
  sc.file("stop_times.txt", kShortStopTimes);
  sc.file("stops.txt", "stop_id,stop_name,stop_lat,stop_lon\nS1,One,40.0,-75.0\nS2,Two,40.01,-75.0\nS3,,40.02,-75.0");
  // A header alone, without its line end: a file with no rows.
  sc.file("transfers.txt", "from_stop_id,to_stop_id,transfer_type");
  sc.load();
  EXPECT_EQ(sc.h.t.NROUTE(), 2);
  EXPECT_EQ(sc.h.t.ROUTE[1].route_type, 2);
  EXPECT_EQ(sc.h.t.NS(), 3);
  EXPECT_EQ(sc.arrivals("T1       A").size(), 3u);
  EXPECT_EQ(sc.h.t.NX(), 0);
}

TEST(LastLine, CutRowsAreRefusedNamingFileAndLine) {
  struct Case {
    const char* file;
    std::string text;
    const char* fault;  // after "the last line has no line end and ", before "(line <n> of <root><file>)"
    int line;
  };
  const std::string stops = "stop_id,stop_name,stop_lat,stop_lon\nS1,One,40.0,-75.0\nS2,Two,40.01,-75.0\n";
  const Case cases[] = {
      {"routes.txt", std::string(kShortRoutes).substr(0, std::string(kShortRoutes).size() - 6),
       "no route_type (3 fields where the header has 9)", 3},
      {"stop_times.txt", std::string(kShortStopTimes).substr(0, std::string(kShortStopTimes).size() - 12),
       "no stop_id (3 fields where the header has 9)", 4},
      // A comma at the end starts no field.
      {"stops.txt", stops + "S3,Three,40.02,", "no stop_lon (3 fields where the header has 4)", 4},
      {"stops.txt", stops + "S3,\"Third, North", "a quoted field is left open", 4},
  };
  for (const Case& c : cases) {
    Scenario sc({"T1,R1"}, kStops);
    sc.file("stop_times.txt", kShortStopTimes);
    sc.file(c.file, c.text);
    EXPECT_EQ(sc.load_error(), "***Error: the last line has no line end and " + std::string(c.fault) +
                                   ": the file is cut short (line " + std::to_string(c.line) + " of " + sc.root +
                                   c.file + ")")
        << c.file;
  }
}

// A row short of the header and of the rows before it is whole while every
// field each row must fill is there.
TEST(LastLine, ShorterLastRowWithItsNeededFieldsIsWhole) {
  Scenario sc({"T1,R1"}, kStops);
  sc.file("stop_times.txt",
          "trip_id,arrival_time,departure_time,stop_id,stop_sequence,pickup_type,drop_off_type\n"
          "T1,07:00:00,07:00:00,S1,1,0,0\nT1,07:05:00,07:05:00,S2,2,0,0\nT1,,,S3,3");
  sc.load();
  EXPECT_EQ(sc.arrivals("T1       A").size(), 3u);
}

// A feed without stops.txt is told so, not taken for a cut routes.txt.
TEST(LastLine, FeedWithoutStopsIsToldAsSuch) {
  Scenario sc({"T1,R1"}, kStops);
  sc.file("routes.txt", kShortRoutes);
  std::filesystem::remove(sc.root + "stops.txt");
  EXPECT_EQ(sc.load_error(), "Unable to open stops file:" + sc.root + "stops.txt");
  // The file's name before its folder: a long folder cut at the list's width keeps it.
  EXPECT_TRUE(sc.h.said("stops.txt cannot be opened (not found) in " + sc.root));
}

}  // namespace
}  // namespace gtfs_test
