/*
 * Converts between calendar dates, Julian day numbers and seconds since 1970-01-01, and writes
 * minutes after midnight as clock text. Dates pass through the Julian day number in both
 * directions, so whole days are plain integer arithmetic and the time of day is added or split off
 * separately. The functions share no state and do not check that a month, day or hour is in range.
 */
#include "pathbuilder/gtfs/date_time.h"

#include <cmath>

#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::gtfs {

// Integer division here truncates toward zero, as the formulas expect.

std::int32_t JULIAN_DATE(int year, int month, int day) {
  // a is -1 for January and February and 0 from March on: (2 - 14) / 12 gives -1, (3 - 14) / 12
  // gives 0. Those two months count with the year before, which puts the leap day at a year's end.
  std::int32_t a = (month - 14) / 12;
  return day - 32075 + (1461 * (year + 4800 + a)) / 4 + (367 * (month - 2 - 12 * a)) / 12 -
         (3 * ((year + 4900 + a) / 100)) / 4;
}

void GET_YMD(std::int32_t jdn, int& year, int& month, int& day) {
  std::int64_t l = static_cast<std::int64_t>(jdn) + 68569;
  std::int64_t n = (4 * l) / 146097;
  l = l - (146097 * n + 3) / 4;
  std::int64_t i = (4000 * (l + 1)) / 1461001;
  l = l - (1461 * i) / 4 + 31;
  std::int64_t j = (80 * l) / 2447;
  day = static_cast<int>(l - (2447 * j) / 80);
  // j is 11 or 12 for January and February; l then becomes 1, which brings the month back to 1 or
  // 2 and moves the year on by one.
  l = j / 11;
  month = static_cast<int>(j + 2 - 12 * l);
  year = static_cast<int>(100 * (n - 49) + i + l);
}

std::int32_t DOW(int year, int month, int day) {
  int wy = year + (month - 14) / 12;
  int o = month - 12 * ((month + 10) / 13);
  // 77 is a multiple of 7 that keeps the sum positive for present-day years. 1970-01-01 gives 1 +
  // 28 + 86 + 4 - 38 + 77 = 158, and 158 % 7 = 4, a Thursday.
  return (day + (13 * o + 129) / 5 + (5 * (wy % 100)) / 4 + wy / 400 - 2 * (wy / 100) + 77) % 7;
}

std::int64_t PACKTIMEQQ8(int year, int month, int day, int hour, int minute, int second) {
  std::int64_t jdn = JULIAN_DATE(year, month, day);
  return (jdn - 2440588) * 86400 + 3600LL * hour + 60LL * minute + second;
}

void UNPACKTIMEQQ8(std::int64_t time, int& year, int& month, int& day, int& hour, int& minute,
                   int& second) {
  std::int64_t days = time / 86400;
  std::int64_t rest = time - 86400 * days;
  hour = static_cast<int>(rest / 3600);
  minute = static_cast<int>((rest % 3600) / 60);
  second = static_cast<int>((rest % 3600) % 60);
  GET_YMD(static_cast<std::int32_t>(days + 2440588), year, month, day);
}

void GMTIME8(std::int64_t time, TIMERECORD& rec) {
  int y, m, d, h, mi, s;
  UNPACKTIMEQQ8(time, y, m, d, h, mi, s);
  rec.sec = s;
  rec.min = mi;
  rec.hour = h;
  rec.mday = d;
  rec.mon = m;
  rec.year = y - 1900;
  rec.wday = DOW(y, m, d);
}

std::int64_t MAKE_64(std::int32_t low, std::int32_t high) {
  // Going through uint32_t keeps a negative low from spreading its sign into the upper half: low
  // -1 with high 0 gives 4294967295.
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
      static_cast<std::uint32_t>(low));
}

std::string MIN2TIME(float minutes) {
  float m = minutes;
  // The limit keeps the cast to int64_t defined. NaN is not below 0, so it takes the positive
  // value and ends as 99:99:00.
  if (!std::isfinite(m) || std::fabs(m) > 9.0e15f) m = m < 0 ? -1.0e6f : 1.0e6f;
  std::int64_t w = static_cast<std::int64_t>(m);  // toward zero
  std::int64_t h = w / 60;
  std::int64_t mm = w - 60 * h;
  if (h > 99) {
    h = 99;
    mm = 99;
  } else if (h < -9) {
    h = -9;
    mm = 99;
  }
  float fs = (m - static_cast<float>(w)) * 60.0f;
  std::int64_t s = static_cast<std::int64_t>(fs);
  std::string out = fmt_i(h, 2) + ":" + fmt_i0(mm, 2) + ":" + fmt_i0(s, 2);
  // A negative part does not fit its two columns.
  if (mm < 0) out.replace(3, 2, "**");
  if (s < 0) out.replace(6, 2, "**");
  out.resize(11, ' ');
  return out;
}

namespace {
bool read_int_field(std::string_view f, int& v) {
  std::string digits;
  for (char c : f)
    if (c != ' ') digits.push_back(c);
  if (digits.empty()) {
    v = 0;
    return true;
  }
  std::size_t i = 0;
  bool neg = false;
  if (digits[0] == '-' || digits[0] == '+') {
    neg = digits[0] == '-';
    i = 1;
  }
  if (i >= digits.size()) return false;
  long x = 0;
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    x = x * 10 + (digits[i] - '0');
  }
  v = static_cast<int>(neg ? -x : x);
  return true;
}
}  // namespace

bool read_yyyymmdd(std::string_view text, int& year, int& month, int& day) {
  std::string t(text.substr(0, 8));
  // Without the padding, substr(6) would throw on a very short text. With it, "2024" gives month 0
  // and day 0 and still returns true, since a blank field reads as 0.
  t.resize(8, ' ');
  return read_int_field(std::string_view(t).substr(0, 4), year) &&
         read_int_field(std::string_view(t).substr(4, 2), month) &&
         read_int_field(std::string_view(t).substr(6, 2), day);
}

}  // namespace pathbuilder::gtfs
