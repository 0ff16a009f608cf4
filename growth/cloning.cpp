/*
 * Rewrites the rows and columns of zones that belong to a clone group and reports the result.
 * clone_zones saves the original land use and table totals in run before changing anything,
 * because the scaling, fit and the reports all need them. Rows are replaced first, then columns,
 * and at zone level fit pulls the whole table back towards the saved totals. The group sums in
 * run.cg must be ready beforehand. Zone and group numbers start at 1, so the total vectors have n
 * + 1 slots and slot 0 stays unused.
 */
#include "growth/cloning.h"

#include <algorithm>

#include "common/zonepair/fixed_field.h"

namespace growth {
namespace fx = common::zonepair::fixed;

// The flow table is stored row by row, with pair (p, a) at (p - 1) * n + a - 1. Both vectors are
// resized and cleared here, so old contents do not matter, and grand may be null.
void table_totals(const GrowthRun& run, std::vector<double>& rows, std::vector<double>& cols, double* grand) {
  const int n = run.z.ZoneCount;
  rows.assign(static_cast<std::size_t>(n) + 1, 0.0);
  cols.assign(static_cast<std::size_t>(n) + 1, 0.0);
  double g = 0;
  for (int p = 1; p <= n; ++p) {
    const float* row = &run.pairs.flow[static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(n)];
    double rs = 0;
    for (int a = 1; a <= n; ++a) {
      double v = row[a - 1];
      rs += v;
      cols[static_cast<std::size_t>(a)] += v;
    }
    rows[static_cast<std::size_t>(p)] = rs;
    g += rs;
  }
  if (grand) *grand = g;
}

namespace {

// Districts outside 1 to 100 share number 99: 0 and 101 both become 99, while 100 stays.
int report_district(int d) { return d <= 0 || d > 100 ? 99 : d; }

// One half-step of iterative proportional fitting: every row, or every column, is scaled to its
// saved total. The current totals are taken afresh because the previous half-step has changed
// them.
void fit(GrowthRun& run, bool rows_step) {
  const int n = run.z.ZoneCount;
  table_totals(run, run.CLONEROWTOTAL, run.CLONECOLTOTAL, nullptr);
  const auto& cur = rows_step ? run.CLONEROWTOTAL : run.CLONECOLTOTAL;
  const auto& target = rows_step ? run.ZONEROWTOTAL : run.ZONECOLTOTAL;
  std::vector<double> f(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    auto u = static_cast<std::size_t>(i);
    // A target below 0.1 is raised to 0.1, so a current total of 50 with target 0 gives 0.002. An
    // empty row or column gets factor 0, which avoids a division by zero.
    f[u] = cur[u] > 0 ? std::max(target[u], 0.1) / cur[u] : 0.0;
  }
  for (int p = 1; p <= n; ++p)
    for (int a = 1; a <= n; ++a) {
      float& cell = run.pairs.F(p, a);
      cell = static_cast<float>(static_cast<double>(cell) * f[static_cast<std::size_t>(rows_step ? p : a)]);
    }
}

void cloning_report(GrowthRun& run, bool production) {
  const ZoneTable& z = run.z;
  const bool district = run.c.FACTORLEVEL == 2;
  Report& rp = run.report;
  const char* what = production ? "Pop" : "Emp";
  rp.line(" ");
  rp.line(production ? " Cloning Report - Population and Production Information to Generate Goals"
                     : " Cloning Report - Employment and Attraction Information to Generate Goals");
  rp.line("                               Original    Original    Clone      Clone    New Equiv  UpdatedJTW   Horizon   Horizon");
  std::string level = district ? "Dist" : "Zone";
  rp.line("   TAZ       Clone Group       " + level + " " + what + ".     JTW     Group " + what +
          ". Group JTW   Zone " + what + ". (new dist)  " + level + " " + what + ".  JTW Goal");
  rp.line("============ ================= ========== ========== ========== ========== ========== ========== ========== ==========");
  double regional = 0;
  // Cloning has already updated these base values, so the regional rate below compares them with
  // the equally updated CLONETOTAL.
  for (int i = 1; i <= z.ZoneCount; ++i) regional += production ? z.ZoneProd[i][0] : z.ZoneAttr[i][0];
  for (int i = 1; i <= z.ZoneCount; ++i) {
    int g = z.ZoneCloneGroup[i][1];
    if (g <= 0) continue;
    auto u = static_cast<std::size_t>(i);
    auto gu = static_cast<std::size_t>(g);
    int d = report_district(z.ZoneDistrict[i][production ? 0 : 1]);
    auto du = static_cast<std::size_t>(d);
    const auto& fd = production ? run.FDISTPOP : run.FDISTEMP;
    double v[8];
    v[0] = district ? fd[du][0] : (production ? run.ZONEPOPORIG[u][0] : run.ZONEEMPORIG[u][0]);
    v[1] = production ? run.ZONEROWTOTAL[u] : run.ZONECOLTOTAL[u];
    v[2] = production ? run.cg.CGPOP[gu] : run.cg.CGEMP[gu];
    v[3] = production ? run.cg.CGROWTOTAL[gu] : run.cg.CGCOLTOTAL[gu];
    v[4] = production ? z.ZoneProd[i][0] : z.ZoneAttr[i][0];
    v[5] = production ? run.CLONEROWTOTAL[u] : run.CLONECOLTOTAL[u];
    double horizon = production ? z.ZoneProd[i][1] : z.ZoneAttr[i][1];
    v[6] = district ? fd[du][1] : horizon;
    if (district) {
      // District growth from base to horizon, or 1 without a base. Growth from 1000 to 1200 gives
      // 1.2, so an updated total of 50 becomes a goal of 60.
      float q = fd[du][0] > 0 ? static_cast<float>(fd[du][1] / fd[du][0]) : 1.0f;
      v[7] = static_cast<double>(q) * v[5];
    } else {
      float r;
      double base_flow = production ? run.dd.at(1, d, 100) : run.dd.at(1, 100, d);
      double base_lu = production ? run.DISTPOP[du][0] : run.DISTEMP[du][0];
      // The district's own rate comes first, then the regional rate, then a fixed one. A base flow
      // of 400 over a base population of 1000 gives 0.4, and a horizon of 1500 then yields a goal
      // of 600.
      if (d != 99 && base_flow > 0 && base_lu > 0) r = static_cast<float>(base_flow / base_lu);
      else if (regional > 0) r = static_cast<float>(run.CLONETOTAL / regional);
      else r = production ? 0.5f : 0.9f;
      v[7] = static_cast<double>(r) * horizon;
    }
    std::string row = z.ZoneID[i] + fx::format_i(g, 5) + "-" + run.CloneGroupName[gu];
    for (double x : v) row += " " + fx::format_f(x, 10, 2);
    rp.line(row);
  }
  rp.line(production ? "* - Clone JTW is set to maintain row total from original dataset or .1, whichever is more"
                     : "* - Clone JTW is set to maintain column total from original dataset or .1, whichever is more");
  rp.line(production ? "* -   Clone pop is set to maintain the ratio of trips to clone group population"
                     : "* -   Clone pop is set to maintain the ratio of trips to clone group employment");
  rp.line(production ? " End of production cloning report" : " End of attraction cloning report");
}

}  // namespace

void clone_zones(GrowthRun& run) {
  ZoneTable& z = run.z;
  const int n = z.ZoneCount;
  const bool district = run.c.FACTORLEVEL == 2;
  CloneSums& cg = run.cg;
  run.ZONEPOPORIG = z.ZoneProd;
  run.ZONEEMPORIG = z.ZoneAttr;
  table_totals(run, run.ZONEROWTOTAL, run.ZONECOLTOTAL, nullptr);

  for (int i = 1; i <= n; ++i) {
    int g = z.ZoneCloneGroup[i][1];
    if (g <= 0) continue;
    auto gu = static_cast<std::size_t>(g);
    double F = 0;
    int d = report_district(z.ZoneDistrict[i][0]);
    auto du = static_cast<std::size_t>(d);
    if (!district) {
      // The zone's share of its group's trips: 30 of 600 gives 0.05, so a group population of 2000
      // makes the zone's 100. Without group trips F stays 0, and so do the population and the row.
      if (cg.CGROWTOTAL[gu] > 0) F = std::max(run.ZONEROWTOTAL[static_cast<std::size_t>(i)], 0.1) / cg.CGROWTOTAL[gu];
    } else if (cg.CGROWTOTAL[gu] > 0 && run.FDISTPOP[du][1] > 0) {
      // Horizon population per group trip, taken back to the base by the district's ratio: 1200 /
      // 600 * 1000 / 2000 gives 1.
      F = z.ZoneProd[i][1] / cg.CGROWTOTAL[gu] * run.FDISTPOP[du][0] / run.FDISTPOP[du][1];
    }
    double P = cg.CGPOP[gu] * F;
    // The district total moves by the change in this zone, so later clone zones in the same
    // district are scaled with the updated total. The order of zones therefore affects the result.
    if (district) run.FDISTPOP[du][0] += P - static_cast<double>(static_cast<float>(z.ZoneProd[i][0]));
    z.ZoneProd[i][0] = P;
    for (int a = 1; a <= n; ++a) {
      run.pairs.F(i, a) = static_cast<float>(static_cast<double>(cg.rowflow(g, a)) * F);
      // Only the flow is scaled; the four segment values are taken over from the group as they
      // are.
      for (int k = 1; k <= 4; ++k) run.pairs.I(k, i, a) = cg.rowseg(g, k, a);
    }
  }
  // Running after the row pass, this one has the last word on cells where a clone row crosses a
  // clone column.
  for (int i = 1; i <= n; ++i) {
    int g = z.ZoneCloneGroup[i][1];
    if (g <= 0) continue;
    auto gu = static_cast<std::size_t>(g);
    double F = 0;
    int d = report_district(z.ZoneDistrict[i][1]);
    auto du = static_cast<std::size_t>(d);
    if (!district) {
      if (cg.CGCOLTOTAL[gu] > 0) F = std::max(run.ZONECOLTOTAL[static_cast<std::size_t>(i)], 0.1) / cg.CGCOLTOTAL[gu];
    } else if (cg.CGCOLTOTAL[gu] > 0 && run.FDISTEMP[du][1] > 0) {
      F = z.ZoneAttr[i][1] / cg.CGCOLTOTAL[gu] * run.FDISTEMP[du][0] / run.FDISTEMP[du][1];
    }
    double E = cg.CGEMP[gu] * F;
    if (district) run.FDISTEMP[du][0] += E - static_cast<double>(static_cast<float>(z.ZoneAttr[i][0]));
    z.ZoneAttr[i][0] = E;
    for (int p = 1; p <= n; ++p) {
      run.pairs.F(p, i) = static_cast<float>(static_cast<double>(cg.colflow(g, p)) * F);
      for (int k = 1; k <= 4; ++k) run.pairs.I(k, p, i) = cg.colseg(g, k, p);
    }
  }
  // Each step disturbs the totals set by the one before, so the pairs are repeated. Ending on
  // columns makes those match most closely.
  if (!district) {
    fit(run, true);
    fit(run, false);
    fit(run, true);
    fit(run, false);
  }
  // fit took its totals before its own scaling, so they must be summed again for the reports.
  table_totals(run, run.CLONEROWTOTAL, run.CLONECOLTOTAL, &run.CLONETOTAL);
  cloning_report(run, true);
  cloning_report(run, false);
}

}  // namespace growth
