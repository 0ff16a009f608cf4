// Readers that complete the zone records: clone zones from the district
// table, workers from the clipped Part 1 tables, employees and employment
// density from the clipped Part 2 tables.
#pragma once

#include <string>
#include <string_view>

namespace censusflow {

struct CenflowRun;
struct SETUP;

// Reads the district table, flags clone zones and lists them.
void read_district_table(CenflowRun& run);

// Right-justifies a 12-character clone value; true when it names a clone.
bool is_clone_value(std::string_view columns84_95);

// One clipped Part 1 file (open on the input unit) into WORKERS.
void WORKERSAUTOS(CenflowRun& run);
// One clipped Part 2 file into EMPLOYEES and ZONEEMPDEN.
void EMPLOYMENTDENSITY(CenflowRun& run);

// The clipped Part 1 and Part 2 tables of the run into the zones, with the
// log headings.
void read_clipped_part12(CenflowRun& run);
// After the Part 1 (part 1) or Part 2 (part 2) tables: a table that reaches
// no zone ends the run, one that misses some zones is warned of.
void check_part12_coverage(CenflowRun& run, int part);

}  // namespace censusflow
