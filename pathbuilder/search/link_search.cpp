#include "pathbuilder/search/link_search.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "pathbuilder/control/zone_centroids.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/listings/skim_listings.h"
#include "pathbuilder/network/reverse_network.h"

namespace pathbuilder::search {

using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

constexpr int kWalk = -1, kKnr = -2, kPnr = -3;

bool is_car(int trip_no) { return trip_no == kKnr || trip_no == kPnr; }

void list_links(RunState& r, const SearchContext& c, std::int64_t first, std::int64_t last) {
  r.io.to_report("ilink      istoptm    a node   b node    tripno    uplink     cost    dep time  arr time  Brds");
  for (std::int64_t n = first; n <= last; ++n) {
    const Link& l = c.L(n);
    std::int64_t a = 0, b = 0, trip = 0;
    if (l.istoptm >= 1) {
      const gtfs::StopTime& st = record_of(r, l.istoptm);
      a = st.a_stop;
      b = st.b_stop;
      trip = st.trip_no;
    }
    r.io.to_report(fmt_i(n, 5) + fmt_i(l.istoptm, 13) + fmt_i(a, 9) + fmt_i(b, 9) + fmt_i(trip, 10) +
                   fmt_i(l.uplink, 10) + fmt_f(l.cost, 9, 2) + fmt_f(l.previous_time, 10, 2) +
                   fmt_f(l.time, 10, 2) + fmt_i(l.Brds, 6));
  }
}

// The trip of record s has no place in the stop-time order: a broken order,
// shown in full before the run ends.
[[noreturn]] void order_failure(RunState& r, std::int64_t link_no, std::int64_t s) {
  auto& t = r.tables;
  auto& io = r.io;
  const std::vector<std::string> labels = network::position_labels(t, r.net);
  for (std::size_t p = 0; p < labels.size(); ++p) {
    if (p > 0 && labels[p] < labels[p - 1]) io.to_report("*** sort error***");
    io.to_report(fmt_i(static_cast<std::int64_t>(p) + 1, 10) + " key >" + labels[p] + "< loc:" +
                 fmt_i(t.stoptm_order[p], 10));
  }
  const std::string msg = "***Error: search failure for lnextstoptm--programming error";
  io.message(msg);
  io.to_report(msg);
  io.to_report("*** ilink >" + fmt_i(link_no, 10) + "<");
  const std::int32_t trip = record_of(r, s).trip_no;
  io.to_report("*** search key >" + gtfs::fmt_a(t.TRIP[static_cast<std::size_t>(trip - 1)].trip_code, 10) + "<");
  gtfs::abort_run(io, msg);
}

// Position (from 1) of transit record s in its trip's run of the stop-time order.
std::int64_t order_position(RunState& r, std::int64_t link_no, std::int64_t s) {
  const auto& t = r.tables;
  const gtfs::TripRecord& tr = t.TRIP[static_cast<std::size_t>(record_of(r, s).trip_no - 1)];
  if (tr.first_pos < 1) order_failure(r, link_no, s);
  const std::int64_t n = static_cast<std::int64_t>(t.stoptm_order.size());
  const std::int64_t pos = static_cast<std::size_t>(s - 1) < t.stoptm_position.size()
                               ? t.stoptm_position[static_cast<std::size_t>(s - 1)]
                               : 0;
  if (pos < tr.first_pos || pos > n || t.stoptm_order[static_cast<std::size_t>(pos - 1)] != s)
    gtfs::fail(r.io, "***Error: match failure for inextstoptm--programming error " + fmt_i(s, 10) + fmt_i(n, 10));
  return pos;
}

float connector_cost(const RUNSETTINGS& S, const Link& L, const gtfs::StopTime& st) {
  const float factor = st.trip_no == kKnr ? S.KNRCOST : st.trip_no == kPnr ? S.PNRCOST : S.WALKCOST;
  return factor * st.dep_nxt + L.cost;
}

// In an arrival-based run of walk and access types chosen by cost, a
// connector to a centroid is kept only below the centroid's best egress of
// its kind: that best, else null.
float* best_egress_of(const RunState& r, SearchContext& c, const gtfs::StopTime& st) {
  const RUNSETTINGS& S = r.settings;
  const std::int32_t N2 = st.b_stop;
  if (!(c.arrival_based && S.ACCESSTYPEHIGH <= 3 && S.PATHTYPE == 2 && N2 >= 1 && N2 <= r.tables.NCENT))
    return nullptr;
  const std::size_t kind = st.trip_no == kKnr ? 1 : st.trip_no == kPnr ? 2 : 0;
  return &c.dest[static_cast<std::size_t>(N2 - 1)].best_egress[kind];
}

// A connector from link L over record s, whose stops, kind and time are in st.
void add_connector(RunState& r, SearchContext& c, SearchWork& w, std::int64_t link_no, const Link& L,
                   std::int64_t s, const gtfs::StopTime& st) {
  const RUNSETTINGS& S = r.settings;
  // A connector may not follow a connector.
  if (L.istoptm != -1 && L.istoptm >= 1 && L.trip_no < 0) return;
  const float cost = connector_cost(S, L, st);
  const int p = plane_of(S, L.fg_boardings, L.bus_boardings);
  const std::int32_t N2 = st.b_stop;
  const bool within = cost < S.STOP_TOLERANCE + w.ls(N2, p) && cost < S.STOP_TOLERANCE + w.ls(N2, 5) - w.A;
  if (!within && N2 > static_cast<std::int32_t>(kMaxCentroids)) return;
  const std::int64_t ncent = r.tables.NCENT;
  if (float* best = best_egress_of(r, c, st)) {
    if (!(cost < *best)) return;
    *best = cost;
  }
  // Only a kept connector is copied into a link.
  Link n = L;
  n.istoptm = s;
  n.uplink = link_no;
  n.cost = cost;
  n.time = L.time + st.dep_nxt;
  n.previous_time = L.time;
  n.project = 0;
  n.wait = 0.0f;
  n.extra_wait = 0.0f;
  n.a_stop = st.a_stop;
  n.b_stop = st.b_stop;
  n.trip_no = st.trip_no;
  n.copied = 1;
  if (S.DEBUG == 2)
    r.io.to_report(" connector link: " + fmt_i(s, 10) + fmt_i(st.a_stop, 9) + fmt_i(N2, 9) + fmt_i(st.trip_no, 4) +
                   fmt_f(n.cost, 10, 2) + fmt_f(n.time, 10, 2));
  const std::int64_t added = append_link(r, c, n);
  w.lower_node(N2, p, n.cost);
  if (N2 >= 1 && N2 <= ncent) {
    Destination& d = c.dest[static_cast<std::size_t>(N2 - 1)];
    if (d.count >= 0 && d.count < kMaxArrivals) {
      ++d.count;
      d.entries.push_back({n.cost, n.time, added, st.trip_no});
    }
  }
}

// The records of link_no and the links above it (not the root), nearest
// first, at most kMaxAncestors.
void list_ancestors(const SearchContext& c, SearchWork& w, std::int64_t link_no) {
  w.nancestors = 0;
  if (++w.path_stamp == 0) {
    std::fill(w.path_mark.begin(), w.path_mark.end(), 0u);
    w.path_stamp = 1;
  }
  auto mark = [&](std::int32_t node) {
    if (node >= 0 && static_cast<std::size_t>(node) < w.path_mark.size())
      w.path_mark[static_cast<std::size_t>(node)] = w.path_stamp;
  };
  for (std::int64_t x = link_no; x >= 1 && w.nancestors < kMaxAncestors;) {
    const Link& a = c.L(x);
    if (a.uplink == -1 || a.istoptm < 1) break;
    w.ancestors[static_cast<std::size_t>(w.nancestors++)] = {a.b_stop, a.a_stop};
    mark(a.b_stop);
    mark(a.a_stop);
    x = a.uplink;
  }
  w.ancestors_of = link_no;
}

void expand(RunState& r, SearchContext& c, SearchWork& w, std::int64_t link_no, bool odd) {
  const RUNSETTINGS& S = r.settings;
  const auto& t = r.tables;
  const Link L = c.L(link_no);
  std::int64_t N = 0;
  // The link's own record, as copied into the link: only its stops and trip are read.
  const bool own = L.istoptm != -1;
  if (!own) {
    N = c.ICENT;
  } else if (L.istoptm < 1) {
    gtfs::fail(r.io, "***Error: link had no legal stoptm field " + fmt_i(L.istoptm, 6));
  } else {
    N = L.b_stop;
    // A path never passes through a zone.
    if (N <= t.NCENT) return;
    // The tests that end here have no other effect, so the cheapest go
    // first: departures at all, then the node's labels, then the record's.
    if (w.net->index.first(N) == 0) return;
    const int p = plane_of(S, L.fg_boardings, L.bus_boardings);
    if (L.cost > S.STOP_TOLERANCE + w.ls(N, p) || L.cost > S.STOP_TOLERANCE + w.ls(N, 5) - w.A) return;
    if (L.trip_no >= 1 && (L.cost > S.STOPTM_TOLERANCE + w.lr(L.istoptm, p) ||
                           L.cost > S.STOPTM_TOLERANCE + w.lr(L.istoptm, 5) - w.A))
      return;
  }
  if (w.net->index.first(N) == 0) return;
  w.ancestors_of = 0;

  const int k = w.iteration <= 3 ? 1 : 2;
  const bool from_origin_link = own && L.a_stop == c.ICENT;
  const float T = from_origin_link ? L.time - S.STARTTIMEMARGIN : L.time;
  const float latest = w.T0 + static_cast<float>(S.MAXTRIPMIN);

  // One candidate record s, in the order of the departure index.
  // `known_pos` is the record's checked order position (0: look it up);
  // trip entries of the split runs come with it and are known boardable.
  auto candidate = [&](std::int64_t s, std::int64_t known_pos, const gtfs::StopTime& st) {
    const bool transit = st.trip_no >= 1;
    if (transit) {
      if (known_pos == 0 && t.TRIP[static_cast<std::size_t>(st.trip_no - 1)].freq_mark == 1) return;
      if (st.pu_a == 1) return;
      if (T + S.WAITMINIMUM > st.dep_tim) return;
      if (st.dep_tim > latest) return;
      if (own && st.trip_no == L.trip_no) return;
      if (S.DEBUG == 2) r.io.to_report("Passed departure time, max time, and trip_no test");
    }
    if (!access_type_passes(r, c, w, st)) return;
    std::int64_t pos = 0;
    if (transit) {
      if (L.Brds >= S.MAXBOARD) return;
      pos = known_pos > 0 ? known_pos : order_position(r, link_no, s);
    }
    if (!transit && !w.plain) {
      // The tests of the connector that need no ancestors go first: they
      // turn most connectors away (the full tests follow in add_connector).
      if (own && L.trip_no < 0) return;  // a connector may not follow a connector
      if (const float* best = best_egress_of(r, c, st); best && !(connector_cost(S, L, st) < *best)) return;
    }
    if (w.ancestors_of != link_no) list_ancestors(c, w, link_no);
    if (w.on_path(st.b_stop)) return;
    if (transit)
      board_trip(r, c, w, link_no, s, pos, k);
    else
      add_connector(r, c, w, link_no, L, s, st);
  };

  const NodeDepartures& d = w.net->departures;
  const auto n = static_cast<std::size_t>(N);
  if (odd) {
    // A connector iteration looks at nothing but connectors.
    // What it reads of each comes from the run beside the record numbers:
    // its stops (a_stop is N for the whole run), kind and time.
    gtfs::StopTime st;
    st.a_stop = static_cast<std::int32_t>(N);
    for (std::int64_t i = d.conn_begin[n]; i < d.conn_begin[n + 1]; ++i) {
      const ConnDeparture& e = d.conn_info[static_cast<std::size_t>(i)];
      st.trip_no = e.trip_no;
      st.b_stop = e.b_stop;
      st.dep_nxt = e.dep_nxt;
      candidate(d.conn[static_cast<std::size_t>(i)], 0, st);
    }
    return;
  }
  // A ride iteration. The node's timed departures before T + WaitMinimum or
  // after the latest start cannot be boarded, so the scan skips them; the
  // other early tests read the entry, not the record.
  const std::int64_t begin = d.trip_begin[n], end = d.trip_begin[n + 1];
  const std::int64_t timed_end = begin + d.timed[n];
  const float earliest = T + S.WAITMINIMUM;
  const double earliest100 = static_cast<double>(earliest) * 100.0;
  const double latest100 = static_cast<double>(latest) * 100.0;
  const bool boardings_left = L.Brds < S.MAXBOARD || S.DEBUG == 2;
  const std::int32_t own_trip = own ? L.trip_no : 0;
  // Every trip departure of the node leaves from N, so the access type
  // decides alike for all of them; a trip entry with its order position
  // has passed every other test the record would be asked (the listing
  // run asks them all, record by record, for its trace).
  gtfs::StopTime departure;
  departure.trip_no = 1;
  departure.a_stop = static_cast<std::int32_t>(N);
  const bool trips_pass = access_type_passes(r, c, w, departure);
  const bool by_entry = S.DEBUG != 2 && !w.plain;
  const bool skip_ok = by_entry && skipping_allowed(S, w, k);
  // A new link: no boarding from it has been ridden yet.
  if (++w.boarding_stamp == 0) {
    for (auto& b : w.pattern_boarding) b.stamp = 0;
    w.boarding_stamp = 1;
  }
  const auto e0 = d.trip.begin();
  std::int64_t i = w.plain ? begin
                           : std::partition_point(e0 + begin, e0 + timed_end,
                                                  [&](const TripDeparture& e) {
                                                    return static_cast<double>(e.dep100) + 0.5 <= earliest100;
                                                  }) -
                                 e0;
  if (w.plain) {
    // Every departure asks every test of its record.
    for (; i < end; ++i) {
      const TripDeparture& e = d.trip[static_cast<std::size_t>(i)];
      candidate(e.rec, 0, record_of(r, e.rec));
    }
    return;
  }
  for (; i < end; ++i) {
    const TripDeparture& e = d.trip[static_cast<std::size_t>(i)];
    if (e.trip >= 1) {
      if (i < timed_end && static_cast<double>(e.dep100) - 0.5 > latest100) {
        i = timed_end - 1;
        continue;
      }
      if (!boardings_left || earliest > e.dep || e.dep > latest || (own && e.trip == own_trip)) continue;
      if (by_entry && e.pos > 0) {
        if (!trips_pass) continue;
        // A boarding that can change no label is left out before any
        // work on it (board_trip tells why).
        if (skip_ok && w.net->trip_pattern[static_cast<std::size_t>(e.trip)].pattern > 0 &&
            S.IVTTMODE[static_cast<std::size_t>(std::clamp(w.net->trip_ride[static_cast<std::size_t>(e.trip)].route_type, 0, 8))] >= 0.0f &&
            boarding_dominated(r, w, e.trip, e.pos,
                               fixed_wait_terms(S, w.net->trip_ride[static_cast<std::size_t>(e.trip)].user_wait, L,
                                                e.dep, k)))
          continue;
        if (w.ancestors_of != link_no) list_ancestors(c, w, link_no);
        if (w.on_path(e.b_stop)) continue;
        board_trip(r, c, w, link_no, Boarding{e.rec, e.pos, e.trip, static_cast<std::int32_t>(N), e.dep, true}, k);
        continue;
      }
    }
    candidate(e.rec, e.pos, record_of(r, e.rec));
  }
}

}  // namespace

