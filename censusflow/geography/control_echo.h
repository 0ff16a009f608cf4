// Echo of the control values, the census input file lists and the geography
// check, written to the report and the log before any census file is read.
#pragma once

namespace censusflow {

struct CenflowRun;

// Echoes the settings, completes and lists the census input names, lists the
// special-market settings and fixes GEOINDEX; an unknown geography type, or
// more Part 3 files than the county rows hold, ends the run.
void echo_control_and_check_geography(CenflowRun& run);

// The index (1..5) of a geography code in GEOID, 0 when unknown.
int geography_index(const char* code2);

}  // namespace censusflow
