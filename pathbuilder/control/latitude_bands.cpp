/*
 * Cuts the latitude span of a set of points, widened by a distance buffer, into eight equal bands
 * and gives each the longitude range of its own points plus the buffer. The degrees that match the
 * buffer are scaled from the measured extent of the points. Bands without points borrow a
 * neighbour's range at the end.
 */
#include <algorithm>

#include "common/distance.h"
#include "pathbuilder/control/zone_centroids.h"

namespace pathbuilder {

namespace {
constexpr float kEmptyMin = 99999.0f;
constexpr float kEmptyMax = -99999.0f;
constexpr float kFallbackDegreesPerMile = 0.02f;
}  // namespace

gtfs::Bands latitude_bands(const std::vector<CENTROIDRECORD>& points, float buffer) {
  gtfs::Bands bands{};
  float latmin = kEmptyMin, latmax = kEmptyMax, lonmin = kEmptyMin, lonmax = kEmptyMax;
  for (const auto& p : points) {
    latmin = std::min(latmin, p.lat);
    latmax = std::max(latmax, p.lat);
    lonmin = std::min(lonmin, p.lon);
    lonmax = std::max(lonmax, p.lon);
  }
  // With no points the minima and maxima still hold their start values, so nothing may be computed
  // from them.
  if (points.empty()) return bands;
  const float lonmid = (lonmax + lonmin) / 2.0f;
  // If a span of 0.5 degrees measures 34.5 miles, a 1-mile buffer adds 0.5 * 1 / 34.5, about
  // 0.0145 degrees, at each end.
  const double d = common::LL2D(latmax, lonmid, latmin, lonmid);
  // All points on one latitude give no north-south distance to scale by:
  // the buffer is then taken as 0.02 degrees a mile, as for the longitudes.
  const float grow = d > 0.0 ? static_cast<float>((latmax - latmin) * buffer / d) : buffer * kFallbackDegreesPerMile;
  const float bottom = latmin - grow, top = latmax + grow;
  const float step = (top - bottom) / 8.0f;

  std::array<bool, 8> filled{};
  for (int k = 0; k < 8; ++k) {
    auto& b = bands[k];
    b.lat_min = bottom + k * step;
    b.lat_max = bottom + (k + 1) * step;
    float lo = kEmptyMin, hi = kEmptyMax;
    for (const auto& p : points)
      if (p.lat >= b.lat_min && p.lat < b.lat_max) {
        lo = std::min(lo, p.lon);
        hi = std::max(hi, p.lon);
      }
    // The top point lies on the last band's upper bound when there is no buffer.
    if (k == 7)
      for (const auto& p : points)
        if (p.lat == b.lat_max) {
          lo = std::min(lo, p.lon);
          hi = std::max(hi, p.lon);
        }
    if (lo > hi) {
      b.lon_min = kEmptyMin;
      b.lon_max = kEmptyMax;
      continue;
    }
    filled[k] = true;
    // A degree of longitude shrinks away from the equator, so the scale is taken at the band's own
    // middle latitude.
    const float mid = (b.lat_min + b.lat_max) / 2.0f;
    const double dd = common::LL2D(mid, hi, mid, lo);
    const float g = dd > 0.0 ? static_cast<float>((hi - lo) * buffer / dd) : buffer * kFallbackDegreesPerMile;
    b.lon_min = lo - g;
    b.lon_max = hi + g;
  }
  // Going up, each empty band copies the one below; the second pass then serves those under the
  // first filled band. With 2 and 5 filled, 3 and 4 copy 2, 6 and 7 copy 5, and 1 and 0 copy 2.
  for (int k = 1; k < 8; ++k)
    if (!filled[k] && filled[k - 1]) {
      bands[k].lon_min = bands[k - 1].lon_min;
      bands[k].lon_max = bands[k - 1].lon_max;
      filled[k] = true;
    }
  for (int k = 6; k >= 0; --k)
    if (!filled[k] && filled[k + 1]) {
      bands[k].lon_min = bands[k + 1].lon_min;
      bands[k].lon_max = bands[k + 1].lon_max;
      filled[k] = true;
    }
  return bands;
}

}  // namespace pathbuilder
