// District factors from the station-group results of a calibration pass:
// each group's district trips scaled to the group's goal, a district's
// factor moved by the ratio of its scaled to its modelled trips, and every
// sub-factor kept within a band around the district's overall factor.
#pragma once

namespace tarvo::model {

struct MODELCOMMON;
class DistrictFactors;

// Band multipliers of a group calibration type: lower and upper.
struct FactorBand {
  float lower = 1.0f, upper = 1.0f;
};
FactorBand factor_band(int group_calibration_type);

// Brings every sub-factor (purpose, path, access, ownership 1..3) of
// district d into the band around its overall factor through the fallbacks
// (the ownership total, then the purpose total, the access total and the
// overall factor, which is always taken last). A non-positive overall
// factor becomes 1 first.
void keep_factors_in_band(DistrictFactors& F, int d, FactorBand band);

// The step of a calibration pass of a forecast run (scenario 1).
void district_factor_step(MODELCOMMON& mc);

}  // namespace tarvo::model
