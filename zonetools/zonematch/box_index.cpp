/*
 * Sorts rectangles into grid cells by counting: one pass counts the entries per cell, a running
 * sum turns the counts into start positions, and a second pass drops the ids in place. query then
 * gathers the ids of the cells it covers. Building and asking both place corners through cell_x
 * and cell_y, and must go on doing so for no match to be lost. Though const, query changes seen_
 * and stamp_, so calls on one index must not overlap.
 */
#include "zonetools/zonematch/box_index.h"

#include <algorithm>
#include <cmath>

namespace zonetools {

namespace {

bool finite(const std::array<double, 4>& b) {
  return std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3]);
}

}  // namespace

BoxIndex::BoxIndex(const std::vector<std::array<double, 4>>& boxes) {
  double xlo = INFINITY, ylo = INFINITY, xhi = -INFINITY, yhi = -INFINITY;
  std::size_t counted = 0;
  for (const auto& b : boxes) {
    // One infinite corner would stretch the grid without end, so such boxes take no part in its
    // size.
    if (!finite(b)) continue;
    xlo = std::min({xlo, b[0], b[2]});
    xhi = std::max({xhi, b[0], b[2]});
    ylo = std::min({ylo, b[1], b[3]});
    yhi = std::max({yhi, b[1], b[3]});
    ++counted;
  }
  if (counted > 0) {
    // About two rectangles per cell along each side's share.
    const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(counted) / 2.0)), 1, 2048);
    nx_ = ny_ = side;
    x0_ = xlo;
    y0_ = ylo;
    // When all boxes share one x there is no width to divide, and a cell size of 0 would break
    // cell_x.
    sx_ = xhi > xlo ? (xhi - xlo) / nx_ : 1.0;
    sy_ = yhi > ylo ? (yhi - ylo) / ny_ : 1.0;
  }
  const std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
  std::vector<std::uint32_t> count(cells + 1, 0);
  auto each_cell = [&](const std::array<double, 4>& b, auto&& f) {
    const int cx1 = cell_x(std::min(b[0], b[2])), cx2 = cell_x(std::max(b[0], b[2]));
    const int cy1 = cell_y(std::min(b[1], b[3])), cy2 = cell_y(std::max(b[1], b[3]));
    for (int j = cy1; j <= cy2; ++j)
      for (int i = cx1; i <= cx2; ++i) f(static_cast<std::size_t>(j) * nx_ + i);
  };
  // A rectangle spanning many cells is kept out of the grid and offered to
  // every query, so that a few huge ones cannot blow the index up.
  auto gridded = [&](const std::array<double, 4>& b) {
    // Up to 64 cells are allowed: 8 by 8 stays in the grid, 9 by 8 does not.
    if (!finite(b)) return false;
    const double wide = static_cast<double>(cell_x(std::max(b[0], b[2])) - cell_x(std::min(b[0], b[2])) + 1);
    const double high = static_cast<double>(cell_y(std::max(b[1], b[3])) - cell_y(std::min(b[1], b[3])) + 1);
    return wide * high <= 64.0;
  };
  for (std::size_t id = 0; id < boxes.size(); ++id) {
    if (!gridded(boxes[id])) {
      always_.push_back(static_cast<std::uint32_t>(id));
      continue;
    }
    each_cell(boxes[id], [&](std::size_t c) { ++count[c + 1]; });
  }
  // Counts of 2, 0 and 3 become the starts 0, 2, 2, 5. They are copied to start_ because the next
  // pass moves count forward as it fills.
  for (std::size_t c = 0; c < cells; ++c) count[c + 1] += count[c];
  start_ = count;
  ids_.resize(count[cells]);
  for (std::size_t id = 0; id < boxes.size(); ++id) {
    if (!gridded(boxes[id])) continue;
    each_cell(boxes[id], [&](std::size_t c) { ids_[count[c]++] = static_cast<std::uint32_t>(id); });
  }
  seen_.assign(boxes.size(), 0);
}

int BoxIndex::cell_x(double x) const {
  // A point on the far edge comes out as nx_ and is pulled back into the last cell. Comparing
  // before the cast keeps far-off values from overflowing an int.
  const double c = std::floor((x - x0_) / sx_);
  return c < 0 ? 0 : c >= nx_ ? nx_ - 1 : static_cast<int>(c);
}

int BoxIndex::cell_y(double y) const {
  const double c = std::floor((y - y0_) / sy_);
  return c < 0 ? 0 : c >= ny_ ? ny_ - 1 : static_cast<int>(c);
}

void BoxIndex::query(double x1, double y1, double x2, double y2, std::vector<std::uint32_t>& out) const {
  out = always_;
  if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) {
    // A query the grid cannot place: every rectangle is a candidate.
    out.clear();
    for (std::uint32_t id = 0; id < seen_.size(); ++id) out.push_back(id);
    return;
  }
  // A new stamp voids all earlier marks without touching them. When it wraps to 0, old marks could
  // match again, so they are wiped.
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  const int cx1 = cell_x(std::min(x1, x2)), cx2 = cell_x(std::max(x1, x2));
  const int cy1 = cell_y(std::min(y1, y2)), cy2 = cell_y(std::max(y1, y2));
  for (int j = cy1; j <= cy2; ++j)
    for (int i = cx1; i <= cx2; ++i) {
      const std::size_t c = static_cast<std::size_t>(j) * nx_ + i;
      for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
        const std::uint32_t id = ids_[k];
        if (seen_[id] != stamp_) {
          seen_[id] = stamp_;
          out.push_back(id);
        }
      }
    }
  // The ids come out cell by cell after those of always_, so ascending order has to be restored.
  std::sort(out.begin(), out.end());
}

}  // namespace zonetools
