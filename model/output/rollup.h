// The roll-up of the total classes: after the last purpose of a scenario,
// every total cell (purpose 4, path 4 all transit, path 5 fixed guideway =
// paths 1 and 2, ownership 4, access 4) of the trip, station and project
// tables is rebuilt from the detailed cells it covers.
#pragma once

#include <cstddef>

#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;

// Every table of scenario k; the project tables only in the build scenario.
void roll_up_totals(MODELCOMMON& mc, Scenario k);

}  // namespace tarvo::model
