/*
 * Reports every zone in the log, writes the ZoneSum table with its dictionary, and computes the
 * employment density around each zone. write_zone_summary drives the pass: for each zone it logs a
 * report row, calls half_mile_sums, stores the density in the zone and writes the table record
 * from the same sums. The totals gathered on the way close the report. The stored density is read
 * later by zone_pair_loop, so this pass has to come first.
 */
#include "censusflow/output/zone_summary.h"

#include <cmath>

#include "censusflow/output/fixed_edit.h"
#include "common/distance.h"
#include "common/fortran_format.h"

namespace censusflow {

namespace {

using common::format_a;
std::string format_f(double v, int w, int d) { return edit_f(v, w, d); }
using common::format_i;

struct SumField {
  const char* name;
  char type;
  int width;
  int display;
  int decimals;  // -1: no decimals item
};

// One entry per item of zonesum_record, in the same order and with the same widths; a change to
// one needs the same change in the other. The widths add up to 88 columns before ZonePRawFlow and
// 15 times 10 after that, which makes the 238 of kZoneSumRecordLength.
constexpr SumField kZoneSumFields[] = {
    {"ZoneIndex", 'I', 5, 5, 0},
    {"ZoneFips", 'I', 5, 5, 0},
    {"ZoneTaz", 'C', 7, 7, 0},
    {"ZoneBlank", 'C', 1, 1, -1},
    {"ZoneCtpp2file", 'I', 3, 3, 0},
    {"ZoneCoverage1", 'R', 8, 8, 2},
    {"ZoneCoverage2", 'R', 8, 8, 2},
    {"ZoneCoverage6PNR", 'R', 8, 8, 2},
    {"ZoneNWorkers", 'I', 8, 8, 0},
    {"ZoneNEmployees", 'I', 8, 8, 0},
    {"ZoneLandarea", 'R', 12, 12, 4},
    {"ZoneEmpden", 'R', 10, 10, 0},
    {"ZoneNearStation", 'I', 5, 5, 0},
    {"ZonePRawFlow", 'R', 10, 10, 2},
    {"ZoneARawFlow", 'R', 10, 10, 2},
    {"ZonePCoverageFlowWlkALL", 'R', 10, 10, 2},
    {"ZoneACoverageFlowWlkALL", 'R', 10, 10, 2},
    {"ZonePCoverageFlowPNRALL", 'R', 10, 8, 2},
    {"ZoneACoverageFlowPNRALL", 'R', 10, 8, 2},
    {"ZonePCoverageFlowWlks2s", 'R', 10, 10, 2},
    {"ZoneACoverageFlowWlks2s", 'R', 10, 10, 2},
    {"ZonePCoverageFlowPNRs2s", 'R', 10, 8, 2},
    {"ZoneACoverageFlowPNRs2s", 'R', 10, 8, 2},
    {"ANY_STA_DIST", 'R', 10, 8, 2},
    {"PNR_STA_DIST", 'R', 10, 8, 2},
    {"HalfMileEmpDen", 'R', 10, 8, 2},
    {"HalfMileEmp", 'R', 10, 8, 2},
    {"HalfMileArea", 'R', 10, 8, 2},
};

std::string text7(const std::string& s) {
  std::string t = s;
  t.resize(7, ' ');
  return t;
}

// Toward zero, with the same guards as the rounding.
std::int64_t truncate_total(float v) {
  if (std::isnan(v)) return 0;
  // trunc has already removed the fraction, so the call only adds the range clamp: 2.9 gives 2 and
  // -2.9 gives -2.
  return round_half_away(std::trunc(static_cast<double>(v)));
}

}  // namespace

std::int64_t round_half_away(double v) {
  if (std::isnan(v)) return 0;
  // The limit lies a little below 2^63 (about 9.223e18), because converting a double outside the
  // 64-bit range is undefined.
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN + 1;
  return static_cast<std::int64_t>(std::round(v));
}

std::vector<std::string> zonesum_dictionary_lines() {
  std::vector<std::string> lines{" ", std::to_string(kZoneSumRecordLength)};
  int start = 1;
  // Start columns count from 1 and follow from the widths before them: ZoneTaz starts at 1 + 5 + 5
  // = 11 and ZoneBlank at 18. ZoneBlank has decimals -1 and gives
  // "ZoneBlank",C,18,1,0,1,,"","",,"Blank", with no decimals item.
  for (const SumField& f : kZoneSumFields) {
    std::string line = "\"" + std::string(f.name) + "\"," + f.type + "," + std::to_string(start) + "," +
                       std::to_string(f.width) + ",0," + std::to_string(f.display) + ",";
    // A text field without decimals has one item fewer.
    if (f.decimals >= 0) line += std::to_string(f.decimals) + ",";
    line += ",\"\",\"\",,\"Blank\",";
    lines.push_back(line);
    start += f.width;
  }
  return lines;
}

// Scans all zones for each call, so a whole pass grows with the square of the zone count. The sums
// are only returned; write_zone_summary stores the density in the zone.
HalfMileSums half_mile_sums(const SETUP& s, int i) {
  const ZONERECORD& zi = s.ZONE[i - 1];
  HalfMileSums h;
  for (int j = 1; j <= s.NZONE(); ++j) {
    const ZONERECORD& zj = s.ZONE[j - 1];
    // The zone itself gets distance zero without a calculation, so it is counted even if its
    // coordinates are unusable.
    const float d = j == i ? 0.0f
                           : static_cast<float>(common::LL2D(zi.YCOORD, zi.XCOORD, zj.YCOORD, zj.XCOORD));
    if (d <= 0.5f) {  // NaN never counts
      h.area += zj.LANDAREA;
      h.employees += static_cast<float>(zj.EMPLOYEES);
    }
  }
  // The density is total employees over total area, not a mean of zone densities: 400 on 0.2 and
  // 100 on 0.3 give 500 / 0.5 = 1000. With no area to divide by, the zone's own density is used.
  h.density = h.area > 0 ? h.employees / h.area : zi.ZONEEMPDEN;
  return h;
}

std::string zonesum_record(const ZONERECORD& z, int index, const HalfMileSums& h) {
  // (I5,I5,A7,1X,I3,3F8.2,2I8,F12.4,F10.0,I5,15F10.2)
  std::string r = format_i(index, 5) + format_i(z.COUNTYFIPS, 5) + text7(z.ZONEID) + " " +
                  format_i(z.CFN, 3);
  for (int k = 0; k < 3; ++k) r += format_f(z.COVERAGE[k], 8, 2);
  r += format_i(z.WORKERS[3], 8) + format_i(z.EMPLOYEES, 8) + format_f(z.LANDAREA, 12, 4) +
       format_f(z.ZONEEMPDEN, 10, 0) + format_i(z.NEARSTATION[0], 5);
  // The order must follow kZoneSumFields from ZonePRawFlow on: production before attraction for
  // each coverage index, then the two station distances and the half-mile sums.
  const float reals[15] = {z.PRAWFLOW,         z.ARAWFLOW,         z.PCOVERAGEFLOW[0],
                           z.ACOVERAGEFLOW[0], z.PCOVERAGEFLOW[1], z.ACOVERAGEFLOW[1],
                           z.PCOVERAGEFLOW[2], z.ACOVERAGEFLOW[2], z.PCOVERAGEFLOW[3],
                           z.ACOVERAGEFLOW[3], z.NEARESTDISTANCE[0], z.NEARESTDISTANCE[1],
                           h.density,          h.employees,        h.area};
  for (float v : reals) r += format_f(v, 10, 2);
  return r;
}

std::string zone_report_row(const ZONERECORD& z, int index) {
  // (I5,1X,I6,2X,A7,2X,A7,2X,I3,3F8.2,2I8,7F12.4,F10.0,I5,2F8.0,4I8,2F20.2,2F9.2,10X,A2)
  std::string r = format_i(index, 5) + " " + format_i(z.COUNTYFIPS, 6) + "  " + format_a(z.CTPPZONE, 7) +
                  "  " + format_a(z.ZONEID, 7) + "  " + format_i(z.CFN, 3);
  for (int k = 0; k < 3; ++k) r += format_f(z.COVERAGE[k], 8, 2);
  r += format_i(z.WORKERS[3], 8) + format_i(z.EMPLOYEES, 8);
  const float split[7] = {z.LANDAREA, z.PRODBASETOTAL, z.PRODBASE, z.PRODSHARE,
                          z.ATTRBASETOTAL, z.ATTRBASE, z.ATTRSHARE};
  for (float v : split) r += format_f(v, 12, 4);
  r += format_f(z.ZONEEMPDEN, 10, 0) + format_i(z.NEARSTATION[0], 5) + format_f(z.PRAWFLOW, 8, 0) +
       format_f(z.ARAWFLOW, 8, 0);
  // These columns are whole numbers, so the flows are rounded here; NaN prints as 0.
  for (float v : {z.PCOVERAGEFLOW[0], z.ACOVERAGEFLOW[0], z.PCOVERAGEFLOW[1], z.ACOVERAGEFLOW[1]})
    r += format_i(round_half_away(v), 8);
  // The census extraction never sets the projected coordinates.
  r += format_f(0.0, 20, 2) + format_f(0.0, 20, 2);
  r += format_f(z.NEARESTDISTANCE[0], 9, 2) + format_f(z.NEARESTDISTANCE[1], 9, 2);
  r += std::string(10, ' ') + format_a(z.ZONETYPE, 2);
  return r;
}

void write_zone_summary(SETUP& s, const LineSink& log, const LineSink& dictionary,
                        const LineSink& table) {
  log("");
  log("Zone Data with computed fields (for zones with the sum of coverages greater than zero)");
  // (A5,1X,A6,2(2X,A7),2X,A3,5A8,7A12,A10,A5,6A8,2A20,3A16)
  std::string header = format_a("#", 5) + " " + format_a("FIPS", 6) + "  " + format_a("CTPPTAZ", 7) +
                       "  " + format_a("SPLTTAZ", 7) + "  " + format_a("f#", 3);
  for (const char* t : {"1-mi", "2-mi", "6-miPNR", "Workers", "Emp"}) header += format_a(t, 8);
  for (const char* t : {"Area", "PreSplitP", "PostSplitP", "SplitFracP", "PreSplitA", "PostSplitA",
                        "SplitFracA"})
    header += format_a(t, 12);
  header += format_a("Dens", 10) + format_a("Stat", 5);
  for (const char* t : {"pRaw", "aRaw", "p2-1", "a2-1", "p6-1", "a6-1"}) header += format_a(t, 8);
  header += format_a("X-Coord", 20) + format_a("Y-Coord", 20);
  for (const char* t : {"Zone-Stat Miles ", "Zn-St Miles(xy) ", "ZoneType"}) header += format_a(t, 16);
  log(header);

  for (const std::string& line : zonesum_dictionary_lines()) dictionary(line);

  // The raw totals are whole numbers cut after each addition: two zones with 1.7 give 1 and then
  // 2, not 3.
  std::int64_t employees = 0, praw = 0, araw = 0;
  // These sums keep their fractions and are rounded once in the totals line, so they can differ
  // from the sum of the printed rows: two flows of 0.5 print as 1 each but total 1.
  float area = 0, pwalk = 0, awalk = 0, ppnr = 0, apnr = 0;
  for (int i = 1; i <= s.NZONE(); ++i) {
    ZONERECORD& z = s.ZONE[i - 1];
    log(zone_report_row(z, i));
    const HalfMileSums h = half_mile_sums(s, i);
    // The reason the setup is passed without const: the density must stay in the zone for the pair
    // records.
    z.HALFMILEEMPDEN = h.density;
    table(zonesum_record(z, i, h));
    employees += z.EMPLOYEES;
    area += z.LANDAREA;
    // Each raw total drops its fraction after every zone.
    praw = truncate_total(static_cast<float>(praw) + z.PRAWFLOW);
    araw = truncate_total(static_cast<float>(araw) + z.ARAWFLOW);
    pwalk += z.PCOVERAGEFLOW[0];
    awalk += z.ACOVERAGEFLOW[0];
    ppnr += z.PCOVERAGEFLOW[1];
    apnr += z.ACOVERAGEFLOW[1];
  }
  // (A12,38X,I8,F12.1,15X,6I8,/)
  std::string totals = format_a("Totals  ", 12) + std::string(38, ' ') + format_i(employees, 8) +
                       format_f(area, 12, 1) + std::string(15, ' ') + format_i(praw, 8) +
                       format_i(araw, 8);
  for (float v : {pwalk, awalk, ppnr, apnr}) totals += format_i(round_half_away(v), 8);
  log(totals);
  log("");
}

}  // namespace censusflow
