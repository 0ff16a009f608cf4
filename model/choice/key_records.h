// District key-zone records: for pairs of district key zones, the transit
// service each alternative's utility was built from (legs, level of
// service, utility in minutes), and in the application pass one line of the
// utility-detail file that breaks the utility down into minutes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/choice/choice_results.h"
#include "model/choice/transit_params.h"

namespace tarvo::model {

// Whether a segment writes key records: both zones are key zones, and the
// purpose is 1 in the peak or another purpose off-peak.
inline bool key_records_apply(bool key_pair, int purpose, int period) {
  return key_pair && ((purpose == 1 && period == 1) || (purpose != 1 && period == 2));
}

struct KeyRecordInput {
  int scenario = 1, purpose = 1, own = 1;
  std::int16_t PDIST = 0, ADIST = 0;
  float AUTODIST = 0.0f;
  // Legs 1..4 at 0..3: trip, boarding station, alighting station.
  std::array<std::int32_t, 4> trip{}, on{}, off{};
  // The set whose trip list columns the trips point into (0 = the path's own).
  int trip_set = 0;
};

// The eight level-of-service measures of an alternative.
std::array<float, 8> key_skim_measures(const AltMeasures& a, const AltTerms& t);

// Path utility in minutes of in-vehicle time: ln(UTIL) / (IVTT / nest / Q),
// Q the alternative's nest divisor; 0 when the path has no utility.
float key_utility_minutes(quad UTIL, float IVTT, float NESTT, float Q);

// Overwrites the records of one alternative.
void write_key_records(DistrictKeyRecords& k, const KeyRecordInput& in, Path path, Access acc,
                       const SegmentChoice& s, const TransitParams& p);

// The utility-detail line of one alternative (application pass).
std::string utility_detail_line(const KeyRecordInput& in, Path path, Access acc, const SegmentChoice& s,
                                const TransitParams& p);

}  // namespace tarvo::model
