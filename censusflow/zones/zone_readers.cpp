#include "censusflow/zones/zone_readers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "censusflow/files/fileop.h"
#include "common/shapefile/menu_shapefiles.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/util/fixed_columns.h"
#include "common/text.h"

namespace censusflow {

namespace {
// Columns of a district table record, the clone zone last.
constexpr int kDistrictRecordLength = 95;
}  // namespace

bool is_clone_value(std::string_view value) {
  const std::string v = common::rtrim(value);
  return !v.empty() && v.find_first_not_of(' ') != std::string::npos && v.back() != ',';
}

void read_district_table(CenflowRun& run) {
  SETUP& s = run.s;
  run.log("");
  run.log("Reading district data file...");
  FILEOP(run, s.files.district, kInput, kOpenRead, {kStderr, kLog});
  const std::string file = run.IOFILENAME;
  std::string line;
  long line_number = 0;
  std::vector<bool> listed(s.ZONE.size(), false);
  long records = 0;
  KeyLines keys(true);
  while (run.units.read_line(kInput, line)) {
    ++line_number;
    if (common::trim(line).empty()) continue;
    ++records;
    // A line that ends inside its zone key names another zone.
    require_line_length(run, {file, line_number}, line, 30);
    require_nothing_past(run, {file, line_number}, line, kDistrictRecordLength);
    // A zone listed twice takes a clone from any of its lines: told, as a
    // zone put in two districts has no one district. (The district converter
    // writes a blank key for each zone without one: no zone, no repeat.)
    const std::string key = column_text(line, 19, 30);
    if (!common::trim(key).empty()) keys.add(run, {file, line_number}, key, "zone");
    const int county = column_int(run, {file, line_number}, line, 19, 23);
    const std::string zone = column_text(line, 24, 30);
    const bool clone = is_clone_value(column_text(line, 84, 95));
    for (std::size_t i = 0; i < s.ZONE.size(); ++i) {
      ZONERECORD& z = s.ZONE[i];
      if (z.COUNTYFIPS != county || z.ZONEID != zone) continue;
      listed[i] = true;
      if (clone) z.CLONEFLAG = true;
    }
  }
  require_ended_last_line(run, file, line_number);
  require_records(run, file, records, "district record");
  keys.tell(run, file, "a clone on any of them counts");
  FILEOP(run, s.files.district, kInput, kClose, {kStderr, kLog});
  // The district converter writes a line per polygon of the district-zone
  // shapefile (TARVODistrictZone, set by the menu). A table written after the
  // shapefile last changed with fewer lines was cut short; an older one is
  // only out of step, as after the zones were rebuilt, and told below. A
  // prefixed run's tables are not the zone tools' and are not held to it.
  if (const auto shapes = s.files.SCEN.empty() ? common::shapefile::count_menu_shapefile("TARVODistrictZone")
                                               : std::nullopt;
      shapes && records < shapes->records && common::shapefile::written_after(file, *shapes)) {
    const std::string msg = "Error reading district file " + file + ": " + std::to_string(records) +
                            " district lines where the district-zone shapefile " + shapes->path + ", converted to it, has " +
                            std::to_string(shapes->records) + " zones: the file is cut short. Abnormal Stop!";
    fatal_box(run, msg);
  }
  // The district table has a line for every zone: a zone without one was cut
  // off with the end of the file, and its clone flag with it.
  const long unlisted = static_cast<long>(std::count(listed.begin(), listed.end(), false));
  if (unlisted > 0) {
    const std::string msg = "WARNING: " + std::to_string(unlisted) + " of " + std::to_string(s.NZONE()) +
                            " zones of the zone table have no line in the district table " + file;
    run.warn(msg);
  }
  run.both("");
  run.both("List of zones that are to be replaced by clones during growth factoring");
  int count = 0;
  for (const ZONERECORD& z : s.ZONE) {
    if (!z.CLONEFLAG) continue;
    run.both("     " + fmt_i(z.COUNTYFIPS, 6) + z.ZONEID);
    ++count;
  }
  if (count == 0) run.both("No zones to be replaced by clones");
}

void WORKERSAUTOS(CenflowRun& run) {
  SETUP& s = run.s;
  const std::string file = run.units.path(kInput);
  run.log("processing part i");
  std::string line;
  long line_number = 0;
  std::array<std::int32_t, 6> WTOT{}, WHOME{};
  while (run.units.read_line(kInput, line)) {
    ++line_number;
    const LinePlace at{file, line_number};
    require_line_length(run, at, line, 35 + 20 * 5);
    const std::int32_t county = column_int(run, at, line, 1, 6);
    const std::string zone_as_read = column_text(line, 8, 14);
    std::string echo = fmt_i(county, 6) + " " + zone_as_read + " ";
    for (int k = 0; k < 6; ++k) {
      WTOT[k] = column_int(run, at, line, 17 + 20 * k, 25 + 20 * k);
      WHOME[k] = column_int(run, at, line, 27 + 20 * k, 35 + 20 * k);
      echo += " " + fmt_i(WTOT[k], 9) + " " + fmt_i(WHOME[k], 9);
    }
    run.log(echo);
    const std::string zone = common::pad(common::trim(zone_as_read), 7);
    const std::array<std::int32_t, 4> diff{
        WTOT[1] - WHOME[1], WTOT[2] - WHOME[2],
        (WTOT[3] - WHOME[3]) + (WTOT[4] - WHOME[4]) + (WTOT[5] - WHOME[5]), WTOT[0] - WHOME[0]};
    for (int zi = 1; zi <= s.NZONE(); ++zi) {
      ZONERECORD& z = s.ZONE[zi - 1];
      if (z.CTPPZONE != zone || z.COUNTYFIPS != county) continue;
      run.log(" zone nu=" + fmt_i(zi, 10));
      z.PART1SEEN = true;
      std::string workers = " workers ";
      for (int k = 0; k < 4; ++k) {
        z.WORKERS[k] = static_cast<std::int32_t>(static_cast<float>(diff[k]) * z.PRODSHARE);
        workers += fmt_i(z.WORKERS[k], 10);
      }
      run.log(workers);
    }
  }
}

void EMPLOYMENTDENSITY(CenflowRun& run) {
  SETUP& s = run.s;
  const std::string file = run.units.path(kInput);
  std::string line;
  long line_number = 0;
  while (run.units.read_line(kInput, line)) {
    ++line_number;
    const LinePlace at{file, line_number};
    require_line_length(run, at, line, 35);
    const std::int32_t county = column_int(run, at, line, 1, 6);
    const std::string zone = common::pad(common::trim(column_text(line, 8, 14)), 7);
    const std::int32_t a = column_int(run, at, line, 17, 25);
    const std::int32_t b = column_int(run, at, line, 27, 35);
    for (ZONERECORD& z : s.ZONE) {
      if (z.CTPPZONE != zone || z.COUNTYFIPS != county) continue;
      z.EMPLOYEES = static_cast<std::int32_t>(static_cast<float>(a - b) * z.ATTRSHARE);
      z.PART2SEEN = true;
      z.ZONEEMPDEN = static_cast<float>(z.EMPLOYEES) / z.LANDAREA;
    }
  }
}

void read_clipped_part12(CenflowRun& run) {
  SETUP& s = run.s;
  for (int part = 1; part <= 2; ++part) {
    run.log("");
    run.log(part == 1 ? " Reading clipped CTPP Part 1 tables..." : "Reading clipped CTPP Part 2 tables...");
    for (int k = 1; k <= s.NUMCTPP12; ++k) {
      run.log("Reading file " + fmt_i(k, 3) + " of " + fmt_i(s.NUMCTPP12, 3));
      const std::string& clip = part == 1 ? s.files.CLIP1FILE[k - 1] : s.files.CLIP2FILE[k - 1];
      FILEOP(run, clip, kInput, kOpenRead, {kStderr, kLog});
      if (part == 1) WORKERSAUTOS(run);
      else EMPLOYMENTDENSITY(run);
      FILEOP(run, clip, kInput, kClose, {kStderr, kLog});
    }
    check_part12_coverage(run, part);
  }
}

void check_part12_coverage(CenflowRun& run, int part) {
  SETUP& s = run.s;
  // Every census zone has a record in the census tables of its county: a zone
  // without one keeps no workers (Part 1) or employees (Part 2).
  int missing = 0;
  std::string first;
  for (const ZONERECORD& z : s.ZONE) {
    if (part == 1 ? z.PART1SEEN : z.PART2SEEN) continue;
    if (missing++ == 0) first = fmt_i(z.COUNTYFIPS, 6) + " " + common::rtrim(z.CTPPZONE);
  }
  if (missing == 0) return;
  std::string files;
  for (int k = 1; k <= s.NUMCTPP12; ++k)
    files += (k > 1 ? ", " : "") + common::rtrim(part == 1 ? s.control.CTPP1FILE[k - 1] : s.control.CTPP2FILE[k - 1]);
  const std::string which = part == 1 ? "CTPP Part 1" : "CTPP Part 2";
  if (missing == s.NZONE()) {
    const std::string msg = "Error reading " + which + " file(s) " + files + ": no record for any of the " +
                            std::to_string(s.NZONE()) + " zones of the zone table. Abnormal Stop!";
    fatal_box(run, msg);
  }
  const std::string msg = "WARNING: " + std::to_string(missing) + " of " + std::to_string(s.NZONE()) +
                          " zones (first " + first + ") have no record in the " + which + " file(s) " + files +
                          ": their " + (part == 1 ? "workers" : "employees") + " stay 0";
  run.warn(msg);
}

}  // namespace censusflow
