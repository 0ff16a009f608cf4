/*
 * Adjusts district factors, one set for productions and one for attractions, so that modelled
 * trips by station group approach the goals built from station counts, and reports the comparison.
 * district_factor_step drives the work: it sums the group tables, sets the regional factor, totals
 * the goals, lists both sides and then updates one of them. The helpers read the regional factor
 * from GLOBALFACT[0], so they must run after it is set and before the step puts it back to 1. An
 * update fills DP2 and DP2T with goal-scaled trips and turns their ratio to the modelled trips
 * into factors.
 */
#include "model/calib/district_factors.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <memory>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/calib/station_groups.h"
#include "model/model_common.h"
#include "model/report/headers.h"

namespace tarvo::model {
namespace {

namespace sm = summaries;
using common::format_f;
using common::format_i;

const ScenarioStations& existing(const MODELCOMMON& mc) { return mc.inputs.stations.city[0]; }

// The survey part taken from the loads is multiplied by the regional factor, while the station
// count is added as it stands. The result therefore changes with GLOBALFACT[0], and goals compared
// with one another must be taken under the same factor.
float goal(const MODELCOMMON& mc, int g) {
  return mc.stations.GLOBALFACT[0] * mc.loads.SURVEYG2TOTAL(1, g) + existing(mc).SURVEYGTOTAL[static_cast<std::size_t>(g)];
}

// Lets one set of routines serve both sides. The pointers are borrowed from the load tables and
// the calibration state, which must outlive the step; the production flag decides the printed
// default factor when no trips lie outside the groups.
struct Side {
  const char* title;        // results table title
  const char* adjusted;     // title of the adjusted-factor table
  sm::GroupDistrictArray* X;
  sm::GroupDistrictTotals* XT;
  DistrictFactors* F;
  int districts;
  bool production;
};

// A district number outside the name list gives five blanks, so the extra row after the last
// district can be printed without reading past the names.
std::string name5(const MODELCOMMON& mc, int d) {
  const auto& names = mc.inputs.zones.city[0].DISTRICTNAME[0];
  return d >= 0 && d < static_cast<int>(names.size()) ? common::pad(names[static_cast<std::size_t>(d)], 5)
                                                       : std::string(5, ' ');
}

// The district-by-group table of one side: int(GLOBALFACT x trips).
void district_group_table(MODELCOMMON& mc, const Side& s, bool two_way) {
  TextFile& out = mc.files.RESULTSREPORT;
  const ScenarioStations& st = existing(mc);
  const int hi = st.HIIGRP, hij = st.HIJGRP;
  const float G = mc.stations.GLOBALFACT[0];
  // The scaled grand total decides the layout of the whole table: above 9,999,999 it no longer
  // fits seven digits, so the numbers take eight and give up one leading blank, which keeps a
  // number column nine wide.
  const bool wide = G * (*s.XT)(4, 4, 4, 4, hi + 1) > 9999999.0f;
  const auto field = [&](double v) {
    return wide ? " " + format_i(static_cast<std::int64_t>(v), 8) : "  " + format_i(static_cast<std::int64_t>(v), 7);
  };
  out.line(" ");
  out.line(std::string(12, ' ') + "Station Groups-------------");
  std::string head = "District    ", rule = "=========== ";
  for (int g = 1; g <= hij; ++g) {
    head += (wide ? "   " : "  ") + common::pad(st.GROUPNAME[static_cast<std::size_t>(g)], 6);
    rule += wide ? " =======" : " ======";
  }
  out.line(head + " Total");
  out.line(rule + (wide ? " =======" : " ======"));
  // One row beyond the side's districts is listed, unless that would pass kGroupDistricts.
  for (int d = 1; d <= s.districts + 1 && d <= sm::kGroupDistricts; ++d) {
    std::string line = format_i(d, 3) + "  " + name5(mc, d) + "  ";
    for (int g = 1; g <= hi + 1; ++g) line += field(static_cast<double>(G * (*s.X)(4, 4, 4, 4, g, d)));
    out.line(line);
  }
  std::string total = "     Total  ";
  for (int g = 1; g <= hi + 1; ++g) total += field(static_cast<double>(G * (*s.XT)(4, 4, 4, 4, g)));
  out.line(total);
  if (two_way) {
    std::string tw = "2-way Total ";
    for (int g = 1; g <= hi + 1; ++g)
      tw += field(static_cast<double>(G * 0.5f * ((*mc.loads.MODELG2G_DPT)(4, 4, 4, 4, g) + (*mc.loads.MODELG2G_DAT)(4, 4, 4, 4, g))));
    out.line(tw);
  }
  std::string gl = "2-way Goal  ";
  for (int g = 1; g <= hi; ++g) gl += field(static_cast<double>(goal(mc, g)));
  // The total adds the goals of groups with a station count, so it can be less than the sum of the
  // row, which shows the goal of every group up to hi.
  gl += field(static_cast<double>(mc.calib.group.GROUPGOALTOTAL));
  out.line(gl);
}

// The counted groups' distance from their goals as the attraction table
// prints it (two-way totals against goals); a pass that leaves it larger
// than the pass before says so, in the report and in the log.
void note_goal_distance(MODELCOMMON& mc) {
  const ScenarioStations& st = existing(mc);
  const float G = mc.stations.GLOBALFACT[0];
  std::int64_t d = 0;
  for (int g = 1; g <= st.HIIGRP; ++g) {
    if (!(st.SURVEYGTOTAL[static_cast<std::size_t>(g)] > 0.0f)) continue;
    const float two_way = G * 0.5f * ((*mc.loads.MODELG2G_DPT)(4, 4, 4, 4, g) + (*mc.loads.MODELG2G_DAT)(4, 4, 4, 4, g));
    // Both figures are cut to whole trips before subtracting, as in the printed table: 105.9
    // modelled against a goal of 100.2 adds 5, not 5.7.
    d += std::abs(static_cast<std::int64_t>(static_cast<double>(two_way)) -
                  static_cast<std::int64_t>(static_cast<double>(goal(mc, g))));
  }
  GroupCalibrationState& gs = mc.calib.group;
  const int pass = mc.calib.ITER;
  // The first recorded pass has nothing to compare with, and an equal distance gives no warning.
  // The distance is stored below in either case, so the comparison is with the previous recorded
  // pass and not with the best one.
  if (!gs.goal_distance.empty() && d > gs.goal_distance.back().second) {
    const std::string text = "group calibration is moving away from the counts: off by " +
                             std::to_string(gs.goal_distance.back().second) + " after pass " +
                             std::to_string(gs.goal_distance.back().first) + " and " + std::to_string(d) +
                             " after pass " + std::to_string(pass);
    mc.files.RESULTSREPORT.line(" ");
    mc.files.RESULTSREPORT.line(" WARNING: " + text);
    say_warning(mc, {text, {}});
  }
  gs.goal_distance.emplace_back(pass, d);
}

void results(MODELCOMMON& mc, const Side& s, bool attraction) {
  TextFile& out = mc.files.RESULTSREPORT;
  TABLEHEADER(out, mc.files.head, 1, 0, 1);
  out.line(std::string(s.title) + format_i(mc.calib.ITER, 5));
  const double boards = mc.loads.TOTALBOARDS(Scenario::Existing);
  const double target = static_cast<double>(mc.control.TARGETRIDERSHIP(Scenario::Existing));
  const std::string lead = "Total Estimated Unlinked Trips Before Adjustment= ";
  out.line(lead + format_f(boards, 12, 2));
  out.line(common::pad("Total Target Unlinked Trips=", lead.size()) + format_f(target, 12, 2));
  out.line(common::pad("Expected adjustment for unlinked trips=", lead.size()) +
           format_f(mc.stations.GLOBALFACT[0], 12, 4));
  out.line(" ");
  out.line("Ridership at stations with counts by mode");
  const auto& T = mc.loads.SUMMODELBYROUTEGRPMODE;
  for (int m = 0; m <= 10; ++m) {
    double v = 0;
    // A mode outside the table's bounds counts as zero and is then left out of the listing.
    if (!T.empty() && m >= T.lo(1) && m <= T.hi(1)) v = T(Scenario::Existing, m);
    v *= mc.stations.GLOBALFACT[0];
    if (v > 0) out.line(" Mode: " + format_i(m, 2) + " Modeled ridership: " + format_f(v, 10, 2));
  }
  district_group_table(mc, s, attraction);
}

void update_side(MODELCOMMON& mc, Side& s, FactorBand band) {
  GroupCalibrationState& gs = mc.calib.group;
  // The work tables are allocated at the first update and then reused by both sides, so they must
  // be cleared here or the other side's trips would be added in.
  if (!gs.DP2) {
    gs.DP2 = std::make_unique<sm::GroupDistrictArray>();
    gs.DP2T = std::make_unique<sm::GroupDistrictTotals>();
  }
  sm::GroupDistrictArray& X2 = *gs.DP2;
  sm::GroupDistrictTotals& X2T = *gs.DP2T;
  X2.clear();
  X2T.clear();
  const int hi = existing(mc).HIIGRP;
  const float G = mc.stations.GLOBALFACT[0];
  for (int p = 1; p <= 4; ++p)
    for (int t = 1; t <= 4; ++t)
      for (int a = 1; a <= 4; ++a)
        for (int o = 1; o <= 4; ++o)
          for (int g = 1; g <= hi; ++g) {
            const float own_total = (*s.XT)(4, 4, 4, 4, g);
            const float two_way = G * 0.5f * ((*mc.loads.MODELG2G_DPT)(4, 4, 4, 4, g) + (*mc.loads.MODELG2G_DAT)(4, 4, 4, 4, g));
            const float gl = goal(mc, g);
            for (int d = 1; d <= s.districts; ++d) {
              const float x = (*s.X)(p, t, a, o, g, d);
              // Keeps the group's distribution over markets and districts and moves its level by
              // goal over two-way volume. The regional factor is in two_way but not in x, so the
              // result is still unscaled: with G 1.25, 80 trips on both sides and a goal of 150,
              // two_way is 100 and a cell of 40 becomes 60; times G that is 75, half the goal as
              // 40 is half of 80. A group without trips keeps its cells.
              const float v = own_total > 0.0f && two_way != 0.0f ? gl * x / two_way : x;
              X2(p, t, a, o, g, d) = v;
              X2T(p, t, a, o, g) += v;
            }
          }
  // The total slots are rebuilt from the detail cells.
  for (int p = 1; p <= 4; ++p)
    for (int t = 1; t <= 5; ++t)
      for (int a = 1; a <= 4; ++a)
        for (int o = 1; o <= 4; ++o) {
          // Index 4 is the total slot of each of the four market dimensions. The loop above filled
          // those slots too, so they are zeroed before SUMG2G; in the detail cells just the
          // all-group slot hi + 1 is reset.
          const bool total_cell = p == 4 || t == 4 || a == 4 || o == 4;
          if (t == 5) continue;
          if (total_cell) {
            for (int g = 1; g <= hi + 1; ++g) {
              X2T(p, t, a, o, g) = 0.0f;
              for (int d = 1; d <= s.districts; ++d) X2(p, t, a, o, g, d) = 0.0f;
            }
          } else {
            X2T(p, t, a, o, hi + 1) = 0.0f;
            for (int d = 1; d <= s.districts; ++d) X2(p, t, a, o, hi + 1, d) = 0.0f;
          }
        }
  sm::SUMG2G(X2, X2T, static_cast<std::int16_t>(hi), static_cast<std::int16_t>(s.districts));

  // The factor the goals leave for the trips outside the groups, in the units
  // of the target: the target less the goal-scaled group trips, over the
  // other modelled trips, both times the regional factor.
  const double denom = static_cast<double>(G) * (mc.loads.TOTALBOARDS(Scenario::Existing) - (*s.XT)(4, 4, 4, 4, hi + 1));
  // This value is printed but not applied to any district. With a target of 1000, G 1.25, 800
  // boardings, 600 of them in groups and 640 after goal scaling, it is (1000 - 800) / 250 = 0.8.
  const double F =
      denom > 0 ? (static_cast<double>(mc.control.TARGETRIDERSHIP(Scenario::Existing)) - static_cast<double>(G) * X2T(4, 4, 4, 4, hi + 1)) / denom
                : (s.production ? 1.0 : 0.0);
  DistrictFactors& K = *s.F;
  for (int p = 1; p <= 4; ++p)
    for (int t = 1; t <= 4; ++t)
      for (int a = 1; a <= 4; ++a)
        for (int o = 1; o <= 4; ++o)
          for (int d = 1; d <= s.districts; ++d) {
            const float m = (*s.X)(p, t, a, o, hi + 1, d);
            // The factor is cumulative: 1.2 with 40 modelled and 60 goal-scaled trips becomes 1.8.
            // Total cells get their own ratio from summed trips, not an average of details. A cell
            // without modelled trips is marked -1, which lies below the band, so the next step
            // replaces a marked detail cell with a broader factor.
            K(p, t, a, o, d) = m > 0.0f ? K(p, t, a, o, d) * X2(p, t, a, o, hi + 1, d) / m : -1.0f;
          }
  for (int d = 1; d <= s.districts; ++d) keep_factors_in_band(K, d, band);

  TextFile& out = mc.files.RESULTSREPORT;
  out.line(" ");
  TABLEHEADER(out, mc.files.head, 1, 0, 1);
  out.line(std::string(s.adjusted) + format_i(mc.calib.ITER, 5));
  if (gs.GROUPGOALTOTAL > 0.0f) {
    out.line(" Default factor for non-station group districts: " + format_f(F, 10, 4));
    out.line(" ");
    out.line(std::string(12, ' ') + "Station Groups-------------");
    std::string head = "District     Factor", rule = "===========  ======";
    for (int g = 1; g <= hi; ++g) {
      head += " " + common::pad(existing(mc).GROUPNAME[static_cast<std::size_t>(g)], 6);
      rule += " ======";
    }
    out.line(head);
    out.line(rule);
    for (int d = 1; d <= s.districts; ++d) {
      std::string line = format_i(d, 3) + "  " + name5(mc, d) + "  " + format_f(K(4, 4, 4, 4, d), 7, 2);
      for (int g = 1; g <= hi + 1; ++g) line += format_i(static_cast<std::int64_t>(G * X2(4, 4, 4, 4, g, d)), 7);
      out.line(line);
    }
    std::string total = "     Total         ", gl = "     Goal          ";
    for (int g = 1; g <= hi + 1; ++g) total += format_i(static_cast<std::int64_t>(G * X2T(4, 4, 4, 4, g)), 7);
    for (int g = 1; g <= hi; ++g) gl += format_i(static_cast<std::int64_t>(goal(mc, g)), 7);
    gl += format_i(static_cast<std::int64_t>(gs.GROUPGOALTOTAL), 7);
    out.line(total);
    out.line(gl);
  } else {
    out.line(" No Stations with Counts");
  }
}

}  // namespace

// The limits are multipliers of a district's overall factor, not absolute factors. Types other
// than 7 and 8 get a band of zero width, which gives every detail cell the overall factor.
FactorBand factor_band(int type) {
  if (type == 7) return {0.75f, 1.25f};
  if (type == 8) return {0.5f, 1.5f};
  return {1.0f, 1.0f};
}

void keep_factors_in_band(DistrictFactors& F, int d, FactorBand band) {
  // The overall factor anchors the band and is the last fallback, so it must be positive first. A
  // district without modelled trips arrives with -1 here and ends with 1 in all its detail cells.
  if (F(4, 4, 4, 4, d) <= 0.0f) F(4, 4, 4, 4, d) = 1.0f;
  const float lo = F(4, 4, 4, 4, d) * band.lower, hi = F(4, 4, 4, 4, d) * band.upper;
  const auto out = [&](float f) { return lo > f || f > hi; };
  for (int p = 1; p <= 3; ++p)
    for (int t = 1; t <= 3; ++t)
      for (int a = 1; a <= 3; ++a)
        for (int o = 1; o <= 3; ++o) {
          float& f = F(p, t, a, o, d);
          if (!out(f)) continue;
          // f refers to the stored cell, so each try overwrites it, going from the total over o,
          // to p as well, then a, then t. With type 7 and an overall factor of 1.6 the band is 1.2
          // to 2.0: a cell of 2.3 takes the total over o if that is 1.9, and otherwise tries the
          // next. The total slots are not changed in this loop, so the visiting order of cells
          // does not matter.
          f = F(p, t, a, 4, d);
          if (!out(f)) continue;
          f = F(4, t, a, 4, d);
          if (!out(f)) continue;
          f = F(4, t, 4, 4, d);
          if (!out(f)) continue;
          f = F(4, 4, 4, 4, d);
        }
}

void district_factor_step(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  // The pass with ITER equal to NITER still gets here; it prints its tables but changes no
  // factors.
  if (c.APPLICATIONTYPE != 0 || mc.calib.ITER >= mc.calib.NITER + 1) return;
  LoadTables& L = mc.loads;
  if (!L.MODELG2G_DP || !L.MODELG2G_DA || !L.MODELG2G_DPT || !L.MODELG2G_DAT) return;
  const ScenarioStations& st = existing(mc);
  // The upper limit leaves room for the all-group total in slot hi + 1.
  const int hi = std::clamp<int>(st.HIIGRP, 0, sm::kStationGroups - 1);
  // The districts of the district file, whatever summary classes the report
  // tables use: the loadings index the group tables by the zones' districts.
  const int districts = std::clamp<int>(mc.inputs.zones.DISTRICTMAX, 0, sm::kGroupDistricts);
  const int prod = districts, attr = districts;
  // These sums must come first, because the goals comparison, the tables and the update all read
  // the total slots.
  sm::SUMG2G_DP(*L.MODELG2G_DP, *L.MODELG2G_DPT, static_cast<std::int16_t>(hi), static_cast<std::int16_t>(prod));
  sm::SUMG2G_DA(*L.MODELG2G_DA, *L.MODELG2G_DAT, static_cast<std::int16_t>(hi), static_cast<std::int16_t>(attr));

  // A reference, so the new value is at once what goal() and the tables see. Starting from 1, a
  // target of 1000 over 800 boardings gives 1.25.
  float& G = mc.stations.GLOBALFACT[0];
  const double boards = L.TOTALBOARDS(Scenario::Existing);
  // A regional factor that would become 0 (no target) keeps its value.
  if (boards > 1.0 && c.TARGETRIDERSHIP(Scenario::Existing) > 0) G = static_cast<float>(G * static_cast<double>(c.TARGETRIDERSHIP(Scenario::Existing)) / boards);
  GroupCalibrationState& gs = mc.calib.group;
  gs.GROUPGOALTOTAL = 0.0f;
  for (int g = 1; g <= hi; ++g)
    if (st.SURVEYGTOTAL[static_cast<std::size_t>(g)] > 0.0f) gs.GROUPGOALTOTAL += goal(mc, g);

  Side prod_side{"Production District - Station Group Results - Iteration",
                 "Estimated Adjusted Production Districts - iteration", L.MODELG2G_DP.get(), L.MODELG2G_DPT.get(),
                 &gs.DISTGFACTORP, prod, true};
  Side attr_side{"Attraction Districts-Station Group Results - Iteration",
                 "Estimated Adjusted Attraction Districts - iteration", L.MODELG2G_DA.get(), L.MODELG2G_DAT.get(),
                 &gs.DISTGFACTORA, attr, false};
  TextFile& out = mc.files.RESULTSREPORT;
  if (gs.GROUPGOALTOTAL > 0.0f) {
    results(mc, prod_side, false);
    results(mc, attr_side, true);
    note_goal_distance(mc);
  } else {
    for (const Side* s : {&prod_side, &attr_side}) {
      TABLEHEADER(out, mc.files.head, 1, 0, 1);
      out.line(std::string(s->title) + format_i(mc.calib.ITER, 5));
      out.line(" ");
      out.line("  - no stations with counts -");
      out.line(" ");
    }
  }
  if (mc.calib.ITER < mc.calib.NITER) {
    // One side per pass: attractions on odd passes, productions on even.
    update_side(mc, mc.calib.ITER % 2 == 0 ? prod_side : attr_side, factor_band(c.G4GTYPE));
  }
  // The regional factor served this step's goals and tables only.
  G = 1.0f;
}

}  // namespace tarvo::model
