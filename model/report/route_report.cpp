/*
 * Prints the route section of the report: boardings by zone access, by station group and by route
 * access, operating statistics by period, and route-to-route transfers. write_route_section prints
 * the section header, sets up a RouteReport with the route and scenario limits, adds up the route
 * counts and then calls the print methods in order. The methods share the report, the tables and
 * total_count, which has to be filled first. Column widths are fixed by hand in both headings and
 * rows, so the two must change together.
 */
#include "model/report/route_report.h"

#include <cmath>
#include <vector>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/report/table_layout.h"

namespace tarvo::model {
namespace report {

// True when the trip and the window share at least one moment, both ends included. The three cases
// are a trip that ends inside, one that begins inside and one that spans the whole window. For 300
// to 555, a trip from 280 to 300 counts, as does one from 290 to 560, but one from 560 to 600 does
// not.
bool trip_in_window(double begin, double end, double wb, double we) {
  return (end >= wb && end <= we) || (begin >= wb && begin <= we) || (begin < wb && end > we);
}

namespace {

using common::format_f;
using common::format_i;
using common::pad;

// The cast is needed because brace initialization refuses to narrow an int to 16 bits.
Scenario sc(int s) { return Scenario{static_cast<std::int16_t>(s)}; }
Access ac(int a) { return Access{static_cast<std::int16_t>(a)}; }

// The order is that of the access indexes, 1 to 4 here and 1 to 5 in kAcc2, where transfers come
// fourth and the total moves to fifth.
constexpr std::array<std::string_view, 4> kAcc{"WLK", "KNR", "PNR", "ALL"};
constexpr std::array<std::string_view, 5> kAcc2{"WLK", "KNR", "PNR", "XFR", "ALL"};

// Route boardings: the value plus 0.49, truncated.
std::string n10(double v) {
  // 2.5 becomes 2.99 and prints as 2, while 2.6 becomes 3.09 and prints as 3: an exact half goes
  // down.
  const double t = std::trunc(v + 0.49);
  // Tested before the conversion, since an infinite, undefined or huge value has no valid integer
  // form; such a value prints as asterisks.
  if (!std::isfinite(t) || std::abs(t) > 2147483647.0) return std::string(10, '*');
  return format_i(static_cast<std::int64_t>(t), 10);
}
// Unlike n10 this drops the fraction: 2.9 prints as 2 here and as 3 in a boardings column.
std::string trunc_i(double v, int w) {
  const double t = std::trunc(v);
  if (!std::isfinite(t) || std::abs(t) > 2147483647.0) return std::string(static_cast<std::size_t>(w), '*');
  return format_i(static_cast<std::int64_t>(t), w);
}

// The members are references and limits for one printing run, so the object must not outlive mc.
// It is filled by position in write_route_section, which makes the order of the members part of
// its interface.
struct RouteReport {
  MODELCOMMON& mc;
  TextFile& out;
  const LoadTables& L;
  const RouteInputs& routes;
  int nroutes;
  int ncity;
  // Starts at zero and is summed by write_route_section; the Total lines print it as it stands.
  double total_count = 0.0;

