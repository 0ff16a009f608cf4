// Loads of the legs of a transit cell, per leg and direction of travel:
// scheduled trips on routes and route groups, boardings and alightings on
// the path builder's trip-group stops (final pass), station boardings by
// mode of access, station-to-station and project trips, and the
// station-group flows of the calibration.
//
// A leg's trip number is one of the skim set the cell's path was built in,
// so its route comes from that set's columns of the trip list.
#include "model/loads/leg_loads.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "common/fortran_format.h"
#include "model/choice/choice_results.h"
#include "model/loads/accumulate.h"
#include "model/loads/segment_loads.h"
#include "model/model_common.h"
#include "model/stations/path_stations.h"

namespace tarvo::model {

namespace {

constexpr double UNLFACTOR = 1.0;
constexpr std::int64_t kStopKeyBase = 100000000;

struct Leg {
  int leg = 1;
  std::int32_t trip = 0;  // 0: no trip on the leg
  int route = 0;          // route position, 0: none
  // The station at each end (station_at), looked up once for the leg's
  // several steps.
  std::array<std::int32_t, 2> station{};
};

// The pair's path stations as the legs read them: the live ones of a
// one-thread pass or the view the threaded pass holds, laid out alike.
class LegStations {
 public:
  template <class Stations>
  explicit LegStations(Stations& ps)
      : IJSTOPGN_(ps.IJSTOPGN_.data()),
        IJSTOPN_(ps.IJSTOPN_.data()),
        IJTRIP_(ps.IJTRIP_.data()),
        STATIONSUSED_(ps.STATIONSUSED_.data()),
        IJMODE_(ps.IJMODE_.data()),
        IJLIST_(ps.IJLIST_.data()),
        STATIONGROUPSUSED_(ps.STATIONGROUPSUSED_.data()),
        G4GKEY(ps.G4GKEY) {}
  std::int32_t IJSTOPGN(int path, int acc, int leg, int end) const {
    return IJSTOPGN_[PathStations::stop_ix(path, acc, leg, end)];
  }
  std::int32_t IJSTOPN(int path, int acc, int leg, int end) const {
    return IJSTOPN_[PathStations::stop_ix(path, acc, leg, end)];
  }
  std::int32_t IJTRIP(int path, int acc, int leg) const { return IJTRIP_[PathStations::leg_ix(path, acc, leg)]; }
  std::int8_t IJMODE(int path, int acc, int leg) const { return IJMODE_[PathStations::leg_ix(path, acc, leg)]; }
  int IJLIST(int path, int acc) const { return IJLIST_[PathStations::cell(path, acc)]; }
  std::int32_t STATIONSUSED(int end, int path, int acc, int leg) const {
    return STATIONSUSED_[PathStations::used_ix(end, path, acc, leg)];
  }
  std::int16_t STATIONGROUPSUSED(int end, int path, int acc, int leg) const {
    return STATIONGROUPSUSED_[PathStations::used_ix(end, path, acc, leg)];
  }

 private:
  const std::int32_t *IJSTOPGN_, *IJSTOPN_, *IJTRIP_, *STATIONSUSED_;
  const std::int8_t *IJMODE_, *IJLIST_;
  const std::int16_t* STATIONGROUPSUSED_;

