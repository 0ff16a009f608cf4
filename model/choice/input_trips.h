// Input-trip district tables: every computed segment's person trips by
// production district, attraction district and district pair, as all trips
// and as the census transit share of them, by model district and by
// calibration district; special-market pairs into their own family, the
// others also into the census transit tables that calibration aims at.
#pragma once

#include <array>
#include <string_view>

#include "model/choice/choice_results.h"

namespace tarvo::model {

struct InputTripSegment {
  int purpose = 1, own = 1;
  float PT = 0.0f;          // person trips of the segment
  float FT = 0.0f, FA = 0.0f;  // census transit and all-mode flows of the class
  float F = 1.0f;           // transit trip factor of purpose, class and the two districts
  std::int16_t PDIST = 0, ADIST = 0;
  int CP = 0, CA = 0;       // calibration districts of PDIST and ADIST
  bool special = false;     // a special-market pair
};

// Whether a pair is a special-market pair for the input-trip tables: type
// "SPECIAL" and either zone key marked, or "TYPE2 SPEC" and both (the type
// upper-cased and trimmed).
bool input_trip_special_pair(std::string_view type, const std::array<char, 12>& pzone,
                             const std::array<char, 12>& azone);

// Adds one segment in the order the tables are filled.
void add_input_trips(InputTripTables& t, const InputTripSegment& s);

}  // namespace tarvo::model
