// Point in polygon and the sample-point grid, on planar x and y of a shape
// record (by default the reader's current record).
#pragma once

#include "common/shapefile/shapefile.h"

namespace common::shapefile {

// 1 when (x, y) lies inside the record by the crossing rule over all its
// rings together (holes and islands follow from the parity), else 0. A record
// with two points or fewer contains nothing; a point exactly on an edge is
// not counted for that edge.
int POINTINPOLY(const ShapeRecord& record, double x, double y);
inline int POINTINPOLY(const SHAPEREADER& reader, double x, double y) {
  return POINTINPOLY(reader.current, x, y);
}

// Lays an N x N grid of cell centres over the record's box and flags the
// centres inside. The coordinates and flags are cleared first; a record with
// fewer than 2 points or a box of zero width or height leaves them cleared
// and sets SAMPNIN to 0.
void GENERATESAMPLEPOINTS(const ShapeRecord& record, int N, SampleGrid& grid);
// The reader's current record into reader.grid, N = reader.limits.sample_grid.
void GENERATESAMPLEPOINTS(SHAPEREADER& reader);

}  // namespace common::shapefile
