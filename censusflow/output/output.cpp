#include "censusflow/output/output.h"

namespace censusflow {

// The zone-pair tables are not written by this version; the run stops before
// them rather than leave tables that look complete.
bool OUTPUT(CenflowRun&) { return false; }

}  // namespace censusflow
