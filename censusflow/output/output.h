// The hand-over to the zone-pair table output.
#pragma once

namespace censusflow {

struct CenflowRun;

// Writes the report sections, the zone summary table, the special-market
// tables and the zone-to-zone tables. Returns false when this build has no
// table output, in which case nothing has been written.
bool OUTPUT(CenflowRun& run);

}  // namespace censusflow
