// Frequency records, the trips made from them and their stop times.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scenario.h"

namespace gtfs_test {
namespace {

using ::testing::FloatNear;
using ::testing::Pointwise;

std::string freq_file(const std::vector<std::string>& rows) {
  std::string s = "trip_id,start_time,end_time,headway_secs\n";
  for (const auto& r : rows) s += r + "\n";
  return s;
}

// Template T1 departs S1 at 7:00 and reaches S2 at 7:10.
struct TemplateScenario : Scenario {
  explicit TemplateScenario(const std::vector<std::string>& freqs)
      : Scenario({"T1,R1", "T2,R1"}, {"S1,0", "S2,1"}) {
    file("stop_times.txt", stop_times({"T1,07:00:00,07:00:00,S1,1", "T1,07:10:00,07:10:00,S2,2",
                                       "T2,09:00:00,09:00:00,S1,1", "T2,09:10:00,09:10:00,S2,2"}));
    file("frequencies.txt", freq_file(freqs));
  }
};

std::vector<IdCode> made_trips(const GtfsTables& t) {
  std::vector<IdCode> out;
  for (const auto& tr : t.TRIP)
    if (tr.trip_code[9] == '@') out.push_back(tr.trip_code);
  return out;
}

TEST(Frequencies, TripsPerRecord) {
  struct Case {
    std::vector<std::string> rows;
    std::size_t trips;
  };
  const Case cases[] = {
      {{"T1,07:00:00,08:00:00,600"}, 7},     // the end is included
      {{"T1,07:00:00,07:00:00,600"}, 1},     // one departure
      {{"T1,08:00:00,07:00:00,600"}, 0},     // end before start
      {{"T1,07:00:00,08:00:00,40"}, 91},     // 2/3 minute: the last departure is not lost
      {{"T1,07:00:00,08:00:00,0"}, 0},       // no headway: warned, no trips
      {{"TX,07:00:00,08:00:00,600"}, 0},     // not a trip of the day: warned
      // Adjacent spans of one trip: the departure at the minute the headway
      // changes is the second span's only, in whichever order the rows come.
      {{"T1,06:00:00,08:00:00,600", "T1,08:00:00,10:00:00,300"}, 12 + 25},
      {{"T1,08:00:00,10:00:00,300", "T1,06:00:00,08:00:00,600"}, 25 + 12},
      {{"T1,06:00:00,08:00:00,600", "T1,08:05:00,10:00:00,300"}, 13 + 24},  // apart: each ends alone
      {{"T1,06:00:00,08:00:00,600", "T2,08:00:00,10:00:00,300"}, 13 + 25},  // another trip's span
      {{"T1,07:00:00,07:00:00,600", "T1,07:00:00,08:00:00,600"}, 0 + 7},
  };
  for (const Case& c : cases) {
    TemplateScenario sc(c.rows);
    sc.load();
    EXPECT_EQ(made_trips(sc.h.t).size(), c.trips) << c.rows[0] << (c.rows.size() > 1 ? " " + c.rows[1] : "");
  }
  TemplateScenario zero({"T1,07:00:00,08:00:00,0"});
  zero.load();
  EXPECT_TRUE(zero.h.said("has a headway of 0 or less"));
  TemplateScenario missing({"TX,07:00:00,08:00:00,600"});
  missing.load();
  EXPECT_TRUE(Harness::contains(missing.h.info, "***Warning: frequency record has trip not in trip file"));
}

TEST(Frequencies, SecondRecordContinuesTheCopyCount) {
  TemplateScenario sc({"T1,07:00:00,08:00:00,600", "T1,9:0:00,9:20:00,600"});
  sc.load();
  auto made = made_trips(sc.h.t);
  ASSERT_EQ(made.size(), 10u);
  EXPECT_EQ(made[0], "    1   1@");
  EXPECT_EQ(made[7], "    2   8@");
  EXPECT_EQ(sc.h.t.FREQ[1].first_copy, 8);
  EXPECT_EQ(sc.h.t.TRIP[0].freq_mark, 1);
  EXPECT_EQ(orig_name(sc.h.t, made[7]), "T1       A-   8");
  EXPECT_FLOAT_EQ(sc.h.t.FREQ[1].start, 540.0f);
}

TEST(Frequencies, StopTimesOfTheCopies) {
  struct Case {
    const char* row;
    int strict;
    std::vector<float> departures;  // first stop of each copy
  };
  std::vector<float> every10;
  for (float m = 360; m <= 480; m += 10) every10.push_back(m);
  std::vector<float> from370(every10.begin() + 1, every10.end());
  std::vector<float> from365;
  for (float m = 365; m <= 475; m += 10) from365.push_back(m);
  const Case cases[] = {
      {"T1,06:00:00,08:00:00,600", 0, every10},  // aligned to the template's own times
      {"T1,06:05:00,08:00:00,600", 0, from370},
      {"T1,06:05:00,08:00:00,600", 1, from365},  // aligned to the record's start
  };
  for (const Case& c : cases) {
    TemplateScenario sc({c.row});
    sc.h.s.STRICTFREQTIMES = c.strict;
    sc.load();
    std::vector<float> firsts;
    for (const IdCode& code : made_trips(sc.h.t)) {
      auto times = sc.times(code);
      if (times.empty()) continue;
      ASSERT_EQ(times.size(), 2u);
      EXPECT_NEAR(times[1].arr - times[0].arr, 10.0f, 1e-4);
      firsts.push_back(times[0].dep);
    }
    EXPECT_THAT(firsts, Pointwise(FloatNear(1e-3), c.departures)) << c.row << " strict " << c.strict;
  }
}

TEST(Frequencies, AdjacentSpansDepartOnceAtTheirBoundary) {
  for (int strict : {0, 1}) {
    TemplateScenario sc({"T1,06:00:00,08:00:00,600", "T1,08:00:00,10:00:00,300"});
    sc.h.s.STRICTFREQTIMES = strict;
    sc.load();
    std::vector<float> firsts, expected;
    for (const IdCode& code : made_trips(sc.h.t))
      for (const auto& x : sc.times(code))
        if (x.stop == "S1") firsts.push_back(x.dep);
    for (float m = 360; m < 480; m += 10) expected.push_back(m);
    for (float m = 480; m <= 600; m += 5) expected.push_back(m);  // the last span's end is kept
    EXPECT_THAT(firsts, Pointwise(FloatNear(1e-3), expected)) << "strict " << strict;
  }
}

TEST(Frequencies, TemplateOutsideTheWindowStillCopied) {
  // The template itself runs at 7:00; the window covers only 9:00-10:00.
  TemplateScenario sc({"T1,07:00:00,10:00:00,1800"});
  sc.h.s.PROCFULLDAY = 0;
  sc.h.s.PERIODSTART = 570;
  sc.h.s.PERIODEND = 600;  // window 540 .. 610
  sc.load();
  std::vector<float> firsts;
  for (const IdCode& code : made_trips(sc.h.t))
    for (const auto& x : sc.times(code))
      if (x.stop == "S1") firsts.push_back(x.dep);
  EXPECT_THAT(firsts, Pointwise(FloatNear(1e-3), std::vector<float>{540, 570, 600}));
}

}  // namespace
}  // namespace gtfs_test
