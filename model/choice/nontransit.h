// The non-transit side of a segment's nested logit: the pedestrian
// perception factors, the density constants, the exponentiated auto and
// walk utilities and their composite.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/choice/choice_params.h"
#include "model/choice/choice_results.h"
#include "model/control/control_settings.h"
#include "model/choice/factor_curves.h"
#include "model/types.h"

namespace tarvo::model {

struct ModeConstants;


// What the utilities read of the pair and segment.
struct NonTransitInput {
  int purpose = 1, own = 1;
  std::int16_t PDIST = 0, ADIST = 0;
  float Ppef = 0.0f, Apef = 0.0f;  // pedestrian factors of the two zones
  float x = 0.0f;                  // half-mile employment density of the attraction zone
  bool has_attraction_zone = true;
  float park_cost = 0.0f;          // monthly parking cost of the attraction zone
  float AUTODIST = 0.0f, AUTOTIME = 0.0f;
};

// Whether a segment is computed: one with person trips, or one between two
// district key zones (their key records must be complete).
inline bool segment_computed(float PT, bool key_zone_pair) { return PT != 0.0f || key_zone_pair; }

// Fills the perception factors, walk time, density constants, parking
// utility, district cells and the four exponentiated utilities of `out`.
void nontransit_utilities(const NonTransitParams& p, const ModeConstants& K,
                          const Table<float, int, Purpose, Own, District, District>& DISTRICTCONST,
                          const NonTransitInput& in, SegmentChoice& out);

// Trip-weighted statistics of the non-transit constants (existing scenario):
// the seven constants times the person trips, worked out with the utilities
// (any thread), then added in record order.
using NonTransitWeighted = std::array<double, 7>;
NonTransitWeighted nontransit_weighted(const ModeConstants& K, const NonTransitInput& in, const SegmentChoice& s,
                                       float PT);
void add_nontransit_stats(Table<double, int, Purpose, Own, int, District>& stats, const NonTransitInput& in,
                          const NonTransitWeighted& w, const SegmentChoice& s, float PT);

// The debug trace of the auto and walk utilities.
struct NonTransitTraceLabels {
  std::string cityname, purpname, ownname, pzone, azone;
  int city = 1;
  double AUTOTIMEFACTOR = 1.0, AUTOTIMECONSTANT = 0.0, AUTOTOOVTTTIMEFACT = 2.0, AUTOTOOVTTTIME = 45.0;
};
void trace_nontransit(std::vector<std::string>& out, const NonTransitParams& p, const ModeConstants& K,
                      const NonTransitInput& in, const SegmentChoice& s, const NonTransitTraceLabels& l);

}  // namespace tarvo::model
