/*
 * Loads the zone data file into the zone table and builds the sorted index that finds the pieces
 * of a census zone. read_zone_table checks and converts each line, appends the accepted ones to
 * ZONE and then calls build_zone_index. That sorts one key per zone, numbers the pieces within
 * each census zone and stores their shares of its population, employment or land area, by which
 * the Part 1 and Part 2 readers multiply. The index holds positions in ZONE, so reordering ZONE
 * means building it again.
 */
#include "censusflow/zones/zone_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "censusflow/files/fileop.h"
#include "common/shapefile/menu_shapefiles.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/util/fixed_columns.h"
#include "common/fortran_format.h"
#include "common/text.h"

namespace censusflow {

// County 1001, zone "12" and piece 3 give "  1001", "12     " and "     3" joined. A blank sorts
// before a digit, so plain text order is county, then zone, then piece. A zone name longer than 7
// characters is cut.
ZoneKey zone_key(std::int32_t county, std::string_view zone7, int piece) {
  ZoneKey k;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6d", county);
  std::memcpy(k.data(), buf + std::strlen(buf) - 6, 6);
  for (int i = 0; i < 7; ++i) k[6 + i] = i < static_cast<int>(zone7.size()) ? zone7[i] : ' ';
  std::snprintf(buf, sizeof buf, "%6d", piece);
  std::memcpy(k.data() + 13, buf + std::strlen(buf) - 6, 6);
  return k;
}

// Binary search over the sorted index. The piece in the key is the number within its census zone,
// from 1, not the zone's position in ZONE.
int find_zone_piece(const SETUP& s, const ZoneKey& key) {
  const std::string_view k(key.data(), key.size());
  const auto it = std::lower_bound(s.ZONEINDEX.begin(), s.ZONEINDEX.end(), k,
                                   [](const std::string& a, std::string_view b) { return a < b; });
  if (it == s.ZONEINDEX.end() || *it != k) return 0;
  return s.ZONEINDEXLOC[static_cast<std::size_t>(it - s.ZONEINDEX.begin())];
}

// "30.5, -97.7" gives 30.5 and -97.7. A run of blanks and commas is one separator, and text after
// the second number is not looked at.
bool read_two_reals(std::string_view text, float& first, float& second) {
  float* out[2] = {&first, &second};
  first = second = 0.0f;
  int n = 0;
  std::size_t i = 0;
  while (i < text.size() && n < 2) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
    const std::size_t b = i;
    while (i < text.size() && text[i] != ' ' && text[i] != ',') ++i;
    if (i == b) break;
    const auto v = common::read_f(text.substr(b, i - b));
    if (!v) return false;
    *out[n++] = static_cast<float>(*v);
  }
  return true;
}

void build_zone_index(SETUP& s) {
  const int n = s.NZONE();
  std::vector<std::string> keys(static_cast<std::size_t>(n));
  for (int j = 1; j <= n; ++j) {
    const ZONERECORD& z = s.ZONE[j - 1];
    // The zone number stands in for the piece at first, so sorting leaves the pieces of a census
    // zone in table order and the number can be read back from the key.
    const ZoneKey k = zone_key(z.COUNTYFIPS, z.CTPPZONE, j);
    keys[j - 1].assign(k.data(), k.size());
  }
  std::sort(keys.begin(), keys.end());
  s.ZONEINDEX = std::move(keys);
  s.ZONEINDEXLOC.assign(static_cast<std::size_t>(n), 0);
  std::vector<float> area(n), pop(n), emp(n);
  // Forward: piece numbers and running sums within each census zone.
  std::string previous(13, ' ');
  int piece = 0;
  float sa = 0, sp = 0, se = 0;
  for (int j = 0; j < n; ++j) {
    std::string& key = s.ZONEINDEX[j];
    // Must come before the replace below, which overwrites the zone number with the piece number.
    s.ZONEINDEXLOC[j] = std::atoi(key.c_str() + 13);
    if (key.compare(0, 13, previous) != 0) {
      piece = 0;
      sa = sp = se = 0;
    }
    ++piece;
    const ZONERECORD& z = s.ZONE[s.ZONEINDEXLOC[j] - 1];
    sa += z.LANDAREA;
    sp += z.ZONEPOP;
    se += z.ZONEEMP;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", piece);
    key.replace(13, 6, buf);
    area[j] = sa;
    pop[j] = sp;
    emp[j] = se;
    previous = key.substr(0, 13);
  }
  // Backward: each piece's share of its census zone's totals.
  previous.assign(13, ' ');
  float ta = 0, tp = 0, te = 0;
  for (int j = n - 1; j >= 0; --j) {
    const std::string& key = s.ZONEINDEX[j];
    // Going backward, the first piece met is the last of its census zone, whose running sum is the
    // total. Populations 100 and 300 have sums 100 and 400, so the shares come out as 0.75, then
    // 0.25.
    if (key.compare(0, 13, previous) != 0) {
      ta = area[j];
      tp = pop[j];
      te = emp[j];
    }
    ZONERECORD& z = s.ZONE[s.ZONEINDEXLOC[j] - 1];
    // A census zone whose population sums to 0 is divided by land area instead; employment below
    // chooses its base separately.
    if (tp > 0) {
      z.PRODBASETOTAL = tp;
      z.PRODBASE = z.ZONEPOP;
      z.PRODSHARE = z.ZONEPOP / tp;
    } else {
      z.PRODBASETOTAL = ta;
      z.PRODBASE = z.LANDAREA;
      z.PRODSHARE = ta > 0 ? z.LANDAREA / ta : 0.0f;
    }
    if (te > 0) {
      z.ATTRBASETOTAL = te;
      z.ATTRBASE = z.ZONEEMP;
      z.ATTRSHARE = z.ZONEEMP / te;
    } else {
      z.ATTRBASETOTAL = ta;
      z.ATTRBASE = z.LANDAREA;
      z.ATTRSHARE = ta > 0 ? z.LANDAREA / ta : 0.0f;
    }
    previous = key.substr(0, 13);
  }
}

