/*
 * Adjusts the station-group boardings matrix to the boarding targets and counts, and prints its
 * tables. station_group_step is the driver and acts only in the last calibration pass (ITER equal
 * to NITER) and the application pass after it. It scales layer 1 of MODELG2G by the regional
 * factor, copies it to layer 2, balances, refreshes the totals and then reports scenario by
 * scenario, with the group-for-group balancing run inside that report. Warnings gather in
 * mc.calib.group.warnings and are printed under the heading of scenario 1 in the application pass,
 * so whatever adds one must run before the report loop.
 */
#include "model/calib/station_groups.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/inputs/work_arrays.h"
#include "model/model_common.h"
#include "model/report/headers.h"
#include "model/report/report_sections.h"
#include "model/report/station_tables.h"
#include "model/report/table_layout.h"
#include "model/summaries/station_group_balance.h"

namespace tarvo::model {
namespace {

namespace sm = summaries;
using common::format_f;
using common::format_i;

constexpr int kBalanceRounds = 6;
// Widths of a line of the results report's pages and of a message's text in
// the message list.
constexpr std::size_t kReportWidth = 129;
constexpr std::size_t kMessageWidth = 112;
// How far the calibrated year may end from a target it was given.
constexpr double kTargetTolerance = 0.05;
// Car classes as the calibration's notes name them.
constexpr std::array<const char*, 3> kOwnLabel{"0-car", "1-car", "2+car"};

Scenario scen(int s) { return Scenario{static_cast<std::int16_t>(s)}; }

// Scenario numbers run from 1 here while the vectors start at 0, so s must lie between 1 and the
// number of city entries.
const ScenarioStations& city(const MODELCOMMON& mc, int s) {
  return mc.inputs.stations.city[static_cast<std::size_t>(s - 1)];
}

// Rows (origin groups) and columns (destination groups) are tested separately, so a scenario can
// have one range set while the other keeps its default. Scenarios above NCITY also keep the
// defaults.
sm::StationGroupRanges group_ranges(const MODELCOMMON& mc) {
  sm::StationGroupRanges g;
  for (int s = 1; s <= mc.control.NCITY && s <= sm::kScenarios; ++s) {
    // A scenario without stations or without groups has an empty block.
    const ScenarioStations& c = city(mc, s);
    if (c.LOIGRP >= 1 && c.LOIGRP <= c.HIIGRP) {
      g.LOIGRP(s) = c.LOIGRP;
      g.HIIGRP(s) = c.HIIGRP;
    }
    if (c.LOJGRP >= 1 && c.LOJGRP <= c.HIJGRP) {
      g.LOJGRP(s) = c.LOJGRP;
      g.HIJGRP(s) = c.HIJGRP;
    }
  }
  return g;
}

// Group totals are read from index 1, so slot 0 of SURVEYGTOTAL is not used. Scenarios above NCITY
// keep the initial values of the result.
sm::ScenarioGroupTotals survey_group_totals(const MODELCOMMON& mc) {
  sm::ScenarioGroupTotals t;
  for (int s = 1; s <= mc.control.NCITY && s <= sm::kScenarios; ++s)
    for (int g = 1; g <= sm::kStationGroups; ++g) t(s, g) = city(mc, s).SURVEYGTOTAL[static_cast<std::size_t>(g)];
  return t;
}

double target_boards(const MODELCOMMON& mc, int s) { return static_cast<double>(mc.control.TARGETRIDERSHIP(scen(s))); }
// Returns a reference into mc.stations, so the multiplication in station_group_step persists and
// carries over to the application pass.
float& global_factor(MODELCOMMON& mc, int s) { return mc.stations.GLOBALFACT[static_cast<std::size_t>(s - 1)]; }

TextFile& results(MODELCOMMON& mc) { return mc.files.RESULTSREPORT; }
void new_table(MODELCOMMON& mc) { TABLEHEADER(results(mc), mc.files.head, 1, 0, 1); }

std::string scenario_line(const MODELCOMMON& mc, int s) {
  return "Scenario" + format_i(s, 3) + ": " + common::pad(mc.control.CITYNAME(scen(s)), 30);
}

// The 12 leading blanks match the width of row_label, which is 4 digits, a dash, 6 characters and
// a colon. A name cell takes 7 characters, or 8 in a wide table, to stand under the column
// numbers.
void group_names(TextFile& out, const MODELCOMMON& mc, const sm::StationGroupRanges& g, int s, bool wide) {
  std::string names(12, ' ');
  for (int j = g.LOJGRP(s); j <= g.HIJGRP(s); ++j)
    names += (wide ? "  " : " ") + common::pad(city(mc, s).GROUPNAME[static_cast<std::size_t>(j)], 6);
  out.line(names);
}

// Its cells must stay as wide as those of group_names: a blank plus 6 signs, or plus 7 when wide.
// extra_columns lengthens the rule past the last group column.
void underline(TextFile& out, const sm::StationGroupRanges& g, int s, bool wide, int extra_columns) {
  const std::string cell = " " + std::string(wide ? 7 : 6, '=');
  std::string rule = "============";
  for (int j = g.LOJGRP(s); j <= g.HIJGRP(s) + extra_columns; ++j) rule += cell;
  out.line(rule);
}

// Rows past the last group are the extra rows, in the order Total, GOAL, Count. With HIIGRP 12,
// row 13 picks index 0 and reads "Total", and row 15 reads "Count". A row beyond HIIGRP + 3 would
// index past the label array.
std::string row_label(const MODELCOMMON& mc, const sm::StationGroupRanges& g, int s, int i) {
  static constexpr std::array<std::string_view, 3> extra{"Total", "GOAL", "Count"};
  if (i > g.HIIGRP(s)) return common::pad(extra[static_cast<std::size_t>(i - g.HIIGRP(s) - 1)], 11) + ":";
  return format_i(i, 4) + "-" + common::pad(city(mc, s).GROUPNAME[static_cast<std::size_t>(i)], 6) + ":";
}

// The boardings matrix of one layer: row groups with their extra rows, the
// given columns (group columns then extra slots).
void boardings_matrix(MODELCOMMON& mc, const sm::StationGroupRanges& g, int s, int layer, bool all_extras,
                      bool dash_empty, const std::vector<int>& extra_cols, std::string_view caption) {
  TextFile& out = results(mc);
  const sm::StationGroupMatrix& M = mc.loads.MODELG2G;
  const int hii = g.HIIGRP(s), hij = g.HIJGRP(s);
  // The grand total sits one past the last row and column. Above 9,999,999 it needs eight digits,
  // so the numbers, names, rules and values of the whole table widen together from 7 to 8
  // characters.
  const bool wide = M(s, layer, hii + 1, hij + 1) > 9999999.0f;
  const int w = wide ? 8 : 7;
  out.line(std::string(16, ' ') + "Destination Group-------------------------------------");
  std::string numbers = "Origin Group";
  for (int j = g.LOJGRP(s); j <= hij; ++j) numbers += format_i(j, w);
  out.line(numbers + std::string(caption));
  group_names(out, mc, g, s, wide);
  const std::string cell_rule = " " + std::string(static_cast<std::size_t>(w - 1), '=');
  std::string rule = "============";
  for (int j = g.LOJGRP(s); j <= hij; ++j) rule += cell_rule;
  for (std::size_t k = 0; k < extra_cols.size(); ++k) rule += cell_rule;
  out.line(rule);
  // The Total row is printed in either case; GOAL and Count follow only when all_extras is set.
  const int last_row = all_extras ? hii + 3 : hii + 1;
  for (int i = g.LOIGRP(s); i <= last_row; ++i) {
    std::string line = row_label(mc, g, s, i);
    // The dash strings are 8 and 7 characters long, the same as w, so an empty cell keeps the
    // columns aligned. Without dash_empty a zero is printed as a number.
    const auto value = [&](int j) {
      const float v = M(s, layer, i, j);
      if (dash_empty && v <= 0.0f) return std::string(wide ? "      - " : "     - ");
      return report::nint_field(v, w);
    };
    for (int j = g.LOJGRP(s); j <= hij; ++j) line += value(j);
    for (int j : extra_cols) line += value(j);
    out.line(line);
  }
}

// The two-way factors of the balanced against the modelled trips.
void factor_matrix(MODELCOMMON& mc, const sm::StationGroupRanges& g, int s) {
  TextFile& out = results(mc);
  const sm::StationGroupMatrix& M = mc.loads.MODELG2G;
  new_table(mc);
  out.line("Station Group Boarding Factor for Application to Later Iterations");
  out.line(std::string(16, ' ') + "Destination Group-------------------------------------");
  std::string numbers = "Origin Group";
  for (int j = g.LOJGRP(s); j <= g.HIJGRP(s); ++j) numbers += format_i(j, 7);
  out.line(numbers);
  group_names(out, mc, g, s, false);
  underline(out, g, s, false, 0);
  const int n = M.groups();
  // Reads 0 outside the matrix's group slots. It serves the transposed cell too, where the row
  // index is a destination group.
  const auto at = [&](int layer, int i, int j) { return i <= n && j <= n ? M(s, layer, i, j) : 0.0f; };
  for (int i = g.LOIGRP(s); i <= g.HIIGRP(s); ++i) {
    std::string line = row_label(mc, g, s, i);
    for (int j = g.LOJGRP(s); j <= g.HIJGRP(s); ++j) {
      // The dash depends on this direction alone: a cell without modelled trips shows it even when
      // the opposite direction has some.
      if (!(M(s, 1, i, j) > 0.0f)) {
        line += "      -";
        continue;
      }
      // Both directions are pooled, so a pair has the same factor whichever way round it is read.
      // Modelled trips of 80 and 20 with balanced trips of 120 and 30 give 150 / 100, printed as
      // 1.50.
      const float d = at(1, i, j) + at(1, j, i);
      line += factor_field(d != 0.0f ? (at(2, i, j) + at(2, j, i)) / d : 0.0f);
    }
    out.line(line);
  }
}

void unmatched_stops(MODELCOMMON& mc) {
  TextFile& out = results(mc);
  const std::vector<std::string>& list = mc.inputs.survey.STATNOTFOUNDSTAT;
  new_table(mc);
  out.line("Listing of Stop_ids not found in station file");
  out.line(" ");
  if (list.empty()) {
    out.line("Note: All GTFS stations found in station input ");
  } else {
    out.line("WARNING:" + format_i(static_cast<std::int64_t>(list.size()), 5) +
             " GTFS station(s) were missing from station input ");
    out.line(" Note the scenario shows the first scenario with the missing stop_id, where 1=existing, 2=no-build, and "
             "3=build");
    for (std::size_t i = 0; i < list.size(); ++i) {
      // An entry is one character for the scenario followed by the stop id. Padding to 26
      // characters guarantees that both substr calls find their range, even for a short or empty
      // entry: "2ABC" prints scenario 2 and id ABC.
      const std::string e = common::pad(list[i], 26);
      out.line(format_i(static_cast<std::int64_t>(i + 1), 5) + ": scenario=" + e.substr(0, 1) +
               ", GTFS Station_ID=" + e.substr(1, 25));
    }
  }
  out.line(" ");
}

// Scenario 1 has to be the first one reported in the application pass, because its heading opens
// the summary section and prints the gathered warnings. Later scenarios, and the calibration pass,
// only start a new table.
void scenario_heading(MODELCOMMON& mc, int s, bool calibration_pass) {
  TextFile& out = results(mc);
  if (calibration_pass) {
    new_table(mc);
    out.line("Station Group Boardings Prior to Adjustment");
  } else {
    if (s == 1) {
      SECTIONHEADER(out, mc.files.head, 1, "SUMMARY OF STATION GROUP CALIBRATION RESULTS");
      TABLEHEADER(out, mc.files.head, 1, 1, -1);
      // The same warnings already went to the message list; here they are wrapped afresh to the
      // width of the report, with continuation lines indented by ten blanks to stand under the
      // text.
      for (const CalibrationWarning& w : mc.calib.group.warnings)
        for (const std::string& line : warning_lines(w, " WARNING: ", std::string(10, ' '), kReportWidth))
          out.line(line);
      if (!mc.calib.group.warnings.empty()) out.line(" ");
    } else {
      new_table(mc);
    }
    out.line("Station Group Boardings After Adjustment");
  }
  out.line(scenario_line(mc, s));
  const auto figure = [&](std::string_view label, double v) { out.line(common::pad(label, 32) + format_f(v, 15, 2)); };
  const double boards = mc.loads.TOTALBOARDS(scen(s)), linked = mc.loads.TOTALLINKEDTRIPS(scen(s));
  // With a target, the unadjusted totals of the pass are shown next to it. The regional factor
  // printed below them has already been updated by station_group_step, so it is the one that leads
  // from the raw boardings towards the target.
  if (calibration_pass && target_boards(mc, s) > 0) {
    figure("Raw linked transit trips:", linked);
    figure("Raw unlinked transit trips:", boards);
    figure("Target unlinked transit trips:", target_boards(mc, s));
    figure("Regional calibration:", global_factor(mc, s));
  } else {
    figure("Modeled linked transit trips:", linked);
    figure("Modeled unlinked transit trips:", boards);
  }
}

// Prints layer 2, the balanced trips, where the table before it showed layer 1. The column list
// skips the GOAL slot at hij + 2, and empty cells appear as zeros because dash_empty is off.
void targeted_boardings(MODELCOMMON& mc, const sm::StationGroupRanges& g, int s) {
  TextFile& out = results(mc);
  out.line(" ");
  std::string rule;
  for (int i = 0; i < 47; ++i) rule += "- ";
  out.line(rule);
  out.line(" ");
  out.line("Station Group Targeted Boardings After Adjustment");
  out.line(scenario_line(mc, s));
  const int hij = g.HIJGRP(s);
  boardings_matrix(mc, g, s, 2, true, false, {hij + 1, hij + 3}, " TOTAL  COUNT");
}

// The factor summaries of the build scenario's station groups.
void factor_summaries(MODELCOMMON& mc) {
  // The last scenario of the run supplies the groups: scenario 3 when NCITY is 3, scenario 1 when
  // the run has just one. Without a scenario nothing is printed.
  const int s = std::min(mc.control.NCITY, kMaxScenarios);
  if (s < 1) return;
  const ScenarioStations& c = city(mc, s);
  const sm::StationGroupRanges r = group_ranges(mc);
  report::GroupRanges g;
  g.LOIGRP = r.LOIGRP(s);
  g.HIIGRP = r.HIIGRP(s);
  g.LOJGRP = r.LOJGRP(s);
  g.HIJGRP = r.HIJGRP(s);
  // Only a pointer is kept, so the names in mc.inputs must stay in place until the four summaries
  // are printed.
  g.GROUPNAME = &c.GROUPNAME;
  const report::ReportContext rc = report::report_context(mc);
  const LoadTables& L = mc.loads;
  // Tests the three indexes against the table's own bounds, so a group or layer the table does not
  // hold, or a table that is empty, reads as 0 instead of being accessed.
  const auto in = [](const auto& t, int k, int i, int j) {
    return k >= t.lo(0) && k <= t.hi(0) && i >= t.lo(1) && i <= t.hi(1) && j >= t.lo(2) && j <= t.hi(2);
  };
  const auto build = [&](int k, int i, int j) -> double {
    if (!in(L.TRIPFACTORRESULTG2G, k, i, j)) return 0.0;
    return L.TRIPFACTORRESULTG2G(k, StationGroup{static_cast<std::int16_t>(i)}, StationGroup{static_cast<std::int16_t>(j)});
  };
  const auto project = [&](int k, int i, int j) -> double {
    if (!in(L.TRIPFACTORRESULTG2GP, k, i, j)) return 0.0;
    return L.TRIPFACTORRESULTG2GP(k, StationGroup{static_cast<std::int16_t>(i)}, StationGroup{static_cast<std::int16_t>(j)});
  };
  report::PRINTFACTORSUMMARYG2G(rc, 1, g, build);
  report::PRINTFACTORSUMMARYG2G(rc, 2, g, build);
  report::PRINTFACTORSUMMARYG2GP(rc, 1, g, project);
  report::PRINTFACTORSUMMARYG2GP(rc, 2, g, project);
}

// The model keeps its group-for-group trips as (layer, path 1..5, access
// 1..4, key) with the layer fastest; the balancing works on its own layout.
constexpr std::size_t kModelCellsPerKey = 2 * 5 * 4;
// Every index counts from 1. The strides are 1 for the layer, 2 for the path, 10 for the access
// and 40 for the key: key 2, layer 2, path 3, access 2 gives 40 + 10 + 4 + 1 = 55. load_trips,
// store_trips and debug_listing all depend on this one layout.
std::size_t model_cell(std::int64_t key, int layer, int path, int access) {
  return static_cast<std::size_t>(key - 1) * kModelCellsPerKey + static_cast<std::size_t>((access - 1) * 10 + (path - 1) * 2 + (layer - 1));
}

// The modelled trips are lent in the units of the counts (times the
// scenario's regional factor), so that the balancing compares like with like.
void load_trips(const WorkArrays& w, sm::G4GTRIPARRAY& t, std::int64_t n, float regional) {
  // Paths 1 to 3 and access 1 to 3 are lent; the remaining path and access slots of the model's
  // array take no part in the balancing.
  t.resize(n);
  for (std::int64_t k = 1; k <= n; ++k)
    for (int p = 1; p <= 3; ++p)
      for (int a = 1; a <= 3; ++a)
        for (int layer = 1; layer <= 2; ++layer) {
          // A cell beyond the end of the stored trips counts as 0, so the array may be shorter
          // than the number of keys calls for.
          const std::size_t i = model_cell(k, layer, p, a);
          const float v = i < w.G4GTRIPS.size() ? w.G4GTRIPS[i] : 0.0f;
          // Only layer 1 is scaled: 200 stored trips with a regional factor of 1.25 are lent as
          // 250. Layer 2 was stored in the units of the counts by an earlier call, and scaling it
          // again would apply the factor twice.
          t(layer, p, a, k) = layer == 1 ? v * regional : v;
        }
}

// Writes back layer 2 alone. Layer 1 stays unscaled in the work array, which is what lets
// load_trips apply the regional factor afresh on each loan without compounding it. The array only
// grows here, and new cells start at 0.
void store_trips(WorkArrays& w, const sm::G4GTRIPARRAY& t, std::int64_t n) {
  if (w.G4GTRIPS.size() < static_cast<std::size_t>(n) * kModelCellsPerKey)
    w.G4GTRIPS.resize(static_cast<std::size_t>(n) * kModelCellsPerKey, 0.0f);
  for (std::int64_t k = 1; k <= n; ++k)
    for (int p = 1; p <= 3; ++p)
      for (int a = 1; a <= 3; ++a) w.G4GTRIPS[model_cell(k, 2, p, a)] = t(2, p, a, k);
}

sm::G4GCONTROL g4g_control(const ControlSettings& c) {
  sm::G4GCONTROL g;
  g.GROUPCALIBRATIONTYPE = static_cast<std::int16_t>(c.G4GTYPE);
  g.NG4GITER = c.NG4GITER;
  g.G4GFACTORLIMIT = static_cast<float>(c.G4GFACTORLIMIT);
  return g;
}

// Route groups count from 1, so entry 0 of RCGRPCOUNT is not read.
sm::RouteCountGroupCounts route_counts(const MODELCOMMON& mc) {
  sm::RouteCountGroupCounts r;
  for (int k = 1; k <= sm::kRouteCountGroups; ++k) r(k) = mc.inputs.routes.RCGRPCOUNT[static_cast<std::size_t>(k)];
  return r;
}

// Lends the run's keys and trips to the balancing arrays for one call; the
// balanced trips come back in the units of the counts, the modelled trips
// stay as loaded (the station-group factors divide the one by the other
// times the regional factor).
template <class F>
void with_g4g_arrays(MODELCOMMON& mc, float regional, F&& f) {
  WorkArrays& w = mc.inputs.work;
  sm::G4GCALIBRATION& g4g = mc.calib.group.g4g;
  // The keys are swapped in, not copied. Until the loan ends, mc.inputs.work.G4GKEY holds whatever
  // the calibration's own key table held, so the callable must reach the keys through its argument
  // and not through mc.
  std::swap(g4g.keys, w.G4GKEY);
  // The destructor swaps the keys back on every way out, including an exception from the callable.
  // In that case store_trips is skipped and the stored trips stay as they were.
  struct Restore {
    WorkArrays& w;
    sm::G4GCALIBRATION& g;
    ~Restore() { std::swap(g.keys, w.G4GKEY); }
  } restore{w, g4g};
  // Must follow the swap, since the count is read from the lent keys. The clamp keeps it between 0
  // and the number of key records actually held.
  const std::int64_t n = std::clamp<std::int64_t>(g4g.keys.NG4GKEY, 0, static_cast<std::int64_t>(g4g.keys.G4GKEY.size()));
  load_trips(w, g4g.G4GTRIPS, n, regional);
  f(g4g);
  store_trips(w, g4g.G4GTRIPS, n);
}

// Both layers in the units of the counts, as the balancing saw them.
void debug_listing(MODELCOMMON& mc, float regional) {
  // Has to run after with_g4g_arrays has returned: it reads the keys from the work arrays, where
  // they are back only then, and the balanced trips that store_trips has written.
  TextFile& out = results(mc);
  const GroupCalibrationState& gs = mc.calib.group;
  const sm::G4GCALIBRATION& g4g = gs.g4g;
  const std::int64_t n = std::min<std::int64_t>(mc.inputs.work.G4GKEY.NG4GKEY,
                                                static_cast<std::int64_t>(mc.inputs.work.G4GKEY.G4GKEY.size()));
  for (int period = 1; period <= 2; ++period) {
    const std::string& key = gs.DEBUGG4GKEY[static_cast<std::size_t>(period - 1)][0];
    // A period without a chosen key holds the marker kNoG4GDebug and prints nothing.
    if (common::same_text(key, kNoG4GDebug)) continue;
    for (std::int64_t e = 1; e <= n; ++e) {
      const sm::G4GKEYRECORD& rec = mc.inputs.work.G4GKEY.G4GKEY[static_cast<std::size_t>(e - 1)];
      // Views the bytes of the record as text without copying them. The chosen key is padded to
      // the record's full length so that the two can be compared.
      const std::string_view text(reinterpret_cast<const char*>(rec.data()), rec.size());
      if (!common::same_text(text, common::pad(key, sm::kG4GKeyLength))) continue;
      out.line("Period " + format_i(period, 2) +
               ", debug g4g trips before and after factoring for g4g covering the selected z2z interchange");
      for (int p = 1; p <= 3; ++p)
        for (int a = 1; a <= 3; ++a) {
          // The stored layer 1 is unscaled and needs the regional factor for the listing; layer 2
          // is shown as stored. Cells past the end of the array print as 0.
          const std::size_t i1 = model_cell(e, 1, p, a), i2 = model_cell(e, 2, p, a);
          const std::vector<float>& t = mc.inputs.work.G4GTRIPS;
          out.line("  ipath/iacc/trips befor/trips after" + format_i(p, 3) + format_i(a, 3) +
                   format_f(i1 < t.size() ? t[i1] * regional : 0.0f, 20, 10) + format_f(i2 < t.size() ? t[i2] : 0.0f, 20, 10));
        }
      // The first matching record ends the search for this period; the other period is still
      // looked up.
      break;
    }
  }
  (void)g4g;
}

}  // namespace

// Gives up decimals as the factor grows, to keep the column at 7 characters. 12345.6 fits with one
// decimal but would take 8 characters with two; from a million on, the fraction is cut off and a
// plain integer is printed.
std::string factor_field(float f) {
  if (f < 9999.999f) return format_f(f, 7, 2);
  if (f < 100000.0f) return format_f(f, 7, 1);
  if (f < 1000000.0f) return format_f(f, 7, 0);
  return format_i(static_cast<std::int64_t>(f), 7);
}

// The figures equal the number of new_table calls that group_for_group_step makes for the type:
// two for type 10, three for 11 and 12, and none for other types. A table added or dropped there
// has to be counted here as well.
int group_for_group_tables(int t) {
  // Stations/stops summary (types 10-12), routes summary (11 and 12) and
  // the count of groups.
  return t == 10 ? 2 : t == 11 || t == 12 ? 3 : 0;
}

// Expects GROUPSUMG4G to have run for scenario s, as station_group_step arranges, because the
// bounds on the targets are taken from the group sums of layer 1. It then balances, stores the
// trips and prints. Types outside 10 to 12, or a run whose group-for-group arrays were not
// allocated, return at once.
void group_for_group_step(MODELCOMMON& mc, int s) {
  const int t = mc.control.G4GTYPE;
  if (t < 10 || t > 12 || !mc.inputs.work.g4g_allocated) return;
  const sm::StationGroupRanges g = group_ranges(mc);
  sm::G4GCALIBRATION& g4g = mc.calib.group.g4g;
  const float bound = static_cast<float>(mc.control.G4GBOUND);
  const std::int32_t NRCGRP = mc.inputs.routes.NRCGROUP;
  const auto sums = [&g4g](int layer, int i) { return g4g.G4GTRIPGSUM(layer, i); };
  const auto rc_sums = [&g4g](int layer, int k) { return g4g.G4GTRIPRCGSUM(layer, k); };
  // Type 10 works on station groups, type 11 on route groups and type 12 on both. The targets must
  // be bounded before BALANCEG4G runs, since it balances towards them.
  if (t == 10 || t == 12) bound_group_targets(g4g.G4GTRIPTARGET, sums, g.LOIGRP(s), g.HIIGRP(s), bound);
  if (t == 11 || t == 12) bound_group_targets(g4g.G4GTRIPRCTARGET, rc_sums, 1, NRCGRP, bound);
  with_g4g_arrays(mc, global_factor(mc, s), [&](sm::G4GCALIBRATION& a) {
    sm::BALANCEG4G(a, g4g_control(mc.control), g, NRCGRP, static_cast<std::int16_t>(s));
  });
  debug_listing(mc, global_factor(mc, s));

  TextFile& out = results(mc);
  // Type 11 still opens a station table, holding just a pointer to the routes, so that it prints
  // the three tables group_for_group_tables reports.
  if (t == 11) {
    new_table(mc);
    out.line(" ");
    out.line("Type 10/12 Group-Level Calibration Summary-Stations/Stops");
    out.line(" ");
    out.line("Calibration Type=11, See Route Calibration");
    out.line(" ");
  } else {
    new_table(mc);
    out.line(" ");
    out.line("Type 10/12 Group-Level Calibration Summary-Stations/Stops");
    out.line("         Pre-Group                        Post-Group");
    out.line("Station/   Calib.    Station/   Station/    Calib.  ");
    out.line(" Stop      Model      Stop       Stop       Model   ");
    out.line(" GRP     Boardings    Count      Target   Boardings ");
    out.line("======== ========== ========== ========== ==========");
    // The columns are the layer 1 sum (before), slot 1 of the target (the count), slot 2 (the
    // target aimed at) and the layer 2 sum (after). The route table below follows the same order.
    for (int i = g.LOIGRP(s); i <= g.HIIGRP(s); ++i)
      out.line(format_i(i, 6) + format_f(g4g.G4GTRIPGSUM(1, i), 11, 2) + format_f(g4g.G4GTRIPTARGET(i, 1), 11, 2) +
               format_f(g4g.G4GTRIPTARGET(i, 2), 11, 2) + format_f(g4g.G4GTRIPGSUM(2, i), 11, 2));
  }
  if (t == 11 || t == 12) {
    new_table(mc);
    out.line(" ");
    out.line("Type 10/12 Group-Level Calibration Summary-Routes");
    out.line("       Route Group Name    Pre-Group                        Post-Group");
    out.line("       (Route_long_name      Calib.                           Calib.  ");
    out.line("Route  for first route in    Model      Route      Route      Model   ");
    out.line(" GRP   this route group)   Boardings    Count      Target   Boardings ");
    out.line("===== ==================== ========== ========== ========== ==========");
    for (int k = 1; k <= NRCGRP; ++k)
      out.line(format_i(k, 4) + "  " + common::pad(mc.calib.district.ROUTE_GROUP_NAME[static_cast<std::size_t>(k)], 20) +
               format_f(g4g.G4GTRIPRCGSUM(1, k), 11, 2) + format_f(g4g.G4GTRIPRCTARGET(k, 1), 11, 2) +
               format_f(g4g.G4GTRIPRCTARGET(k, 2), 11, 2) + format_f(g4g.G4GTRIPRCGSUM(2, k), 11, 2));
  }
  new_table(mc);
  // The key count is read from the work arrays, which is right only because the loan above has
  // ended and the keys are back in place.
  out.line("Number of unique stop/route groups for calibration: " + format_i(mc.inputs.work.G4GKEY.NG4GKEY, 9) +
           " out of a program max of:" + format_i(sm::G4GNREC, 9));
}

// Names the pairs whose two-way factor, as factor_matrix prints it, lies above 10 or below 0.1; a
// factor of exactly 10 is not listed. Modelled trips of 4 and 6 with balanced trips of 70 and 50
// give 120 / 10 = 12, which is.
std::vector<std::string> extreme_group_factors(const sm::StationGroupMatrix& M, const sm::StationGroupRanges& g,
                                               const std::array<std::string, kStationGroupSlots + 1>& names, int s) {
  std::vector<std::string> out;
  const int n = M.groups();
  const auto at = [&](int layer, int i, int j) { return i <= n && j <= n ? M(s, layer, i, j) : 0.0f; };
  // Starting j no lower than i names a pair once, as the factor is the same in both directions.
  for (int i = g.LOIGRP(s); i <= g.HIIGRP(s); ++i)
    for (int j = std::max<int>(i, g.LOJGRP(s)); j <= g.HIJGRP(s); ++j) {
      const float m = at(1, i, j) + at(1, j, i);
      // A pair without modelled trips has no factor. Pairs holding only the token amounts set in
      // station_group_step come out at 1 and are not named either.
      if (!(m > 0.0f)) continue;
      const float f = (at(2, i, j) + at(2, j, i)) / m;
      if (f > 10.0f || f < 0.1f)
        out.push_back(common::trim(names[static_cast<std::size_t>(i)]) + "/" +
                      common::trim(names[static_cast<std::size_t>(j)]) + " " + common::trim(factor_field(f)));
    }
  return out;
}

namespace {

// Rounds to the nearest whole number, halves away from zero.
std::string whole(double v) { return std::to_string(std::llround(v)); }


// The overall district factors of both sides above 10 or below 0.1, each as
// "P:" or "A:", the district's name and the factor.
std::vector<std::string> extreme_district_factors(const MODELCOMMON& mc) {
  std::vector<std::string> out;
  const GroupCalibrationState& gs = mc.calib.group;
  const auto& names = mc.inputs.zones.city[0].DISTRICTNAME[0];
  // Districts above 99 are not examined, whatever DISTRICTMAX says.
  const int districts = std::min<int>(mc.inputs.zones.DISTRICTMAX, 99);
  for (const auto& [side, F] : {std::pair{"P:", &gs.DISTGFACTORP}, std::pair{"A:", &gs.DISTGFACTORA}})
    for (int d = 1; d <= districts; ++d) {
      const float f = (*F)(4, 4, 4, 4, d);
      // The limits are those of extreme_group_factors. A district number past the end of the name
      // list is shown as the number itself.
      if (f > 10.0f || f < 0.1f)
        out.push_back(side + common::trim(d < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(d)]
                                                                             : std::to_string(d)) +
                      " " + common::trim(factor_field(f)));
    }
  return out;
}

// The factors the calibration hands to the application pass (the
// station-group factors of types 6 and 9, the district factors of 7 and 8),
// when some lie far from 1: said in the log now and at the head of the
// summary.
// Counted groups whose balanced boardings stand far from the modelled ones
// (outside 0.5-2.0): there the counts undo what the survey's constants
// fitted, so each is named with its count and modelled boardings.
std::vector<std::string> far_group_factors(const sm::StationGroupMatrix& M, const sm::StationGroupRanges& g,
                                           const std::array<std::string, kStationGroupSlots + 1>& names, int s) {
  std::vector<std::string> out;
  const int hij = g.HIJGRP(s);
  // The Count column is the third slot past the last group. When the matrix has no room for it
  // there are no counts to judge by, and the list stays empty.
  if (hij + 3 > M.groups()) return out;
  for (int i = g.LOIGRP(s); i <= g.HIIGRP(s); ++i) {
    const float count = M(s, 1, i, hij + 3), modelled = M(s, 1, i, hij + 1);
    // Groups without a count, or without modelled boardings to divide by, are passed over.
    if (!(count > 0.001f) || !(modelled > 0.0f)) continue;
    // Compares the Total column of the two layers, so it judges a whole origin group where
    // extreme_group_factors judges single pairs. Modelled boardings of 400 balanced to 1000 give
    // 2.5, and the group is named.
    const float f = M(s, 2, i, hij + 1) / modelled;
    if (f >= 0.5f && f <= 2.0f) continue;
    const std::string name = common::trim(names[static_cast<std::size_t>(i)]);
    out.push_back((name.empty() ? std::to_string(i) : name) + " " + common::trim(factor_field(f)) + " (count " +
                  whole(count) + ", modelled " + whole(modelled) + ")");
  }
  return out;
}

// Relies on the totals being refreshed after balancing, because the group check reads the Total
// column of both layers. A run of type 6 or 9 can raise two warnings, one for groups and one for
// pairs; types 7 and 8 raise at most one. Only scenario 1 is looked at.
void note_extreme_factors(MODELCOMMON& mc, const sm::StationGroupRanges& g) {
  const int t = mc.control.G4GTYPE;
  const bool district = t == 7 || t == 8;
  if (!district && t != 6 && t != 9) return;
  if (!district) {
    std::vector<std::string> far = far_group_factors(mc.loads.MODELG2G, g, city(mc, 1).GROUPNAME, 1);
    if (!far.empty())
      say_warning(mc, {std::to_string(far.size()) +
                           " counted station group(s) with a factor outside 0.5-2.0 (boardings after calibration "
                           "over the modelled; the counts move the access shares the survey fitted there):",
                       std::move(far)});
  }
  std::vector<std::string> pairs =
      district ? extreme_district_factors(mc) : extreme_group_factors(mc.loads.MODELG2G, g, city(mc, 1).GROUPNAME, 1);
  if (pairs.empty()) return;
  // Braced initialisers are evaluated from left to right, so the size is read before the list is
  // moved away. Swapping the two would report an emptied list.
  say_warning(mc, {std::to_string(pairs.size()) + (district ? " district" : " station-group") +
                       " factor(s) above 10 or below 0.1 after calibration:",
                   std::move(pairs)});
}

// A figure off its band is printed with as many decimals as it takes to
// read as off it: 5.03 % off a 5 % band is "+5.03 %", never "+5.0 %".
std::string signed_percent(double value, double target, double band) {
  // The target must not be 0. Callers ensure this by calling off_target first, which accepts only
  // targets above 0.
  const double off = 100.0 * (value / target - 1.0);
  std::string pct;
  for (int decimals = 1; decimals <= 4; ++decimals) {
    pct = common::trim(format_f(off, 12, decimals));
    // A figure within the band stops at one decimal. One outside it gains decimals until its
    // printed form is outside too, or four are reached: 5.004 % off a 5 % band prints as 5.0, then
    // 5.00, then 5.004.
    if (!(std::abs(off) > 100.0 * band) || std::abs(std::stod(pct)) > 100.0 * band) break;
  }
  return (value > target && pct.front() != '-' ? "+" : "") + pct + " %";
}


// A target of 0 or less means none was set and is not missed. The band is relative and its edge
// still passes: for a target of 10,000, a result of 10,400 is accepted and 10,600 is not.
bool off_target(double value, double target) {
  return target > 0.0 && std::abs(value - target) > kTargetTolerance * target;
}

// Where the calibrated existing year ends against the targets the run was
// given: its boardings, and the linked trips of every purpose (and car
// class) with a target of its own. Each more than 5 % off is named.
std::vector<CalibrationWarning> target_warnings(const MODELCOMMON& mc) {
  std::vector<CalibrationWarning> out;
  const LoadTables& L = mc.loads;
  const double boards = L.TOTALBOARDS(Scenario::Existing), target = target_boards(mc, 1);
  if (off_target(boards, target))
    out.push_back({"the calibrated existing year ends " + signed_percent(boards, target, kTargetTolerance) + " from its boarding target:",
                   {whole(boards) + " boardings against " + whole(target)}});
  const ControlSettings& c = mc.control;
  // Without linked-trip targets or linked trips, the boardings check above is the only one made.
  if (c.TARGETLINKEDTRIPS.empty() || L.LINKEDTRIPS.empty()) return out;
  std::vector<std::string> missed;
  for (int p = 1; p <= kRunPurposes; ++p)
    for (int o = 1; o <= kOwnSlots; ++o) {
      const Purpose pp{static_cast<std::int16_t>(p)};
      const double t = c.TARGETLINKEDTRIPS(Scenario::Existing, pp, Own{static_cast<std::int16_t>(o)});
      if (!(t > 0.0)) continue;
      // The last ownership slot stands for all car classes together. With 300, 200 and 100 trips
      // in the three classes, slot 2 compares 200 with its target and the last slot compares 600.
      double trips = 0.0;
      for (int k = 1; k <= 3; ++k)
        if (o == kOwnSlots || k == o) trips += L.LINKEDTRIPS(Scenario::Existing, pp, Own{static_cast<std::int16_t>(k)});
      if (!off_target(trips, t)) continue;
      missed.push_back(std::string(OUTPURPNAME(pp)) + (o == kOwnSlots ? "" : " " + std::string(kOwnLabel[o - 1])) +
                       " " + signed_percent(trips, t, kTargetTolerance) + " (" + whole(trips) + " against " + whole(t) + ")");
    }
  if (!missed.empty())
    out.push_back({"the calibrated existing year ends more than " +
                       std::to_string(std::lround(100 * kTargetTolerance)) + " % from " +
                       std::to_string(missed.size()) + " linked-trip target(s):",
                   std::move(missed)});
  return out;
}

// What the cap that keeps a segment's transit trips within its person trips
// took from the calibrated existing year: linked trips and boardings, by
// purpose and car class and by station group, the largest first.
std::vector<CalibrationWarning> cap_warnings(const MODELCOMMON& mc) {
  const LoadTables::CapTaken& cap = mc.loads.cap;
  // Unallocated tables mean that no cap was recorded, hence no warning.
  if (cap.trips.empty() || cap.boards.empty()) return {};
  const Scenario s = Scenario::Existing;
  using Taken = std::pair<double, std::string>;
  std::vector<Taken> classes, groups;
  double trips = 0.0;
  for (int p = 1; p <= kRunPurposes; ++p)
    for (int o = 1; o <= 3; ++o) {
      const Purpose pp{static_cast<std::int16_t>(p)};
      const double v = cap.trips(s, pp, Own{static_cast<std::int16_t>(o)});
      // The total adds the unrounded amounts, including classes too small to be listed, so the
      // listed figures may come to slightly less than the total in the heading.
      trips += v;
      if (std::llround(v) > 0) classes.emplace_back(v, std::string(OUTPURPNAME(pp)) + " " + kOwnLabel[o - 1]);
    }
  // A take that rounds to less than one trip is not worth a warning, and the station groups are
  // then not looked at.
  if (std::llround(trips) < 1) return {};
  const ScenarioStations& st = city(mc, 1);
  for (int g = cap.group_boards.lo(1); g <= cap.group_boards.hi(1); ++g) {
    const double v = cap.group_boards(s, StationGroup{static_cast<std::int16_t>(g)});
    // A group with no name, or beyond the name list, is shown by its number.
    const std::string name =
        g < static_cast<int>(st.GROUPNAME.size()) ? common::trim(st.GROUPNAME[static_cast<std::size_t>(g)]) : "";
    if (std::llround(v) > 0) groups.emplace_back(v, name.empty() ? std::to_string(g) : name);
  }
  // Takes its list by value so that it can sort a copy. The stable sort leaves equal amounts in
  // the order they were found, by purpose and class or by group number.
  const auto listed = [](std::vector<Taken> v) {
    std::stable_sort(v.begin(), v.end(), [](const Taken& a, const Taken& b) { return a.first > b.first; });
    std::vector<std::string> items;
    for (const Taken& t : v) items.push_back(t.second + " " + whole(t.first));
    return items;
  };
  std::vector<CalibrationWarning> out;
  out.push_back({"the existing year's cap of transit trips at person trips took " + whole(trips) + " linked trips (" +
                     whole(cap.boards(s)) + " boardings):",
                 listed(classes)});
  if (!groups.empty()) out.push_back({"boardings the cap took, by station group:", listed(groups)});
  return out;
}

// How the calibrated existing year ends: the targets it misses and what the
// cap took from it, said in the log and ahead of the summary's other
// warnings.
void note_calibration_end(MODELCOMMON& mc) {
  std::vector<CalibrationWarning> notes = target_warnings(mc);
  // The cap's take explains a target missed; beside a calibration that meets
  // its targets it is no cause for doubt.
  if (!notes.empty())
    for (CalibrationWarning& w : cap_warnings(mc)) notes.push_back(std::move(w));
  // The mode constants the run was given come first: all else stands on them.
  if (const std::string note = common::trim(mc.control.CALIBRATIONNOTE); !note.empty())
    notes.insert(notes.begin(), CalibrationWarning{"the mode constants of the override file: " + note, {}});
  std::vector<CalibrationWarning>& kept = mc.calib.group.warnings;
  // The list is emptied first because say_warning appends to it. The notes of this pass thus come
  // first, and the warnings kept from the calibration pass are put back behind them without being
  // logged a second time.
  const std::vector<CalibrationWarning> earlier = std::exchange(kept, {});
  for (CalibrationWarning& w : notes) say_warning(mc, std::move(w));
  kept.insert(kept.end(), earlier.begin(), earlier.end());
}

}  // namespace

