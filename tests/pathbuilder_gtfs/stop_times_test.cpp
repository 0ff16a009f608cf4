// Stop-time loading, repair and interpolation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "scenario.h"

namespace gtfs_test {
namespace {

using ::testing::FloatNear;
using ::testing::Pointwise;

const std::vector<std::string> kStops = {"S1,0", "S2,1", "S3,2", "S4,3"};

TEST(StopTimes, TimeTexts) {
  struct Case {
    const char* text;
    float minutes;
  };
  for (const Case& c : {Case{"7:05:00", 425}, Case{"25:30:00", 1530}, Case{"8:5:00", 485},
                        Case{"12:5:00", 725}, Case{"07:05:30", 425.5f}, Case{"", 0}}) {
    float m = -1;
    EXPECT_TRUE(parse_gtfs_time(c.text, m)) << c.text;
    EXPECT_FLOAT_EQ(m, c.minutes) << c.text;
  }
  float m;
  // Minutes or seconds of 60 and above, or a negative part, name no time.
  for (const char* bad : {"ab:cd:ef", "25:61:00", "07:00:60", "-1:00:00", "07:-5:00", "07:00:-1", "07:60:00"})
    EXPECT_FALSE(parse_gtfs_time(bad, m)) << bad;
  EXPECT_EQ(normalize_time_text("7:5:00"), "07:05:00");
}

TEST(StopTimes, LoadsLinesAndFillsBlankTimes) {
  Scenario sc({"T1,R1"}, kStops);
  sc.file("stop_times.txt",
          "\xEF\xBB\xBFtrip_id,arrival_time,departure_time,stop_id,stop_sequence,drop_off_type\r\n"
          "T1,7:05:00,7:06:00,S1,1,1\r\n"
          "T1,,08:10:00,S2,2,0\r\n"
          "\r\n"
          "\"T1\",25:30:00,25:30:00,S3,3,0\r\n");
  sc.load();
  ASSERT_EQ(sc.h.t.stoptm.size(), 3u);
  EXPECT_THAT(sc.arrivals("T1       A"), Pointwise(FloatNear(1e-4), std::vector<float>{425, 490, 1530}));
  const StopTime& first = sc.h.t.stoptm[0];
  EXPECT_FLOAT_EQ(first.dep_nxt, 426.0f);
  EXPECT_EQ(first.do_b, 1);
  EXPECT_EQ(first.pu_b, 0);  // no pickup_type column
  EXPECT_EQ(first.recno, 2);
  EXPECT_EQ(sc.h.t.stoptm[2].recno, 5);
  EXPECT_EQ(sc.h.t.TRIP[0].first_min, 425.0f);
  EXPECT_EQ(sc.h.t.TRIP[0].last_min, 1530.0f);
}

TEST(StopTimes, LoadFaults) {
  struct Case {
    std::vector<std::string> rows;
    const char* error;
  };
  const Case cases[] = {
      {{"T1,ab:cd:ef,ab:cd:ef,S1,1"}, " Illegal arrival time in stop time data file:>ab:cd:ef<"},
      {{"T1,07:00:00,07:00:00,S9,1"}, "*** stop tm error: stop not found: S9       A for trip T1       A"},
      {{"TX,07:00:00,07:00:00,S1,1"}, "***Error (case 1): missing trip in stop_time file # 1 id=TX"},
      {{"T1,,,S1,1", "T1,,,S2,2"}, "***ERROR Trip with no timepoints coded:T1       A"},
      {{"T1,10:00:00,10:00:00,S1,1", "T1,09:00:00,09:00:00,S2,2"},
       "***Time errors in input stop file-- times out of order"},
      // Times that read as numbers but name no time of day.
      {{"T1,25:61:00,25:61:00,S1,1"}, " Illegal arrival time in stop time data file:>25:61:00<"},
      {{"T1,-1:00:00,-1:00:00,S1,1"}, " Illegal arrival time in stop time data file:>-1:00:00<"},
      // A stop order that is not a whole number 0 or above names the file, line and trip.
      {{"T1,07:00:00,07:00:00,S1,1", "T1,07:05:00,07:05:00,S2,-2"},
       "***Error: stop_sequence >-2< of trip T1 is not a whole number 0 or above (line 3 of "},
      {{"T1,07:00:00,07:00:00,S1,x1"}, "***Error: stop_sequence >x1< of trip T1 is not a whole number 0 or above"},
      {{"T1,07:00:00,07:00:00,S1,"}, "***Error: stop_sequence >< of trip T1 is not a whole number 0 or above"},
      // A stop of a trip given twice, wherever the second line is.
      {{"T1,07:00:00,07:00:00,S1,1", "T1,07:05:00,07:05:00,S2,2", "T1,07:05:00,07:05:00,S2,2"},
       "***Error: stop time given twice: trip T1 stop_sequence 2 at lines 3 and 4"},
      {{"T1,07:00:00,07:00:00,S1,1", "T1,07:05:00,07:05:00,S2,2", "T1,07:10:00,07:10:00,S3,01"},
       "***Error: stop time given twice: trip T1 stop_sequence 1 at lines 2 and 4"},
  };
  for (const Case& c : cases) {
    Scenario sc({"T1,R1"}, kStops);
    sc.file("stop_times.txt", stop_times(c.rows));
    EXPECT_EQ(sc.load_error().rfind(c.error, 0), 0u) << c.error << " / " << sc.load_error();
  }
  {
    // The faults of a line name the file and the line, the ids as the feed writes them.
    Scenario sc({"T1,R1"}, kStops);
    sc.file("stop_times.txt", stop_times({"T1,07:00:00,07:00:00,S1,1", "T1,07:05:00,07:05:00,NADAR,2"}));
    EXPECT_EQ(sc.load_error().rfind("*** stop tm error: stop not found: NADAR    A for trip T1       A", 0), 0u);
    // The cause first: a long path cut at the list's width keeps it.
    EXPECT_TRUE(sc.h.said("stop_id NADAR of trip T1 is not in the feed's stops.txt (line 3 of " + sc.root +
                          "stop_times.txt)"));
    EXPECT_TRUE(sc.h.reported("stop_id NADAR of trip T1 is not in the feed's stops.txt (line 3 of "));
  }
  {
    Scenario sc({"T1,R1"}, kStops);
    sc.file("stop_times.txt", stop_times({"T1,07:00:00,07:00:00,S1,1", "T1,07:05:00,07:05:00,S2,-2"}));
    EXPECT_EQ(sc.load_error(), "***Error: stop_sequence >-2< of trip T1 is not a whole number 0 or above (line 3 of " +
                                   sc.root + "stop_times.txt)");
  }
  Scenario sc({"T1,R1"}, kStops);
  sc.file("stop_times.txt", "trip_id,arrival_time,stop_sequence\nT1,07:00:00,1\n");
  EXPECT_EQ(sc.load_error(), "***Error: No departure_time field in stop_times file");
  EXPECT_TRUE(sc.h.said("***Error: No stop_id field in stop_times file"));
}

// GTFS asks two stop times of every trip; a feed that breaks the rule goes
// on without the trips that have fewer, told with the count, the trips as
// the feed names them and the file. A file cut at a line end is told by the
// trips past its end, which have no stop time at all: in a file that holds
// its trips in the order of trips.txt or of trip_id they are the trips after
// its last one; in a file in any other order, more than a stray one and 1 %.
TEST(StopTimes, TripsWithFewerThanTwoStopTimes) {
  const std::vector<std::string> t1 = {"T1,07:00:00,07:00:00,S1,1", "T1,07:05:00,07:05:00,S2,2"};
  {
    std::vector<std::string> rows = t1;
    rows.push_back("LONG-TRIP-0003,07:10:00,07:10:00,S1,1");
    Scenario sc({"T1,R1", "LONG-TRIP-0003,R1"}, kStops);
    sc.file("stop_times.txt", stop_times(rows));
    sc.load();
    EXPECT_TRUE(sc.h.said("***Warning: 1 of 2 trips of the service day have fewer than two stop times: left out of "
                          "the network"));
    EXPECT_TRUE(sc.h.said("(first LONG-TRIP-0003 with one at line 4)"));
    EXPECT_TRUE(sc.h.said("in " + sc.root + "stop_times.txt"));
    EXPECT_TRUE(sc.h.reported("1 of 2 trips of the service day have fewer than two stop times"));
    ASSERT_EQ(sc.h.t.stoptm.size(), 2u);  // the lone stop time is not loaded
    EXPECT_EQ(sc.arrivals("T1       A").size(), 2u);
  }

  // Trip ids `from`..`to` (T01 ...; bare numbers when `numeric`).
  auto ids = [](int from, int to, bool numeric = false) {
    std::vector<std::string> out;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
      out.push_back(numeric ? std::to_string(i) : (i < 10 ? "T0" : "T") + std::to_string(i));
    return out;
  };
  // The lines of trip `id` at its first n stops; with `interleaved`, the
  // lines of all trips stop by stop (a file ordered by time, say).
  auto lines = [](const std::vector<std::pair<std::string, int>>& trips, bool interleaved = false) {
    std::vector<std::string> out;
    for (int s = 1, pass = 0; pass == 0 || (interleaved && s <= 4); ++s, pass = 1)
      for (const auto& [id, n] : trips)
        for (int k = interleaved ? s : 1; k <= (interleaved ? std::min(s, n) : n); ++k)
          out.push_back(id + ",07:0" + std::to_string(k) + ":00,07:0" + std::to_string(k) + ":00,S" +
                        std::to_string(k) + "," + std::to_string(k));
    return out;
  };
  // Stop-time counts of the trips, in the file's order.
  auto counts = [](const std::vector<std::string>& trip_ids, std::map<std::string, int> given) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& id : trip_ids)
      if (given.count(id) == 0) out.emplace_back(id, 3);
      else if (given[id] > 0) out.emplace_back(id, given[id]);
    return out;
  };
  auto routes = [](const std::vector<std::string>& trip_ids) {
    std::vector<std::string> out;
    for (const auto& id : trip_ids) out.push_back(id + ",R1");
    return out;
  };
  const std::vector<std::string> ten = ids(1, 10), twenty = ids(1, 20), two_hundred = ids(1, 200);
  std::map<std::string, int> cut_after_t04;  // T04 partial, T05 on lost
  cut_after_t04["T04"] = 1;
  for (int i = 5; i <= 10; ++i) cut_after_t04[ids(i, i)[0]] = 0;
  struct Case {
    const char* what;
    std::vector<std::string> trips;                   // trips.txt, in order
    std::vector<std::pair<std::string, int>> in_file; // trip and its number of lines
    bool interleaved;
    std::string error;  // empty: left out with the warning
    std::string told;
  };
  const Case cases[] = {
      {"one-stop trips among complete ones", ten, counts(ten, {{"T03", 1}, {"T06", 1}}), false, "",
       "***Warning: 2 of 10 trips of the service day have fewer than two stop times: left out of the network"},
      {"trips without stop times amid complete ones", ten, counts(ten, {{"T04", 0}, {"T05", 0}}), false, "",
       "(first T04 with none, T05 with none)"},
      {"cut after its first trips", ten, counts(ten, cut_after_t04), false,
       "***Error: the last 6 of the 10 trips of the service day have no stop times: the file is cut short",
       "(those after its last trip, T04 at line 11, in the order of trips.txt; first T05, T06, T07, T08, T09)"},
      {"cut at a trip's end near the file's end, within 1 % of the trips", two_hundred,
       counts(two_hundred, {{"T199", 0}, {"T200", 0}}), false,
       "***Error: the last 2 of the 200 trips of the service day have no stop times: the file is cut short",
       "(those after its last trip, T198 at line 595, in the order of trips.txt; first T199, T200)"},
      // A feed that gives some trips no stop times (runs of two here): a
      // run as long after its last trip may be more of them; a longer one
      // is a cut.
      {"runs without stop times, and as long a run at the end", twenty,
       counts(twenty, {{"T03", 0}, {"T04", 0}, {"T19", 0}, {"T20", 0}}), false, "",
       "(first T03 with none, T04 with none, T19 with none, T20 with none)"},
      {"runs without stop times, and a longer run at the end", twenty,
       counts(twenty, {{"T03", 0}, {"T04", 0}, {"T18", 0}, {"T19", 0}, {"T20", 0}}), false,
       "***Error: the last 3 of the 20 trips of the service day have no stop times: the file is cut short",
       "(those after its last trip, T17 at line 46, in the order of trips.txt, more than any run without stop times "
       "before it (2); first T18, T19, T20)"},
      {"cut, in the order of trip_id (numbers as numbers)", ids(12, 1, true),
       counts(ids(1, 12, true), {{"9", 0}, {"10", 0}, {"11", 0}, {"12", 0}}), false,
       "***Error: the last 4 of the 12 trips of the service day have no stop times: the file is cut short",
       "(those after its last trip, 8 at line 25, in the order of trip_id; first 9, 10, 11, 12)"},
      {"in no order, a stray trip without stop times", ten, counts(ten, {{"T10", 0}}), true, "",
       "(first T10 with none)"},
      {"in no order, more", ten, counts(ten, {{"T08", 0}, {"T09", 0}, {"T10", 0}}), true,
       "***Error: 3 of 10 trips of the service day have no stop times: the file is cut short or damaged",
       "(more than 1 and more than 1% of the trips, in a file that does not hold its trips in order; first T08, "
       "T09, T10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario sc(routes(c.trips), kStops);
    sc.file("stop_times.txt", stop_times(lines(c.in_file, c.interleaved)));
    const std::string error = sc.load_error();
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(sc.h.said(c.told)) << c.told;
    EXPECT_TRUE(sc.h.said("in " + sc.root + "stop_times.txt"));
    if (c.error.empty()) {
      std::size_t kept = 0;
      for (const auto& [id, n] : c.in_file) kept += n >= 2 ? static_cast<std::size_t>(n) : 0;
      EXPECT_EQ(sc.h.t.stoptm.size(), kept);
    }
  }

  Scenario none({"T1,R1"}, kStops);
  none.file("stop_times.txt", stop_times({"T1,07:00:00,07:00:00,S1,1"}));
  EXPECT_EQ(none.load_error(), "***Error: none of the 1 trips of the service day has two stop times: the file is cut "
                               "short or belongs to another feed");
  EXPECT_TRUE(none.h.said("(first T1 with one at line 2)"));

  Scenario whole({"T1,R1"}, kStops);
  whole.file("stop_times.txt", stop_times(t1));
  whole.load();
  EXPECT_FALSE(whole.h.said("fewer than two stop times"));
}

TEST(StopTimes, NextDayTimesAreRepaired) {
  Scenario sc({"T1,R1", "T2,R1"}, kStops);
  sc.file("stop_times.txt",
          stop_times({"T1,23:50:00,23:50:00,S1,1", "T1,00:10:00,00:10:00,S2,2", "T1,00:30:00,00:30:00,S3,3",
                      // 00:00:00 is a given time like any other
                      "T2,23:50:00,23:55:00,S1,1", "T2,00:00:00,00:00:00,S2,2",
                      // a stop without time between 23:50 and 00:10, by distance halfway
                      "T2,,,S3,3", "T2,00:10:00,00:10:00,S4,4"}));
  sc.load();
  EXPECT_THAT(sc.arrivals("T1       A"), Pointwise(FloatNear(1e-3), std::vector<float>{1430, 1450, 1470}));
  EXPECT_THAT(sc.arrivals("T2       A"), Pointwise(FloatNear(1e-2), std::vector<float>{1430, 1440, 1445, 1450}));
  EXPECT_EQ(std::count_if(sc.h.report.begin(), sc.h.report.end(),
                          [](const std::string& l) { return l.rfind("***Next day time improperly coded", 0) == 0; }),
            4);
}

TEST(StopTimes, MissingTimesAreInterpolatedByDistance) {
  Scenario sc({"T1,R1", "T2,R1", "T3,R1"}, {"S1,0", "S2,1", "S3,3", "S4,2", "S5,4"});
  sc.file("stop_times.txt",
          stop_times({// between two times: 0, 1 and 3 miles
                      "T1,10:00:00,10:00:00,S1,1", "T1,,,S2,2", "T1,10:12:00,10:12:00,S3,3",
                      // before the first time, 5 minutes a mile: the first stop at 0 miles
                      "T2,,,S1,1", "T2,,,S2,2", "T2,08:00:00,08:00:00,S4,3",
                      // after the last time, out of sequence-number order in the file
                      "T3,,,S5,30", "T3,11:40:00,11:40:00,S4,10", "T3,,,S3,20"}));
  sc.load();
  EXPECT_THAT(sc.arrivals("T1       A"), Pointwise(FloatNear(2e-3), std::vector<float>{600, 604, 612}));
  EXPECT_THAT(sc.arrivals("T2       A"), Pointwise(FloatNear(2e-3), std::vector<float>{470, 475, 480}));
  // In file order: S5 (2 miles past S4), S4, S3 (1 mile past S4).
  EXPECT_THAT(sc.arrivals("T3       A"), Pointwise(FloatNear(2e-3), std::vector<float>{710, 700, 705}));
  // The made-up trip ends are reported, one line a trip, and counted in the log.
  EXPECT_TRUE(sc.h.reported("***Warning: stop time made up at 5 minutes a mile for trip T2       A: first stop"));
  EXPECT_TRUE(sc.h.reported("***Warning: stop time made up at 5 minutes a mile for trip T3       A: last stop"));
  EXPECT_FALSE(sc.h.reported("for trip T1"));
  EXPECT_TRUE(sc.h.said("***Warning: 2 trip(s) had a first or last stop time made up at 5 minutes a mile"));
}

// Feed files: NUL bytes read as blanks (and counted), a UTF-16 file named and
// refused, and every feed-file message naming the whole path.
TEST(StopTimes, FeedFileBytesAndNames) {
  {
    Scenario sc({"T1,R1"}, {});
    std::string stops = "stop_id,stop_name,stop_lat,stop_lon\nS1,Main";
    stops += '\0';
    stops += "St,40.0,-75.0\nS2,Two";
    stops += std::string(2, '\0');
    stops += ",40.01,-75.0\n";
    sc.file("stops.txt", stops);
    sc.file("stop_times.txt", stop_times({"T1,07:00:00,07:00:00,S1,1", "T1,07:05:00,07:05:00,S2,2"}));
    sc.load();
    bool clean = true;
    for (const auto& st : sc.h.t.STOP) clean = clean && st.stop_name.find('\0') == std::string::npos;
    EXPECT_TRUE(clean);
    EXPECT_TRUE(sc.h.said("***Warning: 3 NUL byte(s) read as blanks (the first in line 2) in " + sc.root +
                          "stops.txt"));
  }
  for (const std::string& bom : {std::string("\xFF\xFE"), std::string("\xFE\xFF")}) {
    Scenario sc({"T1,R1"}, kStops);
    sc.file("routes.txt", bom + std::string("r\0o\0u\0t\0e\0_\0i\0d\0", 16));
    EXPECT_EQ(sc.load_error(), "***Error: saved as UTF-16 (it begins with a UTF-16 byte-order mark); feed files "
                               "must be UTF-8: " + sc.root + "routes.txt");
  }
  {
    // A long project folder: the message still names the folder and the file.
    Scenario sc({"T1,R1"}, kStops);
    const std::string deep = sc.root + std::string(60, 'd') + "/";
    sc.h.s.FEED[0].FEEDROOT = deep;
    std::filesystem::create_directories(deep);
    for (const char* f : {"routes.txt", "trips.txt", "stops.txt"})
      std::filesystem::copy_file(sc.root + f, deep + f);
    EXPECT_EQ(sc.load_error(), "Unable to open stop times file:" + deep + "stop_times.txt");
    EXPECT_TRUE(sc.h.reported("Unable to open stop times file:" + deep + "stop_times.txt"));
    // The message list keeps 113 characters: the file's name and why come before the folder.
    EXPECT_TRUE(sc.h.said("stop_times.txt cannot be opened (not found) in " + deep));
  }
}

TEST(StopTimes, TripsAreKeptByServiceModeAndWindow) {
  Scenario sc({"T1,R1", "T2,R2", "T3,R1"}, kStops);
  sc.file("trips.txt", "route_id,service_id,trip_id\nR1,S,T1\nR2,S,T2\nR1,S,T3\nR1,NO,T4\n");
  sc.file("calendar_dates.txt", "service_id,date,exception_type\nNO,20190101,1\n");
  sc.h.s.FEED[0].CALENDARDAY = PACKTIMEQQ8(2019, 3, 5, 0, 0, 0);
  sc.h.s.PROCFULLDAY = 0;
  sc.h.s.PERIODSTART = 420;
  sc.h.s.PERIODEND = 540;  // window 390 .. 550
  sc.h.s.MODEUSEFLAG[2] = 0;
  sc.file("stop_times.txt",
          stop_times({"T1,06:00:00,06:00:00,S1,1", "T1,06:40:00,06:40:00,S2,2",  // ends in the window
                      "T2,07:00:00,07:00:00,S1,1", "T2,07:10:00,07:10:00,S2,2",  // rail switched off
                      "T3,05:00:00,05:00:00,S1,1", "T3,06:20:00,06:20:00,S2,2",  // before the window
                      "T4,07:00:00,07:00:00,S1,1"}));                            // not run that day
  sc.load();
  EXPECT_EQ(sc.arrivals("T1       A").size(), 2u);
  EXPECT_TRUE(sc.arrivals("T2       A").empty());
  EXPECT_TRUE(sc.arrivals("T3       A").empty());
  EXPECT_EQ(sc.h.t.stoptm.size(), 2u);
}

TEST(StopTimes, BandsDropStopsOutsideTheStudyRegion) {
  Scenario sc({"T1,R1"}, kStops);
  sc.h.s.BANDBUFFERDISTANCE = 0.5f;
  for (LatBand& b : sc.bands) b = {north(-0.1f), north(1.5f), -75.1f, -74.9f};
  sc.file("stop_times.txt", stop_times({"T1,07:00:00,07:00:00,S1,1", "T1,07:05:00,07:05:00,S2,2",
                                        "T1,07:10:00,07:10:00,S3,3"}));
  sc.load();
  EXPECT_THAT(sc.arrivals("T1       A"), Pointwise(FloatNear(1e-4), std::vector<float>{420, 425}));
}

TEST(StopTimes, MovementsSpreadEqualTimes) {
  Scenario sc({"T1,R1"}, kStops);
  sc.file("stop_times.txt", stop_times({"T1,10:00:00,10:00:00,S1,1", "T1,10:00:00,10:00:00,S2,2",
                                        "T1,10:00:00,10:00:00,S3,3", "T1,10:05:00,10:06:00,S4,4"}));
  sc.load();
  complete_movements(sc.h.t);
  const auto& st = sc.h.t.stoptm;
  EXPECT_THAT(sc.arrivals("T1       A"), Pointwise(FloatNear(1e-4), std::vector<float>{600, 600.01f, 600.02f, 605}));
  EXPECT_EQ(st[0].a_stop, 0);
  EXPECT_EQ(st[1].a_stop, st[0].b_stop);
  EXPECT_FLOAT_EQ(st[1].dep_tim, 600.0f);
  EXPECT_FLOAT_EQ(st[2].dep_tim, 600.01f);
  EXPECT_EQ(sc.h.t.TRIP[0].first_pos, 1);
  EXPECT_EQ(sc.h.t.TRIP[0].last_pos, 4);
}

}  // namespace
}  // namespace gtfs_test
