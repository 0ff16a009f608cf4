// Calendar days as seconds since 1970-01-01 00:00 (no time zone), through
// the Julian day number, and minutes after midnight as clock text.
#pragma once

#include <cstdint>
#include <string>

namespace pathbuilder::gtfs {

struct TIMERECORD {
  std::int32_t sec = 0, min = 0, hour = 0, mday = 0, mon = 0, year = 0, wday = 0, yday = 0,
               isdst = 0;  // mon 1-12, year since 1900, wday 0 = Sunday
};

std::int32_t JULIAN_DATE(int year, int month, int day);
void GET_YMD(std::int32_t jdn, int& year, int& month, int& day);
std::int32_t DOW(int year, int month, int day);
std::int64_t PACKTIMEQQ8(int year, int month, int day, int hour, int minute, int second);
void UNPACKTIMEQQ8(std::int64_t time, int& year, int& month, int& day, int& hour, int& minute,
                   int& second);
// Sets the first seven fields of rec; the last two are left as they were.
void GMTIME8(std::int64_t time, TIMERECORD& rec);
std::int64_t MAKE_64(std::int32_t low, std::int32_t high);
// Eleven characters: (I2,":",I2.2,":",I2.2) and three blanks.
std::string MIN2TIME(float minutes);

// A date written YYYYMMDD read as (I4,I2,I2) from its first 8 characters
// (blanks ignored in each field). false when a field is not a number.
bool read_yyyymmdd(std::string_view text, int& year, int& month, int& day);

}  // namespace pathbuilder::gtfs
