/*
 * Sizes, indexes and zeroes the tables that a pass over the zone pairs adds its trips to. The
 * scenario, station, route and trip-group inputs must be in place first, because both the table
 * sizes and the look-ups are taken from them. Sizing comes once, then a clearing at the head of
 * each pass, then a smaller clearing before each pair. The tables sit in mc.loads, but the pass
 * clearing also reaches the station-to-station and group-for-group arrays kept with the inputs.
 */
#include "model/loads/load_tables.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "model/inputs/work_arrays.h"
#include "model/model_common.h"

namespace tarvo::model {

namespace {

// A sort key is trip group x this base + stop number, so group 12, stop 345 gives 1200000345. Keys
// order by group first and stop second, and need 64 bits once the group number grows.
constexpr std::int64_t kStopKeyBase = 100000000;  // stop numbers stay below this

// One table serves all scenarios and periods, so each count is the highest found among them.
// Counts with nothing behind them stay 0 here; size_load_tables raises them to 1.
LoadTableSizes sizes_of(const MODELCOMMON& mc) {
  LoadTableSizes z;
  const int ncity = std::clamp(mc.scenarios(), 1, kMaxScenarios);
  z.scenario_slots = std::max(ncity, mc.all_slot());
  // Districts run to the "Other" district after the highest one of the
  // district file; without district files, the full range.
  const int dmax = mc.inputs.zones.DISTRICTMAX;
  z.districts = dmax >= 1 ? std::min(dmax, kDistrictOther) : kDistrictOther;
  z.routes = static_cast<int>(mc.inputs.routes.NROUTEKEY());
  for (int s = 1; s <= ncity; ++s) {
    const std::size_t i = static_cast<std::size_t>(s - 1);
    z.zones = std::max(z.zones, static_cast<int>(mc.inputs.zones.city[i].NTAZ()));
    const ScenarioStations& st = mc.inputs.stations.city[i];
    z.stations = std::max(z.stations, static_cast<int>(st.NSTATION()));
    // Only groups inside the route-group range count, so a stray group number cannot stretch the
    // axis.
    for (const StationRecord& r : st.stations)
      if (r.STATIONGROUP >= 1 && r.STATIONGROUP <= kMaxRouteTableGroups)
        z.route_groups = std::max(z.route_groups, static_cast<int>(r.STATIONGROUP));
    for (int p = 1; p <= kPeriods; ++p) {
      const PeriodSchedule& sch = mc.inputs.trip_groups.at(s, p);
      // Counts every stop record, also those build_lookups leaves out, because loads are addressed
      // by the record's place in the full list.
      z.stop_records = std::max(z.stop_records, static_cast<int>(sch.stops.size()));
      z.trip_groups = std::max(z.trip_groups, static_cast<int>(sch.groups.size()));
    }
  }
  // group_districts keeps its default of true, so a run sized from its own inputs gets the
  // station-group tables by district.
  return z;
}

// Builds the look-ups; returns the trip-group stop records left out for a
// stop number outside 1..kMaxStops or a negative trip group.
std::int64_t build_lookups(LoadTables& t, const MODELCOMMON& mc) {
  std::int64_t skipped = 0;
  const int ncity = std::clamp(mc.scenarios(), 1, kMaxScenarios);
  // Runs over all scenario slots, not just those in use, so that sizing again with fewer scenarios
  // empties the look-ups of the others.
  for (int s = 1; s <= kMaxScenarios; ++s) {
    const std::size_t i = static_cast<std::size_t>(s - 1);
    for (int f = 1; f <= kListFields; ++f) {
      std::vector<std::int16_t>& v = t.trip_route[i][static_cast<std::size_t>(f - 1)];
      v.clear();
      if (s > ncity) continue;
      const std::vector<TripEntry>& trips = mc.inputs.list(s).trips[static_cast<std::size_t>(f - 1)];
      v.resize(trips.size(), 0);
      // Trips of one route follow each other in the list: search only when the route changes.
      std::string_view last;
      std::int16_t last_pos = 0;
      for (std::size_t n = 0; n < trips.size(); ++n) {
        const std::string& id = trips[n].TRIP_ROUTEID;
        // Only the previous id is remembered: routes A, A, B, A take three searches. The n == 0
        // test makes the first trip search even if its id is blank, which would equal the initial
        // value of last.
        if (n == 0 || id != last) {
          last = id;
          last_pos = static_cast<std::int16_t>(mc.inputs.routes.find_route(id));
        }
        v[n] = last_pos;
      }
    }
    for (int p = 1; p <= kPeriods; ++p) {
      LoadTables::StopKeys& k = t.stop_keys[i][static_cast<std::size_t>(p - 1)];
      k.key.clear();
      k.loc.clear();
      if (s > ncity) continue;
      const std::vector<TripGroupStop>& stops = mc.inputs.trip_groups.at(s, p).stops;
      // Record indexes are sorted instead of the records, since the look-up must give back each
      // stop's place in the input list.
      std::vector<std::int32_t> order(stops.size());
      std::iota(order.begin(), order.end(), 0);
      const auto key_of = [&](std::int32_t r) {
        const TripGroupStop& st = stops[static_cast<std::size_t>(r)];
        return static_cast<std::int64_t>(st.TGRPSTOPSGRPNO) * kStopKeyBase + st.TGRPSTOPSSTOPNO;
      };
      // Stable, so records with the same trip group and stop number keep their input order.
      std::stable_sort(order.begin(), order.end(),
                       [&](std::int32_t a, std::int32_t b) { return key_of(a) < key_of(b); });
      k.key.reserve(order.size());
      k.loc.reserve(order.size());
      for (std::int32_t r : order) {
        const TripGroupStop& st = stops[static_cast<std::size_t>(r)];
        // A stop number at or above the key base would pass for another group's: group 3, stop
        // 100000005 gives 400000005, the key of group 4, stop 5.
        if (st.TGRPSTOPSSTOPNO < 1 || st.TGRPSTOPSSTOPNO > kMaxStops || st.TGRPSTOPSGRPNO < 0) {
          ++skipped;
          continue;
        }
        k.key.push_back(key_of(r));
        // Record numbers start at 1, like the stop axis of the trip-group tables. key and loc grow
        // together, so one position serves both.
        k.loc.push_back(r + 1);
      }
    }
  }
  return skipped;
}

}  // namespace

void size_load_tables(MODELCOMMON& mc) { size_load_tables(mc, sizes_of(mc)); }

void size_load_tables(MODELCOMMON& mc, const LoadTableSizes& given) {
  LoadTables& t = mc.loads;
  LoadTableSizes z = given;
  // The floors give every axis at least one position when a run has, say, no trip-group stops. A
  // scenario count of 1 or more is also what makes sized() true.
  z.scenario_slots = std::max(z.scenario_slots, 1);
  z.districts = std::clamp(z.districts, 1, kDistrictOther);
  z.zones = std::max(z.zones, 1);
  z.stations = std::max(z.stations, 1);
  z.routes = std::clamp(z.routes, 1, kMaxRoutes);
  z.route_groups = std::clamp(z.route_groups, 1, kMaxRouteTableGroups);
  z.stop_records = std::max(z.stop_records, 1);
  z.trip_groups = std::max(z.trip_groups, 1);
  t.sizes = z;

  const auto S = axis<Scenario>(z.scenario_slots);
  const auto D = axis<District>(z.districts);
  const auto P = axis<Purpose>(kPurposeSlots);
  const auto O = axis<Own>(kOwnSlots);
  const auto T = axis<Path>(kPathSlots);
  const auto A = axis<Access>(kAccessSlots);
  const auto R = axis<Route>(z.routes);

  // These must all keep one shape: add_split_tables finds a segment's cells in MODELAUTO and uses
  // the same positions in the others.
  for (DistrictTable* d :
       {&t.MODELAUTO, &t.MODELWALK, &t.MODELTRANSIT, &t.MODELTOTAL, &t.MODELUNKNOWN, &t.MODELAUTOKYZ, &t.MODELWALKKYZ,
        &t.MODELTRANSITKYZ, &t.MODELTOTALKYZ, &t.MODELUNKNOWNKYZ, &t.DISTRICTKEYAUTOTIME, &t.DISTRICTKEYAUTOUTIL,
        &t.DISTRICTKEYTRANSITUTIL, &t.MODELTRANSIT1, &t.MODELTRANSIT2, &t.MODELTRANSIT3, &t.MODELTRANSIT1KYZ,
        &t.MODELTRANSIT2KYZ, &t.MODELTRANSIT3KYZ})
    d->resize(S, P, O, D, D);
  t.AVERAGEPNRADJ.resize(axis<int>(2), S, axis<Path>(kRunPaths), D, D);
  t.DATAOUT.resize(A, O, T);
  t.LINKEDTRIPS.resize(S, P, O);
  t.cap.trips.resize(S, P, O);
  t.cap.boards.resize(S);
  t.cap.group_boards.resize(S, axis<StationGroup>(z.route_groups));

  for (TripTable* x : {&t.MODELTRIPDATA, &t.MODELTRIPDATAKYZ, &t.PMTTRIPDATA}) x->resize(S, P, T, A, O, D, D);
  for (TripMargin* x :
       {&t.MODELROWSUM, &t.MODELCOLSUM, &t.MODELROWSUMKYZ, &t.MODELCOLSUMKYZ, &t.PMTROWSUM, &t.PMTCOLSUM})
    x->resize(S, P, T, A, O, D);
  for (TripTotal* x : {&t.MODELTOTSUM, &t.MODELTOTSUMKYZ, &t.PMTTOTSUM}) x->resize(S, P, T, A, O);
  t.TAZHBATTRACTIONS.resize(axis<Zone>(z.zones), S, O);
  t.TAZSUMHBATTRACTIONS.resize(S, O);

  t.MODELBYROUTE.resize(S, A, R);
  t.SUMMODELBYROUTE.resize(S, A);
  t.MODELBYROUTE2.resize(S, axis<int>(5), R);
  t.SUMMODELBYROUTE2.resize(S, axis<int>(5));
  // Grows with the square of the routes: 500 routes take 250000 floats, about 1 MB, for each
  // scenario slot.
  t.RTE2RTETRIPS.resize(S, R, R);
  t.MODELBYROUTEGRP.resize(S, A, R, axis<StationGroup>(z.route_groups));
  t.SUMMODELBYROUTEGRP.resize(S, A, axis<StationGroup>(z.route_groups));
  t.SUMMODELBYROUTEGRPMODE.resize(S, axis<int>(0, kMaxTripMode));
  t.PROJECTBYROUTE2.resize(axis<int>(5), R);

  const auto Per = axis<Period>(kPeriods);
  t.TGRPSTOPSONS.resize(S, axis<int>(z.stop_records), Per);
  t.TGRPSTOPSOFFS.resize(S, axis<int>(z.stop_records), Per);
  t.TGRPSTOPSTHRUSTART.resize(S, axis<int>(z.trip_groups), Per);
  t.TGRPSTOPSTHRUEND.resize(S, axis<int>(z.trip_groups), Per);

  // The access axis starts at 0 here, unlike A, to hold mode 0.
  t.MODELMOA.resize(axis<int>(3), S, P, T, axis<Access>(0, kAccessSlots), O, axis<Station>(z.stations));
  t.PROJECTTRIPS.resize(S, P, T, A, O);

  t.MODELG2G = summaries::StationGroupMatrix(summaries::kStationGroups);
  // The four tables are made or dropped together, because clear_load_tables tests only MODELG2G_DP
  // before using them all.
  if (z.group_districts) {
    t.MODELG2G_DP = std::make_unique<summaries::GroupDistrictArray>();
    t.MODELG2G_DA = std::make_unique<summaries::GroupDistrictArray>();
    t.MODELG2G_DPT = std::make_unique<summaries::GroupDistrictTotals>();
    t.MODELG2G_DAT = std::make_unique<summaries::GroupDistrictTotals>();
  } else {
    t.MODELG2G_DP.reset();
    t.MODELG2G_DA.reset();
    t.MODELG2G_DPT.reset();
    t.MODELG2G_DAT.reset();
  }
  t.SURVEYG2TOTAL.fill(0.0f);
  const auto G = axis<StationGroup>(kStationGroupSlots);
  t.TRIPFACTORRESULTG2G.resize(axis<int>(4), G, G);
  t.TRIPFACTORRESULTG2GP.resize(axis<int>(4), G, G);

  // Left-out stops are no error: the run goes on, with one line giving their number over all
  // scenarios and periods.
  if (const std::int64_t skipped = build_lookups(t, mc); skipped > 0) {
    const std::string text = " Trip-group stops with a stop number outside 1-" + std::to_string(kMaxStops) +
                             " skipped: " + std::to_string(skipped);
    mc.message(text);
    if (mc.files.RESULTSREPORT.is_open()) mc.files.RESULTSREPORT.line(text);
  }
  begin_pair_loads(t);
}

// A table added to LoadTables needs a line here as well as in size_load_tables, or one pass's
// loads carry into the next. TGRPEXCEPTIONS and group_mismatches are left alone because they cover
// the whole run.
void clear_load_tables(MODELCOMMON& mc, bool calibration_pass) {
  LoadTables& t = mc.loads;
  if (!t.sized()) size_load_tables(mc);
  for (DistrictTable* d :
       {&t.MODELAUTO, &t.MODELWALK, &t.MODELTRANSIT, &t.MODELTOTAL, &t.MODELUNKNOWN, &t.MODELAUTOKYZ, &t.MODELWALKKYZ,
        &t.MODELTRANSITKYZ, &t.MODELTOTALKYZ, &t.MODELUNKNOWNKYZ, &t.DISTRICTKEYAUTOTIME, &t.DISTRICTKEYAUTOUTIL,
        &t.DISTRICTKEYTRANSITUTIL, &t.MODELTRANSIT1, &t.MODELTRANSIT2, &t.MODELTRANSIT3, &t.MODELTRANSIT1KYZ,
        &t.MODELTRANSIT2KYZ, &t.MODELTRANSIT3KYZ})
    d->clear();
  t.AVERAGEPNRADJ.clear();
  t.TOTALLINKEDTRIPS.fill(0.0);
  t.TOTALBOARDS.fill(0.0);
  t.LINKEDTRIPS.clear();
  t.cap.trips.clear();
  t.cap.boards.clear();
  t.cap.group_boards.clear();
  for (TripTable* x : {&t.MODELTRIPDATA, &t.MODELTRIPDATAKYZ, &t.PMTTRIPDATA}) x->clear();
  for (TripMargin* x :
       {&t.MODELROWSUM, &t.MODELCOLSUM, &t.MODELROWSUMKYZ, &t.MODELCOLSUMKYZ, &t.PMTROWSUM, &t.PMTCOLSUM})
    x->clear();
  for (TripTotal* x : {&t.MODELTOTSUM, &t.MODELTOTSUMKYZ, &t.PMTTOTSUM}) x->clear();
  t.TAZHBATTRACTIONS.clear();
  t.TAZSUMHBATTRACTIONS.clear();
  t.MODELBYROUTE.clear();
  t.SUMMODELBYROUTE.clear();
  t.MODELBYROUTE2.clear();
  t.SUMMODELBYROUTE2.clear();
  t.RTE2RTETRIPS.clear();
  t.MODELBYROUTEGRP.clear();
  t.SUMMODELBYROUTEGRP.clear();
  t.SUMMODELBYROUTEGRPMODE.clear();
  t.PROJECTBYROUTE2.clear();
  t.SUMPROJECTBYROUTE2.fill(0.0);
  t.TGRPSTOPSONS.clear();
  t.TGRPSTOPSOFFS.clear();
  t.TGRPSTOPSTHRUSTART.clear();
  t.TGRPSTOPSTHRUEND.clear();
  t.MODELMOA.clear();
  t.PROJECTTRIPS.clear();
  t.MODELG2G.clear();
  t.SURVEYG2TOTAL.fill(0.0f);
  t.TRIPFACTORRESULTG2G.clear();
  t.TRIPFACTORRESULTG2GP.clear();
  // The legs add to these too, although they belong to the work arrays.
  clear_s2s_arrays(mc.inputs.work);
  if (calibration_pass) {
    if (t.MODELG2G_DP) {
      t.MODELG2G_DP->clear();
      t.MODELG2G_DA->clear();
      t.MODELG2G_DPT->clear();
      t.MODELG2G_DAT->clear();
    }
    WorkArrays& w = mc.inputs.work;
    if (w.g4g_allocated && uses_g4g(mc.control.G4GTYPE)) clear_g4g_trips(w, w.G4GKEY.NG4GKEY);
  }
  // Back to factors of 1, not 0: person_trips_out may multiply by them. With 100 person trips, 100
  // x 1 x (1 + 1) x 0.5 leaves 100, where zeros would lose them.
  t.cell = CellFactors{};
  begin_pair_loads(t);
}

// Segments add to these amounts, so without this step a pair of 10 person trips after one of 40
// would report 50.
void begin_pair_loads(LoadTables& t) {
  t.DATAOUT.clear();
  t.PERSONTRIPSOUT.fill(0.0f);
  t.PERSONTRIPSOUT2.fill(0.0f);
  t.PERSONTRIPSMARKET.fill(0.0f);
}

}  // namespace tarvo::model