  std::string city(int s) const { return pad(mc.control.CITYNAME(Scenario{static_cast<std::int16_t>(s)}), 40); }
  // r counts from 1. The key takes 25 columns and the name the other 30 of the 55, the width of
  // the heading rule over the label.
  std::string label(int r) const {
    const RouteKey& k = routes.routes[static_cast<std::size_t>(r - 1)];
    return pad(pad(k.ROUTE_KEY, 25) + common::trim(k.ROUTE_NAME), 55);
  }
  double count(int r) const { return routes.routes[static_cast<std::size_t>(r - 1)].ROUTE_COUNT; }
  // The first table after the section header starts the numbering with 1 and -1, later ones
  // continue it with 0 and 1, the same pairs as in the sub-mode section.
  void header(bool first) const {
    TABLEHEADER(out, mc.files.head, 1, first ? 1 : 0, first ? -1 : 1);
  }
  // Four 10-column figures for each scenario of the run, so a run with two scenarios gives 8 of
  // the 12 columns under the headings.
  std::string access4(const std::function<double(Scenario, Access)>& v) const {
    std::string s;
    for (int k = 1; k <= ncity; ++k)
      for (int a = 1; a <= 4; ++a) s += n10(v(Scenario{static_cast<std::int16_t>(k)}, Access{static_cast<std::int16_t>(a)}));
    return s;
  }
  // skip is the width of the label and count columns before the first scenario. The rule must be
  // as long as width: 39 is four 10-column cells less the leading blank, and 32 is 7 + 13 + 13
  // less one.
  void city_heads(int skip, std::size_t width, std::string_view rule) const {
    std::string l(static_cast<std::size_t>(skip), ' '), u(static_cast<std::size_t>(skip), ' ');
    for (int s = 1; s <= kMaxScenarios; ++s) {
      l += " " + city(s).substr(0, width);
      u += " " + std::string(rule);
    }
    out.line(l);
    out.line(u);
  }
  void access_heads(std::string lead, std::string rule_lead, int cells, bool five) const {
    lead = common::format_text(lead, 64);
    rule_lead = common::format_text(rule_lead, 64);
    for (int k = 0; k < cells; ++k) {
      const auto& names = five ? std::vector<std::string_view>(kAcc2.begin(), kAcc2.end())
                               : std::vector<std::string_view>(kAcc.begin(), kAcc.end());
      // A blank, three spaces, a three-letter name and three spaces make 10 columns, the width of
      // an n10 figure. The remainder starts the names again for each scenario.
      lead += " " + std::string("   ") + std::string(names[static_cast<std::size_t>(k) % names.size()]) + "   ";
      rule_lead += " =========";
    }
    out.line(lead);
    out.line(rule_lead);
  }
  void titles(std::string_view a, std::string_view b) const {
    out.line(a);
    out.line(b);
    out.line("Total Transit Trips");
  }

  void by_access() {
    // Passing true makes this the first table of the section, so by_access has to be the first
    // method called.
    header(true);
    titles("***** AVG WEEKDAY ROUTE UTILIZATION ZONE BY (PRODUCTION-END) ACCESS TYPE ************",
           "Comparison of Route Boardings by Scenario and Zone (Production-End) Mode-of-Access");
    city_heads(64, 39, "=======================================");
    access_heads("Route_ID                 --Route Name                    Count  ",
                 "======================================================= ========", 12, false);
    for (int r = 1; r <= nroutes; ++r)
      out.line(label(r) + trunc_i(count(r), 9) + access4([&](Scenario s, Access a) {
                 return value_in(L.MODELBYROUTE, s, a, Route(r));
               }));
    out.line(pad("Total     ", 25) + std::string(30, ' ') + trunc_i(total_count, 9) +
             access4([&](Scenario s, Access a) { return value_in(L.SUMMODELBYROUTE, s, a); }));
  }