void read_zone_table(CenflowRun& run) {
  SETUP& s = run.s;
  run.log("");
  run.log("Reading zonal data file...");
  FILEOP(run, s.files.zone_data, kInput, kOpenRead, {kStderr, kLog});
  const std::string file = run.IOFILENAME;
  s.ZONE.clear();
  std::string line;
  long line_number = 0, count = 0;
  KeyLines keys;
  while (run.units.read_line(kInput, line)) {
    ++line_number;
    if (common::trim(line).empty()) continue;  // a blank line is no zone
    const LinePlace at{file, line_number};
    // Population and employment end the record: a shorter line lost them.
    require_line_length(run, at, line, 130);
    require_nothing_past(run, at, line, 130);
    // A zone listed twice would count its population, workers and flows twice.
    keys.add(run, at, column_text(line, 93, 104), "zone");
    std::array<float, 3> cov{column_real(run, at, line, 29, 36), column_real(run, at, line, 37, 44),
                             column_real(run, at, line, 45, 52)};
    // Counted before the coverage test, so that lines skipped there still count in the shapefile
    // check at the end.
    ++count;
    const float sum = cov[0] + cov[1] + cov[2];
    // Written as a negated test so that a NaN sum is skipped along with a negative one.
    if (!(sum >= 0.0f)) continue;
    if (s.NZONE() == kMaxZones) {
      const std::string msg = "Error! Too many zones in " + file + " (Limit=" +
                              std::to_string(kMaxZones) + "). Program abnormal stop.";
      run.both(msg);
      fatal_box(run, msg);
    }
    ZONERECORD z;
    z.ZONETYPE = column_text(line, 105, 106);
    z.ZONEID = column_text(line, 98, 104);
    z.CLONEFLAG = false;
    z.COUNTYFIPS = column_int(run, at, line, 1, 6);
    // Brought to the same trimmed, 7-wide form that the Part 1 and Part 2 readers compare with.
    z.CTPPZONE = common::pad(common::trim(column_text(line, 9, 15)), 7);
    z.CFN = static_cast<std::int16_t>(column_int(run, at, line, 16, 18));
    z.LANDAREA = column_real(run, at, line, 19, 28);
    z.COVERAGE = cov;
    z.ZONEPOP = column_real(run, at, line, 107, 118);
    z.ZONEEMP = column_real(run, at, line, 119, 130);
    if (!read_two_reals(column_text(line, 53, 92), z.YCOORD, z.XCOORD))
      conversion_error(run, at, 53, 92, column_text(line, 53, 92));
    // The floor keeps a zero or negative area out of the employment density, which divides by
    // LANDAREA.
    if (z.LANDAREA <= 0.000001f) {
      const std::string msg = "Warning: " + fmt_i(z.COUNTYFIPS, 6) + " " + z.CTPPZONE +
                              " - land area less than 0.000001 sq mi (" + fmt_f(z.LANDAREA, 8, 4) +
                              "), reset to 0.000001";
      run.post(msg);
      run.log(msg);
      z.LANDAREA = 0.000001f;
    }
    // Clamped only after the sum test: 0.5, 0.4 and -0.2 sum to 0.7, so the line is kept and -0.2
    // becomes 0.
    for (float& c : z.COVERAGE) c = std::clamp(c, 0.0f, 1.0f);
    s.ZONE.push_back(std::move(z));
  }
  require_ended_last_line(run, file, line_number);
  FILEOP(run, s.files.zone_data, kInput, kClose, {kStderr, kLog});
  run.both("Number of zone buffers read =" + fmt_i(count, 6));
  run.both("Number of zone buffers =" + fmt_i(s.NZONE(), 6));
  // The zone data file has no count of its own; the district-zone shapefile
  // written with it (TARVODistrictZone, set by the menu) holds one polygon
  // per zone line, and the planner edits only its attributes. Fewer lines
  // than polygons is a file cut short. A prefixed run's tables are not the
  // zone tools' and are not held to it.
  if (const auto shapes = s.files.SCEN.empty() ? common::shapefile::count_menu_shapefile("TARVODistrictZone")
                                               : std::nullopt;
      shapes && count < shapes->records) {
    const std::string msg = "Error reading zone data file " + file + ": " + std::to_string(count) +
                            " zone lines where the district-zone shapefile " + shapes->path + " written with it has " +
                            std::to_string(shapes->records) + " zones: the file is cut short. Abnormal Stop!";
    fatal_box(run, msg);
  }
  build_zone_index(s);
}

}  // namespace censusflow