void SearchWork::lower_record(std::int64_t rec, int p, float cost) {
  float& best = lr(rec, 5);
  if (best >= kUnreached && cost < best) touched_records.push_back(rec);
  float& own = lr(rec, p);
  own = std::min(own, cost);
  best = std::min(best, cost);
}

void SearchWork::lower_node(std::int64_t node, int p, float cost) {
  float& best = ls(node, 5);
  if (best >= kUnreached && cost < best) touched_nodes.push_back(node);
  float& own = ls(node, p);
  own = std::min(own, cost);
  best = std::min(best, cost);
}

namespace {

// Whether trip y is, from every boarding position j to every later stop k
// (k >= j) of their common pattern, no faster than trip x, in the times as
// the ride reckons them: arr(k) - dep(j) in single precision. Positions are
// the trips' first positions in the ride table.
bool no_faster(const std::vector<SearchTables::RideStep>& ride, const std::vector<gtfs::StopTime>& stoptm,
               std::int64_t x, std::int64_t y, std::int64_t n) {
  for (std::int64_t j = 0; j < n; ++j) {
    const float dx = stoptm[static_cast<std::size_t>(ride[static_cast<std::size_t>(x + j)].rec - 1)].dep_tim;
    const float dy = stoptm[static_cast<std::size_t>(ride[static_cast<std::size_t>(y + j)].rec - 1)].dep_tim;
    for (std::int64_t k = j; k < n; ++k)
      if (!(ride[static_cast<std::size_t>(y + k)].arr_tim - dy >= ride[static_cast<std::size_t>(x + k)].arr_tim - dx))
        return false;
  }
  return true;
}

// Trip patterns and their chains of trips no faster than the one before.
void find_trip_patterns(const RunState& r, SearchTables& n) {
  const auto& t = r.tables;
  const std::int64_t ntrip = t.NTRIP();
  n.trip_pattern.assign(static_cast<std::size_t>(ntrip) + 1, {});
  n.npatterns = 0;
  // Beyond this many stops the pairwise test of two trips costs more than
  // it saves; such trips take part in no comparison.
  constexpr std::int64_t kLongestCompared = 400;
  const std::int64_t norder = static_cast<std::int64_t>(n.ride.size());
  std::map<std::vector<std::int32_t>, std::int32_t> ids;
  std::vector<std::vector<std::pair<float, std::int64_t>>> members;  // per pattern: (first departure, trip)
  std::vector<std::int64_t> first(static_cast<std::size_t>(ntrip) + 1, 0), length(static_cast<std::size_t>(ntrip) + 1, 0);
  for (std::int64_t k = 1; k <= ntrip; ++k) {
    const gtfs::TripRecord& tr = t.TRIP[static_cast<std::size_t>(k - 1)];
    if (tr.first_pos < 1 || tr.first_pos > norder || tr.freq_mark == 1) continue;
    // A trip that may ride on along its vehicle's block is left out.
    if (n.block_handling && tr.block_code.find_first_not_of(' ') != std::string::npos) continue;
    std::vector<std::int32_t> key = {static_cast<std::int32_t>(tr.route_no), tr.route_type};
    std::int64_t q = tr.first_pos;
    bool sound = true;
    for (; q <= norder && n.ride[static_cast<std::size_t>(q - 1)].trip_no == k; ++q) {
      const SearchTables::RideStep& st = n.ride[static_cast<std::size_t>(q - 1)];
      if (st.rec < 1 || static_cast<std::size_t>(st.rec - 1) >= t.stoptm_position.size() ||
          t.stoptm_position[static_cast<std::size_t>(st.rec - 1)] != q) {
        sound = false;
        break;
      }
      const gtfs::StopTime& rec = t.stoptm[static_cast<std::size_t>(st.rec - 1)];
      if (std::isnan(rec.dep_tim) || std::isnan(st.arr_tim)) {
        sound = false;
        break;
      }
      key.push_back(rec.a_stop);
      key.push_back(st.b_stop);
      key.push_back(st.do_b);
    }
    const std::int64_t len = q - tr.first_pos;
    if (!sound || len < 1 || len > kLongestCompared) continue;
    auto [it, added] = ids.emplace(std::move(key), static_cast<std::int32_t>(members.size()) + 1);
    if (added) members.emplace_back();
    const float dep = t.stoptm[static_cast<std::size_t>(n.ride[static_cast<std::size_t>(tr.first_pos - 1)].rec - 1)].dep_tim;
    members[static_cast<std::size_t>(it->second - 1)].emplace_back(dep, k);
    n.trip_pattern[static_cast<std::size_t>(k)].pattern = it->second;
    first[static_cast<std::size_t>(k)] = tr.first_pos - 1;
    length[static_cast<std::size_t>(k)] = len;
  }
  n.npatterns = static_cast<std::int32_t>(members.size());
  // Trips ranked by their departures along the pattern, the first that
  // differs deciding (a leading record may carry no time).
  auto earlier = [&](const std::pair<float, std::int64_t>& a, const std::pair<float, std::int64_t>& b) {
    const std::int64_t fa = first[static_cast<std::size_t>(a.second)], fb = first[static_cast<std::size_t>(b.second)];
    for (std::int64_t j = 0; j < length[static_cast<std::size_t>(a.second)]; ++j) {
      const float da = t.stoptm[static_cast<std::size_t>(n.ride[static_cast<std::size_t>(fa + j)].rec - 1)].dep_tim;
      const float db = t.stoptm[static_cast<std::size_t>(n.ride[static_cast<std::size_t>(fb + j)].rec - 1)].dep_tim;
      if (da != db) return da < db;
    }
    return false;
  };
  for (auto& m : members) {
    std::stable_sort(m.begin(), m.end(), earlier);
    std::int32_t chain = 1;
    for (std::size_t i = 0; i < m.size(); ++i) {
      const std::int64_t y = m[i].second;
      if (i > 0) {
        const std::int64_t x = m[i - 1].second;
        if (!no_faster(n.ride, t.stoptm, first[static_cast<std::size_t>(x)], first[static_cast<std::size_t>(y)],
                       length[static_cast<std::size_t>(y)]))
          chain = static_cast<std::int32_t>(i) + 1;
      }
      n.trip_pattern[static_cast<std::size_t>(y)].rank = static_cast<std::int32_t>(i) + 1;
      n.trip_pattern[static_cast<std::size_t>(y)].chain_from = chain;
    }
  }
}

// The per-thread part of the work: labels, marks and caches.
void allocate_thread_state(const RunState& r, SearchWork& w) {
  const RUNSETTINGS& S = r.settings;
  const SearchTables& n = *w.net;
  w.planes = std::fabs(S.FGBUS_COST_ADJUSTMENT) > 1.0f ? 5 : 1;
  w.A = std::max(0.0f, S.FGBUS_COST_ADJUSTMENT * 1.2f);
  const auto planes = static_cast<std::size_t>(w.planes);
  w.LR.assign(r.tables.stoptm.size() * planes, kUnreached);
  w.LS.assign(n.index.firststoptm.size() * planes, kUnreached);
  w.touched_records.clear();
  w.touched_nodes.clear();
  w.path_mark.assign(n.index.firststoptm.size(), 0u);
  w.path_stamp = 1;
  w.ancestors_of = 0;
  w.counts.allocate(static_cast<std::int64_t>(n.index.firststoptm.size()));
  w.pattern_boarding.assign(static_cast<std::size_t>(n.npatterns) + 1, {});
  w.boarding_stamp = 0;
}

}  // namespace

