/*
 * Spreads the ten values of each agency zone over the census records by counting sample points,
 * then merges records of equal key, writes the results and judges the coverage. allocate_zones
 * drives the pass: it loads a census record into the reader, and allocate_one works on that loaded
 * record. The equiv2 lines go out during the pass, one for each overlapping pair; the factor table
 * and equiv wait until sort_and_merge has run. The outputs must already be created, and centres
 * must hold one entry for each census record.
 */
#include "zonetools/zonematch/zone_allocation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/fortran_format.h"
#include "common/shapefile/point_in_polygon.h"
#include "common/text.h"
#include "platform/ui.h"
#include "zonetools/shared/tool_messages.h"
#include "zonetools/zonematch/box_index.h"
#include "zonetools/zonematch/zone_key.h"

namespace zonetools::zonematch {

namespace sf = common::shapefile;
using common::format_f;
using common::format_i;

// Rounds by printing and reading back, so the result is exactly what a reader of the 3-decimal
// text would get: 0.12345 gives 0.123. A value such as -0.0004 prints as -0.000 and comes back as
// plain zero.
float round3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  const float r = std::strtof(buf, nullptr);
  return r == 0.0f ? 0.0f : r;  // no negative zero
}

void sort_and_merge(std::vector<ZoneAllocation>& zones) {
  std::sort(zones.begin(), zones.end(), [](const ZoneAllocation& a, const ZoneAllocation& b) {
    if (a.key != b.key) return a.key < b.key;  // std::string compares bytes
    // The sequence settles ties, so the order within a key is fixed and the last census record of
    // a run is the one that survives, with its own centre_mpo.
    return a.sequence < b.sequence;
  });
  // Written as i + 1 < size because size() - 1 would wrap round on an empty vector.
  for (std::size_t i = 0; i + 1 < zones.size(); ++i) {
    ZoneAllocation& a = zones[i];
    ZoneAllocation& b = zones[i + 1];
    if (a.key != b.key) continue;
    // Totals roll forward along a run: shares 0.2, 0.3 and 0.1 become 0, 0.5 and 0.1, then 0, 0
    // and 0.6. Each step is rounded again, so the sums stay 3-decimal values.
    b.share_sum = round3(static_cast<double>(a.share_sum + b.share_sum));
    for (int v = 0; v < 10; ++v) b.values[v] = round3(static_cast<double>(a.values[v] + b.values[v]));
    a.share_sum = 0.0f;
    a.values.fill(0.0f);
  }
}

std::string growth_factor_record(const ZoneAllocation& z) {
  std::string rec = common::pad(z.key, 12);
  // Ten fields of 14 after the 12-character key make the 152 characters that
  // growth_factor_dictionary declares; widths and order must change in both places together.
  for (float v : z.values) rec += format_f(v, 14, 5);
  return rec;
}

std::string auto_equiv_line(const ZoneAllocation& z) {
  std::string line = "\"";
  line += common::pad(z.key, 12);
  line += "\",";
  line += common::pad(std::to_string(z.centre_mpo), 10);
  return line;
}

namespace {

// True when both agency corners lie strictly beyond the same side of the census box. Boxes that
// only touch are therefore not apart, and either box may give its corners in any order.
bool boxes_apart(const std::array<float, 4>& mpo, const std::array<double, 4>& box) {
  const double xlo = std::min(box[0], box[2]), xhi = std::max(box[0], box[2]);
  const double ylo = std::min(box[1], box[3]), yhi = std::max(box[1], box[3]);
  const double x1 = mpo[0], y1 = mpo[1], x2 = mpo[2], y2 = mpo[3];
  return (x1 > xhi && x2 > xhi) || (x1 < xlo && x2 < xlo) || (y1 > yhi && y2 > yhi) || (y1 < ylo && y2 < ylo);
}

// Shares of every overlapping agency zone in the current census record.
ZoneAllocation allocate_one(const sf::SHAPEREADER& reader, const MpoZoneTable& mpo, const BoxIndex& index,
                            std::vector<std::uint32_t>& candidates, const std::string& key, ZonematchOutputs& out) {
  ZoneAllocation z;
  z.key = key;
  const auto& box = reader.current.SHAPERECBOX;
  float share_sum = 0.0f;
  std::array<float, 10> r1{};
  index.query(box[0], box[1], box[2], box[3], candidates);
  for (const std::uint32_t k : candidates) {
    const MpoZone& m = mpo.zones[k];
    if (boxes_apart(m.MPOBOX, box)) continue;
    const std::size_t inside = m.inside_count();
    // A zone without inside points has no share to give, and skipping it avoids dividing by zero.
    if (inside == 0) continue;
    std::size_t hits = 0;
    for (std::size_t c = 0; c < inside; ++c) {
      const double x = m.inside[2 * c], y = m.inside[2 * c + 1];
      // The census polygon's box first: most points fail there cheaply.
      if (x < box[0] || x > box[2] || y < box[1] || y > box[3]) continue;
      hits += static_cast<std::size_t>(sf::POINTINPOLY(reader, x, y));
    }
    // The divisor is the agency zone's own point count. With 50 of 200 points inside the census
    // polygon the share is 0.25, and a population of 1000 adds 250.
    const float share = static_cast<float>(hits) / static_cast<float>(inside);
    share_sum += share;
    if (share > 0.0f)
      out.equiv2->stream() << key << ',' << format_i(m.MPOTAZ, 10) << ',' << format_f(share, 10, 5) << "\r\n";
    for (int v = 0; v < 10; ++v) r1[v] += m.MPODATA[v] * share;
  }
  // This sum can exceed 1, since each agency zone may add up to 1: two zones wholly inside give
  // 2.0. A sum below 0.0005 rounds to zero and later counts as no data.
  z.share_sum = round3(share_sum);
  for (int v = 0; v < 10; ++v) z.values[v] = round3(r1[v]);
  return z;
}

void show_coverage_box(common::SHELLGLOBALS& g, const char* title, const std::string& text) {
  g.TEXTMESSAGE = text;
  platform::ui::backend().message_box(title, text, platform::ui::Icon::Warning, platform::ui::Buttons::Ok);
}

}  // namespace

