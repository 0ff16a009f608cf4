// The GTFS export of the processed network: the feed it writes reloads in
// the path builder's own GTFS loading with the same trips and times.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "export_harness.h"
#include "pathbuilder/export/gtf_export.h"

namespace export_test {
namespace {

using exports::export_gtfs;
using exports::GtfExportOptions;

// Trip id -> its stop times as (stop id, arrival, departure) in travel order.
using Timetable = std::map<std::string, std::vector<std::tuple<std::string, float, float>>>;

Timetable timetable(const GtfsTables& t, const std::vector<std::uint8_t>* only = nullptr) {
  Timetable out;
  for (std::int64_t rec : t.stoptm_order) {
    if (rec < 1) continue;
    const StopTime& st = t.stoptm[static_cast<std::size_t>(rec - 1)];
    if (st.trip_no < 1) continue;
    if (only && !(*only)[static_cast<std::size_t>(st.trip_no - 1)]) continue;
    const auto& tr = t.TRIP[static_cast<std::size_t>(st.trip_no - 1)];
    const auto& stop = t.STOP[static_cast<std::size_t>(st.b_stop - 1)];
    out[gtfs::orig_name(t, tr.trip_code)].emplace_back(gtfs::GETORIGNAME(t.longnames, stop.stop_id), st.arr_tim,
                                                      std::max(st.arr_tim, st.dep_nxt));
  }
  return out;
}

TEST(GtfExport, RealFeedsReloadWithTheSameTrips) {
  TempDir dir;
  Phase a;
  a.whole_day();
  a.add_feed(fixture_dir("samtrans_slice"), ' ', 20171114);
  a.add_feed(fixture_dir("caltrain_slice"), ' ', 20171114);
  a.load();
  ASSERT_EQ(a.t.NTRIP(), 4);
  // A name with a quote and a comma must survive the trip through the files.
  a.t.STOP[a.t.NS() - 1].stop_name = "Main St \"North\", Bay 2";
  a.s.GTFEXPORTPREFIX = dir / "out/run1_";  // the folder does not exist yet
  export_gtfs(a.io, a.s, a.t, a.net, GtfExportOptions{"http://transit.example.org", "America/Los_Angeles"});
  EXPECT_TRUE(a.said("Exporting GTF File: " + a.s.GTFEXPORTPREFIX));
  EXPECT_TRUE(a.reported("Exporting GTF Stop_Times file: " + (dir / "out/run1_stop_times.txt")));

  const auto agency = read_lines(dir / "out/run1_agency.txt");
  ASSERT_EQ(agency.size(), 2u);
  EXPECT_EQ(agency[1], "\"SkednetSystem\",http://transit.example.org,America/Los_Angeles");
  EXPECT_EQ(read_lines(dir / "out/run1_calendar.txt")[1], "SkednetDay,1,1,1,1,1,1,1,20000101,20991231");
  const auto stop_times = read_lines(dir / "out/run1_stop_times.txt");
  ASSERT_GT(stop_times.size(), 1u);
  EXPECT_EQ(stop_times[0], "trip_id,arrival_time,departure_time,stop_id,stop_sequence");
  // Stops are named by their GTFS ids, sequences count from 1 in 8 columns.
  EXPECT_NE(stop_times[1].find(",\""), std::string::npos) << stop_times[1];
  EXPECT_EQ(stop_times[1].substr(stop_times[1].size() - 9), ",       1");

  Phase b;
  b.whole_day();
  b.add_feed(dir / "out/run1_", ' ', 20240610);
  b.load();
  EXPECT_EQ(b.io.INPUTOK, 1);
  EXPECT_EQ(b.t.NTRIP(), a.t.NTRIP());
  EXPECT_EQ(b.t.stoptm.size(), a.t.stoptm.size());
  // Times are written to the second (truncated), so they come back within one.
  const Timetable ta = timetable(a.t), tb = timetable(b.t);
  ASSERT_EQ(tb.size(), ta.size());
  for (const auto& [trip, calls] : ta) {
    ASSERT_EQ(tb.count(trip), 1u) << trip;
    const auto& back = tb.at(trip);
    ASSERT_EQ(back.size(), calls.size()) << trip;
    for (std::size_t k = 0; k < calls.size(); ++k) {
      EXPECT_EQ(std::get<0>(back[k]), std::get<0>(calls[k])) << trip << " " << k;
      EXPECT_NEAR(std::get<1>(back[k]), std::get<1>(calls[k]), 0.02) << trip << " " << k;
      EXPECT_NEAR(std::get<2>(back[k]), std::get<2>(calls[k]), 0.02) << trip << " " << k;
    }
  }
  // Every stop a trip uses is in stops.txt with its name.
  bool found = false;
  for (const auto& st : b.t.STOP) found |= st.stop_name == "Main St \"North\", Bay 2";
  EXPECT_TRUE(found);
  // The rail stops (second feed) are fixed-guideway stops, the bus stops are not.
  for (std::int64_t k = a.t.NCENT + 1; k <= a.t.NS(); ++k) {
    const auto& st = a.t.STOP[static_cast<std::size_t>(k - 1)];
    if (st.stop_used) {
      EXPECT_EQ(st.stop_usedFG, st.gtfs_set == 2 ? 1 : 0) << st.stop_id;
    }
  }
}

// With the frequencies file the templates carry the trips and the records
// their headways; without it every copy is an ordinary trip.
TEST(GtfExport, FrequencyTripsAsTemplatesOrCopies) {
  for (int with_file : {1, 0}) {
    SCOPED_TRACE(with_file);
    TempDir dir;
    Phase a;
    a.whole_day();
    a.s.GTFEXPORTFREQUENCIESFILE = with_file;
    a.add_feed(fixture_dir("imaginary"), ' ', 20190311);
    a.load();
    a.s.GTFEXPORTPREFIX = dir / "";
    export_gtfs(a.io, a.s, a.t, a.net, GtfExportOptions{});
    const auto trips = read_lines(dir / "trips.txt");
    int copies = 0;
    for (const auto& l : trips) copies += l.find("-on-working-days-") != std::string::npos;
    EXPECT_EQ(fs::exists(dir / "frequencies.txt"), with_file == 1);
    // Copies that run (have stop times) are written when there is no frequencies file.
    std::set<std::int32_t> running;
    for (const auto& st : a.t.stoptm)
      if (st.trip_no >= 1 && a.t.TRIP[st.trip_no - 1].trip_code[9] == '@') running.insert(st.trip_no);
    EXPECT_GE(running.size(), 12u);
    EXPECT_EQ(copies, with_file ? 0 : static_cast<int>(running.size()));
    if (with_file) {
      const auto freq = read_lines(dir / "frequencies.txt");
      ASSERT_EQ(freq.size(), 3u);
      EXPECT_EQ(freq[1], "\"b-downtown-on-working-days\", 8:00:00, 8:59:00,   300");
    }
    // Either way the feed reloads into the same departures.
    Phase b;
    b.whole_day();
    b.add_feed(dir / "", ' ', 20190311);
    b.load();
    std::int64_t departures_a = 0, departures_b = 0;
    for (const auto& st : a.t.stoptm) departures_a += st.trip_no >= 1 && a.net.EXPORTMARK[st.trip_no - 1] &&
                                                      a.t.TRIP[st.trip_no - 1].freq_mark != 1;
    for (const auto& st : b.t.stoptm) departures_b += st.trip_no >= 1 && b.t.TRIP[st.trip_no - 1].freq_mark != 1;
    EXPECT_EQ(departures_b, departures_a);
  }
}

// A table built by hand: one rail and one bus route, a zone centroid that a
// trip touches, a stop at 40.5 / -74.25.
struct Small : Phase {
  Small() {
    t.period_first = 420;
    t.period_last = 480;
    t.NCENT = 1;
    stop("1        >", "Zone", 40.0f, -74.0f);
    stop("S1        ", "First", 40.5f, -74.25f);
    stop("S2        ", "Second", 40.625f, -122.5f);
    stop("S3        ", "Third", 40.75f, -74.125f);
    route("R1        ", 700);
    route("R2        ", 3);
  }
  void stop(const char* code, const char* name, float lat, float lon) {
    gtfs::StopRecord st;
    st.stop_id = code;
    st.stop_name = name;
    st.stop_lat = lat;
    st.stop_lon = lon;
    t.STOP.push_back(st);
  }
  void route(const char* code, int type) {
    gtfs::RouteRecord r;
    r.code = code;
    r.short_name = code;
    r.long_name = "Long";
    r.route_type = type;
    t.ROUTE.push_back(r);
  }
  void trip(const char* code, int route, std::vector<std::pair<int, float>> calls) {
    gtfs::TripRecord tr;
    tr.trip_code = code;
    tr.route_no = route;
    tr.route_code = t.ROUTE[static_cast<std::size_t>(route - 1)].code;
    tr.first_min = calls.front().second;
    tr.last_min = calls.back().second;
    t.TRIP.push_back(tr);
    for (auto [stop, minute] : calls) {
      StopTime st;
      st.trip_no = static_cast<std::int32_t>(t.TRIP.size());
      st.b_stop = stop;
      st.arr_tim = minute;
      st.dep_nxt = minute + 0.5f;
      t.stoptm.push_back(st);
      t.stoptm_order.push_back(static_cast<std::int64_t>(t.stoptm.size()));
    }
  }
};

TEST(GtfExport, FieldsAndUsedFlags) {
  TempDir dir;
  Small r;
  // Only the last call of T1 lies in the window 7:00-8:00; T3 lies outside
  // it, and touches the centroid.
  r.trip("T1        ", 1, {{2, 400.0f}, {3, 425.0f}});
  r.trip("T2        ", 2, {{2, 430.0f}, {4, 435.0f}});
  r.trip("T3        ", 2, {{1, 600.0f}, {4, 610.0f}});
  r.s.GTFEXPORTPREFIX = dir / "x_";
  export_gtfs(r.io, r.s, r.t, r.net, GtfExportOptions{});

  EXPECT_EQ(read_lines(dir / "x_routes.txt"),
            (std::vector<std::string>{"route_id,route_short_name,route_long_name,route_type",
                                      "\"R1\",\"R1\",\"Long\",700", "\"R2\",\"R2\",\"Long\",3"}));
  EXPECT_EQ(read_lines(dir / "x_trips.txt"),
            (std::vector<std::string>{"route_id,service_id,trip_id", "\"R1\",\"SkednetDay\",\"T1\"",
                                      "\"R2\",\"SkednetDay\",\"T2\""}));
  // The centroid is never exported, even when used.
  EXPECT_EQ(read_lines(dir / "x_stops.txt"),
            (std::vector<std::string>{"stop_id,stop_name,stop_desc,stop_lat,stop_lon",
                                      "\"S1\",\"First\",\"\", 40.500000, -74.250000",
                                      "\"S2\",\"Second\",\"\", 40.625000,-122.500000",
                                      "\"S3\",\"Third\",\"\", 40.750000, -74.125000"}));
  const auto st = read_lines(dir / "x_stop_times.txt");
  ASSERT_EQ(st.size(), 5u);
  EXPECT_EQ(st[1], "\"T1\", 6:40:00, 6:40:30,\"S1\",       1");  // outside the window, kept with its trip
  EXPECT_EQ(st[2], "\"T1\", 7:05:00, 7:05:30,\"S2\",       2");
  EXPECT_EQ(st[4], "\"T2\", 7:15:00, 7:15:30,\"S3\",       2");
  // Stops used by the bus only are not fixed-guideway stops.
  EXPECT_EQ(r.t.STOP[1].stop_usedFG, 1);
  EXPECT_EQ(r.t.STOP[3].stop_used, 1);
  EXPECT_EQ(r.t.STOP[3].stop_usedFG, 0);
  EXPECT_EQ(r.t.STOP[0].stop_used, 1);
  EXPECT_EQ(r.t.STOP[0].stop_usedFG, 0);
  EXPECT_EQ(r.t.ROUTE[1].use_flag, 1);
  EXPECT_FALSE(fs::exists(dir / "x_frequencies.txt"));
}

TEST(GtfExport, UnwritableFolderEndsTheRun) {
  TempDir dir;
  Small r;
  r.trip("T1        ", 1, {{2, 430.0f}, {3, 435.0f}});
  write_file(dir / "blocker", "a file where the folder should be");
  r.s.GTFEXPORTPREFIX = dir / "blocker/gtf_";
  const std::string err = run_error([&] { export_gtfs(r.io, r.s, r.t, r.net, GtfExportOptions{}); });
  EXPECT_EQ(err, "Unable to open export GTF Agency file:" + (r.s.GTFEXPORTPREFIX + "agency.txt").substr(0, 50));
  EXPECT_TRUE(r.reported("Unable to open export GTF Agency file:"));
}

}  // namespace
}  // namespace export_test
