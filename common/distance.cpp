#include "common/distance.h"

#include <algorithm>
#include <cmath>

namespace common {

bool LLSAME(float lat1, float lon1, float lat2, float lon2) {
  // A coordinate of exactly 0 marks a missing location. (Tested one by one:
  // the product of four small coordinates could underflow to 0.)
  if (lat1 == 0.0f || lon1 == 0.0f || lat2 == 0.0f || lon2 == 0.0f) return true;
  return std::fabs(lat1 - lat2) + std::fabs(lon1 - lon2) <= 1.0e-6f;
}

bool has_location(float lat, float lon) {
  return std::isfinite(lat) && std::isfinite(lon) && lat != 0.0f && lon != 0.0f;
}

namespace {
constexpr double kRad = 3.14159265358979323846 / 180.0;
}  // namespace

PointTrig point_trig(float lat, float lon) {
  const double a = lat * kRad, o = lon * kRad;
  return {lat, lon, std::sin(a), std::cos(a), std::sin(o), std::cos(o)};
}

double LL2D(const PointTrig& p1, const PointTrig& p2, double radius_miles) {
  if (LLSAME(p1.lat, p1.lon, p2.lat, p2.lon)) return 0.0;
  double c = p1.sin_lat * p2.sin_lat + p1.cos_lat * p2.cos_lat * (p1.cos_lon * p2.cos_lon + p1.sin_lon * p2.sin_lon);
  // Rounding can push the cosine of a tiny or a half-turn angle past +-1.
  c = std::clamp(c, -1.0, 1.0);
  const double angle = std::acos(c) / kRad;
  constexpr double kPi = static_cast<double>(3.14159f);
  return angle / 360.0 * 2.0 * kPi * radius_miles;
}

double LL2D(float lat1, float lon1, float lat2, float lon2, double radius_miles) {
  if (LLSAME(lat1, lon1, lat2, lon2)) return 0.0;
  return LL2D(point_trig(lat1, lon1), point_trig(lat2, lon2), radius_miles);
}

}  // namespace common
