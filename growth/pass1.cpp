/*
 * Fills the zone-pair tables held in GrowthRun from the input records and derives district and
 * clone-group sums from them. run_pass1 sets the order: land use is summed by district, the pair
 * tables are allocated at zero, the records are read into them, and only then are the flow sums
 * taken. The functions hand their results on through the shared GrowthRun, so a flow sum taken
 * before read_pass1 would see zeros. Zones are numbered from 1, and the last one, ZoneCount, also
 * takes the flows of keys that the zone table lacks.
 */
#include "growth/pass1.h"

#include <cmath>
#include <new>

#include "common/zonepair/fixed_field.h"
#include "growth/closest_zones.h"
#include "growth/table_reader.h"
#include "growth/text_lines.h"

namespace growth {
namespace fx = common::zonepair::fixed;

// NaN is the one value unequal to itself and becomes 0. Values beyond 32 bits must be caught
// before the cast, which would be undefined for them; 2147483520 is the largest float below 2^31,
// so it already gives INT32_MAX. Otherwise the fraction is dropped: 12.9 gives 12 and -0.7 gives
// 0.
std::int32_t truncate_flow(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483520.0f) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

void sum_land_use_by_district(GrowthRun& run) {
  const ZoneTable& z = run.z;
  run.DistrictLabel.fill(0);
  for (int i = 1; i <= 100; ++i) run.DistrictLabel[static_cast<std::size_t>(i)] = i;
  // Set after the loop because it replaces the plain number given there: with 12 districts, slot
  // 13 is labelled 99.
  run.DistrictLabel[static_cast<std::size_t>(z.NDistricts + 1)] = 99;
  // The tables are indexed directly by number, so one slot more than the highest is needed: 40
  // zones give 101 slots, 250 zones give 251.
  std::size_t slots = static_cast<std::size_t>(std::max(z.ZoneCount, 100)) + 1;
  run.FDISTPOP.assign(slots, {0, 0});
  run.FDISTEMP.assign(slots, {0, 0});
  run.DISTPOP.assign(slots, {0, 0});
  run.DISTEMP.assign(slots, {0, 0});
  for (int i = 1; i <= z.ZoneCount; ++i) {
    // Factor districts index the tables without a range test, so they must lie between 0 and slots
    // - 1. The ZoneDistrict numbers further down are tested, and a zone outside 1 to 100 is left
    // out of DISTPOP or DISTEMP.
    auto fp = static_cast<std::size_t>(z.ZoneFactorDistrict[i][0]);
    auto fa = static_cast<std::size_t>(z.ZoneFactorDistrict[i][1]);
    for (int k = 0; k < 2; ++k) {
      run.FDISTPOP[fp][static_cast<std::size_t>(k)] += z.ZoneProd[i][static_cast<std::size_t>(k)];
      run.FDISTEMP[fa][static_cast<std::size_t>(k)] += z.ZoneAttr[i][static_cast<std::size_t>(k)];
    }
    int h = z.ZoneDistrict[i][0], w = z.ZoneDistrict[i][1];
    for (int k = 0; k < 2; ++k) {
      if (h >= 1 && h <= 100) run.DISTPOP[static_cast<std::size_t>(h)][static_cast<std::size_t>(k)] += z.ZoneProd[i][static_cast<std::size_t>(k)];
      if (w >= 1 && w <= 100) run.DISTEMP[static_cast<std::size_t>(w)][static_cast<std::size_t>(k)] += z.ZoneAttr[i][static_cast<std::size_t>(k)];
    }
  }
}

// The count is widened before the products, since 50000 zones squared no longer fits a 32-bit int.
// Both tables start at zero, so a pair without a record counts as no flow. With 3000 zones, flow
// holds 9 million values and iflow 36 million.
void allocate_pair_tables(GrowthRun& run) {
  const auto n = static_cast<std::size_t>(run.z.ZoneCount);
  run.pairs.n = run.z.ZoneCount;
  try {
    run.pairs.flow.assign(n * n, 0.0f);
  } catch (const std::bad_alloc&) {
    throw Fatal{"Yearscale could not allocate CTPPFlow.  Please contact KVO for assistance", {}};
  }
  try {
    run.pairs.iflow.assign(n * n * 4, 0);
  } catch (const std::bad_alloc&) {
    throw Fatal{"Yearscale could not allocate CTPPiFlow.  Please contact KVO for assistance", {}};
  }
}

namespace {

// A zone key for a message: bytes that are no text shown as '?'.
std::string shown_key(std::string_view key) {
  std::string s(key);
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) ch = '?';
  return s;
}

// A record whose zone is neither in the factor file nor in a district file
// names no zone of the project: the table is damaged or another project's,
// and its flows would all be grown by the catch-all zone.
void require_project_zone(const GrowthRun& run, std::string_view key, const char* end, long long record) {
  // Reached only when find() gave 0. A key the project does know returns here and goes on to the
  // catch-all zone.
  if (run.project_zone(key)) return;
  throw Fatal{" record " + std::to_string(record) + " of the input zone-to-zone table " +
                  rtrimmed(run.c.INPUTZONE2ZONEFILENAME) + " has the " + end + " zone \"" + shown_key(key) +
                  "\", which is neither in the factor file nor in the district file: the table is damaged or "
                  "another project's",
              {}};
}

}  // namespace