void prepare_search_work(RunState& r, SearchWork& w) {
  auto& t = r.tables;
  auto net = std::make_shared<SearchTables>();
  SearchTables& n = *net;
  n.index = build_departure_index(t);
  n.departures = split_departures(n.index, t);
  // The split runs are all the search scans.
  std::vector<std::int64_t>().swap(n.index.sortedstoptm);
  std::vector<float> miles;
  listings::compute_trip_spans(t, n.trip_first, n.trip_last, miles);
  n.block_handling = !r.net.block_record.empty();

  const std::int64_t ncent = t.NCENT;
  n.knr_shortest.assign(static_cast<std::size_t>(std::max<std::int64_t>(ncent, 0)), kUnreached);
  for (const gtfs::StopTime& st : t.stoptm)
    if (st.trip_no == kKnr && st.a_stop >= 1 && st.a_stop <= ncent) {
      float& m = n.knr_shortest[static_cast<std::size_t>(st.a_stop - 1)];
      m = std::min(m, st.dep_nxt);
    }

  n.stop_flags.assign(n.index.firststoptm.size(), {});
  for (std::int64_t k = 1; k <= t.NS() && k < static_cast<std::int64_t>(n.stop_flags.size()); ++k) {
    const gtfs::StopRecord& st = t.STOP[static_cast<std::size_t>(k - 1)];
    auto small = [](int v) { return static_cast<std::int8_t>(std::clamp(v, -128, 127)); };
    n.stop_flags[static_cast<std::size_t>(k)] = {small(st.new_sta), small(st.ConnectingFlag), small(st.fare_zone)};
  }
  n.ride.assign(t.stoptm_order.size(), {});
  for (std::size_t q = 0; q < t.stoptm_order.size(); ++q) {
    const std::int64_t rec = t.stoptm_order[q];
    if (rec < 1 || rec > static_cast<std::int64_t>(t.stoptm.size())) continue;
    n.ride[q] = ride_step(t, n, rec);
  }
  n.project_trip.assign(static_cast<std::size_t>(t.NTRIP()) + 1, 0);
  n.trip_ride.assign(static_cast<std::size_t>(t.NTRIP()) + 1, {});
  for (std::int64_t k = 1; k <= t.NTRIP(); ++k) {
    const gtfs::TripRecord& tr = t.TRIP[static_cast<std::size_t>(k - 1)];
    static const gtfs::RouteRecord none{};
    const gtfs::RouteRecord& route =
        tr.route_no >= 1 && tr.route_no <= t.NROUTE() ? t.ROUTE[static_cast<std::size_t>(tr.route_no - 1)] : none;
    n.trip_ride[static_cast<std::size_t>(k)] = {tr.route_type, route.feed, route.board_fare, tr.user_wait};
    n.project_trip[static_cast<std::size_t>(k)] = route.new_route == 1 ? 1 : 0;
  }
  find_trip_patterns(r, n);
  w.net = std::move(net);
  allocate_thread_state(r, w);
}

