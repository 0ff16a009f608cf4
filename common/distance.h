// Great-circle distance between latitude/longitude points in decimal degrees.
#pragma once

namespace common {

// Earth radius in miles of the shell's distance (the zone tools use 3958.76).
inline constexpr double kShellEarthRadiusMiles = 3963.0;

// True when the points are to be treated as one: the absolute latitude and
// longitude differences sum to at most 0.000001 (single precision), or any
// coordinate is exactly 0 (a missing location).
bool LLSAME(float lat1, float lon1, float lat2, float lon2);

// The one rule for a point without a location, shared by the station
// tables of the zone tools and the census extraction: a coordinate that is
// exactly 0 (never geocoded) or not a number. Such a point measures 0 miles
// from everything, so it must be left out of any nearest or within-reach
// search, never taken as nearest.
bool has_location(float lat, float lon);

// Miles between the points; 0 when LLSAME holds. The cosine of the central
// angle is clamped to [-1, 1], so nearly equal or antipodal points give a
// number, never NaN.
double LL2D(float lat1, float lon1, float lat2, float lon2,
            double radius_miles = kShellEarthRadiusMiles);

// A point with the sines and cosines of its latitude and longitude, for
// measuring from the same points many times: LL2D of two such points is
// LL2D of their coordinates, bit for bit.
struct PointTrig {
  float lat = 0.0f, lon = 0.0f;
  double sin_lat = 0.0, cos_lat = 1.0, sin_lon = 0.0, cos_lon = 1.0;
};
PointTrig point_trig(float lat, float lon);
double LL2D(const PointTrig& p1, const PointTrig& p2, double radius_miles = kShellEarthRadiusMiles);

}  // namespace common