// A zone foreign to the project stops the run at its record, while repeats and keys missing from
// the zone table are only counted and told once the whole table is read.
void read_pass1(GrowthRun& run) {
  run.message("Iteration 1 of 2");
  run.message("   Record:");
  InputRecord r;
  long long n = 0;
  bool partial = false;
  run.unknown_keys_pass1 = 0;
  // Pairs of known zones already read: a later record of one replaces the
  // earlier, as the table's rules say, and is counted.
  const auto zones = static_cast<std::size_t>(run.z.ZoneCount);
  std::vector<bool> seen(zones * zones, false);
  long long repeats = 0;
  std::string first_repeat;
  while (read_input_record(run, r, n + 1, 12, &partial)) {
    ++n;
    if (n % 10000 == 0) run.message("+   Record:" + fx::format_i(n, 10));
    int p = run.z.find(r.pkey), a = run.z.find(r.akey);
    if (!p) require_project_zone(run, r.pkey, "production", n);
    if (!a) require_project_zone(run, r.akey, "attraction", n);
    if (!p || !a) ++run.unknown_keys_pass1;
    if (p && a) {
      // Row by production zone, both numbers shifted to start at 0: with 100 zones, the pair 3 to
      // 5 is cell 2 * 100 + 4 = 204.
      const std::size_t cell = static_cast<std::size_t>(p - 1) * zones + static_cast<std::size_t>(a - 1);
      // The counter moves only for a pair already seen, and its old value of 0 marks the first
      // repeat. A pair at records 5, 9 and 12 gives two repeats, and the message names record 9.
      if (seen[cell] && repeats++ == 0)
        first_repeat = trimmed(r.pkey) + " to " + trimmed(r.akey) + " again at record " + std::to_string(n);
      seen[cell] = true;
    }
    // Done after the repeat test, so that different unknown zones sharing the catch-all are not
    // taken for repeats of one pair.
    if (!p) p = run.z.ZoneCount;
    if (!a) a = run.z.ZoneCount;
    // Tables 1 to 4 take jtw[12] to jtw[15] without their fractions; F keeps jtw[15] whole.
    // factor_record in the second pass relies on the two totals differing by less than 1 when a
    // flow is unchanged.
    for (int k = 1; k <= 4; ++k) run.pairs.I(k, p, a) = truncate_flow(r.jtw[static_cast<std::size_t>(11 + k)]);
    run.pairs.F(p, a) = r.jtw[15];
  }
  // Tested before the empty-table check, so that a table shorter than one record is reported as
  // cut short.
  if (partial)
    throw Fatal{" input zone-to-zone table is not a whole number of " +
                    std::to_string(common::zonepair::kBinaryRecordLength) + "-byte records :" +
                    rtrimmed(run.c.INPUTZONE2ZONEFILENAME),
                {}};
  if (n == 0) throw Fatal{" input zone-to-zone table holds no records :" + rtrimmed(run.c.INPUTZONE2ZONEFILENAME), {}};
  if (repeats > 0)
    run.message(" WARNING: " + std::to_string(repeats) + " records of the input zone-to-zone table " +
                rtrimmed(run.c.INPUTZONE2ZONEFILENAME) + " give a zone pair again (first: " + first_repeat +
                "): the later record's flows are kept");
  if (run.unknown_keys_pass1 > 0) {
    run.message(" " + std::to_string(run.unknown_keys_pass1) +
                " records with a zone key not in the zone table were stored under zone 999999999999 (zones not in the factor file " +
                rtrimmed(run.c.FACTORFILENAME) + ")");
  }
}

// Index 100 holds the totals, which is why only districts 1 to 99 are taken. A flow of 12 from
// district 3 to 7 adds 12 to (3,7), (100,7), (3,100) and (100,100), so the totals cover just the
// pairs with both ends in a district. The block is added to, not cleared.
void sum_district_flows(GrowthRun& run, int block) {
  const ZoneTable& z = run.z;
  const int n = z.ZoneCount;
  for (int p = 1; p <= n; ++p) {
    int h = z.ZoneDistrict[p][0];
    if (h < 1 || h > 99) continue;
    for (int a = 1; a <= n; ++a) {
      int w = z.ZoneDistrict[a][1];
      if (w < 1 || w > 99) continue;
      double v = run.pairs.F(p, a);
      run.dd.at(block, h, w) += v;
      run.dd.at(block, 100, w) += v;
      run.dd.at(block, h, 100) += v;
      run.dd.at(block, 100, 100) += v;
    }
  }
}

