// Stops near a stop, found through a grid of cubes over the stops' points on
// the unit sphere instead of a scan of every stop in a latitude band: the
// connector search asks it for the stops that may lie within a walk, transfer
// or kiss-and-ride limit, and measures those as it always has.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace pathbuilder::network {

using SpherePoint = std::array<double, 3>;

// The unit vector of a point given in degrees.
SpherePoint sphere_point(float lat, float lon);

// The chord on the unit sphere that no pair of points within `miles` of each
// other (as LL2D measures them, Earth radius 3963 miles) exceeds, with room
// for rounding; NaN when the distance is too large for a grid to help.
double chord_for_miles(double miles);

class StopGrid {
 public:
  // Indexes each item (a stop number) at its point, in cubes of edge about
  // `chord` (the chord of the queries to come).
  void build(const std::vector<SpherePoint>& points, const std::vector<std::int32_t>& items, double chord);

  // Calls f(item) for every item whose point lies within `chord` of p (in no
  // particular order).
  template <class F>
  void near(const SpherePoint& p, double chord, F&& f) const {
    std::array<std::int64_t, 3> lo{}, hi{};
    for (int a = 0; a < 3; ++a) {
      lo[static_cast<std::size_t>(a)] = cell(p[static_cast<std::size_t>(a)] - chord);
      hi[static_cast<std::size_t>(a)] = cell(p[static_cast<std::size_t>(a)] + chord);
    }
    const double c2 = chord * chord;
    for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
      for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
        for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
          const std::uint64_t k = key(x, y, z);
          auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
          for (auto at = it; at != keys_.end() && *at == k; ++at) {
            const std::size_t e = static_cast<std::size_t>(at - keys_.begin());
            const SpherePoint& q = points_[e];
            const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
            if (dx * dx + dy * dy + dz * dz <= c2) f(items_[e]);
          }
        }
  }

 private:
  std::int64_t cell(double v) const;
  static std::uint64_t key(std::int64_t x, std::int64_t y, std::int64_t z);

  double edge_ = 1.0;
  std::vector<std::uint64_t> keys_;  // ascending
  std::vector<SpherePoint> points_;  // parallel
  std::vector<std::int32_t> items_;  // parallel
};

// The first position at or after a start whose latitude reaches a bound:
// at least `hi` or at most `lo`. A tree of the highest and lowest latitude
// of each span of positions.
class LatitudeSpans {
 public:
  void build(const std::vector<float>& lat_by_position);
  static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();
  std::size_t first_beyond(std::size_t start, double lo, double hi) const;

 private:
  std::size_t find(std::size_t node, std::size_t nl, std::size_t nr, std::size_t start, double lo, double hi) const;
  std::size_t n_ = 0, size_ = 1;
  std::vector<double> max_, min_;
};

}  // namespace pathbuilder::network