// Breaks a warning into lines of at most width characters, counting the lead or indent. The text
// may break between words, while an item such as "North/South 12.00" stays whole. A single piece
// too long for the width still gets a line of its own and runs over it. At least one line is
// returned, even for an empty warning.
std::vector<std::string> warning_lines(const CalibrationWarning& w, std::string_view lead, std::string_view indent,
                                       std::size_t width) {
  // The words of the text, then the items, each whole on its line.
  std::vector<std::string> pieces;
  // Reading word by word also reduces runs of blanks in the text to one.
  std::istringstream words(w.text);
  for (std::string word; words >> word;) pieces.push_back(word);
  for (std::size_t i = 0; i < w.items.size(); ++i) pieces.push_back(w.items[i] + (i + 1 < w.items.size() ? "," : ""));
  std::vector<std::string> lines;
  std::string line(lead);
  bool empty = true;  // nothing after the lead or the indent yet
  for (const std::string& piece : pieces) {
    // The extra 1 is the blank that will join the piece to the line. A line holding nothing but
    // its lead or indent is never broken, otherwise an overlong piece would leave an empty line
    // before it.
    if (!empty && line.size() + 1 + piece.size() > width) {
      lines.push_back(line);
      line = std::string(indent);
      empty = true;
    }
    // No blank is added after the lead or the indent, so these must bring their own spacing.
    line += (empty ? "" : " ") + piece;
    empty = false;
  }
  lines.push_back(line);
  return lines;
}