// Discards earlier sums. The totals have g + 1 slots because they are indexed by the group number
// itself, from 1.
void CloneSums::allocate(int g, int z) {
  groups = g;
  zones = z;
  auto gz = static_cast<std::size_t>(g) * static_cast<std::size_t>(z);
  CGROWFLOW.assign(gz, 0.0f);
  CGCOLFLOW.assign(gz, 0.0f);
  CGROWSEG.assign(gz * 4, 0);
  CGCOLSEG.assign(gz * 4, 0);
  CGROWTOTAL.assign(static_cast<std::size_t>(g) + 1, 0.0f);
  CGCOLTOTAL.assign(static_cast<std::size_t>(g) + 1, 0.0f);
  CGPOP.assign(static_cast<std::size_t>(g) + 1, 0.0f);
  CGEMP.assign(static_cast<std::size_t>(g) + 1, 0.0f);
}

// Two sweeps over the pair tables: the first adds up the rows of a group's zones by attraction
// zone, the second their columns by production zone. Zones with group 0 or less take no part.
void sum_clone_groups(GrowthRun& run) {
  const ZoneTable& z = run.z;
  const int n = z.ZoneCount;
  CloneSums& cg = run.cg;
  cg.allocate(run.NCloneGroups(), n);
  for (int p = 1; p <= n; ++p) {
    int g = z.ZoneCloneGroup[p][0];
    if (g <= 0) continue;
    cg.CGPOP[static_cast<std::size_t>(g)] = static_cast<float>(static_cast<double>(cg.CGPOP[static_cast<std::size_t>(g)]) + z.ZoneProd[p][0]);
    for (int a = 1; a <= n; ++a) {
      float v = run.pairs.F(p, a);
      cg.CGROWTOTAL[static_cast<std::size_t>(g)] += v;
      cg.rowflow(g, a) += v;
      for (int k = 1; k <= 4; ++k) cg.rowseg(g, k, a) += run.pairs.I(k, p, a);
    }
  }
  for (int a = 1; a <= n; ++a) {
    int g = z.ZoneCloneGroup[a][0];
    if (g <= 0) continue;
    cg.CGEMP[static_cast<std::size_t>(g)] = static_cast<float>(static_cast<double>(cg.CGEMP[static_cast<std::size_t>(g)]) + z.ZoneAttr[a][0]);
    for (int p = 1; p <= n; ++p) {
      float v = run.pairs.F(p, a);
      cg.CGCOLTOTAL[static_cast<std::size_t>(g)] += v;
      cg.colflow(g, p) += v;
      for (int k = 1; k <= 4; ++k) cg.colseg(g, k, p) += run.pairs.I(k, p, a);
    }
  }
}

void write_clone_detail(GrowthRun& run) {
  Report& rp = run.report;
  if (run.NCloneGroups() == 0) {
    rp.line();
    rp.line(" No clone groups defined");
    return;
  }
  const int G = std::min(run.NCloneGroups(), 99);
  const ZoneTable& z = run.z;
  // Prints one table from the sums left by sum_clone_groups; rows selects the row or the column
  // side. Each number takes 10 places and 3 blanks, matching the 12 signs and one blank of the
  // rule.
  auto table = [&](const char* title, bool rows) {
    rp.line();
    rp.line(title);
    std::string names(13, ' '), rule = "============ ";
    for (int g = 1; g <= G; ++g) {
      names += run.CloneGroupName[static_cast<std::size_t>(g)] + " ";
      rule += "============ ";
    }
    rp.line(names);
    rp.line(rule);
    for (int i = 1; i <= z.ZoneCount; ++i) {
      std::string row = z.ZoneID[i] + " ";
      for (int g = 1; g <= G; ++g)
        row += fx::format_f(rows ? run.cg.rowflow(g, i) : run.cg.colflow(g, i), 10, 1) + "   ";
      rp.line(row);
    }
    std::string total = "Total        ";
    for (int g = 1; g <= G; ++g)
      total += fx::format_f(rows ? run.cg.CGROWTOTAL[static_cast<std::size_t>(g)] : run.cg.CGCOLTOTAL[static_cast<std::size_t>(g)], 10, 1) + "   ";
    rp.line(total);
  };
  table("Clone group row detail-- JTW trips by attraction location by clone group", true);
  table("Clone group column detail-- JTW trips by production location by clone group", false);
}

void run_pass1(GrowthRun& run) {
  sum_land_use_by_district(run);
  allocate_pair_tables(run);
  read_pass1(run);
  sum_district_flows(run, 1);
  sum_clone_groups(run);
  write_clone_detail(run);
  // Comes last, so the district and clone sums above are taken from the flows as read.
  if (run.c.FACTORLEVEL == 1) smooth_flows(run);
}

}  // namespace growth
