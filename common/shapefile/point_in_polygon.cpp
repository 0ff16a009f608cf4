// The crossing rule over all rings of a record, and the sample grid laid over
// its box.
#include "common/shapefile/point_in_polygon.h"

#include <algorithm>
#include <vector>

namespace common::shapefile {

namespace {

std::size_t point_count(const ShapeRecord& r) {
  return std::min(static_cast<std::size_t>(std::max(r.SHAPERECNPOINTS, 0)), r.SHAPERECPOINTS.size());
}

std::size_t part_count(const ShapeRecord& r) {
  return std::min(static_cast<std::size_t>(std::max(r.SHAPERECNPARTS, 0)), r.SHAPERECPARTINDEX.size());
}

// Calls edge(x1, y1, x2, y2) for every edge: consecutive points, except a
// pair whose second point starts a part (it joins two rings). Rings repeat
// their first point, so there is no closing edge. Part starts are ascending,
// as the reader checks them.
template <class Edge>
void for_each_edge(const ShapeRecord& r, Edge&& edge) {
  const std::size_t n = point_count(r), np = part_count(r);
  std::size_t part = 0;
  for (std::size_t j = 1; j < n; ++j) {  // edge from point j to point j + 1 (1-based)
    const auto second = static_cast<std::int64_t>(j + 1);
    while (part < np && r.SHAPERECPARTINDEX[part] < second) ++part;
    if (part < np && r.SHAPERECPARTINDEX[part] == second) continue;
    const ShapePoint& a = r.SHAPERECPOINTS[j - 1];
    const ShapePoint& b = r.SHAPERECPOINTS[j];
    edge(a.x, a.y, b.x, b.y);
  }
}

// A non-horizontal edge whose y range holds the ray: where the ray meets it,
// the larger x of its ends, and whether it counts when the ray passes left of
// the crossing.
struct RayHit {
  double xc;
  double xmax;
  int count;
};

bool hit(double x1, double y1, double x2, double y2, double y, RayHit& h) {
  if (y2 == y1) return false;
  if (!((y >= y1 && y <= y2) || (y >= y2 && y <= y1))) return false;
  h.xc = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
  h.xmax = std::max(x1, x2);
  // Through an end of the edge, the crossing counts only when the other end lies above.
  h.count = (y != y1 && y != y2) ? 1 : ((y1 > y || y2 > y) ? 1 : 0);
  return true;
}

// The edge is skipped when both ends lie left of x, or unless x < xc.
bool counts_at(const RayHit& h, double x) { return h.count != 0 && h.xmax >= x && x < h.xc; }

}  // namespace

int POINTINPOLY(const ShapeRecord& record, double x, double y) {
  if (point_count(record) <= 2) return 0;
  int crossings = 0;
  for_each_edge(record, [&](double x1, double y1, double x2, double y2) {
    RayHit h;
    if (hit(x1, y1, x2, y2, y, h) && counts_at(h, x)) ++crossings;
  });
  return crossings % 2;
}

void GENERATESAMPLEPOINTS(const ShapeRecord& record, int N, SampleGrid& grid) {
  N = std::max(N, 0);
  const std::size_t cells = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
  grid.N = N;
  grid.SAMPCOORD.assign(2 * cells, 0.0);
  grid.SAMPIN.assign(cells, 0);
  grid.SAMPNIN = 0;  // a degenerate record has no cell inside, not the last record's count

  const auto& box = record.SHAPERECBOX;
  if (point_count(record) < 2 || box[0] == box[2] || box[1] == box[3] || N == 0) return;
  const double dx = (box[2] - box[0]) / N, dy = (box[3] - box[1]) / N;
  const bool can_contain = point_count(record) > 2;

  // One row of cell centres shares its y: collect the edges that row's ray
  // meets once, then test every centre of the row against them only.
  std::vector<RayHit> row;
  for (int k = 1; k <= N; ++k) {
    const double y = box[1] + (k - 1) * dy + 0.5 * dy;
    row.clear();
    if (can_contain)
      for_each_edge(record, [&](double x1, double y1, double x2, double y2) {
        RayHit h;
        if (hit(x1, y1, x2, y2, y, h) && h.count != 0) row.push_back(h);
      });
    for (int i = 1; i <= N; ++i) {
      const double x = box[0] + (i - 1) * dx + 0.5 * dx;
      const std::size_t c = grid.cell(i, k);
      grid.SAMPCOORD[2 * c] = x;
      grid.SAMPCOORD[2 * c + 1] = y;
      int crossings = 0;
      for (const RayHit& h : row)
        if (counts_at(h, x)) ++crossings;
      grid.SAMPIN[c] = static_cast<std::uint8_t>(crossings % 2);
      grid.SAMPNIN += grid.SAMPIN[c];
    }
  }
}

void GENERATESAMPLEPOINTS(SHAPEREADER& reader) {
  GENERATESAMPLEPOINTS(reader.current, reader.limits.sample_grid, reader.grid);
}

}  // namespace common::shapefile