  void by_group() {
    out.line();
    header(false);
    titles("***** AVG WEEKDAY ROUTE UTILIZATION DETAIL BY GROUP AND (PRODUCTION-END) ACCESS TYPE ************",
           "Comparison of Route Boardings by Scenario and Zone (Production-End) Mode-of-Access");
    city_heads(64, 39, "=======================================");
    access_heads("Route_ID                 --Route Name and group           Count  ",
                 "======================================================= =========", 12, false);
    const ScenarioStations& build = mc.inputs.stations.city[2];
    // The build scenario supplies the group range and names for all scenarios. The range goes one
    // past its highest group, and group_row clamps the name index so that the lookup stays inside
    // the name array.
    const int lo = build.LOIGRP, hi = build.HIIGRP + 1;
    const auto group_row = [&](int g, const std::function<double(Scenario, Access)>& v) {
      // 27 blanks, a 3-digit group, a dash, a 6-character name and 27 blanks make 64 columns,
      // where the access figures begin.
      out.line(std::string(27, ' ') + format_i(g, 3) + "-" + pad(build.GROUPNAME[static_cast<std::size_t>(std::clamp(g, 0, kStationGroupSlots))], 6) +
               std::string(27, ' ') + access4(v));
    };
    for (int r = 1; r <= nroutes; ++r) {
      out.line(label(r) + trunc_i(count(r), 9));
      for (int g = lo; g <= hi; ++g) {
        // Only a test for an empty group. It includes the fourth access class, which is itself a
        // total, so it is not a boardings figure. A group with trips in just one scenario is still
        // printed for all of them.
        double sum = 0.0;
        for (int s = 1; s <= kMaxScenarios; ++s)
          for (int a = 1; a <= 4; ++a)
            sum += value_in(L.MODELBYROUTEGRP, sc(s), ac(a), Route(r), StationGroup(g));
        if (sum > 0.0)
          group_row(g, [&](Scenario s, Access a) { return value_in(L.MODELBYROUTEGRP, s, a, Route(r), StationGroup(g)); });
      }
      out.line(std::string(27, ' ') + "All Groups" + std::string(27, ' ') +
               access4([&](Scenario s, Access a) { return value_in(L.MODELBYROUTE, s, a, Route(r)); }));
    }
    out.line("Total     ");
    for (int g = lo; g <= hi; ++g) {
      double sum = 0.0;
      for (int s = 1; s <= kMaxScenarios; ++s)
        for (int a = 1; a <= 4; ++a) sum += value_in(L.SUMMODELBYROUTEGRP, sc(s), ac(a), StationGroup(g));
      if (sum > 0.0)
        group_row(g, [&](Scenario s, Access a) { return value_in(L.SUMMODELBYROUTEGRP, s, a, StationGroup(g)); });
    }
    out.line(std::string(27, ' ') + "All Groups" + std::string(18, ' ') + trunc_i(total_count, 9) +
             access4([&](Scenario s, Access a) { return value_in(L.SUMMODELBYROUTE, s, a); }));
    out.line();
  }

