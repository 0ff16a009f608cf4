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

void load(Harness& h) {
  read_service_days(h.io, h.s, h.t);
  read_routes(h.io, h.s, h.t);
  sort_not_operated(h.io, h.t);
  read_trips(h.io, h.s, h.t);
}

TEST(RoutesAndTrips, TwoFeedsKeepTheirIdsApart) {
  Harness h;
  for (char sfx : {'A', 'B'}) {
    auto root = h.add_feed(std::string(1, sfx), sfx, kTuesday);
    h.write(root, "routes.txt", kRoutes);
    h.write(root, "calendar.txt", kCalendar);
    h.write(root, "trips.txt", kTrips);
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
  // A column range that cuts two ids to the same text makes them duplicates.
  Harness h;
  auto root = h.add_feed("a", 'A');
  h.s.FEED[0].ROUTEIDENDCOL = 2;
  h.write(root, "routes.txt", "route_id,route_short_name,route_long_name,route_type\nR1x,a,b,3\nR1y,c,d,3\n");
  EXPECT_EQ(run_error([&] { read_routes(h.io, h.s, h.t); }), "***Error: Duplicate Route Key>R1       A<");
  EXPECT_TRUE(h.reported("listing of all sorted routes"));
}

TEST(RoutesAndTrips, DuplicateTripKey) {
  Harness h;
  auto root = h.add_feed("a", 'A', kTuesday);
  h.write(root, "routes.txt", kRoutes);
  h.write(root, "calendar.txt", kCalendar);
  h.write(root, "trips.txt", "route_id,service_id,trip_id\nR1,WK,T1\nR2,WK,T1\n");
  load(h);
  EXPECT_EQ(run_error([&] { build_trip_index(h.io, h.t); }),
            "***Error: Duplicate Trip Key>T1       A<, Try new column settings");
}

TEST(RoutesAndTrips, RouteTypeAboveEightIsReportedOnce) {
  Harness h;
  auto root = h.add_feed("a", 'A');
  h.write(root, "routes.txt",
          "route_id,route_short_name,route_long_name,route_type,new_route\nR1,a,b,11,1\nR2,c,d,3,0\n");
  read_routes(h.io, h.s, h.t);
  EXPECT_EQ(h.t.ROUTE[0].route_type, 11);  // the value stays for the listings
  EXPECT_EQ(mode_slot(11), 8);
  EXPECT_EQ(h.t.ROUTE[0].new_route, 1);
  EXPECT_EQ(std::count_if(h.messages.begin(), h.messages.end(),
                          [](const std::string& m) { return m.find("route_type 11") != std::string::npos; }),
            1);
}

TEST(RoutesAndTrips, ServiceIdFoundNowhereEndsTheRun) {
  Harness h;
  auto root = h.add_feed("a", 'A', kTuesday);
  h.write(root, "routes.txt", kRoutes);
  h.write(root, "calendar.txt", kCalendar);
  h.write(root, "trips.txt", "route_id,service_id,trip_id\nR1,XX,T9\n");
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
  auto r2 = none.add_feed("a", 'A', kTuesday);
  none.write(r2, "routes.txt", kRoutes);
  none.write(r2, "calendar.txt", kCalendar);
  none.write(r2, "trips.txt", "route_id,service_id,trip_id\nR2,SA,T2\n");
  EXPECT_EQ(run_error([&] { load(none); }),
            "***Error: No trips in this GTFS data set for the \"Schedule Day\" coded in the "
            "parameter file.");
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
    const char* place;  // after "in File <root><file> "
  };
  const Case cases[] = {
      {"calendar.txt",
       "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
       "WK,1,1,1,1,1,0,0,2007.01.01,20191231\n",
       "***Error: Invalid date in calendar file: >2007.01.01<", "line 2: start_date is not a date written YYYYMMDD"},
      {"calendar_dates.txt", "service_id,date,exception_type\nWK,20190305,1\nSA,2019-03-09,1\n",
       "***Error: Invalid date in calendar_dates file: >2019-03-09<", "line 3: date is not a date written YYYYMMDD"},
      {"calendar.txt",
       "service_id,monday,tuesday,wednesday,thursday,friday,saturday,start_date,end_date\n"
       "WK,1,1,1,1,1,0,20190101,20191231\n",
       "***Error: No sunday field in calendar file", "line 1: the header names no such column"},
  };
  for (const Case& c : cases) {
    Harness h;
    auto root = h.add_feed("a", 'A', kTuesday);
    h.write(root, c.file, c.text);
    EXPECT_EQ(run_error([&] { read_service_days(h.io, h.s, h.t); }), c.error) << c.file;
    const std::string place = "in File " + root + c.file + " " + c.place;
    EXPECT_TRUE(h.said(place)) << place;
    EXPECT_TRUE(h.reported(c.error));
    EXPECT_TRUE(h.reported(place));
  }
}

TEST(RoutesAndTrips, BlockIdsAreDroppedWhenWaitsComeFromFrequencies) {
  Harness h;
  auto root = h.add_feed("a", 'A', kTuesday);
  h.write(root, "routes.txt", kRoutes);
  h.write(root, "calendar.txt", kCalendar);
  h.write(root, "trips.txt", "route_id,service_id,trip_id,block_id\nR1,WK,T1,BLOCK-NUMBER-1\n");
  h.s.WAITCALCTYPE = 1;
  load(h);
  EXPECT_TRUE(h.said("*** WARNING: Turning Block_IDs Off"));
  EXPECT_EQ(h.t.TRIP[0].block_code, "          ");
  // With start-time waits the long block id is coded through the long-name list.
  Harness k;
  auto r2 = k.add_feed("a", 'A', kTuesday);
  k.write(r2, "routes.txt", kRoutes);
  k.write(r2, "calendar.txt", kCalendar);
  k.write(r2, "trips.txt",
          "route_id,service_id,trip_id,block_id\nR1,WK,T1,BLOCK-NUMBER-1\nR1,WK,T2,BLOCK-NUMBER-1\n");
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
