// Run-level tables of the transit utilities: the saved PNR density
// measures, the zone density statistics, the PNR circuity extremes and the
// statistics of the transit constants.
#pragma once

#include <cstdint>

#include "model/types.h"

namespace tarvo::model {

// Saved density measures: (slot 1..9000, purpose 1..4), the slot being the
// attraction district (save type 1) or the zone's position in the zone list.
struct DensitySaves {
  Table<float, int, Purpose> RDENSITY2SAVE{"RDENSITY2SAVE"}, RDENSITY2SAVEDEN{"RDENSITY2SAVEDEN"},
      RDENSITY2SAVEPCT{"RDENSITY2SAVEPCT"}, RDENSITY2SAVEFAC{"RDENSITY2SAVEFAC"},
      RDENSITY2SAVEEMP{"RDENSITY2SAVEEMP"};
  Table<std::int8_t, int, Purpose> RDENSITY2SAVEFLG{"RDENSITY2SAVEFLG"};
  void reset();  // sized, every value 0
  void clear();  // every value 0, flags included
};

// Run-level tables of the transit utilities.
struct TransitTables {
  DensitySaves saves;
  // Per zone of the existing scenario's list: transit trips, total trips,
  // share, attraction density, area, census employment and its density, MPO
  // employment of the census and of the current year.
  Table<float, int, int> RDENSITYSTATS{"RDENSITYSTATS"};
  float max_density = 0.0f;  // largest attraction density met
  float max_share = 0.0f;    // largest work transit share used for PNR
  // Running extremes of the combined PNR circuity adjustment by scenario and
  // attraction district (999 and -999 before the first alternative).
  Table<float, Scenario, District> MINIMUMPNRADJ{"MINIMUMPNRADJ"}, MAXIMUMPNRADJ{"MAXIMUMPNRADJ"};
  int backtrack_cases = 0;  // backtrack cases printed in the run (at most 100)
  // Density factor by purpose: neutral 1.0 until calibration to linked-trip
  // targets sets it.
  Fixed<double, Purpose, 1, 3> TARGETFACTORFORDENSITY{{1.0, 1.0, 1.0}};
  // (statistic 1..9, purpose 1..3, path 1..3, access 1..3, ownership 1..3,
  // district 1..99), existing scenario: trip-weighted sums of the density
  // constant, Kacc, KMode and the two district constants, the trips, then
  // the density constant of largest magnitude, the smallest and the largest.
  Table<double, int, Purpose, Path, Access, Own, District> CONSTANTSTATSTRANSIT{"CONSTANTSTATSTRANSIT"};
  // Goal transit shares of the home-based work attraction districts by
  // ownership, set by the district calibration (0 until then).
  Fixed2<float, Own, 1, 4, District, 1, 99> PCTTARGETSAVE{};

  void reset();
};

}  // namespace tarvo::model
