/*
 * Checks the date and clock helpers against known values: seconds since 1970, broken-down times,
 * Julian day numbers, weekdays, joined 64-bit words and clock text. Packing and day numbering are
 * also checked backwards, so each pair of functions must agree.
 */
#include <gtest/gtest.h>

#include "pathbuilder/gtfs/date_time.h"

namespace pathbuilder::gtfs {
namespace {

TEST(DateTime, PackedTimes) {
  struct Case {
    int y, m, d, h, mi, s;
    std::int64_t packed;
  };
  // The second case is the last second of a leap day, one short of 951868800, the start of 1 March
  // 2000.
  for (const Case& c : {Case{1970, 1, 1, 0, 0, 0, 0}, Case{2000, 2, 29, 23, 59, 59, 951868799},
                        Case{2019, 3, 5, 7, 30, 0, 1551771000}}) {
    EXPECT_EQ(PACKTIMEQQ8(c.y, c.m, c.d, c.h, c.mi, c.s), c.packed) << c.y << "-" << c.m;
    int y, m, d, h, mi, s;
    UNPACKTIMEQQ8(c.packed, y, m, d, h, mi, s);
    EXPECT_EQ(std::vector<int>({y, m, d, h, mi, s}), std::vector<int>({c.y, c.m, c.d, c.h, c.mi, c.s}));
  }
  // Out-of-range fields run on into the next month or year.
  EXPECT_EQ(PACKTIMEQQ8(2019, 2, 31, 0, 0, 0), PACKTIMEQQ8(2019, 3, 3, 0, 0, 0));
  EXPECT_EQ(PACKTIMEQQ8(1999, 13, 1, 0, 0, 0), PACKTIMEQQ8(2000, 1, 1, 0, 0, 0));
  int y, m, d, h, mi, s;
  UNPACKTIMEQQ8(253402300799, y, m, d, h, mi, s);
  EXPECT_EQ(std::vector<int>({y, m, d, h, mi, s}), std::vector<int>({9999, 12, 31, 23, 59, 59}));
}

TEST(DateTime, WeekdaysAndDayNumbers) {
  TIMERECORD r;
  r.yday = 77;
  GMTIME8(0, r);
  EXPECT_EQ(r.sec + r.min + r.hour, 0);
  EXPECT_EQ(r.mday, 1);
  // Months count from 1, unlike the C library's tm, while years count from 1900 and weekdays from
  // Sunday as 0.
  EXPECT_EQ(r.mon, 1);
  EXPECT_EQ(r.year, 70);
  EXPECT_EQ(r.wday, 4);
  EXPECT_EQ(r.yday, 77);  // left as it was
  GMTIME8(86400, r);
  EXPECT_EQ(r.mday, 2);
  EXPECT_EQ(r.wday, 5);

  EXPECT_EQ(JULIAN_DATE(1970, 1, 1), 2440588);
  EXPECT_EQ(JULIAN_DATE(2000, 2, 29), 2451604);
  // 1900 is not a leap year, but 2000 is, being divisible by 400.
  EXPECT_EQ(JULIAN_DATE(1900, 3, 1) - JULIAN_DATE(1900, 2, 28), 1);
  EXPECT_EQ(JULIAN_DATE(2000, 3, 1) - JULIAN_DATE(2000, 2, 28), 2);
  EXPECT_EQ(DOW(2019, 3, 5), 2);
  EXPECT_EQ(DOW(2022, 4, 17), 0);

  // Round trip over every day of a few centuries, and the weekday advancing by one.
  std::int32_t prev_dow = DOW(1599, 12, 31);
  for (std::int32_t jdn = JULIAN_DATE(1600, 1, 1); jdn <= JULIAN_DATE(2400, 12, 31); ++jdn) {
    int yy, mm, dd;
    GET_YMD(jdn, yy, mm, dd);
    ASSERT_EQ(JULIAN_DATE(yy, mm, dd), jdn);
    std::int32_t dow = DOW(yy, mm, dd);
    ASSERT_EQ(dow, (prev_dow + 1) % 7) << yy << "-" << mm << "-" << dd;
    prev_dow = dow;
  }
}

TEST(DateTime, Make64) {
  EXPECT_EQ(MAKE_64(1, 0), 1);
  EXPECT_EQ(MAKE_64(0, 1), 4294967296LL);
  // The low word comes first and is taken as unsigned; sign extension would give -1 here.
  EXPECT_EQ(MAKE_64(-1, 0), 4294967295LL);
}

TEST(DateTime, ClockText) {
  struct Case {
    float minutes;
    const char* text;
  };
  // Values too large for their columns are capped or starred: 6000 minutes is 100 hours and gives
  // 99:99, while -90 is hour -1 with minutes -30, which two columns cannot hold.
  for (const Case& c : {Case{0, " 0:00:00   "}, Case{450.5f, " 7:30:30   "}, Case{1439, "23:59:00   "},
                        Case{1500, "25:00:00   "}, Case{6000, "99:99:00   "},
                        Case{-540, "-9:00:00   "}, Case{-600, "-9:99:00   "},
                        Case{-90, "-1:**:00   "}})
    EXPECT_EQ(MIN2TIME(c.minutes), c.text) << c.minutes;
}

}  // namespace
}  // namespace pathbuilder::gtfs