void thread_search_work(const RunState& r, const SearchWork& main, SearchWork& w) {
  w.net = main.net;
  w.plain = main.plain;
  allocate_thread_state(r, w);
}

SearchTables::RideStep ride_step(const gtfs::GtfsTables& t, const SearchTables& n, std::int64_t rec) {
  const gtfs::StopTime& st = t.stoptm[static_cast<std::size_t>(rec - 1)];
  SearchTables::RideStep step;
  step.rec = static_cast<std::int32_t>(rec);
  step.trip_no = st.trip_no;
  step.b_stop = st.b_stop;
  step.arr_tim = st.arr_tim;
  step.do_b = st.do_b;
  step.known_stop = st.b_stop >= 1 && st.b_stop <= t.NS();
  if (step.known_stop) step.alight = n.stop_flags[static_cast<std::size_t>(st.b_stop)];
  return step;
}

void reset_labels(SearchWork& w) {
  const auto planes = static_cast<std::size_t>(w.planes);
  for (std::int64_t rec : w.touched_records)
    std::fill_n(w.LR.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rec - 1) * planes),
                w.planes, kUnreached);
  for (std::int64_t n : w.touched_nodes)
    std::fill_n(w.LS.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(n) * planes), w.planes,
                kUnreached);
  w.touched_records.clear();
  w.touched_nodes.clear();
}

