// A uniform grid over rectangles, to find the rectangles that may meet a
// query rectangle without testing all of them. Conservative: it returns
// every rectangle that meets the query (touching included) and perhaps some
// that do not, in ascending id order, so callers that keep their exact box
// test and their summing order get the results of a full scan.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zonetools {

class BoxIndex {
 public:
  // boxes: min x, min y, max x, max y (either corner order is accepted).
  explicit BoxIndex(const std::vector<std::array<double, 4>>& boxes);

  // Ids (positions in the build vector) of the rectangles that may meet the
  // query, ascending; `out` is replaced.
  void query(double x1, double y1, double x2, double y2, std::vector<std::uint32_t>& out) const;

 private:
  int cell_x(double x) const;
  int cell_y(double y) const;
  double x0_ = 0, y0_ = 0, sx_ = 1, sy_ = 1;
  int nx_ = 1, ny_ = 1;
  std::vector<std::uint32_t> start_;   // per cell, into ids_; nx_ * ny_ + 1 entries
  std::vector<std::uint32_t> ids_;
  std::vector<std::uint32_t> always_;  // rectangles with non-finite corners
  mutable std::vector<std::uint32_t> seen_;
  mutable std::uint32_t stamp_ = 0;
};

}  // namespace zonetools
