#include "pathbuilder/network/stop_grid.h"

#include <cmath>
#include <numeric>

#include "common/distance.h"

namespace pathbuilder::network {

namespace {
constexpr double kRad = 3.14159265358979323846 / 180.0;
// Cube numbers stay within 21 bits a side: edges below this are widened.
constexpr double kSmallestEdge = 1.0e-5;
constexpr std::int64_t kOffset = std::int64_t{1} << 20;
}  // namespace

SpherePoint sphere_point(float lat, float lon) {
  const double a = lat * kRad, o = lon * kRad;
  return {std::cos(a) * std::cos(o), std::cos(a) * std::sin(o), std::sin(a)};
}

double chord_for_miles(double miles) {
  // LL2D takes pi as a 4-byte real, so its miles run a little short of the
  // true arc: a thousandth more, and a few feet for the rounding of nearly
  // equal points, keep every pair within the limit inside the chord.
  const double angle = std::max(miles, 0.0) * 1.001 / common::kShellEarthRadiusMiles + 1.0e-7;
  if (!(angle < 1.0)) return std::numeric_limits<double>::quiet_NaN();
  return 2.0 * std::sin(angle / 2.0) + 1.0e-12;
}

std::int64_t StopGrid::cell(double v) const { return static_cast<std::int64_t>(std::floor(v / edge_)); }

std::uint64_t StopGrid::key(std::int64_t x, std::int64_t y, std::int64_t z) {
  return static_cast<std::uint64_t>(x + kOffset) << 42 | static_cast<std::uint64_t>(y + kOffset) << 21 |
         static_cast<std::uint64_t>(z + kOffset);
}

void StopGrid::build(const std::vector<SpherePoint>& points, const std::vector<std::int32_t>& items, double chord) {
  edge_ = std::max(chord, kSmallestEdge);
  std::vector<std::uint64_t> k(items.size());
  for (std::size_t e = 0; e < items.size(); ++e) {
    const SpherePoint& p = points[e];
    k[e] = key(cell(p[0]), cell(p[1]), cell(p[2]));
  }
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return k[a] < k[b]; });
  keys_.resize(items.size());
  points_.resize(items.size());
  items_.resize(items.size());
  for (std::size_t e = 0; e < order.size(); ++e) {
    keys_[e] = k[order[e]];
    points_[e] = points[order[e]];
    items_[e] = items[order[e]];
  }
}

void LatitudeSpans::build(const std::vector<float>& lat_by_position) {
  n_ = lat_by_position.size();
  size_ = 1;
  while (size_ < n_) size_ *= 2;
  max_.assign(2 * size_, -std::numeric_limits<double>::infinity());
  min_.assign(2 * size_, std::numeric_limits<double>::infinity());
  for (std::size_t p = 0; p < n_; ++p) {
    // A latitude that is not a number never ends a band: kept out of reach.
    const double v = std::isfinite(lat_by_position[p]) ? lat_by_position[p] : 0.0;
    max_[size_ + p] = min_[size_ + p] = v;
  }
  for (std::size_t node = size_ - 1; node >= 1; --node) {
    max_[node] = std::max(max_[2 * node], max_[2 * node + 1]);
    min_[node] = std::min(min_[2 * node], min_[2 * node + 1]);
  }
}

std::size_t LatitudeSpans::find(std::size_t node, std::size_t nl, std::size_t nr, std::size_t start, double lo,
                                double hi) const {
  if (nr <= start || (max_[node] < hi && min_[node] > lo)) return npos;
  if (nr - nl == 1) return nl < n_ ? nl : npos;
  const std::size_t mid = (nl + nr) / 2;
  const std::size_t left = find(2 * node, nl, mid, start, lo, hi);
  return left != npos ? left : find(2 * node + 1, mid, nr, start, lo, hi);
}

std::size_t LatitudeSpans::first_beyond(std::size_t start, double lo, double hi) const {
  if (start >= n_) return npos;
  return find(1, 0, size_, start, lo, hi);
}

}  // namespace pathbuilder::network
