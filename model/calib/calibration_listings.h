// The listings printed once before the existing scenario's first district
// calibration: the route counts with their groups and the matching of the
// schedules' routes to them, and the density detail of every zone.
#pragma once

#include <array>
#include <string>

#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;

// The route count record listing and the route-to-count-group listing, when
// the run has route counts. Route groups without a name take the best name
// met while listing (the count group's, the matched count route's, the
// route's own).
void write_route_count_listings(MODELCOMMON& mc);

// The pre-calibration section head with the two density figures, and the
// density detail file "<OutputData>DensityDetail.csv"; a file that cannot be
// written ends the run.
void write_density_detail(MODELCOMMON& mc);

// Run start: the calibration weight, the district constants sized, and the
// start-up copy of the special-market base file.
void begin_district_calibration(MODELCOMMON& mc);

}  // namespace tarvo::model