// Logs the warning at once and keeps it unwrapped, since the results report wraps it to another
// width. The move has to come last, after the lines have been made.
void say_warning(MODELCOMMON& mc, CalibrationWarning w) {
  for (const std::string& line : warning_lines(w, "Warning: ", std::string(9, ' '), kMessageWidth)) mc.message(line);
  mc.calib.group.warnings.push_back(std::move(w));
}

void station_group_step(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  const int ITER = mc.calib.ITER, NITER = mc.calib.NITER;
  const int ncity = std::min(c.NCITY, sm::kScenarios);
  // Within the block below this means ITER equals NITER, as earlier passes do not enter it.
  const bool calibration_pass = ITER < NITER + 1;
  if (ITER >= NITER && ncity >= 1) {
    sm::StationGroupMatrix& M = mc.loads.MODELG2G;
    const sm::StationGroupRanges g = group_ranges(mc);
    const sm::ScenarioGroupTotals counted = survey_group_totals(mc);
    const sm::ScenarioGroupTotals& uncounted = mc.loads.SURVEYG2TOTAL;
    // One factor per scenario, from this pass's boardings to the target. It stays 1 in the
    // application pass and for scenarios without a target, and is handed to every TOTALG2G call
    // for that scenario.
    std::array<float, 3> f{1.0f, 1.0f, 1.0f};
    // The application pass of a forecast run loads its cell trips with the
    // regional factor already (below the group-for-group types); scaling its
    // matrix again would count the factor twice.
    const bool loaded_with_factor = c.APPLICATIONTYPE == 0 && ITER == NITER + 1 && c.G4GTYPE < 10;
    for (int s = 1; s <= ncity; ++s) {
      const double boards = mc.loads.TOTALBOARDS(scen(s)), target = target_boards(mc, s);
      // A regional factor that would become 0 (no target) keeps its value.
      if (ITER == NITER && boards > 1.0 && target > 0) f[static_cast<std::size_t>(s - 1)] = static_cast<float>(target / boards);
      const bool own_target = c.TARGETRIDERSHIP(scen(s)) >= 1;
      if (own_target) {
        // The update multiplies the factor already in force instead of replacing it. With a target
        // of 12,000, boardings of 10,000 and a factor of 1.1, the ratio 1.2 makes it 1.32. It must
        // come before the scaling below, which uses the new value.
        if (ITER == NITER && target > 0 && boards > 0)
          global_factor(mc, s) = static_cast<float>(global_factor(mc, s) * target / boards);
        if (!loaded_with_factor)
          for (int i = g.LOIGRP(s); i <= g.HIIGRP(s); ++i)
            for (int j = g.LOJGRP(s); j <= g.HIJGRP(s); ++j) M(s, 1, i, j) *= global_factor(mc, s);
      }
      // Layer 2 starts as a copy of the scaled layer 1. Layer 1 then stands for the modelled
      // trips, by which the balanced ones are divided to get the group factors.
      for (int i = g.LOIGRP(s); i <= g.HIIGRP(s); ++i)
        for (int j = g.LOJGRP(s); j <= g.HIJGRP(s); ++j) M(s, 2, i, j) = M(s, 1, i, j);
      sm::TOTALG2G(M, g, counted, uncounted, static_cast<std::int16_t>(s), f[static_cast<std::size_t>(s - 1)]);
    }
    const sm::MessageSink log = [&mc](std::string_view m) { mc.message(m); };
    // The number of rounds is fixed and convergence is not tested here. A round runs GBALANCE with
    // 1 and then with 2 over all scenarios, so the order of the two affects the result.
    for (int round = 0; round < kBalanceRounds; ++round) {
      sm::GBALANCE(M, g, static_cast<std::int16_t>(ncity), 1, log);
      sm::GBALANCE(M, g, static_cast<std::int16_t>(ncity), 2, log);
    }
    for (int s = 1; s <= ncity; ++s) {
      const float fs = f[static_cast<std::size_t>(s - 1)];
      // The Total, GOAL and Count slots do not follow changes to the cells by themselves, so they
      // are computed again after balancing.
      sm::TOTALG2G(M, g, counted, uncounted, static_cast<std::int16_t>(s), fs);
      // A cell without trips gets a token amount so that its factor is 1
      // and later divisions are defined.
      for (int i = g.LOIGRP(s); i <= g.HIIGRP(s); ++i)
        for (int j = g.LOJGRP(s); j <= g.HIJGRP(s); ++j)
          if (M(s, 1, i, j) == 0.0f) M(s, 1, i, j) = M(s, 2, i, j) = 0.001f;
      // Run once more because the token amounts have changed cells that enter the totals.
      sm::TOTALG2G(M, g, counted, uncounted, static_cast<std::int16_t>(s), fs);
    }
    // Copied after balancing, token amounts and totals are in place; later changes to M do not
    // reach this copy.
    mc.stations.MODELG2GLASTITER = M;
    // The last calibration pass of a forecast run fixes the group factors
    // of the application pass; that pass then shows the calibrated year.
    if (c.APPLICATIONTYPE == 0 && ITER == NITER) note_extreme_factors(mc, g);
    // Must stay ahead of the report loop, because the heading of scenario 1 prints the warnings
    // gathered here.
    if (c.APPLICATIONTYPE == 0 && ITER == NITER + 1) note_calibration_end(mc);

    const bool recalibrating = c.APPLICATIONTYPE == 3 || c.APPLICATIONTYPE == 4;
    for (int s = 1; s <= ncity; ++s) {
      const float fs = f[static_cast<std::size_t>(s - 1)];
      sm::TOTALG2G(M, g, counted, uncounted, static_cast<std::int16_t>(s), fs);
      // In a forecast run the calibration pass reports the existing scenario alone, and the
      // application pass reports every scenario. Other application types report every scenario in
      // both passes.
      if (c.APPLICATIONTYPE != 0 || (ITER >= NITER && s == 1) || ITER == NITER + 1) {
        scenario_heading(mc, s, calibration_pass);
        const int hij = g.HIJGRP(s);
        // In a forecast run the GOAL and Count rows and columns appear only for the existing
        // scenario; the others show just the total.
        const bool extras = c.APPLICATIONTYPE != 0 || s == 1;
        boardings_matrix(mc, g, s, 1, extras, true,
                         extras ? std::vector<int>{hij + 1, hij + 2, hij + 3} : std::vector<int>{hij + 1},
                         extras ? " TOTAL   GOAL  COUNT " : " TOTAL");
        if (calibration_pass) factor_matrix(mc, g, s);
        unmatched_stops(mc);
        if (uses_g4g(c.G4GTYPE) && mc.inputs.work.g4g_allocated) {
          // The lent trips carry the regional factor already.
          with_g4g_arrays(mc, global_factor(mc, s), [&](sm::G4GCALIBRATION& a) {
            // Fills the group sums that group_for_group_step reads next, so the two must stay in
            // this order. The final 1.0 keeps the regional factor from being applied a second
            // time.
            sm::GROUPSUMG4G(a, g4g_control(c), M, g, route_counts(mc), mc.inputs.routes.NRCGROUP, 1,
                            static_cast<std::int16_t>(s), 1.0f);
          });
          group_for_group_step(mc, s);
        }
      }
      if (calibration_pass && recalibrating) targeted_boardings(mc, g, s);
    }
  }
  // Placed outside the scenario loop, so the factor summaries come once, after the tables of the
  // last scenario.
  if (c.APPLICATIONTYPE == 0 && ITER == NITER + 1) factor_summaries(mc);
}

}  // namespace tarvo::model
