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

double LL2D(float lat1, float lon1, float lat2, float lon2, double radius_miles) {
  if (LLSAME(lat1, lon1, lat2, lon2)) return 0.0;
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  const double a1 = lat1 * kRad, o1 = lon1 * kRad, a2 = lat2 * kRad, o2 = lon2 * kRad;
  double c = std::sin(a1) * std::sin(a2) +
             std::cos(a1) * std::cos(a2) * (std::cos(o1) * std::cos(o2) + std::sin(o1) * std::sin(o2));
  // Rounding can push the cosine of a tiny or a half-turn angle past +-1.
  c = std::clamp(c, -1.0, 1.0);
  const double angle = std::acos(c) / kRad;
  constexpr double kPi = static_cast<double>(3.14159f);
  return angle / 360.0 * 2.0 * kPi * radius_miles;
}

}  // namespace common
