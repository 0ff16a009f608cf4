/*
 * Turns the tallies of what a run left out of its forecast into lines of text. The counts are
 * gathered elsewhere, in the inputs and in RunDrops, while files are read and the passes run;
 * drop_summary only reads them, so it belongs at the end of the run, where close_outputs sends its
 * lines to the log and to the head of the results report. Most checks print their line even when
 * the count is 0, which shows that the check was made, and details follow their count on indented
 * lines.
 */
#include "model/run_drops.h"

#include <algorithm>
#include <cmath>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/model_common.h"

namespace tarvo::model {

// Keeps the largest count of a single read, not the sum. A scenario's zone-pair table is read
// again for other purposes and passes, and the same records drop out each time: reads that drop
// 40, 40 and 40 leave 40, where a sum would say 120. A scenario number outside the array is
// ignored.
void RunDrops::note_pairs_dropped(int scenario, std::int64_t n) {
  if (scenario < 1 || scenario > kMaxScenarios) return;
  auto& most = pairs_dropped[static_cast<std::size_t>(scenario - 1)];
  most = std::max(most, n);
}

namespace {

// Rounds to the nearest whole number, halves away from zero: 2.5 gives "3".
std::string whole(double v) { return std::to_string(std::llround(v)); }

// The surveys read: their records and trips, and what of them the run could
// not tie to the project (the report lists only the first 51 zone keys).
template <class Line>
void survey_lines(const MODELCOMMON& mc, const Line& line, std::vector<std::string>& out) {
  // Totals over the scenarios are printed before the scenario details, so the details wait in
  // their own vectors until the loop is done.
  const SurveyInputs& sv = mc.inputs.survey;
  std::int64_t records = 0, zones = 0, unread = 0, far = 0;
  std::vector<std::string> read, outside, far_lines;
  // The second limit keeps k - 1 inside the fixed-size array of reads.
  for (int k = 1; k <= mc.control.NCITY && k <= kMaxScenarios; ++k) {
    if (mc.control.SURVEYFILEFLAG(static_cast<Scenario>(k)) != 1) continue;
    const SurveyInputs::Read& r = sv.read[static_cast<std::size_t>(k - 1)];
    const std::string scenario = "  scenario " + std::to_string(k) + ": ";
    records += r.records;
    read.push_back(scenario + std::to_string(r.records) + " records, " + whole(r.trips) + " trips, " + whole(r.taken) +
                   " of them taken" +
                   (r.expand_to > 0 ? "; the targets' linked trips " + whole(r.expand_to) : std::string()));
    zones += r.zones_unknown;
    // The share is of the survey's trips: 50 of 400 gives "12.5 %". A survey without trips prints
    // 0.0 instead of dividing by zero.
    if (r.zones_unknown > 0)
      outside.push_back(scenario + std::to_string(r.zones_unknown) + " zone keys, " + whole(r.trips_unknown) + " of " +
                        whole(r.trips) + " trips (" +
                        common::format_f(r.trips > 0 ? 100.0 * r.trips_unknown / r.trips : 0.0, 0, 1) + " %)");
    unread += r.groups_unread;
    far += r.far_count;
    for (const std::string& f : r.far_values) far_lines.push_back(scenario + f);
  }
  // With no survey in use the whole block is left out, so its zeros cannot be mistaken for checks
  // that passed.
  if (read.empty()) return;
  line("survey records read", records);
  out.insert(out.end(), read.begin(), read.end());
  line("survey zones not in the district file", zones);
  out.insert(out.end(), outside.begin(), outside.end());
  line("survey trip groups that do not convert (skipped)", unread);
  line("survey values over 100 times the survey's median", far);
  out.insert(out.end(), far_lines.begin(), far_lines.end());
  line("survey totals outside 4/5 to 5/4 of the targets' linked trips",
       static_cast<std::int64_t>(sv.total_notes.size()));
  for (const std::string& n : sv.total_notes) out.push_back("  " + n);
}

}  // namespace

std::vector<std::string> drop_summary(const MODELCOMMON& mc) {
  const StartupInputs& in = mc.inputs;
  const RunDrops& d = mc.drops;
  std::vector<std::string> out;
  // Common form of every count line. It is also handed to survey_lines, so both write to the same
  // list in order.
  const auto line = [&out](const std::string& what, std::int64_t n) {
    out.push_back("Input check: " + what + ": " + std::to_string(n));
  };
  // Adds up one figure per scenario, each already the largest of its reads.
  std::int64_t pairs = 0;
  for (std::int64_t n : d.pairs_dropped) pairs += n;
  line("zone-pair records dropped, zone not in the district file", pairs);
  line("zone summary records dropped, zone not in the district file", in.zones.zone_lines_unknown);
  line("population-employment records dropped, zone not in the district file",
       in.zones.popemp_records - in.zones.popemp_known);
  // The two counts differ in kind: no_summary goes through the zones of each scenario, so a zone
  // without a summary in two scenarios counts twice, while no_popemp counts each flag of a single
  // list once.
  std::int64_t no_summary = 0, no_popemp = 0;
  for (int k = 1; k <= mc.control.NCITY; ++k)
    for (const ZoneRecord& z : in.zones.city[static_cast<std::size_t>(k - 1)].zones) no_summary += z.TAZFOUND == 0;
  for (char found : in.zones.popemp_found) no_popemp += found ? 0 : 1;
  line("district-file zones without a zone summary record (their values 0)", no_summary);
  line("district-file zones without a population-employment record (their values 0)", no_popemp);
  survey_lines(mc, line, out);
  line("fixed-guideway stops not in the station file", d.fg_stops_without_station);
  for (const std::string& m : d.fg_stops_detail) out.push_back("  " + m);
  line("GTFS stops not found in the station file", static_cast<std::int64_t>(in.survey.STATNOTFOUNDSTAT.size()));
  line("trip group and GTFS stop records beyond the table limits", in.trip_groups.lines_beyond);
  // The lists hold a flag per number, and a 0 marks a number whose line did not turn up.
  std::int64_t gaps = 0;
  for (int k = 1; k <= mc.control.NCITY; ++k) {
    const ScenarioLists& l = in.list(k);
    gaps += std::count(l.stop_listed.begin(), l.stop_listed.end(), 0) +
            std::count(l.trip_listed.begin(), l.trip_listed.end(), 0);
  }
  line("stop and trip numbers without their line in the stop and trip lists", gaps);
  line("routes beyond the route table limit", in.routes.routes_refused);
  // Without a route count file these checks would report every route as uncounted, so they are
  // skipped.
  if (in.routes.counts_read) {
    line("route count records with a number not read (taken as 0)", in.routes.fields_unread);
    line("route count records naming a route listed before (counts added)", in.routes.repeated_records);
    // A route whose count key is still blank was matched by no count record.
    std::int64_t uncounted = 0;
    for (const RouteKey& r : in.routes.routes) uncounted += common::trim(r.ROUTE_IDRC).empty() ? 1 : 0;
    line("routes of the trip lists without a count record", uncounted);
    // A count of a route the network lacks is compared with nothing: its
    // riders are missing from the route and group checks.
    std::vector<std::string> untied;
    std::int64_t n_untied = 0;
    // Route names are compared as stored, without trimming, so both sides must hold them in the
    // same form.
    for (const RouteCountRecord& c : in.routes.counts) {
      if (std::any_of(in.routes.routes.begin(), in.routes.routes.end(),
                      [&](const RouteKey& r) { return r.ROUTE_IDRC == c.RCROUTEID; }))
        continue;
      ++n_untied;
      // Only the first 10 are named to keep the list short; n_untied still counts them all.
      if (untied.size() < 10) untied.push_back("  " + common::trim(c.RCROUTEID) + ": " + whole(c.RCCOUNT) + " counted");
    }
    line("route count records for routes not in the trip lists", n_untied);
    out.insert(out.end(), untied.begin(), untied.end());
  }
  // What a text zone-to-zone table cannot give, and what follows from it.
  std::string text_scenarios;
  std::int64_t text_tables = 0;
  for (int k = 1; k <= mc.control.NCITY; ++k)
    if (in.list(k).Z2ZOLDORNEW == 1) {
      // The step of text_tables both counts the table and decides on the comma: scenarios 1 and 3
      // give "1, 3" and a count of 2.
      text_scenarios += (text_tables++ == 0 ? "" : ", ") + std::to_string(k);
    }
  line("scenarios whose zone-to-zone table is in text form", text_tables);
  // The consequences are spelled out only when some scenario has a text table, and the pre-pass
  // note is part of that block.
  if (!text_scenarios.empty()) {
    out.push_back("  scenario " + text_scenarios + ": a text table carries no trip numbers, project flags or bus-path stops:");
    out.push_back("  its route, route-group, route-transfer and trip-group loads and first boardings are 0 (the route");
    out.push_back("  tables print the counts read), its bus-path stops load no station, and route-group calibration");
    out.push_back("  (types 11 and 12) has no route loads to work on");
    if (mc.totals.prepass_scenario > 0)
      out.push_back(std::string("  the census sums and work-trip targets' pre-pass read scenario ") +
                    std::to_string(mc.totals.prepass_scenario) + "'s table" +
                    (mc.totals.prepass_text ? " (text form)" : ""));
  }
  line("maps not written", static_cast<std::int64_t>(d.maps_not_written.size()));
  for (const std::string& m : d.maps_not_written) out.push_back("  " + m);
  line("control values replaced", static_cast<std::int64_t>(d.control_replaced.size()));
  for (const std::string& m : d.control_replaced) out.push_back("  " + m);
  // Unlike the two lists above, this one leaves no line when it is empty.
  if (!d.far_constants.empty()) {
    line("mode constants beyond what a calibration gives", static_cast<std::int64_t>(d.far_constants.size()));
    for (const std::string& m : d.far_constants) out.push_back("  " + m);
  }
  return out;
}

}  // namespace tarvo::model