  void operating_statistics() {
    // trips, miles, hours by scenario, period and route (slot 0: the sums).
    std::vector<std::array<std::array<std::array<double, 3>, kPeriods>, kMaxScenarios>> st(
        static_cast<std::size_t>(nroutes) + 1);
    // Minutes after midnight, matching the period titles below: 300 to 555 is 5:00 to 9:15 and 600
    // to 855 is 10:00 to 14:15. Both arrays are indexed by p - 1, so a further period needs an
    // entry in each.
    static constexpr double kBegin[2] = {300, 600}, kEnd[2] = {555, 855};
    for (int s = 1; s <= kMaxScenarios; ++s)
      for (int p = 1; p <= kPeriods; ++p)
        for (const TripEntry& e : mc.inputs.list(s).trips[static_cast<std::size_t>(list_field(1, p) - 1)]) {
          // Written as a negated test so that an undefined mileage is skipped as well as a zero or
          // negative one.
          if (!(e.TRIP_MILEAGE > 0.0f)) continue;
          if (!trip_in_window(e.TRIP_BEGINTIME, e.TRIP_ENDTIME, kBegin[p - 1], kEnd[p - 1])) continue;
          const int r = routes.find_route(e.TRIP_ROUTEID);
          // A trip on an unknown route, or on one past the printed range, is left out of the Total
          // row too, so that row agrees with the routes listed.
          if (r < 1 || r > nroutes) continue;
          // Each trip goes to its route's slot and to slot 0 in one step, which lets the Total row
          // print like any other row.
          for (std::size_t at : {static_cast<std::size_t>(r), std::size_t{0}}) {
            auto& v = st[at][static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(p - 1)];
            v[0] += 1.0;
            v[1] += e.TRIP_MILEAGE;
            // Minutes to hours: a trip from 450 to 495 adds 0.75. A trip that only partly overlaps
            // the window still adds its full time and mileage.
            v[2] += (static_cast<double>(e.TRIP_ENDTIME) - e.TRIP_BEGINTIME) / 60.0;
          }
        }
    for (int p = 1; p <= kPeriods; ++p) {
      header(false);
      out.line(p == 1 ? "***** PEAK TRIPS, MILES AND HOURS BY ROUTE ************"
                      : "***** OFF-PEAK TRIPS, MILES AND HOURS BY ROUTE ************");
      out.line("Comparison of Weekday Operating Statistics by Scenario");
      out.line(p == 1 ? "PEAK=any trip serving one or more stops between 5:00 am and 9:15 am"
                      : "OFF-PEAK=any trip serving one or more stops between 10:00 am and 2:15 pm");
      out.line();
      city_heads(55, 32, "================================");
      std::string h = pad("Route_ID                 --Route Name", 55), u(55, '=');
      for (int s = 1; s <= kMaxScenarios; ++s) {
        h += " #Trips     Miles        Hours   ";
        u += " ====== ============ ============";
      }
      out.line(h);
      out.line(u);
      const auto row = [&](std::string lead, std::size_t at) {
        // All scenario columns are printed, with zeros where no trip was added. Each takes 7 + 13
        // + 13 = 33 columns, as in the heading.
        for (int s = 1; s <= kMaxScenarios; ++s) {
          const auto& v = st[at][static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(p - 1)];
          lead += trunc_i(v[0], 7) + format_f(v[1], 13, 2) + format_f(v[2], 13, 2);
        }
        out.line(lead);
      };
      for (int r = 1; r <= nroutes; ++r) row(label(r), static_cast<std::size_t>(r));
      row(pad("Total", 55), 0);
    }
  }

  void by_route_access() {
    header(false);
    titles("***** AVG WEEKDAY ROUTE UTILIZATION BY ROUTE ACCESS TYPE************",
           "Comparison of Route Boardings by Scenario by Route-Specific Mode-of-Access");
    std::string l(64, ' '), u(64, ' ');
    for (int s = 1; s <= kMaxScenarios; ++s) l += " " + city(s) + std::string(10, ' ');
    l += " Project Trips                                    ";
    for (int k = 0; k < 4; ++k) u += " =================================================";
    out.line(l);
    out.line(u);
    // 20 cells: five access classes for three scenarios and for the project.
    access_heads("Route_ID                 --Route Name                    Count  ",
                 "======================================================= ========", 20, true);
    // Scenario 0 stands for the project here, so one function serves both kinds of column; a
    // function passed in must treat s == 0 separately, because the project tables have no scenario
    // index.
    const auto values = [&](const std::function<double(int s, int k)>& v) {
      std::string x;
      for (int s = 1; s <= ncity; ++s)
        for (int k = 1; k <= 5; ++k) x += n10(v(s, k));
      for (int k = 1; k <= 5; ++k) x += n10(v(0, k));
      return x;
    };
    for (int r = 1; r <= nroutes; ++r)
      out.line(label(r) + trunc_i(count(r), 9) + values([&](int s, int k) {
                 return s == 0 ? value_in(L.PROJECTBYROUTE2, k, Route(r)) : value_in(L.MODELBYROUTE2, sc(s), k, Route(r));
               }));
    out.line(pad("Total     ", 25) + std::string(30, ' ') + trunc_i(total_count, 9) + values([&](int s, int k) {
               return s == 0 ? L.SUMPROJECTBYROUTE2(k) : value_in(L.SUMMODELBYROUTE2, sc(s), k);
             }));
  }

