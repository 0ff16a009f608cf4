// Great-circle miles, file-name endings and the 8-character number form of
// the zone tools.
#include "common/shapefile/zone_tool_helpers.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/distance.h"
#include "common/fortran_format.h"

namespace common::shapefile {

namespace {

constexpr double kDegree = M_PI / 180.0;

// The 64-bit form: cosine of the longitude difference, and pi as 3.1415925.
double great_circle(double lat1, double lon1, double lat2, double lon2, double pi) {
  double c = std::sin(lat1 * kDegree) * std::sin(lat2 * kDegree) +
             std::cos(lat1 * kDegree) * std::cos(lat2 * kDegree) * std::cos((lon2 - lon1) * kDegree);
  // Rounding can push the cosine of nearly equal points just past 1.
  c = std::clamp(c, -1.0, 1.0);
  const double arc_degrees = std::acos(c) / kDegree;
  return arc_degrees / 360.0 * 2.0 * pi * kZoneToolEarthRadius;
}

void strip_ending(std::string& name, std::string_view ending) {
  const std::size_t last = name.find_last_not_of(' ');
  const std::size_t length = last == std::string::npos ? 0 : last + 1;
  if (length < 4) return;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = name[length - 4 + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != ending[i]) return;
  }
  name.resize(length - 4);
}

int decimals_for(double x) {
  if (x >= 0.0) {
    if (x < 10.0) return 6;
    if (x < 1000.0) return 4;
    if (x < 10000.0) return 3;
    if (x < 100000.0) return 2;
    return 1;
  }
  if (x > -10.0) return 5;
  if (x > -100.0) return 4;
  if (x > -1000.0) return 3;
  if (x > -10000.0) return 2;
  return 1;
}

}  // namespace

double LL2D8(double lat1, double lon1, double lat2, double lon2) {
  // The zero test is made on the coordinates as 32-bit reals.
  if (common::LLSAME(static_cast<float>(lat1), static_cast<float>(lon1), static_cast<float>(lat2),
                     static_cast<float>(lon2)))
    return 0.0;
  return great_circle(lat1, lon1, lat2, lon2, static_cast<double>(3.1415925f));
}

double LL2D(float lat1, float lon1, float lat2, float lon2) {
  return common::LL2D(lat1, lon1, lat2, lon2, kZoneToolEarthRadius);
}

void STRIPDOTSHP(std::string& name) { strip_ending(name, ".SHP"); }
void STRIPDOTASC(std::string& name) { strip_ending(name, ".ASC"); }

std::string RFMT8(double x) {
  constexpr int kWidth = 8;
  const std::string overflow(kWidth, '*');
  if (!std::isfinite(x)) return overflow;
  int d = decimals_for(x);
  // The band goes by the value as written: 9.9999999 is written as 10 in the
  // band of 10, not as a 6-decimal text too long for its field.
  d = std::min(d, decimals_for(read_f(format_f(x, 0, d)).value_or(x)));
  for (; d >= 1; --d) {
    std::string s = format_f(x, kWidth, d);
    if (s != overflow) return s;
  }
  // Last, the whole number without a decimal point.
  if (std::fabs(x) >= 1e9) return overflow;
  return format_i(std::llround(x), kWidth);
}

}  // namespace common::shapefile
