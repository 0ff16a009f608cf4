/*
 * Turns the trip tables, calibration state and constants that the run has already filled into
 * fixed-width text in the results report; the model itself is left unchanged. row_of gathers a
 * district's goals, all-mode trips and modelled trips, and both the target table and the result
 * table print such rows and sum them. Ownership runs from 1 to 3 in the tables and from 0 to 2 in
 * the arrays. The constants tables number productions as side 2 and attractions as side 1. Tables
 * that are empty print as zeros.
 */
#include "model/calib/district_reports.h"

#include <algorithm>
#include <cstdint>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/calib/district_calibration.h"
#include "model/model_common.h"

namespace tarvo::model {
namespace {

using common::format_f;
using common::format_i;

District dist(int d) { return District{static_cast<std::int16_t>(d)}; }
Own own(int o) { return static_cast<Own>(o); }
Purpose purp(int p) { return static_cast<Purpose>(p); }

const char* kOwnHeading =
    "District        0-car     1-car     2+car       0-car     1-car     2+car       0-car     1-car     2+car       "
    "0-car  1-car  2+car     0-car     1-car     2+car   0-car  1-car  2+car ";

// Goals and all-mode trips of one row: [0] productions, [1] attractions, by ownership.
struct Row {
  // All three are indexed [side][ownership - 1] with productions at 0, which is not the side
  // number of the constants tables, where 2 is production and 1 is attraction.
  std::array<std::array<double, 3>, 2> goal{}, allmode{}, modelled{};
};

// The districts of the district file: the highest district of the existing
// scenario's zones.
int district_count(const MODELCOMMON& mc) {
  // Only the first city entry is looked at. Without a city the count stays 0, so the district
  // loops print no rows and district_name, which reads city[0] unchecked, is not called.
  int n = 0;
  if (!mc.inputs.zones.city.empty())
    for (const ZoneRecord& z : mc.inputs.zones.city[0].zones) n = std::max<int>(n, z.TAZDISTRICT);
  return std::min(n, kCalDistricts);
}

// The district's name in the 10 columns of the name field. (The summary
// classes' labels hold a production and an attraction label side by side,
// which for districts repeat the name.)
std::string district_name(const MODELCOMMON& mc, int d) {
  const auto& names = mc.inputs.zones.city[0].DISTRICTNAME[0];
  if (d < 1 || d > kDistrictOther) return std::string(10, ' ');
  return common::format_text(names[static_cast<std::size_t>(d)], 10);
}

// Gathers one district's figures. The goal is the SPEC trips plus the CTPP trips times the
// purpose's factor for that ownership: 40 SPEC trips, 200 CTPP trips and a factor of 1.1 give 40 +
// 220 = 260. Goals are read from the plane passed in and all-mode trips from the plane after it,
// so the callers' 1 and 3 take their all-mode trips from 2 and 4.
Row row_of(const MODELCOMMON& mc, int p, int d, int plane, const DistrictCalibrationState& st) {
  Row r;
  const InputTripTables& it = mc.choice.intrips;
  if (it.empty()) return r;
  for (int o = 1; o <= 3; ++o) {
    const auto oi = static_cast<std::size_t>(o - 1);
    const double f = st.USEFACTORREPORT[static_cast<std::size_t>(p - 1)][oi];
    r.goal[0][oi] = it.INTRIPDISTRICTPSPEC(purp(p), own(o), dist(d), plane) +
                    f * it.INTRIPDISTRICTPCTPP(purp(p), own(o), dist(d), plane);
    r.goal[1][oi] = it.INTRIPDISTRICTASPEC(purp(p), own(o), dist(d), plane) +
                    f * it.INTRIPDISTRICTACTPP(purp(p), own(o), dist(d), plane);
    r.allmode[0][oi] = it.INTRIPDISTRICTP(purp(p), own(o), dist(d), plane + 1);
    r.allmode[1][oi] = it.INTRIPDISTRICTA(purp(p), own(o), dist(d), plane + 1);
    // The modelled trips come from the calibration state whatever purpose or plane is passed, so
    // the state must still hold those of the purpose being reported.
    r.modelled[0][oi] = st.prod.modelled[oi][static_cast<std::size_t>(d - 1)];
    r.modelled[1][oi] = st.attr.modelled[oi][static_cast<std::size_t>(d - 1)];
  }
  return r;
}

std::string f3(const std::array<double, 3>& v, int w, int dd) {
  std::string s;
  for (double x : v) s += format_f(x, w, dd);
  return s;
}
std::string i3(const std::array<double, 3>& v) {
  std::string s;
  for (double x : v) s += format_i(static_cast<std::int64_t>(x), 10);
  return s;
}
double sum3(const std::array<double, 3>& v) { return v[0] + v[1] + v[2]; }
// Goal over all-mode trips by ownership; a cell without all-mode trips gives 0 instead of a
// division by zero.
std::array<double, 3> share(const std::array<double, 3>& g, const std::array<double, 3>& a) {
  std::array<double, 3> s{};
  for (std::size_t o = 0; o < 3; ++o) s[o] = a[o] > 0.0 ? g[o] / a[o] : 0.0;
  return s;
}

// One district's constants as a row of three. A production constant (side 2) is read with the
// second district index at 1, an attraction constant (side 1) with the first at 1, so the row
// shows a single cell of each district-to-district table. The whole tables of final constants are
// printed at the end of the report.
std::array<double, 3> constants_of(const Table<float, int, Purpose, Own, District, District>& K, int side, int p,
                                   int d) {
  std::array<double, 3> v{};
  if (K.empty()) return v;
  for (int o = 1; o <= 3; ++o)
    v[static_cast<std::size_t>(o - 1)] = side == 2 ? K(2, purp(p), own(o), dist(d), dist(1))
                                                   : K(1, purp(p), own(o), dist(1), dist(d));
  return v;
}

}  // namespace

void write_district_calibration_reports(MODELCOMMON& mc, Scenario k, Purpose pp) {
  TextFile& out = mc.files.RESULTSREPORT;
  if (!out.is_open()) return;
  const ControlSettings& c = mc.control;
  DistrictCalibrationState& st = mc.calib.district;
  const int p = number(pp);
  const std::string A(PURPNAME(pp));
  const auto& used = st.USEFACTORREPORT[static_cast<std::size_t>(p - 1)];
  const std::string factors = f3(used, 7, 3);
  const int nd = district_count(mc);
  int ncal = 0;
  for (int d = 1; d <= nd; ++d)
    for (int side = 1; side <= 2; ++side) {
      // A calibration district is the target that AGGREGATECALDIST gives on either side; a target
      // outside 1 to kCalDistricts leaves the district standing for itself. The highest number
      // sets how many calibration rows are printed: if districts 1 to 5 all go into 2 the count is
      // 2, but if district 5 has target 0 on one side it is 5.
      const int into = c.AGGREGATECALDIST(side, dist(d));
      ncal = std::max(ncal, into >= 1 && into <= kCalDistricts ? into : d);
    }
  ncal = std::min(ncal, kCalDistricts);
  (void)k;

  // Targets.
  out.line();
  out.line(" District-Level Calibration Targets " + A + "(adjustments by cars owned:" + factors + ")");
  out.line("                 Transit Production Goals        Transit Attraction Goals       All-Mode Est. Productions  "
           "     Production Share       All-Mode Est. Attractions     Attraction Share    ");
  out.line(kOwnHeading);
  const std::string rule = "===========  " + std::string(300, '=');
  out.line(rule.substr(0, 190));
  Row total;
  for (int part = 0; part < 2; ++part) {
    out.line(part == 0 ? "Original Districts" : "Calibration Districts");
    const int n = part == 0 ? nd : ncal;
    for (int d = 1; d <= n; ++d) {
      const Row r = row_of(mc, p, d, part == 0 ? 1 : 3, st);
      out.line(format_i(d, 3) + "  " + district_name(mc, d) + "  " + f3(r.goal[0], 10, 1) + "  " +
               f3(r.goal[1], 10, 1) + " " + "  " + f3(r.allmode[0], 10, 1) + "  " + f3(share(r.goal[0], r.allmode[0]), 7, 3) +
               "  " + f3(r.allmode[1], 10, 1) + "  " + f3(share(r.goal[1], r.allmode[1]), 7, 3));
      // Only the original districts are summed; adding the calibration rows as well would count
      // the regrouped trips a second time.
      if (part == 0)
        for (std::size_t s = 0; s < 2; ++s)
          for (std::size_t o = 0; o < 3; ++o) {
            total.goal[s][o] += r.goal[s][o];
            total.allmode[s][o] += r.allmode[s][o];
          }
    }
  }
  out.line(rule.substr(0, 190));
  // Each ownership subtotal is truncated on its own, while the total below truncates the sum, so
  // the two can differ: three cells of 10.6 print as 10, 10 and 10, but their total as 31.
  out.line("Subtotal" + std::string(3, ' ') + "  " + i3(total.goal[0]) + "  " + i3(total.goal[1]) + "  " +
           i3(total.allmode[0]) + std::string(26, ' ') + i3(total.allmode[1]));
  // The gaps put each total under the last ownership column of its group: 5 + 6 + 22 + 10
  // characters end in column 43, as do 8 + 3 + 2 + 30 on the subtotal line. The wider gap of 46
  // steps over the share columns.
  out.line("Total" + std::string(6, ' ') + std::string(22, ' ') + format_i(static_cast<std::int64_t>(sum3(total.goal[0])), 10) +
           std::string(22, ' ') + format_i(static_cast<std::int64_t>(sum3(total.goal[1])), 10) + std::string(22, ' ') +
           format_i(static_cast<std::int64_t>(sum3(total.allmode[0])), 10) + std::string(46, ' ') +
           format_i(static_cast<std::int64_t>(sum3(total.allmode[1])), 10));

  // Factors.
  const TargetFactors& tf = st.factors;
  out.line();
  out.line("Above inputs by district includes an overall factor that corrects region-wide estimated trips to control totals.");
  out.line("These factors are (with underlying target transit trips, Z2Z estimate of transit trips, CTPP estimated transit "
           "trips, and special transit trips) are as follows:");
  const char* labels[3] = {"  0-car:", "  1-car:", "  2-car:"};
  // In the brackets stand the target trips, the census trips, the census trips less the special
  // ones, and the special trips, so the last two add up to the second figure.
  for (std::size_t o = 0; o < 3; ++o)
    out.line(std::string(labels[o]) + format_f(used[o], 10, 4) + "(" + format_f(st.target_own_inputs[o], 10, 2) + "," +
             format_f(st.census_own[o], 10, 2) + "," + format_f(st.census_own[o] - st.special_own[o], 10, 2) + "," +
             format_f(st.special_own[o], 10, 2) + ")");
  (void)tf;

  // Results.
  out.line();
  out.line(" District-Level Calibration Results and Transit Constants for " + A + "(adjustments by cars owned:" + factors + ")");
  out.line(" Note: Final constants for districts with fewer than " + format_f(c.DISTRICTCONSTMINTRIP, 5, 1) +
           " trips use the average constant for districts with less than a " + format_f(c.DISTRICTCONSTLOWSHARE, 5, 3) +
           " share** and more than " + format_f(c.DISTRICTCONSTLOWTRIP, 5, 1) + " trips");
  out.line("       Low data constants are adjusted* by " + format_f(c.DISTRICTCONSTLOWSHFACP, 6, 2) + " for productions and " +
           format_f(c.DISTRICTCONSTLOWSHFACA, 6, 2) + " for attractions when applied to specific districts");
  out.line("       *adjusted in this context means multiplying positive constants and dividing negative constants by this "
           "factor to reduce transit trips");
  out.line("       ** this share may be overridden for specific ownership categories as follows");
  // An override counts only when it is positive; zero or less prints nothing, and the closing line
  // appears when none of the six is set.
  bool any = false;
  const char* carname[3] = {"O-car", "1-car", "2-car"};
  for (int side = 0; side < 2; ++side)
    for (int o = 1; o <= 3; ++o) {
      const double v = side == 0 ? c.DISTRICTCONSTLOWSHAREP(own(o)) : c.DISTRICTCONSTLOWSHAREA(own(o));
      if (v <= 0.0) continue;
      any = true;
      out.line(std::string("          ") + carname[o - 1] + (side == 0 ? " productions" : " attractions") +
               ", low share districts capped at " + format_f(v, 7, 3));
    }
  if (!any) out.line("          --No low share overrides--");
  auto triple = [](const std::string& head, const std::array<double, 3>& v) {
    return head + format_f(v[0], 10, 5) + ", 1-car=" + format_f(v[1], 10, 5) + ", 2+car=" + format_f(v[2], 10, 5);
  };
  std::array<double, 3> mn{}, mx{};
  for (int o = 1; o <= 3; ++o) {
    mn[static_cast<std::size_t>(o - 1)] = c.MINCONST(pp, own(o));
    mx[static_cast<std::size_t>(o - 1)] = c.MAXCONST(pp, own(o));
  }
  // LOWSHARECONST holds attractions at 0 and productions at 1, the reverse of the Row arrays.
  out.line(triple("  Average Low-Share Production Constants: 0-car=", st.LOWSHARECONST[1]));
  out.line(triple("  Average Low-Share Attraction Constants: 0-car=", st.LOWSHARECONST[0]));
  out.line(triple("  Minimum District Constants (P or A):    0-car=", mn));
  out.line(triple("  Maximum District Constants (P or A):    0-car=", mx));
  out.line("                 Transit Production Goals        Transit Attraction Goals       Transit Productions Modeled    "
           " Transit Attractions Modeled     -Raw-Production Constants--      -Raw Attraction Constants--       -Final "
           "Production Constants-     -Final Attraction Constants- ");
  out.line(kOwnHeading);
  out.line(rule.substr(0, 270));
  Row sums;
  for (int d = 1; d <= nd; ++d) {
    const Row r = row_of(mc, p, d, 1, st);
    out.line(format_i(d, 3) + "  " + district_name(mc, d) + "  " + f3(r.goal[0], 10, 1) + "  " + f3(r.goal[1], 10, 1) +
             "  " + f3(r.modelled[0], 10, 1) + "  " + f3(r.modelled[1], 10, 1) + " " +
             f3(constants_of(st.RAWDISTRICTCONST, 2, p, d), 11, 6) + " " + f3(constants_of(st.RAWDISTRICTCONST, 1, p, d), 11, 6) +
             " " + f3(constants_of(mc.choice.DISTRICTCONST, 2, p, d), 11, 6) + " " +
             f3(constants_of(mc.choice.DISTRICTCONST, 1, p, d), 11, 6));
    for (std::size_t s = 0; s < 2; ++s)
      for (std::size_t o = 0; o < 3; ++o) {
        sums.goal[s][o] += r.goal[s][o];
        sums.modelled[s][o] += r.modelled[s][o];
      }
  }
  out.line(rule.substr(0, 270));
  out.line("Subtotal" + std::string(2, ' ') + "  " + i3(sums.goal[0]) + "  " + i3(sums.goal[1]) + "  " +
           i3(sums.modelled[0]) + "  " + i3(sums.modelled[1]));
  std::string tot = "Total" + std::string(5, ' ');
  for (const auto* v : {&sums.goal[0], &sums.goal[1], &sums.modelled[0], &sums.modelled[1]})
    tot += std::string(22, ' ') + format_i(static_cast<std::int64_t>(sum3(*v)), 10);
  out.line(tot);

  // Averages of all constants by district, weighted by person trips.
  const auto& T = mc.choice.transit.CONSTANTSTATSTRANSIT;
  const auto& N = mc.choice.CONSTANTSTATSNONTRAN;
  // The statistics are sums already weighted by person trips, so dividing by the trips gives the
  // mean; without trips the result is 0.
  auto avg = [](double sum, double trips) { return trips > 0.0 ? sum / trips : 0.0; };
  // Here side 1 is the production district and 2 the attraction district, the opposite of the
  // constants tables' numbering.
  for (int side = 1; side <= 2; ++side)
    for (int o = 1; o <= 3; ++o) {
      out.line();
      out.line(std::string(side == 1 ? "Summary of All Constants (District and Mode/Path/Access) Averaged by Production District for "
                                     : "Summary of All Constants (District and Mode/Path/Access) Averaged by Attraction District for ") +
               A + " " + std::string(OWNNAME(own(o))));
      out.line(" -----Average Value Weighted by Person Trips------             Max Abs ");
      out.line(" =================================================   Person    Value-    Minimum   Maximum");
      out.line(std::string("District      Mode       Path             Access ") +
               "  Density    Access   Modal    PDISTcons ADISTcons    Trips    Density   Density   Density");
      out.line(std::string("==========  ======= ===================== ====== ") +
               " ========= ========= ========= ========= ========= ========== ========= ========= =========");
      for (int d = 1; d <= nd; ++d) {
        auto n = [&](int stat) { return N.empty() ? 0.0 : N(stat, pp, own(o), side, dist(d)); };
        // Statistic 8 is the person trips that weight the averages of both the auto and the walk
        // line; 9 and 10 are the maxima of those lines and are printed undivided.
        const double nt = n(8);
        out.line(format_i(d, 3) + "  " + common::format_a(district_name(mc, d), 5) + "  " + " Auto  " +
                 std::string(30, ' ') + format_f(avg(n(1), nt), 10, 2) + std::string(10, ' ') +
                 format_f(avg(n(2), nt), 10, 2) + std::string(20, ' ') + format_f(nt, 10, 2) + format_f(n(9), 10, 2));
        for (int path = 1; path <= 3; ++path)
          for (int acc = 1; acc <= 3; ++acc) {
            auto t = [&](int stat) {
              return T.empty() ? 0.0 : T(stat, pp, static_cast<Path>(path), static_cast<Access>(acc), own(o), dist(d));
            };
            // Transit keeps its own trips in statistic 6: 1 to 5 are sums to be divided by it,
            // while 7 to 9 are extremes, printed as they stand.
            const double tt = t(6);
            std::string line = std::string(12, ' ') + "Transit" + "  " +
                               common::format_a(PATHNAME(static_cast<Path>(path)), 19) + "   " +
                               common::format_a(ACCNAME(static_cast<Access>(acc)), 3) + "   ";
            for (int stat = 1; stat <= 5; ++stat) line += format_f(avg(t(stat), tt), 10, 2);
            line += format_f(tt, 10, 2);
            for (int stat = 7; stat <= 9; ++stat) line += format_f(t(stat), 10, 2);
            out.line(line);
          }
        std::string walk = std::string(12, ' ') + " Walk  " + std::string(30, ' ');
        // The order follows the heading and not the statistic numbers: density 3, access 5, modal
        // 4, then the production and attraction district constants 6 and 7.
        for (int stat : {3, 5, 4, 6, 7}) walk += format_f(avg(n(stat), nt), 10, 2);
        walk += format_f(nt, 10, 2) + format_f(n(10), 10, 2);
        out.line(walk);
      }
    }

  // District-to-district constants.
  for (int side = 2; side >= 1; --side)
    for (int o = 1; o <= 3; ++o) {
      out.line();
      out.line(std::string(side == 2 ? "District-District Production Constants for " : "District-District Attraction Constants for ") +
               A + " " + std::string(OWNNAME(own(o))));
      std::string h = "District     ", r = "===========  ", num = "             ";
      for (int d = 1; d <= nd; ++d) {
        h += common::format_a(district_name(mc, d), 7);
        r += "=======";
        num += format_i(d, 5) + "  ";
      }
      out.line(h);
      out.line(r);
      out.line(num);
      // The row is the first district index and the column the second, for both sides. An empty
      // constants table still prints a full grid of zeros.
      for (int i = 1; i <= nd; ++i) {
        std::string line = format_i(i, 3) + "  " + district_name(mc, i);
        for (int j = 1; j <= nd; ++j)
          line += format_f(mc.choice.DISTRICTCONST.empty() ? 0.0f : mc.choice.DISTRICTCONST(side, pp, own(o), dist(i), dist(j)), 7, 2);
        out.line(line);
      }
    }
}

}  // namespace tarvo::model
