#include "model/stations/path_stations.h"

#include <algorithm>
#include <array>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/calib/g4g_exits.h"
#include "model/inputs/work_arrays.h"
#include "model/market/program_end.h"
#include "model/model_common.h"
#include "model/model_error.h"

namespace tarvo::model {

namespace zp = common::zonepair;
namespace sm = summaries;

namespace {
PathStations::StopId blank_stop_id() {
  PathStations::StopId id;
  id.fill(' ');
  return id;
}
}  // namespace

PathStations::PathStations() {
  IJSTOP_.fill(blank_stop_id());
  STATIONGROUPFACTOR_.fill(1.0f);
  IJMODE_.fill(-1);
  for (int path = 1; path <= 3; ++path)
    for (int acc = 1; acc <= 3; ++acc) IJLIST_[cell(path, acc)] = static_cast<std::int8_t>(path_set(path));
}

void PathStations::reset_group_factors() {
  STATIONGROUPFACTOR_.fill(1.0f);
  STATIONGROUPFLAG_.fill(0);
}

std::int32_t station_of_stop(const PathStations& ps, std::string_view stop_id) {
  const auto& index = ps.stop_station;
  const auto at = index.find(common::rtrim_view(stop_id));
  return at == index.end() ? 0 : at->second;
}

std::int32_t station_of_stop(const MODELCOMMON& mc, std::string_view stop_id) {
  return station_of_stop(mc.stations, stop_id);
}

void note_unmatched_stop(std::vector<std::string>& list, PathStations& seen_in, int CITY, std::string_view stop_id) {
  auto& seen = seen_in.unmatched_seen;
  // The survey reading fills the same list: take up what it added.
  if (seen.size() != list.size()) seen = {list.begin(), list.end()};
  // The scenario digit and the padded identifier, built on the stack: most
  // calls find a stop already listed.
  std::array<char, kStopIdLength + 1> buf;
  const std::size_t n = std::min(stop_id.size(), kStopIdLength);
  std::copy_n(stop_id.data(), n, buf.data() + 1);
  std::fill(buf.begin() + 1 + static_cast<std::ptrdiff_t>(n), buf.end(), ' ');
  const std::string_view key(buf.data(), buf.size());
  for (int c = 1; c <= CITY; ++c) {
    buf[0] = static_cast<char>('0' + c);
    if (seen.find(key) != seen.end()) return;
  }
  if (list.size() >= kMaxUnmatchedStops) return;  // full: further stops go unlisted
  buf[0] = static_cast<char>('0' + CITY);
  std::string entry(key);
  list.insert(std::lower_bound(list.begin(), list.end(), entry), entry);
  seen.insert(std::move(entry));
}

namespace {

constexpr int kPaths = 3, kAcc = 3;

std::int32_t group_of(const StartupInputs& inputs, int CITY, std::int32_t station) {
  const auto& st = inputs.stations.city[static_cast<std::size_t>(CITY - 1)].stations;
  if (station < 1 || station > kMaxStations || static_cast<std::size_t>(station) > st.size()) return 0;
  return st[static_cast<std::size_t>(station - 1)].STATIONGROUP;
}

float g2g(const sm::StationGroupMatrix& m, int CITY, int layer, int r, int c) {
  if (r < 1 || c < 1 || r > m.groups() || c > m.groups()) return 0.0f;
  return m(CITY, layer, r, c);
}

// Route-count group of a leg's trip (a number in the trip list columns of
// set `set`): the group of its route in the route key table; 0 without a
// trip or for a route not in the table.
int route_group(const StartupInputs& inputs, int CITY, int period, int set, std::int32_t trip) {
  if (trip < 1) return 0;
  const TripEntry* t = inputs.list(CITY).trip(list_field(set, period), trip);
  if (!t) return 0;
  const int pos = inputs.routes.find_route(t->TRIP_ROUTEID);
  return pos > 0 ? inputs.routes.routes[static_cast<std::size_t>(pos - 1)].ROUTE_GROUP : 0;
}

void project_flags(PathStations& ps, const zp::ZONE2ZONERECORD& rec, int PURP, int own, int period);

// An identifier cut or padded with blanks to its 25 characters.
void set_stop_id(PathStations::StopId& id, std::string_view from) {
  const std::size_t n = std::min(from.size(), id.size());
  std::copy_n(from.data(), n, id.data());
  std::fill(id.begin() + static_cast<std::ptrdiff_t>(n), id.end(), ' ');
}

[[noreturn]] void pass_error(std::string message) { throw HeldFatal{{HeldStep::Fatal, 0, {std::move(message)}}}; }

void identify(const PairInputs& in, PathStations& ps, const zp::ZONE2ZONERECORD& rec, int CITY, int PURP, int own,
              int period, bool text_form, PairAdds& adds) {
  if (!text_form) project_flags(ps, rec, PURP, own, period);
  const ScenarioLists& lists = in.inputs.list(CITY);
  for (int path = 1; path <= kPaths; ++path) {
    const int set = path_set(path);
    for (int acc = 1; acc <= kAcc; ++acc) {
      // The numbers point into the list columns of the set the path came from.
      const int lset = ps.IJLIST(path, acc);
      for (int leg = 1; leg <= kLegs; ++leg)
        for (int end = 1; end <= 2; ++end) {
          PathStations::StopId& id = ps.IJSTOP_[PathStations::stop_ix(path, acc, leg, end)];
          // A binary end without a stop number keeps the blank identifier
          // the segment was cleared to: nothing to look up (most ends are
          // of legs a path does not ride).
          bool named = true;
          if (text_form) {
            // The text table carries identifiers of the TRN and FG sets only.
            const int f = stop_number_index(set, period, acc, leg, end);
            if (f < zp::kStopIdCount) {
              const auto& field = rec.STOPID[static_cast<std::size_t>(f)];
              set_stop_id(id, std::string_view(field.data(), field.size()));
            }
          } else {
            const std::int32_t s = rec.ININTEGER1[static_cast<std::size_t>(stop_number_index(set, period, acc, leg, end))];
            named = s >= 1 && s <= kMaxStops;
            if (named) {
              // The stop list is the table's own index of stops: a stop without
              // its line means the list lost lines.
              if (!lists.stop_in_list(s))
                pass_error("Stop " + std::to_string(s) + " of the zone-to-zone table is not in the stop list: " +
                                    lists.stop_list_file);
              set_stop_id(id, lists.stop_id(list_field(lset, period), s));
              ps.IJSTOPGN(path, acc, leg, end) = s;
            }
            if (end == 1) {
              const std::int32_t n = rec.ININTEGER1[static_cast<std::size_t>(trip_number_index(set, period, acc, leg))];
              if (n >= 1 && n <= kMaxTrips) {
                if (!lists.trip_in_list(n))
                  pass_error("Trip " + std::to_string(n) + " of the zone-to-zone table is not in the trip list: " +
                                      lists.trip_list_file);
                ps.IJTRIP(path, acc, leg) = n;
                const TripEntry* t = lists.trip(list_field(lset, period), n);
                ps.IJMODE(path, acc, leg) = t ? t->TRIP_MODE : 0;
              }
            }
          }
          if (!named) continue;
          const std::string_view sid = common::rtrim_view(std::string_view(id.data(), id.size()));
          if (sid.empty()) continue;
          const std::int32_t station = station_of_stop(in.stations, sid);
          if (station > 0) ps.IJSTOPN(path, acc, leg, end) = station;
          else adds.unmatched_stop(CITY, sid);
        }
    }
  }
}

void project_flags(PathStations& ps, const zp::ZONE2ZONERECORD& rec, int PURP, int own, int period) {
  for (int path = 1; path <= kPaths; ++path)
    for (int acc = 1; acc <= kAcc; ++acc)
      ps.PROJECTFLAG(PURP, path, acc, own) =
          static_cast<std::int8_t>(rec.ININTEGER2[static_cast<std::size_t>(project_flag_index(path_set(path), period, acc))]);
}

void save(const PathStations& ps, PathStations::Snapshot& s, const zp::ZONE2ZONERECORD& rec, int CITY, int ITER,
          bool text_form) {
  s.valid = true;
  s.CITY = CITY;
  s.ITER = ITER;
  s.text_form = text_form;
  if (text_form) s.STOPID = rec.STOPID;
  else s.ININTEGER1 = rec.ININTEGER1;
  s.IJSTOP = ps.IJSTOP_;
  s.IJSTOPGN = ps.IJSTOPGN_;
  s.IJSTOPN = ps.IJSTOPN_;
  s.IJTRIP = ps.IJTRIP_;
  s.IJMODE = ps.IJMODE_;
  s.IJLIST = ps.IJLIST_;
  s.STATIONSUSED = ps.STATIONSUSED_;
  s.STATIONGROUPSUSED = ps.STATIONGROUPSUSED_;
  s.M1 = ps.M1_;
  s.B1 = ps.B1_;
  s.M2 = ps.M2_;
  s.B2 = ps.B2_;
  s.G4GKEY = ps.G4GKEY;
}

void restore(PathStations& ps, const PathStations::Snapshot& s) {
  ps.IJSTOP_ = s.IJSTOP;
  ps.IJSTOPGN_ = s.IJSTOPGN;
  ps.IJSTOPN_ = s.IJSTOPN;
  ps.IJSTOPN1_ = s.IJSTOPN;
  ps.IJSTOPGN1_ = s.IJSTOPGN;
  ps.IJTRIP_ = s.IJTRIP;
  ps.IJMODE_ = s.IJMODE;
  ps.IJLIST_ = s.IJLIST;
  ps.STATIONSUSED_ = s.STATIONSUSED;
  ps.STATIONGROUPSUSED_ = s.STATIONGROUPSUSED;
  ps.M1_ = s.M1;
  ps.B1_ = s.B1;
  ps.M2_ = s.M2;
  ps.B2_ = s.B2;
  ps.G4GKEY = s.G4GKEY;
}

// Stations and groups used per leg and the group trips of the last pass on
// the legs of each cell.
void stations_used(const PairInputs& in, PathStations& ps, int CITY) {
  const bool by_direction = in.control.APPLICATIONTYPE == 0;
  // A later scenario's trips take the existing scenario's group factors:
  // its own legs' groups are looked up in the existing year's matrix, the
  // one the counts balanced.
  const int from = in.control.G4GFLAG != 0 && CITY >= 2 ? 1 : CITY;
  for (int path = 1; path <= kPaths; ++path)
    for (int acc = 1; acc <= kAcc; ++acc) {
      double m1 = 0, b1 = 0, m2 = 0, b2 = 0;
      for (int leg = 1; leg <= kLegs; ++leg) {
        const std::int32_t O = ps.IJSTOPN1(path, acc, leg, 1), D = ps.IJSTOPN1(path, acc, leg, 2);
        if (O < 1 || O > kMaxStations || D < 1 || D > kMaxStations) continue;
        const int g1 = group_of(in.inputs, CITY, O), g2 = group_of(in.inputs, CITY, D);
        ps.STATIONSUSED(1, path, acc, leg) = O;
        ps.STATIONSUSED(2, path, acc, leg) = D;
        ps.STATIONGROUPSUSED(1, path, acc, leg) = static_cast<std::int16_t>(g1);
        ps.STATIONGROUPSUSED(2, path, acc, leg) = static_cast<std::int16_t>(g2);
        if (g1 < 1 || g2 < 1) continue;
        const sm::StationGroupMatrix& last = in.stations.MODELG2GLASTITER;
        if (by_direction) {
          m1 += g2g(last, from, 1, g1, g2);
          b1 += g2g(last, from, 2, g1, g2);
          m2 += g2g(last, from, 1, g2, g1);
          b2 += g2g(last, from, 2, g2, g1);
        } else {
          const double m = static_cast<double>(g2g(last, from, 1, g1, g2)) + g2g(last, from, 1, g2, g1);
          const double b = static_cast<double>(g2g(last, from, 2, g1, g2)) + g2g(last, from, 2, g2, g1);
          m1 += m;
          m2 += m;
          b1 += b;
          b2 += b;
        }
      }
      const std::size_t c = PathStations::cell(path, acc);
      ps.M1_[c] = m1;
      ps.B1_[c] = b1;
      ps.M2_[c] = m2;
      ps.B2_[c] = b2;
    }
}

void build_g4g_key(const PairInputs& in, PathStations& ps, int CITY, int period) {
  const int type = in.control.G4GTYPE;
  ps.G4GKEY = sm::blank_g4g_key();
  for (int path = 1; path <= kPaths; ++path)
    for (int acc = 1; acc <= kAcc; ++acc)
      for (int leg = 1; leg <= kLegs; ++leg) {
        // Each end by itself: an end without a station keys as group 0.
        const int g1 = group_of(in.inputs, CITY, ps.IJSTOPN1_[PathStations::stop_ix(path, acc, leg, 1)]);
        const int g2 = group_of(in.inputs, CITY, ps.IJSTOPN1_[PathStations::stop_ix(path, acc, leg, 2)]);
        const int r = type == 10 ? 0
                                 : route_group(in.inputs, CITY, period, ps.IJLIST(path, acc),
                                               ps.IJTRIP_[PathStations::leg_ix(path, acc, leg)]);
        sm::set_g4g_code(ps.G4GKEY, path, acc, leg, sm::make_g4g_code(type, g1, g2, r));
      }
}

bool uses_g4g_keys(int type) { return type == 10 || type == 11 || type == 12; }

}  // namespace

bool g4g_key_scan(const ControlSettings& c, const CalibrationState& calib) {
  return uses_g4g_keys(c.G4GTYPE) && calib.ITER == 1 && calib.PURP == 1 && calib.STEP == calib.FIRSTSTEP;
}

bool g4g_key_scan(const MODELCOMMON& mc) { return g4g_key_scan(mc.control, mc.calib); }

namespace {

[[noreturn]] void pass_error_box(std::string message) {
  HeldStep step{HeldStep::FatalBoxes, 0, {std::move(message)}};
  step.list_message = true;
  throw HeldFatal{std::move(step)};
}

void group_factors(const PairInputs& in, PathStations& ps, int CITY, int own, int period) {
  const ControlSettings& c = in.control;
  if (c.G4GFLAG != 0 && CITY >= 2) {
    for (int path = 1; path <= kPaths; ++path)
      for (int acc = 1; acc <= kAcc; ++acc)
        for (int end = 1; end <= 2; ++end) {
          ps.STATIONGROUPFACTOR(end, CITY, path, acc, own, period) = ps.STATIONGROUPFACTOR(end, 1, path, acc, own, period);
          ps.STATIONGROUPFLAG(end, CITY, path, acc, own, period) = ps.STATIONGROUPFLAG(end, 1, path, acc, own, period);
          // A path the existing year's zone pair lacked (a new line's new
          // market) takes the existing year's factor of the groups it
          // rides between, as the existing trips between them do; without
          // it a new station beside a counted one would shed its group's
          // factor. Group-for-group keys stay as copied.
          if (c.G4GTYPE > 9 || ps.STATIONGROUPFLAG(end, CITY, path, acc, own, period) != 0) continue;
          const double m = end == 1 ? ps.M1(path, acc) : ps.M2(path, acc);
          const double b = end == 1 ? ps.B1(path, acc) : ps.B2(path, acc);
          if (m > 0) {
            ps.STATIONGROUPFACTOR(end, CITY, path, acc, own, period) = static_cast<float>(b / m);
            ps.STATIONGROUPFLAG(end, CITY, path, acc, own, period) = 1;
          }
        }
    return;
  }
  const int type = c.G4GTYPE;
  if (type < 2) return;
  if (type <= 9) {
    for (int path = 1; path <= kPaths; ++path)
      for (int acc = 1; acc <= kAcc; ++acc) {
        if (ps.M1(path, acc) > 0) {
          ps.STATIONGROUPFACTOR(1, CITY, path, acc, own, period) =
              static_cast<float>(ps.B1(path, acc) / ps.M1(path, acc));
          ps.STATIONGROUPFLAG(1, CITY, path, acc, own, period) = 1;
        }
        if (ps.M2(path, acc) > 0) {
          ps.STATIONGROUPFACTOR(2, CITY, path, acc, own, period) =
              static_cast<float>(ps.B2(path, acc) / ps.M2(path, acc));
          ps.STATIONGROUPFLAG(2, CITY, path, acc, own, period) = 1;
        }
      }
    return;
  }
  if (!uses_g4g_keys(type)) return;
  const WorkArrays& w = in.inputs.work;
  if (!w.g4g_allocated) pass_error_box("Trying to read g4garrays before memory is allocated.  Call KVO for assistance");
  const std::int64_t e = sm::find_g4g_key(w.G4GKEY, ps.G4GKEY);
  if (e == 0)
    pass_error_box(
        "Missing ig4g key in count balancing process. This can be caused by a missing unlinked trip estimate in Step "
        "4 which is required for calibration methods 10, 11, and 12.  Call KVO for assistance");
  // G4GTRIPS(v 1..2, path 1..5, access 1..4, key), v fastest.
  const auto trips = [&](int v, int path, int acc) -> float {
    const std::size_t i = static_cast<std::size_t>(e - 1) * 40 + static_cast<std::size_t>((acc - 1) * 10 + (path - 1) * 2 + (v - 1));
    return i < w.G4GTRIPS.size() ? w.G4GTRIPS[i] : 0.0f;
  };
  const float global = ps.GLOBALFACT[static_cast<std::size_t>(std::clamp(ps.globalfact_scenario, 1, 3) - 1)];
  double A = 0, Z = 0;
  for (int path = 1; path <= kPaths; ++path)
    for (int acc = 1; acc <= kAcc; ++acc) {
      A += trips(2, path, acc);
      Z += static_cast<double>(trips(1, path, acc)) * global;
    }
  if (Z <= 0) return;
  for (int path = 1; path <= kPaths; ++path)
    for (int acc = 1; acc <= kAcc; ++acc)
      for (int end = 1; end <= 2; ++end) {
        ps.STATIONGROUPFACTOR(end, CITY, path, acc, own, period) = static_cast<float>(A / Z);
        ps.STATIONGROUPFLAG(end, CITY, path, acc, own, period) = 1;
      }
}

}  // namespace

void find_path_stations(MODELCOMMON& mc, const zp::ZONE2ZONERECORD& rec, Own own, Period period) {
  PairAdds adds;
  adds.stops_now = &mc.inputs.survey.STATNOTFOUNDSTAT;
  adds.seen_now = &mc.stations;
  try {
    find_path_stations(pair_inputs(mc), mc.stations, mc.market.path_lists, rec, own, period, adds);
  } catch (HeldFatal& f) {
    end_with_held_step(mc, f.step);
  }
  collect_g4g_key(mc.control, mc.calib, mc.stations, mc.inputs.work, mc.say());
}

void collect_g4g_key(const ControlSettings& c, const CalibrationState& calib, const PathStations& ps, WorkArrays& w,
                     const RunMessages& say) {
  // The first segment pass collects every key. A full list is collapsed
  // here, with the trips already loaded under its keys.
  if (!uses_g4g_keys(c.G4GTYPE) || !g4g_key_scan(c, calib)) return;
  if (!w.g4g_allocated) end_g4g_store_unallocated(say);
  if (w.G4GKEY.NG4GKEY >= sm::G4GNREC) collapse_g4g_store(w);
  if (!sm::append_g4g_key(w.G4GKEY, ps.G4GKEY)) end_g4g_store_full(say);
}

void find_path_stations(const PairInputs& in, PathStations& ps, const PathListSets& path_lists,
                        const zp::ZONE2ZONERECORD& rec, Own own_class, Period period_class, PairAdds& adds) {
  const int CITY = in.calib.k, PURP = in.calib.PURP;
  const int own = number(own_class), period = number(period_class);
  const bool text_form = in.inputs.list(CITY).Z2ZOLDORNEW == 1;

  // 1. Clear the segment.
  ps.IJSTOPN_.fill(0);
  ps.IJSTOPGN_.fill(0);
  ps.IJSTOP_.fill(blank_stop_id());
  ps.IJTRIP_.fill(0);
  ps.IJMODE_.fill(-1);
  for (int path = 1; path <= kPaths; ++path)
    for (int acc = 1; acc <= kAcc; ++acc)
      ps.IJLIST_[PathStations::cell(path, acc)] =
          static_cast<std::int8_t>(path_lists.of(path_set(path), period, acc));
  for (int path = 1; path <= kPaths; ++path)
    for (int acc = 1; acc <= kAcc; ++acc)
      for (int end = 1; end <= 2; ++end) {
        ps.STATIONGROUPFACTOR(end, CITY, path, acc, own, period) = 1.0f;
        ps.STATIONGROUPFLAG(end, CITY, path, acc, own, period) = 0;
      }
  ps.STATIONSUSED_.fill(0);
  ps.STATIONGROUPSUSED_.fill(0);

  // 2-5. Stops, stations, trips, the copies, stations and groups used and
  // the group-for-group key: the same for every ownership class of the
  // record, so a repeat takes them from the period's snapshot.
  const bool g4g = uses_g4g_keys(in.control.G4GTYPE);
  PathStations::Snapshot& snap = ps.by_period[static_cast<std::size_t>(period - 1)];
  const bool repeat = snap.valid && snap.CITY == CITY && snap.ITER == in.calib.ITER && snap.text_form == text_form &&
                      snap.IJLIST == ps.IJLIST_ &&
                      (text_form ? snap.STOPID == rec.STOPID : snap.ININTEGER1 == rec.ININTEGER1);
  if (repeat) {
    restore(ps, snap);
    if (!text_form) project_flags(ps, rec, PURP, own, period);
  } else {
    identify(in, ps, rec, CITY, PURP, own, period, text_form, adds);
    ps.IJSTOPN1_ = ps.IJSTOPN_;
    ps.IJSTOPGN1_ = ps.IJSTOPGN_;
    stations_used(in, ps, CITY);
    if (g4g) build_g4g_key(in, ps, CITY, period);
    save(ps, snap, rec, CITY, in.calib.ITER, text_form);
  }

  // 5. (The first segment pass collects every key: collect_g4g_key, on the
  // thread that reads the table.)

  // 6. Station-group factors, in the application pass of a calibrated run.
  if (in.calib.ITER == in.calib.NITER + 1 && in.control.CALIBRATIONCITYFLAG(Scenario::Existing) == 1)
    group_factors(in, ps, CITY, own, period);
}

}  // namespace tarvo::model

