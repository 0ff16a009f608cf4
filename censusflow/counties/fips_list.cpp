/*
 * Finds the counties of the study area from the zone data file. GETFIPS_PHASE collects one pair of
 * file number and county per zone, fill_fips_rows reduces the pairs to a sorted row of distinct
 * counties for each file number, and build_fips_list strings the rows together with their names.
 * The results stay in SETUP, where fipslist_position looks counties up.
 */
#include "censusflow/counties/fips_list.h"

#include <algorithm>

#include "censusflow/counties/county_table.h"
#include "censusflow/files/fileop.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/util/fixed_columns.h"
#include "common/text.h"

namespace censusflow {

// File numbers must already lie within 1 to kMaxPart3Rows, since they index the rows unchecked;
// GETFIPS_PHASE tests them. When a limit is passed, the rows filled so far remain.
std::string fill_fips_rows(SETUP& s, std::vector<ZoneCountyKey> keys) {
  std::sort(keys.begin(), keys.end(), [](const ZoneCountyKey& a, const ZoneCountyKey& b) {
    return a.file_number != b.file_number ? a.file_number < b.file_number : a.county < b.county;
  });
  for (auto& row : s.FIPS) row.fill(0);
  s.NUMFIPS.fill(0);
  for (const ZoneCountyKey& k : keys) {
    const int r = k.file_number - 1;
    int& n = s.NUMFIPS[r];
    // Sorting puts equal pairs side by side, so comparing with the last stored county is enough.
    // The keys (1,5), (1,3), (1,5) give row 0 the counties 3 and 5. Because this test precedes the
    // limit, a full row still takes repeats.
    if (n > 0 && s.FIPS[r][n - 1] == k.county) continue;
    if (n == kMaxCountiesPerRow)
      return "Error! Too many counties for CTPP Part 3 file " + std::to_string(k.file_number) +
             " (Limit=" + std::to_string(kMaxCountiesPerRow) + "). Program abnormal stop.";
    s.FIPS[r][n++] = k.county;
  }
  return {};
}

bool build_fips_list(SETUP& s) {
  s.NUMFIPSLIST = 0;
  s.FIPSLIST.fill(0);
  for (auto& name : s.FIPSLISTC) name.clear();
  for (int k = 0; k < kMaxPart3Rows; ++k) {
    for (int j = 0; j < s.NUMFIPS[k]; ++j) {
      // A county found in several rows is listed once for each, and every such entry counts
      // towards the limit.
      if (s.NUMFIPSLIST == kMaxFipsList) return false;
      s.FIPSLIST[s.NUMFIPSLIST] = s.FIPS[k][j];
      // A code absent from the county table stays in the list with an empty name.
      s.FIPSLISTC[s.NUMFIPSLIST] = std::string(county_name(s.FIPS[k][j]));
      ++s.NUMFIPSLIST;
    }
  }
  return true;
}

int fipslist_position(const SETUP& s, int county, int slots) {
  int pos = 0;
  // With rows {3,5} and {5,9} the list is 3, 5, 5, 9, so county 5 is at position 3, or at 2 when
  // slots is 2. Slots past NUMFIPSLIST hold 0, which a county of 0 would match.
  for (int j = 0; j < slots; ++j)
    if (s.FIPSLIST[j] == county) pos = j + 1;
  return pos;
}

void GETFIPS_PHASE(CenflowRun& run) {
  SETUP& s = run.s;
  run.log("");
  run.log("Creating list of unique FIPS codes...");
  FILEOP(run, s.files.zone_data, kInput, kOpenRead, {kStderr, kLog});
  const std::string file = run.IOFILENAME;
  std::vector<ZoneCountyKey> keys;
  std::string line;
  long line_number = 0;
  while (run.units.read_line(kInput, line)) {
    ++line_number;
    if (common::trim(line).empty()) continue;  // a blank line is no zone
    // Tested before the record is added, so exactly kMaxZoneRecords zones are accepted and the
    // next one that is not blank ends the run.
    if (static_cast<int>(keys.size()) == kMaxZoneRecords) {
      error_box(run, "Too many CTPP zones in region-wide (Limit=" + fmt_i(kMaxZoneRecords, 5) + ")");
      fatal_box(run,
                "Open Census TAZ/Block/Tract File and code XX in LSAD Field to remove zones.  Then "
                "re-run step 7 and later");
    }
    const LinePlace at{file, line_number};
    // Text past the 130 columns of a zone record is told before its fields are read.
    require_nothing_past(run, at, line, 130);
    const int county = column_int(run, at, line, 1, 6);
    const int cfn = column_int(run, at, line, 16, 18);
    // The number becomes a row index in fill_fips_rows, so this relies on fatal_box not returning.
    if (cfn < 1 || cfn > kMaxPart3Rows) {
      const std::string msg = "Error! " + file + " line " + std::to_string(line_number) +
                              ": CTPP Part 3 file number " + std::to_string(cfn) +
                              " is outside 1 to " + std::to_string(kMaxPart3Rows) +
                              ". Program abnormal stop.";
      run.both(msg);
      fatal_box(run, msg);
    }
    keys.push_back({cfn, county});
  }
  if (keys.empty()) {
    const std::string msg = "Error! No zones in " + file + ". Program abnormal stop.";
    run.both(msg);
    fatal_box(run, msg);
  }
  const std::string limit = fill_fips_rows(s, std::move(keys));
  if (!limit.empty()) {
    run.both(limit);
    fatal_box(run, limit);
  }
  run.both("");
  run.both("Unique FIPS by CTPP3 file");
  // Only the first NUMCTPP3 rows are printed, while build_fips_list below goes through all
  // kMaxPart3Rows of them.
  for (int k = 1; k <= std::min(s.NUMCTPP3, kMaxPart3Rows); ++k)
    for (int j = 1; j <= s.NUMFIPS[k - 1]; ++j)
      run.both("     FIPS(" + fmt_i(k, 2) + "," + fmt_i(j, 2) + ")=" + fmt_i(s.FIPS[k - 1][j - 1], 10));
  FILEOP(run, s.files.zone_data, kInput, kClose, {kStderr, kLog});
  if (!build_fips_list(s)) fatal_box(run, " TOO MANY FIPS CODES. Hit OK to return to menu.");
}

}  // namespace censusflow