CoverageCounts allocate_zones(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, const ZonematchParams& p,
                              const MpoZoneTable& mpo, const CensusCentres& centres, ZonematchOutputs& out,
                              std::ostream& report) {
  common::WRITEMESSAGE(g, "Processing CTPP Zones for final analaysis...");
  common::WRITEMESSAGE(g, " Processing CTPP zone: ");
  const std::int32_t n = reader.slot(2).SHAPENREC;
  sf::require_dbf_field(reader, 2, {"ST-CO-TAZ", "ST_CO_TAZ"});
  std::vector<ZoneAllocation> zones;
  zones.reserve(static_cast<std::size_t>(std::min(n, kMaxZoneRecords)));
  std::string record;
  std::vector<std::array<double, 4>> boxes;
  // The boxes go in zone order, because allocate_one uses the numbers the index returns as
  // positions in mpo.zones.
  for (const MpoZone& m : mpo.zones) boxes.push_back({m.MPOBOX[0], m.MPOBOX[1], m.MPOBOX[2], m.MPOBOX[3]});
  const BoxIndex index(boxes);
  std::vector<std::uint32_t> candidates;
  for (std::int32_t r = 1; r <= n; ++r) {
    // Loads the polygon and box that allocate_one reads through reader.current, so it must come
    // before that call for the same r.
    sf::GETSHAPEREC(reader, 2, r);
    sf::GETDBFRECORD(reader, record, 2, r);
    const std::string key = normalise_zone_key(district_zone_key(reader, record, 2), p.geography_type,
                                               KeyRule::ZoneMatch);
    if (r % 100 == 0 || r == n)
      common::WRITEMESSAGE(g, "+Processing CTPP zone record: " + format_i(r, 7) + " of " + format_i(n, 7));
    ZoneAllocation z = allocate_one(reader, mpo, index, candidates, key, out);
    // Tested before the record is stored, so 20000 records pass and the next one ends the run. The
    // report is flushed first to keep what was written so far.
    if (static_cast<int>(zones.size()) + 1 > kMaxZoneRecords) {
      report.flush();
      tool_error(g, "Too many zones in database.  Limit= " + format_i(kMaxZoneRecords, 7));
    }
    z.sequence = static_cast<std::int32_t>(zones.size()) + 1;
    // Record numbers start at 1, the centres vector at 0.
    z.centre_mpo = centres.ZONEMPOTAZ[r - 1];
    zones.push_back(std::move(z));
  }

  sort_and_merge(zones);
  report << " \n" << std::string(112, '=') << " \n" << "CTPP Zones with NO MPO Data \n";
  CoverageCounts c;
  c.census_zones = n;
  for (const ZoneAllocation& z : zones) {
    // Records emptied by the merge take the other branch, so with_data counts distinct keys that
    // received data, and with_data plus without_data equals the number of records.
    if (z.share_sum > 0.0f) {
      out.factor_table->stream() << growth_factor_record(z) << "\r\n";
      out.equiv->stream() << auto_equiv_line(z) << "\r\n";
      ++c.with_data;
    } else {
      ++c.without_data;
      report << format_i(c.without_data, 7) << ". " << common::pad(z.key, 12) << '\n';
    }
  }
  report << "Num target=" << format_i(c.census_zones, 7) << format_i(c.with_data, 7) << format_i(c.without_data, 7)
         << '\n';
  judge_coverage(g, p, c, report);
  return c;
}

void judge_coverage(common::SHELLGLOBALS& g, const ZonematchParams& p, const CoverageCounts& c,
                    std::ostream& report) {
  if (c.census_zones == 0) {
    report << " \nNo CTPP Zones defined for the corridor \n";
    report.flush();
    show_coverage_box(g, "Warning", "***WARNING No CTPP Zones were identified in the corridor");
    return;
  }
  if (c.without_data == 0 && c.with_data == c.census_zones) report << " \nAll CTPP Zones have an MPO Zone \n";
  const float count = static_cast<float>(c.census_zones);
  const float with = static_cast<float>(c.with_data);
  const std::string middle = format_i(c.census_zones - c.with_data, 6) + " of " + format_i(c.census_zones, 6) +
                             " CTPP Zones have no matching MPO Zone. Open " + common::rtrim(p.report_directory) +
                             "Zonematch.prn for a list of CTPP Zones that have no overlaid MPO zones. ";
  // The planner is sent to the report: it must be complete before the box.
  report.flush();
  // With 100 census zones, 49 with data end the run, 50 to 89 bring the warning and 90 or more
  // pass without a box.
  if (with < 0.5f * count) {
    show_coverage_box(g, "Error",
                      "***ERROR " + middle +
                          "Please review the MPO shape file to confirm that it is coded with the correct decimal "
                          "latitude and longitude coordinates");
    g.RUNSTATUS = 9;
    // Leaves through allocate_zones as well, so its caller gets no counts back.
    throw common::ProgramEnd{common::kExitFatal};
  }
  if (with < 0.9f * count)
    show_coverage_box(g, "Warning",
                      "***WARNING " + middle +
                          "If this is unexpected, please review the MPO shape file to confirm that it is coded "
                          "with the correct latitude and longitude coordinates");
}

}  // namespace zonetools::zonematch
