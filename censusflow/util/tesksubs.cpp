/*
 * Small helpers that change text case, blank or centre strings, stamp the time and work out travel
 * figures. The string routines write into the caller's string, and CLEARSTR, CENTERSTR and
 * DATE_TIME keep its length. VHT, VHD and SPEED share to_hours, which rewrites the caller's time
 * in hours.
 */
#include "censusflow/util/tesksubs.h"

#include <cstdio>

#include "censusflow/files/fileop.h"
#include "platform/timing.h"

namespace censusflow {

void UPCASE(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

void DOWNCASE(std::string& s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

void CLEARSTR(std::string& s) { s.assign(s.size(), ' '); }

void CENTERSTR(std::string& STR1, const std::string& STR2) {
  const std::size_t l1 = STR1.size(), l2 = STR2.size();
  std::string out(l1, ' ');
  // Each length is halved separately: 10 and 3 give 5 - 1 = 4, so four blanks stand before the
  // text and three after.
  const std::size_t at = l1 / 2 - l2 / 2;
  for (std::size_t i = 0; i < l2 && at + i < l1; ++i) out[at + i] = STR2[i];
  STR1 = out;
}

std::string date_time_stamp(const std::tm& t, int ms) {
  char buf[64];
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 print as 01 and 2024.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d     %02d:%02d:%02d.%03d", t.tm_mon + 1, t.tm_mday,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, ms);
  return buf;
}

void DATE_TIME(std::string& s) {
  const platform::ClockNow now = platform::clock_now();
  const std::string stamp = date_time_stamp(now.local, now.milliseconds);
  const std::size_t len = s.size();
  s.assign(len, ' ');
  // A shorter s cuts the stamp; 10 characters hold just the date.
  s.replace(0, std::min(len, stamp.size()), stamp.substr(0, std::min(len, stamp.size())));
}

float VMT(float x, std::int32_t n) { return x * static_cast<float>(n); }

namespace {
void to_hours(CenflowRun& run, float& time, std::int16_t TFLAG, const char* message) {
  // The division changes the caller's variable: 90 minutes become 1.5. A later call on that
  // variable must pass TFLAG 0, or it is divided again.
  if (TFLAG == 1) time = time / 60.0f;
  else if (TFLAG != 0) fatal_box(run, message);
}
}  // namespace

float VHT(CenflowRun& run, std::int32_t n, float& time, std::int16_t TFLAG) {
  to_hours(run, time, TFLAG, "Incorrect TFLAG in VHT Function! Hit OK to return to menu.");
  return static_cast<float>(n) * time;
}

float VHD(CenflowRun& run, std::int32_t n, float x, float& time, std::int16_t TFLAG) {
  to_hours(run, time, TFLAG,
           "Incorrect TFLAG in VHD Function! Abnormal Stop. Hit OK to return to menu.");
  const float v = x - static_cast<float>(n) * time;
  // With n 10 and 30 minutes, x 8 gives 8 - 10 * 0.5 = 3; x 4 would give -1 and returns 0.
  return v < 0.0f ? 0.0f : v;
}

float SPEED(CenflowRun& run, float x, float& time, std::int16_t TFLAG) {
  to_hours(run, time, TFLAG, "Incorrect TFLAG in SPEED Function! Hit OK to return to menu.");
  // A time of 0 gives speed 0 instead of a division by zero.
  return time != 0.0f ? x / time : 0.0f;
}

float DTIME(float x, float y) { return y != 0.0f ? x / y : 0.0f; }

}  // namespace censusflow