namespace tarvo::model {

void sort_station_lookup(StationLookup& look) {
  for (std::size_t n = 0; n < 4; ++n) {
    std::vector<std::string>& c = look.C[n];
    std::vector<std::int32_t>& in = look.I[n];
    std::vector<std::pair<std::string, std::int32_t>> e;
    e.reserve(c.size());
    for (std::size_t j = 0; j < c.size(); ++j) {
      std::string key = common::pad(c[j], kStopIdLength + 6);
      std::int32_t station = j < in.size() ? in[j] : 0;
      const std::string tail = key.substr(kStopIdLength, 6);
      if (!common::trim(tail).empty()) {
        const auto v = common::read_i(tail);
        station = v ? static_cast<std::int32_t>(*v) : 0;
        key.replace(kStopIdLength, 6, 6, ' ');
      }
      e.emplace_back(std::move(key), station);
    }
    std::stable_sort(e.begin(), e.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    c.resize(e.size());
    in.resize(e.size());
    for (std::size_t j = 0; j < e.size(); ++j) {
      c[j] = std::move(e[j].first);
      in[j] = e[j].second;
    }
  }
}

void prepare_station_lookup(MODELCOMMON& mc) {
  StationLookup& look = mc.market.station_lookup;
  sort_station_lookup(look);
  auto& index = mc.stations.stop_station;
  index.clear();
  for (std::size_t n = 0; n < 4; ++n)
    for (std::size_t j = 0; j < look.C[n].size() && j < look.I[n].size(); ++j) {
      const std::string_view id = common::rtrim_view(std::string_view(look.C[n][j]).substr(0, kStopIdLength));
      if (id.empty() || look.I[n][j] <= 0) continue;
      const auto [at, added] = index.try_emplace(std::string(id), look.I[n][j]);
      if (!added) at->second = std::min(at->second, look.I[n][j]);
    }
}

namespace {

// The values a pair's later steps read, copied out and back by the
// threaded pass: both sides name them alike.
template <class From, class To>
void copy_values(const From& from, To& to, bool group_factors, bool segment_stations = true) {
  if (segment_stations) copy_segment_stations(from, to);
  if (group_factors) {
    to.STATIONGROUPFACTOR_ = from.STATIONGROUPFACTOR_;
    to.STATIONGROUPFLAG_ = from.STATIONGROUPFLAG_;
  }
  to.GLOBALFACT = from.GLOBALFACT;
  to.globalfact_scenario = from.globalfact_scenario;
}

}  // namespace

void save_values(const PathStations& from, PathStationsValues& to, bool group_factors) {
  copy_values(from, to, group_factors);
}

void restore_values(const PathStationsValues& from, PathStations& to, bool group_factors, bool segment_stations) {
  copy_values(from, to, group_factors, segment_stations);
}

}  // namespace tarvo::model