  void transfers() {
    out.line();
    header(false);
    titles("***** AVG WEEKDAY ROUTE-TO-ROUTE TRANSFERS ************",
           "Comparison of Route-to-Route Transfers by Scenario");
    std::string a(55, ' '), b(55, ' '), c = "to--Route_ID               --Route Name                ",
                d(55, '=');
    for (int s = 1; s <= kMaxScenarios; ++s) {
      a += " " + std::string(26, ' ') + city(s);
      b += " | " + std::string(65, '=');
      c += " | from--Route_ID               --Route Name               Transfers";
      d += " | ======================================================= =========";
    }
    for (const std::string& l : {a, b, c, d}) out.line(l);
    const std::string blank(55, ' ');
    for (int r = 1; r <= nroutes; ++r) {
      // Each scenario collects its own list of routes that feed route r, so the lists differ in
      // length and the same line can show a different route in each scenario.
      std::array<std::vector<std::pair<int, double>>, kMaxScenarios> list;
      std::array<double, kMaxScenarios> sum{};
      std::size_t n = 0;
      for (int s = 1; s <= ncity; ++s) {
        auto& v = list[static_cast<std::size_t>(s - 1)];
        for (int f = 1; f <= nroutes; ++f) {
          const double x = value_in(L.RTE2RTETRIPS, sc(s), Route(f), Route(r));
          // nroutes is already held to kMaxRoutes, so the size test does not cut a list short.
          if (x > 0.0 && v.size() < static_cast<std::size_t>(kMaxRoutes)) {
            v.emplace_back(f, x);
            sum[static_cast<std::size_t>(s - 1)] += x;
          }
        }
        // The longest list sets the number of lines: with 2, 5 and 3 feeding routes, five lines
        // are printed, and scenario 1 shows a blank label and 0 from the third on.
        n = std::max(n, v.size());
      }
      for (std::size_t i = 0; i < n; ++i) {
        std::string l = i == 0 ? label(r) : blank;
        for (int s = 1; s <= kMaxScenarios; ++s) {
          const auto& v = list[static_cast<std::size_t>(s - 1)];
          if (i < v.size()) l += " | " + label(v[i].first) + trunc_i(v[i].second, 10);
          else l += " | " + blank + trunc_i(0, 10);
        }
        out.line(l);
      }
      // Printed even when nothing transfers to the route; there are then no lines above it, and
      // this one carries no route label.
      std::string l = blank;
      // The sum is truncated after adding, so it can exceed the figures shown: two transfers of
      // 0.6 each print as 0, and their total as 1.
      for (int s = 1; s <= kMaxScenarios; ++s) l += " | " + pad("Total transfers", 55) + trunc_i(sum[static_cast<std::size_t>(s - 1)], 10);
      out.line(l);
    }
    std::string total = pad("Total     ", 25) + std::string(30, ' ') + trunc_i(total_count, 9);
    for (int s = 1; s <= ncity; ++s)
      for (int k = 1; k <= 5; ++k) total += n10(value_in(L.SUMMODELBYROUTE2, sc(s), k));
    out.line(total);
  }
};

}  // namespace
}  // namespace report

void write_route_section(MODELCOMMON& mc) {
  using namespace report;
  SECTIONHEADER(mc.files.RESULTSREPORT, mc.files.head, 1,
                "COMPARISON OF EXISTING, NO-BUILD AND BUILD ROUTE BOARDINGS BY MODE OF ACCESS");
  // The minimum is taken in 64 bits before the cast to int. Routes past kMaxRoutes are left out of
  // the tables and of total_count, and a negative scenario count becomes zero.
  RouteReport r{mc, mc.files.RESULTSREPORT, mc.loads, mc.inputs.routes,
                static_cast<int>(std::min<std::int64_t>(mc.inputs.routes.NROUTEKEY(), kMaxRoutes)),
                std::clamp(mc.control.NCITY, 0, kMaxScenarios)};
  for (int k = 1; k <= r.nroutes; ++k) r.total_count += r.count(k);
  r.by_access();
  r.by_group();
  r.operating_statistics();
  r.by_route_access();
  r.transfers();
}

}  // namespace tarvo::model
