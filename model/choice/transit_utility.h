// The exponentiated utility of a transit alternative (path 1..3 by access
// 1..3) of one segment, from its skim measures, the density constant and,
// for park-and-ride, the circuity factor. The sums, the nest divisions and
// the exponential are done in quadruple precision in a fixed order, so the
// shares built from them do not depend on how the terms happen to round.
#pragma once

#include <array>
#include <cstdint>

#include "model/choice/choice_results.h"
#include "model/choice/transit_density.h"
#include "model/choice/transit_params.h"

namespace tarvo::model {

struct MODELCOMMON;

// The segment as the utilities see it.
struct UtilitySegment {
  int scenario = 1, purpose = 1, own = 1, period = 1;
  std::int16_t PDIST = 0, ADIST = 0;
  float AUTODIST = 0.0f, AUTOTIME = 0.0f;
  float PT = 0.0f;       // person trips of the segment
  float pcttargetsave = 0.0f;  // goal share of the attraction district (calibration)
};

// The fixed-guideway discount weight D of an alternative from its flags and
// legs and the scenario's discounts, phased in over the FG time range.
float fg_discount_weight(const TransitParams& p, int scenario, Path path, std::int8_t direct, std::int8_t indirect,
                         const std::array<std::int8_t, 2>& mixed, float fg_ivtt);

// Amount of the mode biases kept for the ownership class.
float bias_kept(const TransitParams& p, int own, float pcttargetsave);

// The discounts of FG time (and for paths 1 and 2 the walk and egress
// times) of an alternative; D and the bias kept go to `terms` for the
// utility. Runs inside the path classification, before the walk circuity.
void apply_fg_discount(const TransitParams& p, const UtilitySegment& s, Path path, std::int8_t direct,
                       std::int8_t indirect, const std::array<std::int8_t, 2>& mixed, AltMeasures& alt,
                       AltTerms& terms);

// Walk-segmented wait term: (1 - h) x wait x w(1) + h x the sum of the
// segment weights times the wait in each segment (64-bit).
double weighted_wait(double h, float wait, const std::array<double, 6>& breaks, const std::array<double, 6>& weights);

// The run-level and pair inputs of one alternative's utility.
struct UtilityInputs {
  const TransitParams* p = nullptr;
  const ControlSettings* c = nullptr;
  const ModeConstants* k = nullptr;
  const InputTripTables* intrips = nullptr;
  TransitTables* tables = nullptr;
  PnrDensityInput pnr;  // PNR alternatives only (path and scenario filled by the caller)
};

// Everything of an alternative's density step that the trace shows.
struct DensityDetail {
  PnrDensity pnr;
  float before_factor = 0.0f;  // TranDenConst before the circuity factor
  float dP = 0.0f, dA = 0.0f;  // the district constants as the utility used them (PNR clamped)
  // What the constant statistics add for an existing alternative, worked out
  // with its utility: the density constant net of its cap, then that, Kacc,
  // KMode and the floored district constants each times the person trips.
  double den = 0.0;
  std::array<double, 5> weighted{};
};

// Density constant, circuity, utility and the constant statistics of one
// alternative (steps in the model's order). The alternative's measures are
// in seg.ALT(path, acc), already discounted by apply_fg_discount.
// The utility of the alternative from the density cells taken for the
// segment: reads no table the pass is filling (in.tables and in.intrips are
// not used), so segments can be worked on any thread.
void transit_path_value(const UtilityInputs& in, const PnrDensityCells& cells, const UtilitySegment& s,
                        SegmentChoice& seg, Path path, Access acc, DensityDetail& detail);
// What the alternative leaves in the run's tables: the PNR density notes and
// the statistics of the constants (existing scenario).
void note_transit_path(TransitTables& tables, const UtilityInputs& in, const UtilitySegment& s,
                       const SegmentChoice& seg, Path path, Access acc, DensityDetail& detail);
// The cells, the value and the notes in turn.
void transit_path_utility(const UtilityInputs& in, const UtilitySegment& s, SegmentChoice& seg, Path path,
                          Access acc, DensityDetail* detail = nullptr);

}  // namespace tarvo::model
