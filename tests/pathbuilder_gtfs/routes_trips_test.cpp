// Routes, calendars and trips of one or more feeds.
#include <gtest/gtest.h>

#include "gtfs_harness.h"

namespace gtfs_test {
namespace {

const char* kRoutes =
    "route_id,route_short_name,route_long_name,route_type\n"
    "R1,,Red Line,1\n"
    "R2,2,Bus Two,3\n";
const char* kCalendar =
    "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
    "WK,1,1,1,1,1,0,0,20190101,20191231\n"
    "SA,0,0,0,0,0,1,0,20190101,20191231\n";
const char* kTrips =
    "route_id,service_id,trip_id,direction_id\n"
    "R1,WK,T1,1\n"
    "R2,SA,T2,0\n";

// 2019-03-05 is a Tuesday.
constexpr int kTuesday = 20190305;

// A feed run on kTuesday with kRoutes and kCalendar and these trips; its folder.
std::string tuesday_feed(Harness& h, const std::string& trips, const std::string& name = "a",
                         char suffix = 'A') {
  auto root = h.add_feed(name, suffix, kTuesday);
  h.write(root, "routes.txt", kRoutes);
  h.write(root, "calendar.txt", kCalendar);
  h.write(root, "trips.txt", trips);
  return root;
}

void load(Harness& h) {
  read_service_days(h.io, h.s, h.t);
  read_routes(h.io, h.s, h.t);
  sort_not_operated(h.io, h.t);
  read_trips(h.io, h.s, h.t);
}

TEST(RoutesAndTrips, TwoFeedsKeepTheirIdsApart) {
  Harness h;
  for (char sfx : {'A', 'B'}) {
    tuesday_feed(h, kTrips, std::string(1, sfx), sfx);
  }
  load(h);
  ASSERT_EQ(h.t.NROUTE(), 4);
  EXPECT_EQ(h.t.ROUTE[0].code, "R1       A");
  EXPECT_EQ(h.t.ROUTE[2].code, "R1       B");
  EXPECT_EQ(h.t.ROUTE[0].short_name, "Red Line");  // blank short name takes the long name
  EXPECT_EQ(h.t.ROUTE[2].feed, 2);
  EXPECT_EQ(h.t.ROUTEKEY.find("R2       B"), 4);
  // Only the weekday trip runs on a Tuesday; the Saturday one is a no-op trip.
  ASSERT_EQ(h.t.NTRIP(), 2);
  EXPECT_EQ(h.t.TRIP[0].trip_code, "T1       A");
  EXPECT_EQ(h.t.TRIP[1].trip_code, "T1       B");
  EXPECT_EQ(h.t.TRIP[1].route_no, 3);
  EXPECT_EQ(h.t.TRIP[1].direction, 1);
  EXPECT_EQ(h.t.NOOPTRIP, (std::vector<IdCode>{"T2       A", "T2       B"}));
}

TEST(RoutesAndTrips, RouteFileFaults) {
  struct Case {
    const char* name;
    const char* routes;
    const char* error;
  };
  const Case cases[] = {
      {"duplicate id", "route_id,route_short_name,route_long_name,route_type\nR1,a,b,3\nR1,c,d,3\n",
       "***Error: Duplicate Route Key>R1       A<"},
      {"missing columns", "route_id,route_long_name\nR1,b\n",
       "***Error: No route_short_name field in route file"},
  };
  for (const Case& c : cases) {
    Harness h;
    auto root = h.add_feed("a", 'A');
    h.write(root, "routes.txt", c.routes);
    EXPECT_EQ(run_error([&] { read_routes(h.io, h.s, h.t); }), c.error) << c.name;
  }
  {
    // The key's message is followed by the id as the feed gives it, both lines and the file.
    Harness h;
    auto root = h.add_feed("a", 'A');
    h.write(root, "routes.txt", "route_id,route_short_name,route_long_name,route_type\nR1,a,b,3\nR2,c,d,3\nR1,e,f,3\n");
    EXPECT_EQ(run_error([&] { read_routes(h.io, h.s, h.t); }), "***Error: Duplicate Route Key>R1       A<");
    EXPECT_TRUE(h.said("route_id R1 is given twice: lines 2 and 4 of " + root + "routes.txt"));
    EXPECT_TRUE(h.reported("route_id R1 is given twice: lines 2 and 4 of " + root + "routes.txt"));
  }
  // A column range that cuts two ids to the same text makes them duplicates.
  Harness h;
  auto root = h.add_feed("a", 'A');
  h.s.FEED[0].ROUTEIDENDCOL = 2;
  h.write(root, "routes.txt", "route_id,route_short_name,route_long_name,route_type\nR1x,a,b,3\nR1y,c,d,3\n");
  EXPECT_EQ(run_error([&] { read_routes(h.io, h.s, h.t); }), "***Error: Duplicate Route Key>R1       A<");
  EXPECT_TRUE(h.said("route_ids R1x and R1y are one id, R1, in the columns the feed's id settings keep: lines 2 "
                     "and 3 of " + root + "routes.txt"));
  EXPECT_TRUE(h.reported("listing of all sorted routes"));
}

// A trip id given twice is named as the feed gives it, with both lines and
// the file (or both files, for two feeds of one suffix).
TEST(RoutesAndTrips, DuplicateTripKey) {
  {
    Harness h;
    auto root = tuesday_feed(h, "route_id,service_id,trip_id\nR1,WK,T1\nR1,SA,T1\nR2,WK,T1\n");
    load(h);
    EXPECT_EQ(run_error([&] { build_trip_index(h.io, h.t); }),
              "***Error: Duplicate Trip Key>T1       A<, Try new column settings");
    EXPECT_TRUE(h.said("trip_id T1 is given twice: lines 2 and 4 of " + root + "trips.txt"));
    EXPECT_TRUE(h.reported("trip_id T1 is given twice: lines 2 and 4 of " + root + "trips.txt"));
  }
  Harness h;
  auto a = tuesday_feed(h, "route_id,service_id,trip_id\nR1,WK,TRIP-0450-LONG\n", "a", 'A');
  auto b = tuesday_feed(h, "route_id,service_id,trip_id\nR3,WK,TRIP-0450-LONG\n", "b", 'A');
  h.write(b, "routes.txt", "route_id,route_short_name,route_long_name,route_type\nR3,3,Three,3\n");
  load(h);
  EXPECT_EQ(run_error([&] { build_trip_index(h.io, h.t); }).rfind("***Error: Duplicate Trip Key>", 0), 0u);
  EXPECT_TRUE(h.said("trip_id TRIP-0450-LONG is given twice: line 2 of " + a + "trips.txt and line 2 of " + b +
                     "trips.txt"));
}

TEST(RoutesAndTrips, RouteTypeAboveEightIsReportedOnce) {
  Harness h;
  auto root = h.add_feed("a", 'A');
  h.write(root, "routes.txt",
          "route_id,route_short_name,route_long_name,route_type,new_route\nR1,a,b,99,1\nR2,c,d,3,0\n");
  read_routes(h.io, h.s, h.t);
  EXPECT_EQ(h.t.ROUTE[0].route_type, 8);  // two columns in the listings: "Other"
  EXPECT_EQ(h.t.ROUTE[0].new_route, 1);
  EXPECT_EQ(std::count_if(h.messages.begin(), h.messages.end(),
                          [](const std::string& m) { return m.find("route_type 99") != std::string::npos; }),
            1);
}

// Trolleybus, monorail and the extended route types are kept as their basic
// types, so that a feed coded in extended types keeps its buses buses; the
// types mapped are told once per feed. Types without a basic one are "Other",
// 8: every type a feed can carry fits the listings' two columns.
TEST(RoutesAndTrips, ExtendedRouteTypesTakeTheirBasicTypes) {
  struct Case {
    int read, kept;
  };
  const Case cases[] = {{11, 3},   {12, 1},   {100, 2},  {109, 2},  {200, 3},  {300, 2},  {400, 1},
                        {401, 1},  {500, 1},  {700, 3},  {715, 3},  {800, 3},  {900, 0},  {1000, 4},
                        {1200, 4}, {1300, 6}, {1400, 7}, {1100, 8},  {1500, 3},  {1501, 3},  {1502, 4},
                        {1503, 2}, {1507, 3}, {1601, 3}, {1700, 8},  {1702, 3},  {3, 3},    {7, 7},
                        {8, 8},    {13, 8},   {99, 8},   {-1, 8},    {1800, 8},  {32767, 8}};
  std::string routes = "route_id,route_short_name,route_long_name,route_type\n";
  for (const Case& c : cases) routes += "R" + std::to_string(c.read) + ",a,b," + std::to_string(c.read) + "\n";
  routes += "B2,a,b,700\n";
  Harness h;
  auto root = h.add_feed("a", 'A');
  h.write(root, "routes.txt", routes);
  read_routes(h.io, h.s, h.t);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(h.t.ROUTE[i].route_type, cases[i].kept) << cases[i].read;
  EXPECT_EQ(h.t.ROUTE.back().route_type, 3);
  const std::string told = "***Warning: route types beyond 0-8 taken as their basic types: 11->3 (1 route), 12->1 "
                           "(1 route), 100->2 (1 route),";
  EXPECT_EQ(std::count_if(h.messages.begin(), h.messages.end(),
                          [&](const std::string& m) { return m.rfind(told, 0) == 0; }),
            1);
  EXPECT_TRUE(h.said("700->3 (2 routes), 715->3 (1 route)"));
  EXPECT_TRUE(h.said("(3 is bus, every other type fixed guideway) in " + root + "routes.txt"));
  EXPECT_TRUE(h.reported(told));
  // The types without a basic one are told route by route.
  EXPECT_TRUE(h.said("***Warning: route_type 1100 of route R1100"));
  EXPECT_TRUE(h.said("has no basic type: it is taken as route type 8 (Other), which counts as fixed guideway"));
  EXPECT_FALSE(h.said("route_type 1501 of"));
}

// Names are kept in 40 bytes cut at a letter's boundary, never inside one;
// names that are not UTF-8 are copied on and told with their count and the
// first stops.
TEST(RoutesAndTrips, NamesCutAtALetterAndNamesNotInUtf8) {
  Harness h;
  auto root = h.add_feed("a", 'A');
  // 38 bytes, then a two-byte letter across the 40-byte mark.
  const std::string andén = std::string(36, 'x') + "And\xC3\xA9n";
  h.write(root, "routes.txt",
          "route_id,route_short_name,route_long_name,route_type\nR1,\"" + andén + "\",\"" + andén + "\",3\n"
          "R2,\"Caf\xE9\",Long,3\n");
  read_routes(h.io, h.s, h.t);
  EXPECT_EQ(h.t.ROUTE[0].short_name, std::string(36, 'x') + "And");
  EXPECT_EQ(h.t.ROUTE[0].long_name, std::string(36, 'x') + "And");
  EXPECT_TRUE(h.said("***Warning: 1 routes have names not written in UTF-8, copied on as they are (first R2)"));
  EXPECT_TRUE(h.said("in " + root + "routes.txt"));
  EXPECT_EQ(h.t.ROUTE[1].short_name, "Caf\xE9");  // copied on
  // A name of the right length and a name cut at a whole letter say nothing.
  Harness ok;
  auto r2 = ok.add_feed("a", 'A');
  ok.write(r2, "routes.txt",
           "route_id,route_short_name,route_long_name,route_type\nR1,And\xC3\xA9n,\"" + std::string(39, 'y') +
               "\xC3\xA9\xC3\xA9\",3\n");
  read_routes(ok.io, ok.s, ok.t);
  EXPECT_EQ(ok.t.ROUTE[0].short_name, "And\xC3\xA9n");
  EXPECT_EQ(ok.t.ROUTE[0].long_name, std::string(39, 'y'));
  EXPECT_FALSE(ok.said("UTF-8"));
}

TEST(RoutesAndTrips, ServiceIdFoundNowhereEndsTheRun) {
  Harness h;
  tuesday_feed(h, "route_id,service_id,trip_id\nR1,XX,T9\n");
  EXPECT_EQ(run_error([&] { load(h); }),
            "***Error: Trip has service_id not present in calendar or calendar_date file:XX");
}

TEST(RoutesAndTrips, FeedWithoutServiceDayNeedsDayTypeLines) {
  Harness h;
  auto root = h.add_feed("a", 'A');  // no service day: calendars are not read
  h.write(root, "routes.txt", kRoutes);
  h.write(root, "trips.txt", kTrips);
  h.s.DAYTYPE = {"WK", "SA"};
  h.s.DAYTYPESUFFIX = {'A', 'A'};
  load(h);
  EXPECT_EQ(h.t.NTRIP(), 2);
  // With no trips at all the run ends.
  Harness none;
  auto r2 = tuesday_feed(none, "route_id,service_id,trip_id\nR2,SA,T2\n");
  EXPECT_EQ(run_error([&] { load(none); }),
            "***Error: No trips in this GTFS data set for the \"Schedule Day\" coded in the "
            "parameter file.");
  EXPECT_TRUE(none.said("none of the 1 trips runs on 20190305 (the calendars cover 20190101 to 20191231): " + r2 +
                        "trips.txt"));
}

// A run without trips says why, feed by feed: a trip file without trip
// lines, or a service day the feed's calendars do not cover.
TEST(RoutesAndTrips, NoTripsNamesTheFileAndTheFeedsDates) {
  const std::string no_trips = "***Error: No trips in this GTFS data set for the \"Schedule Day\" coded in the "
                               "parameter file.";
  for (const char* trips : {"route_id,service_id,trip_id\n", "route_id,service_id,trip_id\n\n", ""}) {
    Harness h;
    auto root = tuesday_feed(h, trips);
    EXPECT_EQ(run_error([&] { load(h); }), no_trips);
    EXPECT_TRUE(h.said(std::string("the trip file holds no trip lines (") + (*trips ? "only its header" : "it is empty") +
                       "): " + root + "trips.txt"))
        << h.messages.back();
  }
  // Two feeds: one with trips whose calendar ends before the service day, one
  // whose trips run on other weekdays.
  Harness h;
  auto a = h.add_feed("a", 'A', 20200310);
  auto b = h.add_feed("b", 'B', 20200310);
  for (const auto& root : {a, b}) {
    h.write(root, "routes.txt", kRoutes);
    h.write(root, "trips.txt", kTrips);
  }
  h.write(a, "calendar.txt", kCalendar);
  h.write(b, "calendar_dates.txt", "service_id,date,exception_type\nWK,20200311,1\nSA,20200314,1\n");
  EXPECT_EQ(run_error([&] { load(h); }), no_trips);
  EXPECT_TRUE(h.said("none of the 2 trips runs on 20200310 (the calendars cover 20190101 to 20191231): " + a +
                     "trips.txt"));
  EXPECT_TRUE(h.said("none of the 2 trips runs on 20200310 (the calendars cover 20200311 to 20200314): " + b +
                     "trips.txt"));
}

// A trip whose route is not in routes.txt names the trip, its route as the
// feed writes it, the line and the file.
TEST(RoutesAndTrips, TripOfAnUnknownRoute) {
  Harness h;
  auto root = tuesday_feed(h, "route_id,service_id,trip_id\nR1,WK,T1\nRX,WK,T2\n");
  EXPECT_EQ(run_error([&] { load(h); }), "***Error: Trip Route_id not found in routes.txt:RX       A");
  EXPECT_TRUE(h.said("route_id RX of trip T2 is not in the feed's routes.txt (line 3 of " + root + "trips.txt)"));
}

TEST(RoutesAndTrips, CalendarDates) {
  Harness h;
  auto a = h.add_feed("a", 'A', kTuesday);
  auto b = h.add_feed("b", 'B', kTuesday);
  for (const auto& root : {a, b}) {
    h.write(root, "routes.txt", kRoutes);
    h.write(root, "calendar.txt", kCalendar);
  }
  // Feed A: WK removed on the day (only in A), SA added on the day, X known only
  // from another date. Feed B keeps its WK.
  h.write(a, "calendar_dates.txt",
          "service_id,date,exception_type\nWK,20190305,2\nSA,20190305,1\nX,20190306,1\n");
  h.write(a, "trips.txt", "route_id,service_id,trip_id\nR1,WK,T1\nR2,SA,T2\nR2,X,T3\n");
  h.write(b, "trips.txt", "route_id,service_id,trip_id\nR1,WK,T1\n");
  load(h);
  std::vector<IdCode> run;
  for (const auto& tr : h.t.TRIP) run.push_back(tr.trip_code);
  EXPECT_EQ(run, (std::vector<IdCode>{"T2       A", "T1       B"}));
  EXPECT_EQ(h.t.NOOPTRIP, (std::vector<IdCode>{"T1       A", "T3       A"}));
  EXPECT_TRUE(h.reported("   DayType Removed Day Type (per Calendar_Dates): WK"));
}

TEST(RoutesAndTrips, FeedWithOnlyCalendarDates) {
  Harness h;
  auto root = h.add_feed("a", 'A', kTuesday);
  h.write(root, "routes.txt", kRoutes);
  h.write(root, "calendar_dates.txt", "service_id,date,exception_type\nWK,20190305,1\nSA,20190309,1\n");
  h.write(root, "trips.txt", kTrips);
  load(h);
  ASSERT_EQ(h.t.NTRIP(), 1);
  EXPECT_EQ(h.t.NOOPTRIP.size(), 1u);
  // Neither calendar file: the feed cannot be read.
  Harness bare;
  auto r2 = bare.add_feed("a", 'A', kTuesday);
  EXPECT_NE(run_error([&] { read_service_days(bare.io, bare.s, bare.t); })
                .find("Unable to open calendar or calendar_dates file:"),
            std::string::npos);
}

// Calendar faults name the file and line, in the message list and the report.
TEST(RoutesAndTrips, CalendarFaultsNameTheFile) {
  struct Case {
    const char* file;
    const char* text;
    const char* error;
    const char* place;  // the cause, before "(line <n> of <root><file>)"
  };
  const Case cases[] = {
      {"calendar.txt",
       "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
       "WK,1,1,1,1,1,0,0,2007.01.01,20191231\n",
       "***Error: Invalid date in calendar file: >2007.01.01<", "start_date is not a date written YYYYMMDD (line 2"},
      {"calendar_dates.txt", "service_id,date,exception_type\nWK,20190305,1\nSA,2019-03-09,1\n",
       "***Error: Invalid date in calendar_dates file: >2019-03-09<", "date is not a date written YYYYMMDD (line 3"},
      {"calendar.txt",
       "service_id,monday,tuesday,wednesday,thursday,friday,saturday,start_date,end_date\n"
       "WK,1,1,1,1,1,0,20190101,20191231\n",
       "***Error: No sunday field in calendar file", "the header names no such column (line 1"},
  };
  for (const Case& c : cases) {
    Harness h;
    auto root = h.add_feed("a", 'A', kTuesday);
    h.write(root, c.file, c.text);
    EXPECT_EQ(run_error([&] { read_service_days(h.io, h.s, h.t); }), c.error) << c.file;
    const std::string place = std::string(c.place) + " of " + root + c.file + ")";
    EXPECT_TRUE(h.said(place)) << place;
    EXPECT_TRUE(h.reported(c.error));
    EXPECT_TRUE(h.reported(place));
  }
}

TEST(RoutesAndTrips, BlockIdsAreDroppedWhenWaitsComeFromFrequencies) {
  Harness h;
  tuesday_feed(h, "route_id,service_id,trip_id,block_id\nR1,WK,T1,BLOCK-NUMBER-1\n");
  h.s.WAITCALCTYPE = 1;
  load(h);
  EXPECT_TRUE(h.said("*** WARNING: Turning Block_IDs Off"));
  EXPECT_EQ(h.t.TRIP[0].block_code, "          ");
  // With start-time waits the long block id is coded through the long-name list.
  Harness k;
  tuesday_feed(k, "route_id,service_id,trip_id,block_id\nR1,WK,T1,BLOCK-NUMBER-1\nR1,WK,T2,BLOCK-NUMBER-1\n");
  load(k);
  EXPECT_EQ(k.t.TRIP[0].block_code, "       1A#");
  EXPECT_EQ(k.t.TRIP[1].block_code, "       1A#");
  EXPECT_EQ(k.t.longnames.size(), 1);
}

TEST(RoutesAndTrips, PeriodWindow) {
  Harness h;
  h.s.ARRIVALTIME = 480;
  h.s.MAXTRIPMIN = 115;
  h.s.SAMPLETIMERANGE = 51;
  h.s.NTIMESAMPLES = 3;
  compute_period_window(h.io, h.s, h.t);
  EXPECT_EQ(h.t.period_first, 304);
  EXPECT_EQ(h.t.period_last, 480 + 51 + 10);
  Harness d;  // departure-based, one sample
  d.s.PERIODSTART = 420;
  d.s.PERIODEND = 540;
  compute_period_window(d.io, d.s, d.t);
  EXPECT_EQ(d.t.period_first, 390);
  EXPECT_EQ(d.t.period_last, 550);
  EXPECT_TRUE(d.reported(" Final Range of trip times 390- 550"));
}

}  // namespace
}  // namespace gtfs_test
