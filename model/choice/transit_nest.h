// The direct and indirect path splits of a segment and the transit nest:
// the share of each path within its access mode, of each access mode within
// transit and of transit against the non-transit alternative, then the cell
// shares with the district and station-group calibration factors. All nest
// arithmetic is quadruple precision; the cell shares are stored as 32-bit.
#pragma once

#include <string>
#include <vector>

#include "model/choice/choice_results.h"

namespace tarvo::model {

using TraceLines = std::vector<std::string>;

// Splits every access mode's paths into the direct group (UTIL raised to
// the scenario's direct exponent e) and the indirect group, with each
// path's share of its group. Clears the nest values of the segment.
void direct_indirect_splits(SegmentChoice& seg, float e, TraceLines* trace = nullptr,
                            std::string_view purpose_label = {});

// What the nest needs beyond the segment's utilities and splits.
struct NestInputs {
  int scenario = 1;    // 1..3
  int own = 1;         // 1..3
  float e = 1.0f;      // direct exponent of the scenario
  std::array<float, 3> NESTAADJ{{1.0f, 1.0f, 1.0f}};  // access nest coefficients of the scenario
  float NESTT = 0.7f;  // NESTCOEFFICIENT-TRANSIT
  bool incremental = false;  // special markets of the incremental type
  float DEFAULTSHARE = 0.0f, MAXINCRGROWTH = 0.0f;
  int group_type = 1;        // station-group calibration type
  int APPLICATIONTYPE = 0;
  // District factors of the production and attraction ends and the two
  // station-group factors of each cell (1.0 leaves a share unchanged).
  PathAccess<float> distP, distA, G1, G2;
  NestInputs();
};

// Highest calibrated cell share of an ownership class.
float PCTCAP(int own);

// Transit nest of the segment; `trace` (debug pair, purpose 1) receives the
// nest lines. Returns true when EXPAUTO / EXPAUTOWALK exceeds 1, which the
// caller reports with nest_auto_check_line.
bool transit_nest(SegmentChoice& seg, const NestInputs& in, TraceLines* trace = nullptr);
std::string nest_auto_check_line(const SegmentChoice& seg);
// The share line of the debug pair for ownership class 3.
std::string nest_share_line(const SegmentChoice& seg, int purpose, int own, Path path, Access acc, int period);

}  // namespace tarvo::model
