// The hand-over to the zone-pair table output.
#pragma once

namespace censusflow {

struct CenflowRun;

// Writes the zone summary (zone report and ZoneSum table) and, for each
// selected scenario, the zone-to-zone table with its dictionary and
// placeholder. Returns true when everything was written; a failure ends the
// program from inside (no table is left looking finished).
bool OUTPUT(CenflowRun& run);

}  // namespace censusflow
