// The debug trace of a transit alternative (the debug zone pair, work
// purpose) and the backtracking case lines of the results report.
#pragma once

#include <string>

#include "model/choice/transit_nest.h"
#include "model/choice/transit_utility.h"

namespace tarvo::model {

struct TransitTraceLabels {
  std::string cityname, pzone, azone;  // scenario name, production and attraction zone keys
  int ITER = 1, NITER = 1, STEP = 1;   // calibration iteration, passes, district-calibration step
  float distP = 1.0f, distA = 1.0f;    // district factors of the alternative's two ends
};

// Density, circuity and utility lines of alternative (path, acc) as the
// utility step left them; `d` is what the step reported of its density. The
// utility block follows only for a path that exists (a computed utility).
void trace_transit_alternative(TraceLines& out, const TransitTraceLabels& l, const UtilityInputs& in,
                               const UtilitySegment& s, const SegmentChoice& seg, Path path, Access acc,
                               const DensityDetail& d);

// The lines of one backtracking case (case number n).
void backtrack_case_lines(TraceLines& out, int n, const TransitTraceLabels& l, const UtilitySegment& s,
                          const UtilityInputs& in, const AltMeasures& alt, const PnrCircuity& c, Path path,
                          Access acc);

}  // namespace tarvo::model
