#include "model/run_drops.h"

#include <algorithm>

#include "common/text.h"
#include "model/model_common.h"

namespace tarvo::model {

void RunDrops::note_pairs_dropped(int scenario, std::int64_t n) {
  if (scenario < 1 || scenario > kMaxScenarios) return;
  auto& most = pairs_dropped[static_cast<std::size_t>(scenario - 1)];
  most = std::max(most, n);
}

std::vector<std::string> drop_summary(const MODELCOMMON& mc) {
  const StartupInputs& in = mc.inputs;
  const RunDrops& d = mc.drops;
  std::vector<std::string> out;
  const auto line = [&out](const std::string& what, std::int64_t n) {
    out.push_back("Input check: " + what + ": " + std::to_string(n));
  };
  std::int64_t pairs = 0;
  for (std::int64_t n : d.pairs_dropped) pairs += n;
  line("zone-pair records dropped, zone not in the district file", pairs);
  line("zone summary records dropped, zone not in the district file", in.zones.zone_lines_unknown);
  line("population-employment records dropped, zone not in the district file",
       in.zones.popemp_records - in.zones.popemp_known);
  std::int64_t no_summary = 0, no_popemp = 0;
  for (int k = 1; k <= mc.control.NCITY; ++k)
    for (const ZoneRecord& z : in.zones.city[static_cast<std::size_t>(k - 1)].zones) no_summary += z.TAZFOUND == 0;
  for (char found : in.zones.popemp_found) no_popemp += found ? 0 : 1;
  line("district-file zones without a zone summary record (their values 0)", no_summary);
  line("district-file zones without a population-employment record (their values 0)", no_popemp);
  line("survey zones not in the district file", static_cast<std::int64_t>(in.survey.BADSURVEYTAZ.size()));
  line("fixed-guideway stops not in the station file", d.fg_stops_without_station);
  for (const std::string& m : d.fg_stops_detail) out.push_back("  " + m);
  line("GTFS stops not found in the station file", static_cast<std::int64_t>(in.survey.STATNOTFOUNDSTAT.size()));
  line("trip group and GTFS stop records beyond the table limits", in.trip_groups.lines_beyond);
  std::int64_t gaps = 0;
  for (int k = 1; k <= mc.control.NCITY; ++k) {
    const ScenarioLists& l = in.list(k);
    gaps += std::count(l.stop_listed.begin(), l.stop_listed.end(), 0) +
            std::count(l.trip_listed.begin(), l.trip_listed.end(), 0);
  }
  line("stop and trip numbers without their line in the stop and trip lists", gaps);
  line("routes beyond the route table limit", in.routes.routes_refused);
  if (in.routes.counts_read) {
    line("route count records with a number not read (taken as 0)", in.routes.fields_unread);
    line("route count records naming a route listed before (counts added)", in.routes.repeated_records);
    std::int64_t uncounted = 0;
    for (const RouteKey& r : in.routes.routes) uncounted += common::trim(r.ROUTE_IDRC).empty() ? 1 : 0;
    line("routes of the trip lists without a count record", uncounted);
  }
  // What a text zone-to-zone table cannot give, and what follows from it.
  std::string text_scenarios;
  std::int64_t text_tables = 0;
  for (int k = 1; k <= mc.control.NCITY; ++k)
    if (in.list(k).Z2ZOLDORNEW == 1) {
      text_scenarios += (text_tables++ == 0 ? "" : ", ") + std::to_string(k);
    }
  line("scenarios whose zone-to-zone table is in text form", text_tables);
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
  return out;
}

}  // namespace tarvo::model
