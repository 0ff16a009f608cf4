// Classification and level of service of one transit alternative (path
// 1..3 by access 1..3): whether the path is a direct use of fixed guideway,
// its nine skim measures, the perceived drive time, the transfer counts and
// the walk circuity.
#pragma once

#include <array>
#include <cstdint>

#include "common/zonepair/zone2zone_record.h"
#include "model/choice/choice_params.h"
#include "model/choice/choice_results.h"
#include "model/control/control_settings.h"

namespace tarvo::model {

// Direct/indirect flags of one alternative.
struct PathClass {
  std::int8_t direct = 0, indirect = 1, indirect_type = 0;
  std::array<std::int8_t, 2> mixed{};  // [0] a fixed-guideway leg, [1] a mode-0 leg
};

// The fixed-guideway rule ("NOFULLFG_IF_RT0": 0 off, 1 "TRUE", 2 "FGO_ONLY")
// applied to the four leg mode codes of a path (-1 = no leg).
PathClass classify_path(int rule, int path, const std::array<std::int8_t, 4>& modes);


// What the measures read of the pair.
struct MeasureInput {
  int scenario = 1, period = 1;
  float AUTODIST = 0.0f, AUTOTIME = 0.0f, AUTOTIMECURRENT = 0.0f;
};

// The nine skim measures of alternative (path, access) from the record,
// the existing-year bus time, the boardings and the drive-time transform.
// Returns false when the skim has times but no boardings (a fatal input
// fault the caller reports). Sets RBOARDS and ORIGACC of the alternative.
bool load_path_measures(const MeasureParams& p, const common::zonepair::ZONE2ZONERECORD& r, const MeasureInput& in,
                        int path, int access, SegmentChoice& s);

// Transfer counts and walk circuity, after the fixed-guideway discounts of
// the times.
void finish_path_measures(const MeasureInput& in, int path, int access, float transfer_factor, SegmentChoice& s);

// "Missing nboard: " and the record's zone line, cut to 120 characters.
std::string missing_boardings_message(const common::zonepair::ZONE2ZONERECORD& r);

}  // namespace tarvo::model
