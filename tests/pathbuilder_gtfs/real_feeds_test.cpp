// Whole loads of slices of real feeds (see tests/fixtures/gtfs/README.md).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "gtfs_harness.h"

namespace gtfs_test {
namespace {

void load_all(Harness& h) {
  GtfsIo& io = h.io;
  GtfsTables& t = h.t;
  read_edit_lists(io, h.s, t);
  read_service_days(io, h.s, t);
  compute_period_window(io, h.s, t);
  read_routes(io, h.s, t);
  sort_not_operated(io, t);
  read_trips(io, h.s, t);
  read_frequencies(io, h.s, t);
  read_transfers(io, h.s, t);
  build_trip_index(io, t);
  expand_frequency_trips(io, h.s, t);
  build_stop_table(io, h.s, t, {});
  resolve_transfer_stops(io, t);
  Bands bands{};
  load_stop_times(io, h.s, t, bands);
  generate_frequency_stop_times(io, h.s, t);
  complete_movements(t);
}

std::vector<const StopTime*> trip_times(const Harness& h, std::int64_t trip) {
  std::vector<const StopTime*> out;
  for (const StopTime& st : h.t.stoptm)
    if (st.trip_no == trip) out.push_back(&st);
  return out;
}

TEST(RealFeeds, BusAndRailFeedsOfOneDay) {
  Harness h;
  h.s.PROCFULLDAY = 1;
  h.add_feed("", 'S', 20171114, fixture_dir("samtrans_slice"));
  h.add_feed("", 'C', 20171114, fixture_dir("caltrain_slice"));
  load_all(h);

  // SamTrans: two weekday trips (the Sunday one is not run). Caltrain: two
  // weekday trips; its all-week "Saturday" service is removed on weekdays.
  ASSERT_EQ(h.t.NTRIP(), 4);
  EXPECT_EQ(h.t.NROUTE(), 2 + 4);
  EXPECT_EQ(orig_name(h.t, h.t.TRIP[2].trip_code), "6512015-CT-17JUL-Combo-Weekday-01C");
  EXPECT_EQ(h.t.TRIP[2].trip_code.back(), '#');
  EXPECT_EQ(h.t.ROUTE[h.t.TRIP[2].route_no - 1].route_type, 2);
  EXPECT_EQ(h.t.STOP[0].stop_name, "Linda Mar Park N Ride");  // quotes taken off

  // Every line of the running trips is loaded, in file order within a feed.
  EXPECT_EQ(h.t.stoptm.size(), 42u + 129u + 8u + 8u);
  // Blank non-timepoint times are filled between their neighbours.
  const std::int64_t t1 = h.t.TRIPKEY.find(lookup_code(h.t.longnames, "9673940-124-A-Weekday-55", 'S'));
  ASSERT_GT(t1, 0);
  auto times = trip_times(h, t1);
  ASSERT_EQ(times.size(), 42u);
  EXPECT_FLOAT_EQ(times[0]->arr_tim, 604.0f);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i]->arr_tim, times[i - 1]->arr_tim) << i;
  // Times past midnight are kept past 1440.
  const std::int64_t t2 = h.t.TRIPKEY.find(lookup_code(h.t.longnames, "9559611-124-C-Weekday-52", 'S'));
  auto late = trip_times(h, t2);
  ASSERT_FALSE(late.empty());
  EXPECT_FLOAT_EQ(late[0]->arr_tim, 1501.0f);
  EXPECT_FLOAT_EQ(late[0]->dep_nxt, 1506.0f);
  // The movement from the previous stop is filled in.
  EXPECT_EQ(late[1]->a_stop, late[0]->b_stop);
}

TEST(RealFeeds, TransfersAndBlocks) {
  Harness h;
  h.s.PROCFULLDAY = 1;
  h.add_feed("", 'T', 20180530, fixture_dir("trimet_vermont"));
  load_all(h);
  EXPECT_GT(h.t.NTRIP(), 0);
  EXPECT_EQ(h.t.NX(), 37);
  for (const TransferRecord& x : h.t.XFER) {
    EXPECT_GT(x.from_stop, 0) << x.from_code;
    EXPECT_GT(x.to_stop, 0) << x.to_code;
  }
  EXPECT_NE(h.t.TRIP[0].block_code, "          ");
}

TEST(RealFeeds, FrequencyFeed) {
  Harness h;
  h.s.PROCFULLDAY = 1;
  h.add_feed("", 'I', 20190311, fixture_dir("imaginary"));  // a Monday
  load_all(h);
  ASSERT_EQ(h.t.NF(), 2);
  // 08:00-08:59 every 5 minutes: 12 departures; 15:00-16:00 every 10: 7.
  int made = 0;
  for (const TripRecord& tr : h.t.TRIP) made += tr.trip_code[9] == '@';
  EXPECT_EQ(made, 12 + 7);
  EXPECT_EQ(h.t.NX(), 1);
}

// Each file of the real feeds read without its last line end loads the
// same; cut in its last row, after the row's first field, it is refused
// naming the file.
TEST(RealFeeds, LastLineWithoutItsEndAndCutInIt) {
  struct Feed {
    const char* fixture;
    char suffix;
    int day;
  };
  for (const Feed& f : {Feed{"samtrans_slice", 'S', 20171114}, Feed{"caltrain_slice", 'C', 20171114},
                        Feed{"trimet_vermont", 'T', 20180530}, Feed{"imaginary", 'I', 20190311}}) {
    std::size_t clean = 0;
    {
      Harness h;
      h.s.PROCFULLDAY = 1;
      h.add_feed("", f.suffix, f.day, fixture_dir(f.fixture));
      load_all(h);
      clean = h.t.stoptm.size();
    }
    for (const auto& entry : fs::directory_iterator(fixture_dir(f.fixture))) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".txt") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      std::string unended = text;
      while (!unended.empty() && (unended.back() == '\n' || unended.back() == '\r')) unended.pop_back();
      const std::size_t last_row = unended.rfind('\n') + 1;
      const std::string cut = unended.substr(0, unended.find(',', last_row) + 1);
      for (const std::string* bytes : std::vector<const std::string*>{&unended, &cut}) {
        Harness h;
        h.s.PROCFULLDAY = 1;
        const std::string root = h.add_feed("feed", f.suffix, f.day);
        for (const auto& other : fs::directory_iterator(fixture_dir(f.fixture)))
          fs::copy_file(other.path(), root + other.path().filename().string());
        h.write(root, name, *bytes);
        const std::string error = run_error([&] { load_all(h); });
        if (bytes == &unended) {
          EXPECT_EQ(error, "") << f.fixture << " " << name;
          EXPECT_EQ(h.t.stoptm.size(), clean) << f.fixture << " " << name;
        } else {
          EXPECT_EQ(error.rfind("***Error: the last line has no line end and ", 0), 0u)
              << f.fixture << " " << name << " " << error;
          EXPECT_NE(error.find(": the file is cut short (line "), std::string::npos)
              << f.fixture << " " << name << " " << error;
          EXPECT_NE(error.find(" of " + root + name + ")"), std::string::npos) << f.fixture << " " << name << " " << error;
        }
      }
    }
  }
}

}  // namespace
}  // namespace gtfs_test