int plane_of(const RUNSETTINGS& s, float fg, float bus) {
  if (!(std::fabs(s.FGBUS_COST_ADJUSTMENT) > 1.0f)) return 1;
  if (fg >= 1.0f && bus == 0.0f) return 2;
  if (fg >= 1.0f && bus >= 1.0f) return 3;
  if (fg == 0.0f && bus >= 1.0f) return 4;
  return 1;
}

bool access_type_passes(const RunState& r, const SearchContext& c, const SearchWork& w, const gtfs::StopTime& st) {
  const RUNSETTINGS& S = r.settings;
  const bool from_origin = st.a_stop == c.ICENT;
  const int kind = st.trip_no;
  // A kiss-and-ride connector far longer than the zone's shortest one is
  // left out unless it reaches a fixed-guideway stop.
  auto terse_knr_ok = [&]() {
    if (!S.TERSEKNRLINKS) return true;
    const float shortest = c.ICENT >= 1 && c.ICENT <= static_cast<std::int64_t>(w.net->knr_shortest.size())
                               ? w.net->knr_shortest[static_cast<std::size_t>(c.ICENT - 1)]
                               : kUnreached;
    if (!(st.dep_nxt > 1.25f * shortest)) return true;
    return st.b_stop >= 1 && st.b_stop <= r.tables.NS() &&
           r.tables.STOP[static_cast<std::size_t>(st.b_stop - 1)].stop_usedFG == 1;
  };
  const int at = c.AT;
  if (!c.arrival_based) {
    switch (at) {
      case 1:
        if (from_origin) return kind == kWalk;
        if (S.ACCESSTYPEHIGH >= 4) return true;
        return !(is_car(kind) && st.b_stop <= r.tables.NCENT);
      case 2:
        if (from_origin) return kind == kKnr && terse_knr_ok();
        return !is_car(kind);
      case 3:
        if (from_origin) return kind == kPnr;
        return !is_car(kind);
      default:
        return true;
    }
  }
  switch (at) {
    case 1:
      return from_origin ? kind == kWalk : true;
    case 4:
      if (from_origin) return kind == kKnr && terse_knr_ok();
      return !is_car(kind);
    case 5:
      if (from_origin) return kind == kPnr;
      return !is_car(kind);
    default:
      return true;
  }
}

std::int64_t append_link(RunState& r, SearchContext& c, const Link& l) {
  if (c.NLINK + 1 > c.NLINKMAX)
    gtfs::fail(r.io, "***Error: maximum number of links in path exceeded " + fmt_i(c.NLINKMAX, 10));
  c.link.push_back(l);
  c.NLINK = static_cast<std::int64_t>(c.link.size());
  return c.NLINK;
}

void run_link_search(RunState& r, SearchContext& c, SearchWork& w) {
  const RUNSETTINGS& S = r.settings;
  const int maxb = std::clamp(S.MAXBOARD, 1, 4);
  std::int64_t first = 1, last = 1;
  c.NLINK = static_cast<std::int64_t>(c.link.size());
  for (int iter = 1; iter <= 2 * maxb + 1; ++iter) {
    w.iteration = iter;
    const bool odd = iter % 2 == 1;
    if (S.DEBUG == 2) list_links(r, c, first, last);
    for (std::int64_t L = first; L <= last; ++L) expand(r, c, w, L, odd);
    // After a connector iteration the next ride iteration boards from the
    // ride links before it as well as from the new connectors.
    if (!odd) first = last + 1;
    last = c.NLINK;
    if (first > last) break;
  }
}

}  // namespace pathbuilder::search
