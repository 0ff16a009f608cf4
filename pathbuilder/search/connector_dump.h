// With DEBUG, the run report lists the access and transfer connectors built
// for the centroid and the stop the control file selects (TestIcent,
// TestJcent), so that a planner can see why a test pair finds no path.
#pragma once

#include "pathbuilder/run/run_state.h"

namespace pathbuilder {

void dump_selected_connectors(RunState& r);

}  // namespace pathbuilder