 public:
  const summaries::G4GKEYRECORD& G4GKEY;
};

// Which of a cell's leg steps a call does: all of them (one thread), the
// ones that order against the pass's other steps (the marking of the
// project flag, the log's mis-matched group lines, the group-for-group trips
// and the fatal errors; on the pass's thread), the table additions (on the
// legs thread, from a flag of their own that the loop marks alike), or
// nothing but noting in CellLegChecks what the ordered ones would do.
enum class LegPart { All, Ordered, Tables, Check };

// What every leg of the cell shares.
struct CellLegs {
  const LegReads& in;
  const RunMessages* say;  // the Ordered and All parts'
  const SegmentContext& c;
  const CellAmounts& a;
  Path path;
  Access acc;
  int ip, ia;
  LoadTables* t;  // null in the Check part, which adds to no table
  LegStations& ps;
  const ScenarioStations& st;
  int nstation;
  int nseqn;
  int nboards;
  bool build;
  std::int8_t& PROJECTFLAG;
  LegPart part;
  CellLegChecks* checks;  // the Check part's
  bool tables() const { return part == LegPart::All || part == LegPart::Tables; }
  bool ordered() const { return part == LegPart::All || part == LegPart::Ordered; }
};

std::int32_t station_at(const CellLegs& x, int leg, int end) {
  const std::int32_t n = x.ps.IJSTOPN(x.ip, x.ia, leg, end);
  return n >= 1 && n <= x.nstation ? n : 0;
}

const StationRecord& station(const CellLegs& x, std::int32_t n) {
  return x.st.stations[static_cast<std::size_t>(n - 1)];
}

int group_of(const CellLegs& x, std::int32_t n) { return n >= 1 ? station(x, n).STATIONGROUP : 0; }

// Route loads of one leg and direction.
void route_loads(CellLegs& x, const Leg& L, wide X, int& previous_route, int d) {
  LoadTables& t = *x.t;
  const Scenario s = x.c.s;
  const Route r{static_cast<std::int16_t>(L.route)};
  // The loads count once per pass, as the scenario's boardings do: the
  // earlier district-calibration steps of the purpose are trial
  // applications, which only follow the transfer's previous route (and
  // reach no table, whose indices would be checked for nothing).
  if (!x.c.last_step) {
    if (L.leg == 1 || d == 2) previous_route = L.route;
    return;
  }
  const auto add = [](auto& cell, wide v) { add_to(cell, v); };
  add(t.MODELBYROUTE(s, x.acc, r), X);
  add(t.SUMMODELBYROUTE(s, x.acc), X);
  if (L.leg == 1) {
    add(t.MODELBYROUTE2(s, x.ia, r), X);
    add(t.SUMMODELBYROUTE2(s, x.ia), X);
    previous_route = L.route;
  } else {
    add(t.MODELBYROUTE2(s, 4, r), X);
    add(t.SUMMODELBYROUTE2(s, 4), X);
    if (previous_route >= 1 && previous_route <= t.sizes.routes)
      add(t.RTE2RTETRIPS(s, Route{static_cast<std::int16_t>(previous_route)}, r), X);
    // Both directions of a leg transfer from the same route.
    if (d == 2) previous_route = L.route;
  }
  add(t.MODELBYROUTE(s, Access::All, r), X);
  add(t.SUMMODELBYROUTE(s, Access::All), X);
  add(t.MODELBYROUTE2(s, 5, r), X);
  add(t.SUMMODELBYROUTE2(s, 5), X);

  // Half of the leg at the boarding station's group, half at the alighting one's.
  const wide half = X / 2;
  const int mode = x.ps.IJMODE(x.ip, x.ia, L.leg);
  for (int end = 1; end <= 2; ++end) {
    const std::int32_t n = L.station[static_cast<std::size_t>(end - 1)];
    if (n < 1) continue;
    const int g = group_of(x, n);
    if (g >= 1 && g <= t.sizes.route_groups) {
      const StationGroup G{static_cast<std::int16_t>(g)};
      add(t.MODELBYROUTEGRP(s, x.acc, r, G), half);
      add(t.SUMMODELBYROUTEGRP(s, x.acc, G), half);
      add(t.MODELBYROUTEGRP(s, Access::All, r, G), half);
      add(t.SUMMODELBYROUTEGRP(s, Access::All, G), half);
    }
    if (mode >= 0 && mode <= kMaxTripMode) add(t.SUMMODELBYROUTEGRPMODE(s, mode), half);
  }
}

void stop_exception(CellLegs& x, const Leg& L, int end, std::int32_t group, std::int32_t stop, std::int32_t loc,
                    wide riders) {
  std::vector<LoadTables::StopException>& list = x.t->TGRPEXCEPTIONS;
  if (list.size() >= kMaxStopExceptions) return;
  using common::format_i;
  const SegmentContext& c = x.c;
  list.push_back({format_i(x.c.records, 8) + format_i(c.k, 2) + format_i(c.PURP, 2) + format_i(c.period, 2) +
                 format_i(x.ip, 2) + format_i(x.ia, 2) + format_i(L.leg, 2) + format_i(end, 2) + format_i(L.trip, 7) +
                 format_i(group, 7) + format_i(stop, 7) + format_i(loc, 7) +
                 common::format_f(static_cast<double>(riders), 10, 2),
                  static_cast<std::int8_t>(x.ps.IJLIST(x.ip, x.ia))});
}

// Record (from 1) of the trip-group stop (group, stop) of the scenario and
// period; 0 when there is none.
std::int32_t find_stop(const LoadTables::StopKeys& k, std::int32_t group, std::int32_t stop, std::int32_t records) {
  const std::int64_t key = static_cast<std::int64_t>(group) * kStopKeyBase + stop;
  const auto at = std::lower_bound(k.key.begin(), k.key.end(), key);
  if (at == k.key.end() || *at != key) return 0;
  const std::int32_t loc = k.loc[static_cast<std::size_t>(at - k.key.begin())];
  return loc >= 1 && loc <= records ? loc : 0;
}

// Boardings and alightings of a leg on the trip-group stops; riders who
// stay aboard into the next trip of the vehicle's block alight there.
void stop_loads(CellLegs& x, const Leg& L) {
  LoadTables& t = *x.t;
  const SegmentContext& c = x.c;
  const PeriodSchedule& sch = x.in.trip_groups.at(c.k, c.period);
  const LoadTables::StopKeys& keys =
      t.stop_keys[static_cast<std::size_t>(c.k - 1)][static_cast<std::size_t>(c.period - 1)];
  const std::int32_t records =
      std::min<std::int32_t>(static_cast<std::int32_t>(sch.stops.size()), t.sizes.stop_records);
  // The cell's trips of both directions, as the route and station loads
  // carry them: in the final pass they hold the regional and group
  // factors, which the unfactored cell trips do not.
  const wide Y = x.a.D * UNLFACTOR;
  const Period per{static_cast<std::int16_t>(c.period)};
  const std::int32_t group = sch.group_of_trip(L.trip);
  for (int end = 1; end <= 2; ++end) {
    const std::int32_t stop = x.ps.IJSTOPGN(x.ip, x.ia, L.leg, end);
    if (stop < 1 || stop > kMaxStops) continue;
    const std::int32_t loc = find_stop(keys, group, stop, records);
    if (loc >= 1) {
      add_to(end == 1 ? t.TGRPSTOPSONS(c.s, loc, per) : t.TGRPSTOPSOFFS(c.s, loc, per), Y);
      continue;
    }
    if (!(Y > 0)) continue;
    const std::int32_t next = L.trip <= static_cast<std::int32_t>(sch.TRIPNEXTTRIPINBLOCK.size())
                                  ? sch.TRIPNEXTTRIPINBLOCK[static_cast<std::size_t>(L.trip - 1)]
                                  : 0;
    if (end == 2 && next >= 1 && next <= sch.NTRIPS) {
      const std::int32_t next_group = sch.group_of_trip(next);
      const std::int32_t loc2 = find_stop(keys, next_group, stop, records);
      if (loc2 >= 1) {
        add_to(t.TGRPSTOPSOFFS(c.s, loc2, per), Y);
        if (group >= 1 && group <= t.sizes.trip_groups) add_to(t.TGRPSTOPSTHRUEND(c.s, group, per), Y);
        if (next_group >= 1 && next_group <= t.sizes.trip_groups) add_to(t.TGRPSTOPSTHRUSTART(c.s, next_group, per), Y);
        continue;
      }
    }
    stop_exception(x, L, end, group, stop, loc, Y);
  }
}

bool project_station_pair(char o, char d) {
  return o == 'N' || d == 'N' || (o == '1' && d == '2') || (o == '2' && d == '1');
}

// Adds v at (i, j) and its margins: row margin mi, column margin mj.
template <class Cell>
void add_four(Cell&& cell, int i, int j, int mi, int mj, wide v) {
  add_to(cell(i, j), v);
  add_to(cell(i, mj), v);
  add_to(cell(mi, j), v);
  add_to(cell(mi, mj), v);
}

StationGroup group_ix(int g) { return StationGroup{static_cast<std::int16_t>(g)}; }

std::string station_name(const CellLegs& x, std::int32_t n) {
  return n >= 1 && n <= x.nstation ? station(x, n).STATIONNAME : std::string("No station");
}

void group_mismatch(CellLegs& x, const Leg& L, int d, std::int32_t O, std::int32_t D) {
  LoadTables& t = *x.t;
  if (++t.group_mismatches > 2) return;
  using common::format_i;
  const int gO = group_of(x, O), gD = group_of(x, D);
  const int used1 = x.ps.STATIONGROUPSUSED(1, x.ip, x.ia, L.leg), used2 = x.ps.STATIONGROUPSUSED(2, x.ip, x.ia, L.leg);
  std::string line = d == 1 ? " mis-matched group for " : " mis-matched group for";
  line += format_i(x.c.records, 6);
  for (int v : {x.ip, x.ia, L.leg, d, used1, gO, used2, gD}) line += format_i(v, 5);
  const RunMessages& say = *x.say;
  say.message(line);
  say.message(" ");
  if (d == 1)
    say.message(" boarding stations: " + common::format_a(station_name(x, O), 25) + " vs. " +
                common::format_a(station_name(x, x.ps.STATIONSUSED(1, x.ip, x.ia, L.leg)), 25));
  else
    say.message(" alighting stations: " + common::format_a(station_name(x, D), 25) + " vs. " +
                common::format_a(station_name(x, x.ps.STATIONSUSED(2, x.ip, x.ia, L.leg)), 25));
  say.message(" ");
}

// Station-group flows of a leg and direction.
void group_flows(CellLegs& x, const Leg& L, int d, std::int32_t O, std::int32_t D) {
  const SegmentContext& c = x.c;
  const int gO = group_of(x, O), gD = group_of(x, D);
  // The path builder's groups of the leg's production-side and attraction-side stops.
  const int prod_group = d == 1 ? gO : gD, attr_group = d == 1 ? gD : gO;
  if (x.ps.STATIONGROUPSUSED(1, x.ip, x.ia, L.leg) != prod_group ||
      x.ps.STATIONGROUPSUSED(2, x.ip, x.ia, L.leg) != attr_group) {
    if (x.ordered()) group_mismatch(x, L, d, O, D);
    if (x.checks) ++x.checks->mismatches;
  }
  if (!x.tables()) return;

  LoadTables& t = *x.t;
  const wide Rd = x.a.Rd[static_cast<std::size_t>(d - 1)];
  const int ng = t.MODELG2G.groups();
  const bool groups_ok = gO >= 1 && gD >= 1 && gO <= ng && gD <= ng;
  if (groups_ok && c.last_step) {
    add_to(t.MODELG2G(c.k, 1, gO, gD), Rd);
    if (c.k == 1 && c.districts && t.MODELG2G_DP && prod_group <= summaries::kStationGroups &&
        attr_group <= summaries::kStationGroups) {
      const int p = c.PURP, q = x.ip, a = x.ia, o = c.OWN;
      add_to((*t.MODELG2G_DP)(p, q, a, o, prod_group, number(c.P)), Rd);
      add_to((*t.MODELG2G_DPT)(p, q, a, o, prod_group), Rd);
      add_to((*t.MODELG2G_DA)(p, q, a, o, attr_group, number(c.A)), Rd);
      add_to((*t.MODELG2G_DAT)(p, q, a, o, attr_group), Rd);
    }
  }
  if (c.last_step && gO >= 1 && gO <= summaries::kStationGroups) {
    const std::vector<float>& survey = x.st.SURVEYSTOTAL;
    if (static_cast<std::size_t>(O) <= survey.size() && survey[static_cast<std::size_t>(O - 1)] < 0.0f)
      add_to(t.SURVEYG2TOTAL(c.k, gO), Rd);
  }
  if (x.build && x.in.control.APPLICATIONTYPE == 0 && c.final_pass && gO >= 1 && gD >= 1) {
    const int hi = x.st.HIIGRP + 1, hj = x.st.HIJGRP + 1;
    const int lim = t.TRIPFACTORRESULTG2G.hi(1);
    if (gO > lim || gD > lim || hi > lim || hj > lim) return;
    const wide V[2] = {Rd * UNLFACTOR, x.a.adjusted[static_cast<std::size_t>(d - 1)]};
    const bool project = x.PROJECTFLAG == 1;
    for (int k = 1; k <= 2; ++k) {
      const wide v = V[k - 1];
      add_four([&](int i, int j) -> float& { return t.TRIPFACTORRESULTG2G(k, group_ix(i), group_ix(j)); }, gO, gD, hi,
               hj, v);
      if (project)
        add_four([&](int i, int j) -> double& { return t.TRIPFACTORRESULTG2GP(k, group_ix(i), group_ix(j)); }, gO, gD,
                 hi, hj, v);
    }
  }
}

// Group-for-group trips of the cell under the segment's key (once per cell).
void g4g_trips(const LegReads& in, WorkArrays& w, const RunMessages& say, const SegmentContext& c, const CellAmounts& a,
               const LegStations& ps, int ip, int ia) {
  if (!w.g4g_allocated)
    say.end_with_boxes({" Trying to calibrate with g4garrays before memory is allocated.  Call KVO for assistance "},
                       true);
  if (!c.last_step || in.calib.ITER != in.calib.NITER) return;
  // While the keys are still being collected (unsorted) the segment's own key
  // is the one appended last; the collapse at the end of the scan keeps the
  // trips with it.
  const std::int64_t i =
      g4g_key_scan(in.control, in.calib) ? w.G4GKEY.NG4GKEY : summaries::find_g4g_key(w.G4GKEY, ps.G4GKEY);
  if (i < 1) return;
  constexpr std::size_t kPerKey = 2 * 5 * 4;
  // The trip records follow the keys in use; they grow once the keys are known.
  const std::size_t need = static_cast<std::size_t>(std::max<std::int64_t>(w.G4GKEY.NG4GKEY, i)) * kPerKey;
  if (w.G4GTRIPS.size() < need) w.G4GTRIPS.resize(need, 0.0f);
  // G4GTRIPS(v 1..2, path 1..5, access 1..4, key): v fastest.
  add_to(w.G4GTRIPS[static_cast<std::size_t>(i - 1) * kPerKey + static_cast<std::size_t>((ia - 1) * 10 + (ip - 1) * 2)],
         a.D);
}

// A station whose sequence slot is out of range: the run ends there.
struct SequenceFault {
  std::int32_t station = 0;
  int slot = 0;
};

// The part `part` of the legs of one cell on path stations ps, from the
// project flag `flag`; where a station's sequence slot is out of range, the
// legs stop and the fault is returned. out and say: null in the Check part.
std::optional<SequenceFault> cell_legs(const LegReads& in, const LegTables* out, const RunMessages* say, LegStations ps,
                                       const SegmentContext& c, const CellAmounts& a, Path path, Access acc,
                                       std::int8_t& flag, LegPart part, CellLegChecks* checks = nullptr) {
  LoadTables* t = out ? &out->loads : nullptr;
  const ScenarioStations& st = in.stations.city[static_cast<std::size_t>(c.k - 1)];
  const int ip = number(path), ia = number(acc);
  const float boards = a.RBOARDS;
  CellLegs x{in,
             say,
             c,
             a,
             path,
             acc,
             ip,
             ia,
             t,
             ps,
             st,
             static_cast<int>(st.NSTATION()),
             static_cast<int>(st.NSEQN),
             static_cast<int>(std::lround(boards)),
             c.k == 3,
             flag,
             part,
             checks};
  const wide R1 = a.Rd[0], R2 = a.Rd[1];
  const wide X12 = a.D * UNLFACTOR;

  if (x.ordered() && (c.t == 10 || c.t == 11 || c.t == 12)) g4g_trips(in, out->work, *say, c, a, ps, ip, ia);

  // The leg's route, from the trip list columns of the set the path was built
  // in (the set it was copied from after a substitution).
  static const std::vector<std::int16_t> no_routes;
  const std::vector<std::int16_t>& route_of =
      x.tables() ? t->trip_route[static_cast<std::size_t>(c.k - 1)]
                                [static_cast<std::size_t>(list_field(ps.IJLIST(ip, ia), c.period) - 1)]
                 : no_routes;
  // Station-to-station tables: slot NSEQN is "no station", NSEQN + 1 the margins.
  const int M = x.nseqn + 1;
  // Like the route loads, the stop, station and project loads count the
  // purpose's last district-calibration step only.
  const bool counted = c.last_step && x.tables();
  // (counted: the tables are added to, out is set.)
  WorkArrays* w = counted ? &out->work : nullptr;
  const bool s2s = counted && !w->MODELS2SPA.empty() && M <= w->MODELS2SPA.hi(5) && c.k <= w->MODELS2SPA.hi(0);
  const bool s2sp = counted && x.build && !w->MODELS2SPPA.empty() && M <= w->MODELS2SPPA.hi(4);
  const bool stops = counted && c.final_pass && a.positive;
  std::array<int, 2> nostation{1, 1};
  int previous_route = 0;

  for (int leg = 1; leg <= kLegs; ++leg) {
    Leg L;
    L.leg = leg;
    L.station = {station_at(x, leg, 1), station_at(x, leg, 2)};
    const std::int32_t trip = ps.IJTRIP(ip, ia, leg);
    if (trip >= 1 && trip <= kMaxTrips) {
      L.trip = trip;
      const int r =
          static_cast<std::size_t>(trip) <= route_of.size() ? route_of[static_cast<std::size_t>(trip - 1)] : 0;
      L.route = r >= 1 && r <= in.sizes.routes ? r : 0;
    }
    if (L.trip >= 1 && stops) stop_loads(x, L);
    if (counted && a.capped > 0)
      for (int end = 1; end <= 2; ++end) {
        const int g = group_of(x, L.station[static_cast<std::size_t>(end - 1)]);
        if (g >= 1 && g <= t->sizes.route_groups) add_to(t->cap.group_boards(c.s, group_ix(g)), a.capped / 2);
      }
    const bool within_boards = leg <= x.nboards;
    for (int d = 1; d <= 2; ++d) {
      const wide X = (d == 1 ? R1 : R2) * UNLFACTOR;
      if (L.route >= 1 && x.tables()) route_loads(x, L, X, previous_route, d);

      // Origin and destination stations in the direction of travel.
      const std::int32_t O = L.station[d == 1 ? 0 : 1], D = L.station[d == 1 ? 1 : 0];
      if (O >= 1 && D >= 1 &&
          project_station_pair(station(x, O).STATIONEXISTING_OR_NEW, station(x, D).STATIONEXISTING_OR_NEW))
        x.PROJECTFLAG = 1;
      if (counted && x.build && x.PROJECTFLAG == 1 && L.route >= 1) {
        const Route r{static_cast<std::int16_t>(L.route)};
        const int first = leg == 1 ? ia : 4;
        add_to(t->PROJECTBYROUTE2(first, r), X);
        add_to(t->SUMPROJECTBYROUTE2(first), X);
        add_to(t->PROJECTBYROUTE2(5, r), X);
        add_to(t->SUMPROJECTBYROUTE2(5), X);
      }

      const int so = O >= 1 ? station(x, O).STATIONSEQSLOT : x.nseqn;
      const int sd = D >= 1 ? station(x, D).STATIONSEQSLOT : x.nseqn;
      if (so > kMaxSeqSlot) return SequenceFault{O, so};
      if (sd > kMaxSeqSlot) return SequenceFault{D, sd};
      const bool slots = so >= 1 && sd >= 1;
      if (within_boards && slots && s2s && d == 1)
        add_four(
            [&](int i, int j) -> float& {
              return w->MODELS2SPA(c.s, c.p, path, acc, c.o, StationSeq{static_cast<std::int16_t>(i)},
                                   StationSeq{static_cast<std::int16_t>(j)});
            },
            so, sd, M, M, X12);

      if (counted && O >= 1) {
        // Arrival at the station: 0 walk, 1 KNR, 2 PNR on the first leg; 3 a transfer.
        const Station on{O};
        const Access F{static_cast<std::int16_t>(leg == 1 ? ia - 1 : 3)};
        const Access Lc{static_cast<std::int16_t>(leg == x.nboards ? 0 : 3)};
        add_to(t->MODELMOA(1, c.s, c.p, path, acc, c.o, on), X);
        add_to(t->MODELMOA(2, c.s, c.p, path, d == 1 ? F : Lc, c.o, on), X);
        add_to(t->MODELMOA(3, c.s, c.p, path, d == 1 ? Lc : F, c.o, on), X);
      }

      if (x.build && within_boards && slots && x.tables()) {
        // Legs without a station at either end count once, at the last leg,
        // and only when no leg of the direction was counted.
        const bool go_on =
            !(so == x.nseqn && sd == x.nseqn) || (leg == kLegs && nostation[static_cast<std::size_t>(d - 1)] == 1);
        if (go_on) {
          nostation[static_cast<std::size_t>(d - 1)] = 0;
          if (s2sp && d == 1 && x.PROJECTFLAG == 1)
            add_four(
                [&](int i, int j) -> float& {
                  return w->MODELS2SPPA(c.p, path, acc, c.o, StationSeq{static_cast<std::int16_t>(i)},
                                        StationSeq{static_cast<std::int16_t>(j)});
                },
                so, sd, M, M, X12);
        }
      }

      if (O >= 1 && D >= 1) group_flows(x, L, d, O, D);
    }
  }
  if (counted && x.PROJECTFLAG == 1) add_to(t->PROJECTTRIPS(c.s, c.p, path, acc, c.o), X12);
  return std::nullopt;
}

[[noreturn]] void sequence_error(const RunMessages& say, const SegmentContext& c, const SequenceFault& f) {
  using common::format_i;
  say.end_with_boxes({"Error with station sequence, city=" + format_i(c.k, 3) + ", station= " + format_i(f.station, 5) +
                      ", sequence= " + format_i(f.slot, 5)},
                     true);
}

}  // namespace

void leg_loads(const LoadSteps& run, const SegmentContext& c, const CellAmounts& a, Path path, Access acc) {
  // The live flags, not a view's: the pair's outputs read what the loads mark.
  std::int8_t& flag = run.stations.PROJECTFLAG(c.PURP, number(path), number(acc), c.OWN);
  LegLoadsThread* legs = run.legs;
  // The legs thread reads the cell's stations from the view the pass holds.
  if (!legs || !c.stations) {
    if (legs) legs->drain();
    const LegStations ps = c.stations ? LegStations(*c.stations) : LegStations(run.stations);
    const auto fault = cell_legs(run.reads, &run.tables, &run.say, ps, c, a, path, acc, flag, LegPart::All);
    if (fault) sequence_error(run.say, c, *fault);
    return;
  }
  const std::int8_t start = flag;
  // As the worker found them: the group lines no longer print once two
  // were, and the group-for-group trips stay here.
  const CellLegChecks& k = a.legs;
  LoadTables& t = run.tables.loads;
  if (k.checked && !k.fault && (k.mismatches == 0 || t.group_mismatches >= 2) &&
      !(c.t == 10 || c.t == 11 || c.t == 12)) {
    if (k.marks) flag = 1;
    t.group_mismatches += k.mismatches;
    legs->add({&c, &a, path, acc, start});
    return;
  }
  const auto fault =
      cell_legs(run.reads, &run.tables, &run.say, LegStations(*c.stations), c, a, path, acc, flag, LegPart::Ordered);
  legs->add({&c, &a, path, acc, start});
  if (!fault) return;
  // The run ends after the loads of the legs before the fault.
  legs->drain();
  sequence_error(run.say, c, *fault);
}

LegReads leg_reads(const MODELCOMMON& mc) {
  return {mc.inputs.stations, mc.inputs.trip_groups, mc.control, mc.calib, mc.loads.sizes};
}

void leg_checks(const LegReads& in, SegmentAmounts& a) {
  if (!a.c.stations) return;
  for (Path path : each(Path::FGO, Path::BUS))
    for (Access acc : each(Access::Walk, Access::PNR)) {
      CellAmounts& x = a.cells[static_cast<std::size_t>(3 * (number(path) - 1) + number(acc) - 1)];
      x.legs = {};
      if (!x.transit || !x.loaded) continue;
      std::int8_t flag = 0;
      x.legs.fault =
          cell_legs(in, nullptr, nullptr, LegStations(*a.c.stations), a.c, x, path, acc, flag, LegPart::Check, &x.legs)
              .has_value();
      x.legs.marks = flag == 1;
      x.legs.checked = true;
    }
}

// Cells are handed over 4,096 at a time, and by the pass once a block is
// applied (a block's cells are a few thousand): the thread wakes about once
// a block. Handed over 64 at a time, waking it was two fifths of the
// applying thread's system calls.
LegLoadsThread::LegLoadsThread(const LegReads& in, const LegTables& out)
    : in_(in),
      out_(out),
      thread_(
          [this](const LegCell& x) {
            if (x.segment) {
              segment_tables(out_.loads, *x.segment);
              return;
            }
            std::int8_t flag = x.flag;
            cell_legs(in_, &out_, nullptr, LegStations(*x.c->stations), *x.c, *x.a, x.path, x.acc, flag,
                      LegPart::Tables);
          },
          4096) {}

LegLoadsScope::LegLoadsScope(const LegReads& in, const LegTables& out, LegLoadsThread*& slot) : slot_(slot) {
  try {
    thread_ = std::make_unique<LegLoadsThread>(in, out);
  } catch (const std::system_error&) {
    // No thread to be had: the legs are loaded where they are worked.
    return;
  }
  slot = thread_.get();
}

LegLoadsScope::~LegLoadsScope() {
  slot_ = nullptr;
  thread_.reset();
}

}  // namespace tarvo::model
