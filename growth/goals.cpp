/*
 * Sets a trip production and attraction goal for every zone, balances the two sets against each
 * other and scales the flow table towards them. set_goals has to run first, since
 * balance_and_factor starts from its goals and goal sums. Both work on the shared GrowthRun: the
 * base totals and district sums go in, and the factored table, its totals and block 2 of the
 * district flows come out. The flow table is fitted by alternating row and column sweeps, with a
 * summary printed before and after.
 */
#include "growth/goals.h"

#include "common/zonepair/fixed_field.h"
#include "growth/cloning.h"
#include "growth/pass1.h"

namespace growth {
namespace fx = common::zonepair::fixed;

namespace {
// Puts numbers up to 0 or above 100 into slot 99, which set_goals excludes from district rates, so
// such zones use the regional rate.
int clamp99(int d) { return d <= 0 || d > 100 ? 99 : d; }
}  // namespace

// Needs the cloned table's totals, block 1 of run.dd and the district population and employment
// sums. Regional population is summed before the production goals and regional employment before
// the attraction goals, because each serves as a fallback divisor. The goals are left unbalanced
// here.
void set_goals(GrowthRun& run) {
  const ZoneTable& z = run.z;
  const int n = z.ZoneCount;
  const double G = run.CLONETOTAL;
  run.RegionalPopulation = {0, 0};
  run.RegionalEmployment = {0, 0};
  run.FactorIdPopTotal = {0, 0};
  run.FactorIdEmpTotal = {0, 0};
  run.ProductionGoal.assign(static_cast<std::size_t>(n) + 1, 0.0);
  run.AttractionGoal.assign(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    for (std::size_t k = 0; k < 2; ++k) {
      run.RegionalPopulation[k] += z.ZoneProd[i][k];
      // Runs over factor ids 1 to n, so FDISTPOP needs at least n + 1 entries even when there are
      // fewer factor districts than zones.
      run.FactorIdPopTotal[k] += run.FDISTPOP[static_cast<std::size_t>(i)][k];
    }
  }
  const bool district = run.c.FACTORLEVEL == 2;
  for (int i = 1; i <= n; ++i) {
    auto u = static_cast<std::size_t>(i);
    if (!district) {
      int hd = clamp99(z.ZoneDistrict[i][0]);
      float r;
      // The rate is base flow per resident of the home district, applied to the zone's forecast
      // population. With 4000 trips and 8000 residents r is 0.5, and a zone forecast at 1200 gets
      // a goal of 600. Without a usable district the regional rate stands in, and 0.5 if there is
      // no base population at all.
      if (run.dd.at(1, hd, 100) > 0 && run.DISTPOP[static_cast<std::size_t>(hd)][0] > 0 && hd != 99)
        r = static_cast<float>(run.dd.at(1, hd, 100) / run.DISTPOP[static_cast<std::size_t>(hd)][0]);
      else if (run.RegionalPopulation[0] > 0)
        r = static_cast<float>(G / run.RegionalPopulation[0]);
      else
        r = 0.5f;
      // r is held in single precision and widened only here; making it double would shift the
      // goals slightly.
      run.ProductionGoal[u] = static_cast<double>(r) * z.ZoneProd[i][1];
    } else {
      auto id = static_cast<std::size_t>(z.ZoneFactorDistrict[i][0]);
      // District factoring scales the zone's own base total by its district's growth: 300 trips in
      // a district growing from 1000 to 1200 give 360. With no base population the total is kept,
      // which also avoids a division by zero.
      run.ProductionGoal[u] = run.FDISTPOP[id][0] > 0
                                  ? run.CLONEROWTOTAL[u] * (run.FDISTPOP[id][1] / run.FDISTPOP[id][0])
                                  : run.CLONEROWTOTAL[u];
    }
  }
  for (int i = 1; i <= n; ++i) {
    for (std::size_t k = 0; k < 2; ++k) {
      run.RegionalEmployment[k] += z.ZoneAttr[i][k];
      run.FactorIdEmpTotal[k] += run.FDISTEMP[static_cast<std::size_t>(i)][k];
    }
  }
  Report& rp = run.report;
  const double E = run.RegionalEmployment[0];
  // With G at 100000 the warning appears for employment below about 90000 or above about 110000.
  // It is only printed; the run goes on.
  if (G * static_cast<double>(0.9f) > E || E > G * static_cast<double>(1.1f)) {
    rp.line(std::string(104, '*'));
    rp.line("*** WARNING... Total CTPP JTW regional flows differ from regional employment by more than 10 percent ***");
    rp.line(std::string(104, '*'));
  }
  const std::string& y = run.c.BaseYearLabel;
  rp.line(y + " CTPP JTW Regional Flows: " + fx::format_f(G, 10, 0));
  rp.line(y + " Regional Employment:     " + fx::format_f(run.RegionalEmployment[0], 10, 0));
  rp.line(y + " Regional Population:     " + fx::format_f(run.RegionalPopulation[0], 10, 0));
  rp.line("Forecast Regional Employment:  " + fx::format_f(run.RegionalEmployment[1], 10, 0));
  rp.line("Forecast Regional Population:  " + fx::format_f(run.RegionalPopulation[1], 10, 0));
  for (int i = 1; i <= n; ++i) {
    auto u = static_cast<std::size_t>(i);
    if (!district) {
      int wd = clamp99(z.ZoneDistrict[i][1]);
      float r;
      // Mirrors the production side with the work district's column total and employment. The last
      // resort here is 0.9 instead of 0.5.
      if (run.dd.at(1, 100, wd) > 0 && run.DISTEMP[static_cast<std::size_t>(wd)][0] > 0 && wd != 99)
        r = static_cast<float>(run.dd.at(1, 100, wd) / run.DISTEMP[static_cast<std::size_t>(wd)][0]);
      else if (E > 0)
        r = static_cast<float>(G / E);
      else
        r = 0.9f;
      run.AttractionGoal[u] = static_cast<double>(r) * z.ZoneAttr[i][1];
    } else {
      auto id = static_cast<std::size_t>(z.ZoneFactorDistrict[i][1]);
      run.AttractionGoal[u] = run.FDISTEMP[id][0] > 0
                                  ? run.CLONECOLTOTAL[u] * (run.FDISTEMP[id][1] / run.FDISTEMP[id][0])
                                  : run.CLONECOLTOTAL[u];
    }
  }
  run.ProductionGoalSum = 0;
  run.AttractionGoalSum = 0;
  for (int i = 1; i <= n; ++i) {
    run.ProductionGoalSum += run.ProductionGoal[static_cast<std::size_t>(i)];
    run.AttractionGoalSum += run.AttractionGoal[static_cast<std::size_t>(i)];
  }
}

// For P = 1000 and A = 800, balance 1 gives {1, 1.25}, balance 3 gives {0.9, 1.125} with both sums
// at 900, and balance 2 gives {0.8, 1}.
std::pair<double, double> balancing_factors(double P, double A, int balance) {
  if ((P < 0 && A > 0) || (P > 0 && A < 0)) {
    throw Fatal{" Unreconcilable differences between regional Population and Employment forecasts ", {}};
  }
  switch (balance) {
    case 1:
      // A zero divisor leaves both sides unscaled here and in the default case; in case 3 it gives
      // that side a factor of 0.
      return A == 0 ? std::pair{1.0, 1.0} : std::pair{1.0, P / A};
    case 3:
      return {P == 0 ? 0.0 : (P + A) * 0.5 / P, A == 0 ? 0.0 : (P + A) * 0.5 / A};
    default:
      return P == 0 ? std::pair{1.0, 1.0} : std::pair{A / P, 1.0};
  }
}

namespace {

void summary_table(GrowthRun& run, bool after) {
  const ZoneTable& z = run.z;
  Report& rp = run.report;
  rp.line(" ");
  rp.line(after ? "CTPP and Factor Summary by Zone - AFTER Factoring" : "CTPP and Factor Summary by Zone - PRIOR to Factoring");
  rp.line(" ");
  rp.line(std::string(40, ' ') + "Productions" + std::string(55, ' ') + "Attractions");
  rp.line(std::string(23, ' ') + std::string(65, '=') + " " + std::string(65, '=') + " ");
  std::string jtw = after ? "FACTJTW" : "2000JTW";
  rp.line("Phase        Zone        ID   " + jtw + "   Zn Base  Zn Frcast  BaseUsed FrcstUsed   Goal      ID   " + jtw +
          "   Zn Base  Zn Frcast  BaseUsed FrcstUsed   Goal");
  rp.line("========= ============ ===== ========= ========= ========= ========= ========= ========= ===== ========= ========= ========= ========= ========= ========= ");
  std::string phase = after ? fx::format_a("Factored ", 10) : fx::format_a(run.c.BaseYearLabel + "CTPP ", 10);
  // The totals before factoring come from the CLONE vectors, which the sweeps in
  // balance_and_factor overwrite, so the first table must be printed before they start.
  const auto& rows = after ? run.FactoredRowTotal : run.CLONEROWTOTAL;
  const auto& cols = after ? run.FactoredColTotal : run.CLONECOLTOTAL;
  for (int i = 1; i <= z.ZoneCount; ++i) {
    auto u = static_cast<std::size_t>(i);
    auto ip = static_cast<std::size_t>(z.ZoneFactorDistrict[i][0]);
    auto ia = static_cast<std::size_t>(z.ZoneFactorDistrict[i][1]);
    std::string row = phase + z.ZoneID[i];
    row += " " + fx::format_i(static_cast<long long>(ip), 5) + fx::format_f(rows[u], 10, 1) +
           fx::format_f(z.ZoneProd[i][0], 10, 1) + fx::format_f(z.ZoneProd[i][1], 10, 1) +
           fx::format_f(run.FDISTPOP[ip][0], 10, 1) + fx::format_f(run.FDISTPOP[ip][1], 10, 1) +
           fx::format_f(run.ProductionGoal[u], 10, 1);
    row += " " + fx::format_i(static_cast<long long>(ia), 5) + fx::format_f(cols[u], 10, 1) +
           fx::format_f(z.ZoneAttr[i][0], 10, 1) + fx::format_f(z.ZoneAttr[i][1], 10, 1) +
           fx::format_f(run.FDISTEMP[ia][0], 10, 1) + fx::format_f(run.FDISTEMP[ia][1], 10, 1) +
           fx::format_f(run.AttractionGoal[u], 10, 1);
    rp.line(row);
  }
  // Both labels fill 22 columns, as the 10-column phase and 12-character zone key do above, so the
  // totals line up. "Original-Y2000 Total  " reaches that only with a five-character year label.
  std::string total = after ? fx::format_a("Factored ", 10) + "Total       "
                            : "Original-" + run.c.BaseYearLabel + " " + "Total  ";
  // One grand total serves both halves, since row totals and column totals add up the same cells.
  double grand = after ? run.FactoredGrandTotal : run.CLONETOTAL;
  total += " " + std::string(5, ' ') + fx::format_f(grand, 10, 1) + fx::format_f(run.RegionalPopulation[0], 10, 1) +
           fx::format_f(run.RegionalPopulation[1], 10, 1) + fx::format_f(run.FactorIdPopTotal[0], 10, 1) +
           fx::format_f(run.FactorIdPopTotal[1], 10, 1) + fx::format_f(run.ProductionGoalSum, 10, 1);
  total += " " + std::string(5, ' ') + fx::format_f(grand, 10, 1) + fx::format_f(run.RegionalEmployment[0], 10, 1) +
           fx::format_f(run.RegionalEmployment[1], 10, 1) + fx::format_f(run.FactorIdEmpTotal[0], 10, 1) +
           fx::format_f(run.FactorIdEmpTotal[1], 10, 1) + fx::format_f(run.AttractionGoalSum, 10, 1);
  rp.line(total);
  const char* verb = after ? "are" : "is";
  rp.line("Notes: ID is zone number for zone level factoring and the district number for district factoring");
  rp.line(std::string("       BaseUsed and FrcstUsed ") + verb + " zone population or employment for zone level factoring");
  rp.line(std::string("       BaseUsed and FrcstUsed ") + verb +
          " district population or employment for district level factoring");
}

}  // namespace

void balance_and_factor(GrowthRun& run) {
  const int n = run.z.ZoneCount;
  // Copies are taken because the sums in run are reset and rebuilt from the scaled goals below.
  const double P = run.ProductionGoalSum, A = run.AttractionGoalSum;
  auto [FP, FA] = balancing_factors(P, A, run.c.BALANCE);
  run.ProductionBalancingFactor = FP;
  run.AttractionBalancingFactor = FA;
  Report& rp = run.report;
  rp.line("Proportion of balancing goals based on change in goals (0=based on total/1 based on deltas):" +
          fx::format_f(0.0, 10, 2));
  rp.line("Sum of production goals prior to balancing" + fx::format_f(P, 15, 2));
  rp.line("Sum of attraction goals prior to balancing" + fx::format_f(A, 15, 2));
  rp.line(" Production Balancing Factor=" + fx::format_f(FP, 10, 4));
  rp.line(" Attraction Balancing Factor=" + fx::format_f(FA, 10, 4));
  rp.line();
  rp.line();
  run.ProductionGoalSum = 0;
  run.AttractionGoalSum = 0;
  for (int i = 1; i <= n; ++i) {
    auto u = static_cast<std::size_t>(i);
    run.ProductionGoal[u] *= FP;
    run.AttractionGoal[u] *= FA;
    run.ProductionGoalSum += run.ProductionGoal[u];
    run.AttractionGoalSum += run.AttractionGoal[u];
  }
  summary_table(run, false);

  // Odd sweeps fit rows and even ones columns, so the default 12 or 6 ends on the attraction
  // goals, while an odd count such as 3 ends on the production goals. The side fitted last is
  // matched most closely.
  int sweeps = run.c.NITERATIONS > 0 ? run.c.NITERATIONS : (run.c.FACTORLEVEL == 2 ? 6 : 12);
  for (int s = 1; s <= sweeps; ++s) {
    const bool rows = s % 2 == 1;
    for (int p = 1; p <= n; ++p) {
      for (int a = 1; a <= n; ++a) {
        auto u = static_cast<std::size_t>(rows ? p : a);
        // The totals stay fixed during a sweep, so every cell of a row or column gets the same
        // factor: with a total of 200 and a goal of 300, a cell of 10 becomes 15.
        double total = rows ? run.CLONEROWTOTAL[u] : run.CLONECOLTOTAL[u];
        // A row or column without flow cannot be scaled up to its goal and is left alone; the
        // negated test skips a NaN total as well.
        if (!(total > 0)) continue;
        double goal = rows ? run.ProductionGoal[u] : run.AttractionGoal[u];
        float& cell = run.pairs.F(p, a);
        cell = static_cast<float>(static_cast<double>(cell) * goal / total);
      }
    }
    // The next sweep divides by these totals, so they must be taken again after the cells have
    // changed.
    table_totals(run, run.CLONEROWTOTAL, run.CLONECOLTOTAL, nullptr);
  }
  // The factored totals have to be in place before the closing summary reads them. Block 2 of the
  // district flows is what write_district_summaries prints as the flows after factoring.
  table_totals(run, run.FactoredRowTotal, run.FactoredColTotal, &run.FactoredGrandTotal);
  sum_district_flows(run, 2);
  summary_table(run, true);
}

}  // namespace growth
