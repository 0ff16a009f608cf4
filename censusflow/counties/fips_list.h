// The study-area counties: by Part 3 file number (GETFIPS) from the zone data
// file, and as one list with their names.
#pragma once

#include <string>
#include <vector>

namespace censusflow {

struct CenflowRun;
struct SETUP;

// One zone record's county and Part 3 file number, as GETFIPS reads them.
struct ZoneCountyKey {
  int file_number;
  int county;
};

// Fills FIPS and NUMFIPS from the keys (sorted by file number, then county).
// Returns an empty text, or the message of the limit that was passed.
std::string fill_fips_rows(SETUP& s, std::vector<ZoneCountyKey> keys);
// FIPSLIST, FIPSLISTC and NUMFIPSLIST from the rows; false past 50 entries.
bool build_fips_list(SETUP& s);

// Opens the zone data file, reads it with GETFIPS, lists the counties,
// closes it and builds the list; a limit passed ends the run.
void GETFIPS_PHASE(CenflowRun& run);

// Position (1..n) of a county in FIPSLIST among the first `slots` entries;
// the last match wins; 0 when absent.
int fipslist_position(const SETUP& s, int county, int slots);

}  // namespace censusflow
