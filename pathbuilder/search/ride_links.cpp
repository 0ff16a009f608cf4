#include "pathbuilder/search/ride_links.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/stops.h"
#include "pathbuilder/search/link_search.h"

namespace pathbuilder::search {

using gtfs::fmt_a;
using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

std::string stop_code(const RunState& r, std::int64_t n) {
  const gtfs::StopRecord* st = stop_of(r, n);
  return fmt_a(st ? st->stop_id : std::string(), 10);
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The stop pair of a ride is missing from the stop-to-stop table.
[[noreturn]] void reconcile_failure(RunState& r, std::int64_t s, std::int64_t c, bool arrival_based) {
  auto& io = r.io;
  const gtfs::StopTime& bs = record_of(r, s);
  const gtfs::StopTime& ac = record_of(r, c);
  const std::string msg = "***Error: Skednet could not reconcile time and sequence in stop_tm file";
  std::string root;
  if (bs.feed >= 1 && bs.feed <= r.settings.NFEEDS) {
    root = r.settings.FEED[static_cast<std::size_t>(bs.feed - 1)].FEEDROOT;
    while (!root.empty() && root.back() == ' ') root.pop_back();
  }
  const std::int64_t before = c >= 2 ? record_of(r, c - 1).recno : 0;
  const std::string trip =
      bs.trip_no >= 1 && bs.trip_no <= r.tables.NTRIP()
          ? fmt_a(r.tables.TRIP[static_cast<std::size_t>(bs.trip_no - 1)].trip_code, 10)
          : std::string(10, ' ');
  std::string records, ends;
  if (!arrival_based) {
    records = fmt_i(before, 10) + ", " + fmt_i(bs.recno, 10);
    ends = stop_code(r, bs.a_stop) + "/" + gtfs::MIN2TIME(bs.dep_tim).substr(0, 8) + ", to Node/Time: " +
           stop_code(r, ac.b_stop) + "/" + gtfs::MIN2TIME(ac.arr_tim).substr(0, 8);
  } else {
    records = fmt_i(bs.recno, 10) + ", " + fmt_i(before, 10);
    ends = stop_code(r, ac.b_stop) + "/" + gtfs::MIN2TIME(2880.0f - ac.arr_tim).substr(0, 8) + ", to Node/Time: " +
           stop_code(r, bs.a_stop) + "/" + gtfs::MIN2TIME(2880.0f - bs.dep_tim).substr(0, 8);
  }
  const std::vector<std::string> lines = {msg, "***       File: " + root + "stop_times.txt",
                                          "***       Records: " + records,
                                          "***       Trip: " + trip + ", Node/Time: " + ends};
  for (const auto& l : lines) {
    io.message(l);
    io.to_report(l);
  }
  io.to_report(msg + " from: " + fmt_i(s, 10) + stop_code(r, bs.a_stop) + fmt_f(bs.dep_tim, 7, 2) +
               "    to: " + fmt_i(c, 10) + stop_code(r, ac.b_stop) + fmt_f(ac.arr_tim, 7, 2));
  gtfs::abort_run(io, msg);
}

// The fare of boarding the trip's route after the path's last boarding,
// before the zone fare of the ride.
float boarding_fare(const RunState& r, const Link& L, int ct, int cf, float board_fare) {
  const FareTables& f = r.fares;
  const int nf = f.nfeeds;
  const int pt = L.last_route_type, pf = L.last_feed;
  if (pt < 0) return board_fare;
  if (pt <= 7 && ct >= 0 && ct <= 7 && pf >= 1 && pf <= nf && cf >= 1 && cf <= nf) {
    const float T = f.xferfare(pf, pt, cf, ct);
    if (T >= 0.0f) return T;
    const float V = T <= -0.01f ? T : 0.0f;
    return V + board_fare;
  }
  return 0.0f;
}

}  // namespace

void DepartureCountCache::allocate(std::int64_t nstops) {
  columns_ = std::max<std::int64_t>(nstops, 1);
  used_ = 0;
  row_of_.assign(static_cast<std::size_t>(columns_), 0);
  row_stop_.assign(kRows, 0);
  cells_.clear();
}

std::int8_t* DepartureCountCache::slot(std::int32_t a, std::int32_t b) {
  if (a < 0 || b < 0 || a >= columns_ || b >= columns_) return nullptr;
  std::int16_t row = row_of_[static_cast<std::size_t>(a)];
  if (row == 0) {
    if (cells_.empty()) cells_.assign(static_cast<std::size_t>(kRows) * static_cast<std::size_t>(columns_), kNotLooked);
    if (used_ == kRows) {
      // Full: every cached count goes and the rows are handed out anew.
      std::fill(cells_.begin(), cells_.end(), kNotLooked);
      for (std::int32_t st : row_stop_) row_of_[static_cast<std::size_t>(st)] = 0;
      used_ = 0;
    }
    row = static_cast<std::int16_t>(++used_);
    row_of_[static_cast<std::size_t>(a)] = row;
    row_stop_[static_cast<std::size_t>(row - 1)] = a;
  }
  return &cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(b)];
}

FrequencyWait frequency_wait(RunState& r, SearchWork& w, std::int64_t s, std::int64_t c, float time) {
  FrequencyWait out;
  const gtfs::StopTime& bs = record_of(r, s);
  const std::int32_t a = bs.a_stop, b = record_of(r, c).b_stop;
  if (a <= 0 || b <= 0 || a == b) return out;
  std::int8_t* cached = w.counts.slot(a, b);
  std::int8_t byte = cached ? *cached : DepartureCountCache::kNotLooked;
  if (byte == DepartureCountCache::kNotLooked) {
    const network::StopPairTable& s2s = r.net.s2s;
    const std::int64_t ns2s = s2s.size();
    const std::int64_t pos = s2s.find(a, b);
    if (pos < 1 || pos > ns2s) reconcile_failure(r, s, c, r.net.reversed);
    const std::int64_t rec = s2s.stop2stopkey2[static_cast<std::size_t>(pos - 1)];
    if (rec < 1 || rec > ns2s)
      gtfs::fail(r.io, "***Error: bad s2skey-link building part 4 " + fmt_i(rec, 6) + ">" + fmt_i(a, 6) +
                           fmt_i(b, 6) + "<");
    byte = r.settings.DAILYFREQUENCY ? s2s.day_byte[static_cast<std::size_t>(rec - 1)]
                                     : s2s.window_byte[static_cast<std::size_t>(rec - 1)];
    if (cached) *cached = byte;
  }
  if (byte == DepartureCountCache::kNotLooked) return out;  // no departures
  const float P = r.settings.DAILYFREQUENCY ? r.settings.DAILYFREQUENCYMINUTES : 120.0f;
  out.wait = P / static_cast<float>(byte + 127) * 0.5f;
  out.extra = std::max(0.0f, bs.dep_tim - time - out.wait);
  return out;
}

float wait_cost_constant(const RUNSETTINGS& S, int k, float W) {
  const std::size_t wk = k == 1 ? 0 : 1;
  const float EF = S.WAITCOSTEXPFACTOR[wk], EX = S.WAITCOSTEXPONENT[wk];
  return W > 0.0f && EF != 0.0f && EX != 0.0f ? EF * std::log(1.0f - std::exp(0.5f * EX * S.DAILYFREQUENCYMINUTES / W))
                                              : 0.0f;
}

FixedWaitTerms fixed_wait_terms(const RUNSETTINGS& S, float user_wait, const Link& L, float dep_tim, int k) {
  FixedWaitTerms out;
  out.SM = std::max(0.0f, S.WAITMINIMUM - dep_tim + L.time) * S.STARTTIMEMARGINCOST;
  float schedule_wait = dep_tim - L.time;
  if (schedule_wait < 0.0f) schedule_wait = 2.0f * S.WAITMINIMUM - schedule_wait;  // an early first boarding
  out.W = S.WAITCALCTYPE == 3 ? user_wait : schedule_wait;
  out.E = wait_cost_constant(S, k, out.W);
  out.wait_cost = (out.W + 0.0f * S.ACTUAL_AVGWAITCOSTFACTOR) * S.WAITCOST[k == 1 ? 0 : 1];
  return out;
}

bool skipping_allowed(const RUNSETTINGS& S, const SearchWork& w, int k) {
  const bool frequency = S.WAITCALCTYPE == 1 || (S.WAITCALCTYPE == 2 && k == 1);
  return !frequency && !w.plain && S.DEBUG != 2 && S.STOP_TOLERANCE <= 0.0f &&
         S.STOP_TOLERANCE <= S.STOPTM_TOLERANCE && S.IVTTCOST >= 0.0f;
}

bool boarding_dominated(const RunState& r, const SearchWork& w, std::int32_t trip_no, std::int64_t pos,
                        const FixedWaitTerms& terms) {
  const SearchTables::TripPattern& tp = w.net->trip_pattern[static_cast<std::size_t>(trip_no)];
  if (tp.pattern <= 0) return false;
  const SearchWork::PatternBoarding& pb = w.pattern_boarding[static_cast<std::size_t>(tp.pattern)];
  if (pb.stamp != w.boarding_stamp || pb.rank >= tp.rank || tp.chain_from > pb.rank) return false;
  const std::int64_t offset = pos - r.tables.TRIP[static_cast<std::size_t>(trip_no - 1)].first_pos;
  return pb.offset == offset && terms.SM >= pb.SM && terms.E >= pb.E && terms.wait_cost >= pb.wait_cost;
}

void board_trip(RunState& r, SearchContext& c, SearchWork& w, std::int64_t link_no, std::int64_t s,
                std::int64_t pos, int k) {
  const gtfs::StopTime& st = record_of(r, s);
  board_trip(r, c, w, link_no, Boarding{s, pos, st.trip_no, st.a_stop, st.dep_tim}, k);
}

void board_trip(RunState& r, SearchContext& c, SearchWork& w, std::int64_t link_no, const Boarding& bs, int k) {
  const RUNSETTINGS& S = r.settings;
  const auto& t = r.tables;
  const Link L = c.L(link_no);
  const std::int64_t s = bs.rec;
  std::int64_t pos = bs.pos;
  const SearchTables::TripRide& trip = w.net->trip_ride[static_cast<std::size_t>(bs.trip_no)];
  const int rt = trip.route_type;
  const std::size_t m = static_cast<std::size_t>(std::clamp(rt, 0, 8));
  const int cf = trip.feed;

  // What one boarding fixes for all its ride links.
  const FixedWaitTerms terms = fixed_wait_terms(S, trip.user_wait, L, bs.dep_tim, k);
  const float SM = terms.SM;
  const gtfs::StopRecord* board_stop = stop_of(r, bs.a_stop);
  std::int8_t PF = static_cast<std::int8_t>(board_stop ? board_stop->new_sta : 0);
  float F = L.fg_boardings, B = L.bus_boardings, SW = 0.0f;
  if (rt == 3) {
    if (F > 0.0f && B == 0.0f) SW = 1.0f;
    B += 1.0f;
  } else {
    if (F == 0.0f && B > 0.0f) SW = 1.0f;
    F += 1.0f;
  }
  const int p = plane_of(S, F, B);
  const float setting = S.CONSTMODE[m];
  float C = setting, constant_total = L.constant_total;
  if (setting > 5.0f) {
    // A large mode constant is paid once per path, up to the largest used.
    C = std::max(0.0f, setting - L.constant_total);
    constant_total = L.constant_total + C;
  }
  const float IM = S.IVTTMODE[m];
  const std::size_t wk = k == 1 ? 0 : 1;
  const float WC = S.WAITCOST[wk];
  const bool frequency = S.WAITCALCTYPE == 1 || (S.WAITCALCTYPE == 2 && k == 1);
  const float fare_base = S.FAREGIVEN ? boarding_fare(r, L, rt, cf, trip.board_fare) : 0.0f;
  const int zb = board_stop ? board_stop->fare_zone : 0;
  const std::int8_t last_type = static_cast<std::int8_t>(std::clamp(rt, -1, 127));

  // Without frequency waits the wait is the same at every stop of the ride,
  // and so is every term of the cost before the ride's own time: summed
  // here once, in the order the cost adds them.
  auto wait_constant = [&](float W) { return wait_cost_constant(S, k, W); };
  const float fixed_W = terms.W;
  float fixed_E = 0.0f, fixed_head = 0.0f, fixed_wait_cost = 0.0f;
  if (!frequency) {
    fixed_E = terms.E;
    fixed_head = SM + L.cost;
    fixed_head = fixed_head + fixed_E;
    fixed_head = fixed_head + C;
    fixed_head = fixed_head + SW * S.FGBUS_COST_ADJUSTMENT;
    fixed_wait_cost = terms.wait_cost;
  }

  // A later boarding of a pattern already ridden from this link changes no
  // label when none of its stop tests can pass. Its cost at each stop is
  // the same chain of single-precision sums as the ridden one's:
  //   head + IVT x IM x IVTTCost + BoardCost + wait cost
  // (with fares: SM + L.cost + E + MPM x fare + C + IVT term + BoardCost +
  // SW x adjustment + wait cost), whose other terms are equal (same link,
  // route, route type, stops, fare zones and drop-off types). Rounding to
  // nearest is monotone, so each sum is no lower when each term is no
  // lower: SM, E and the wait cost are compared as computed, and the IVT
  // term, with IM and IVTTCost at least 0, when arr(k) - dep(j) is no lower
  // at every later stop k, which the trip patterns hold for a chain of
  // trips each no faster than the one before (frequency waits differ stop by
  // stop and are left out; so are block continuations, by the patterns).
  // Then, at each stop b with record r, cost >= c' (the ridden one's cost):
  //  - the ridden one made a link: LS(b, p) <= c' and LS(b, 5) <= c', so with
  //    stop_tolerance tS <= 0 neither stop test passes (A >= 0);
  //  - it failed a stop test: this one, no cheaper, fails it too, the labels
  //    having only fallen since;
  //  - it failed only a record test at its own record r': a ride link lowers
  //    the stop label with the record's, so LS(b, q) <= LR(r', q), and with
  //    tS <= stoptm_tolerance cost >= c' >= tR + LR(r', q) >= tS + LS(b, q):
  //    the stop test fails.
  // So the skip holds exactly, without a margin, when tS <= 0 and
  // tS <= stoptm_tolerance; with a positive margin it stays off.
  if (bs.may_skip && skipping_allowed(S, w, k) && IM >= 0.0f) {
    const SearchTables::TripPattern& tp = w.net->trip_pattern[static_cast<std::size_t>(bs.trip_no)];
    if (tp.pattern > 0) {
      if (boarding_dominated(r, w, bs.trip_no, pos, terms)) return;
      const std::int64_t offset = pos - t.TRIP[static_cast<std::size_t>(bs.trip_no - 1)].first_pos;
      w.pattern_boarding[static_cast<std::size_t>(tp.pattern)] = {w.boarding_stamp, tp.rank, offset, terms.SM,
                                                                  terms.E, terms.wait_cost};
    }
  }

  const std::int64_t nrec = static_cast<std::int64_t>(t.stoptm.size());
  const std::int64_t norder = static_cast<std::int64_t>(t.stoptm_order.size());
  std::int32_t riding = bs.trip_no;
  std::int64_t cr = s;
  bool continued = false;
  for (;;) {
    // The record at the ride's position, from the ride steps when the
    // position is the record's own (always, but after a block's jump).
    SearchTables::RideStep step;
    if (pos >= 1 && pos <= norder && w.net->ride[static_cast<std::size_t>(pos - 1)].rec == cr)
      step = w.net->ride[static_cast<std::size_t>(pos - 1)];
    else
      step = ride_step(t, *w.net, cr);
    const bool known_stop = step.known_stop != 0;
    const SearchWork::StopFlags alight = step.alight;
    // No link where riders may not leave; the ride goes on past it.
    if (step.do_b != 1) {
      if (alight.new_sta == 1 || w.net->project_trip[static_cast<std::size_t>(riding)] == 1) PF = 1;
      float W = fixed_W, X = 0.0f;
      if (frequency) {
        const FrequencyWait fw = frequency_wait(r, w, s, cr, L.time);
        W = fw.wait;
        X = fw.extra;
      }
      const std::int32_t b = step.b_stop;
      // A ride back to a stop already on the path ends the boarding.
      if (w.on_path(b)) return;
      // With fast paths a link is only made at a stop that connects; the
      // cost is not needed elsewhere.
      if (!S.FASTPATHS || (known_stop && alight.connecting >= 1)) {
        const float E = frequency ? wait_constant(W) : fixed_E;
        float FA = 0.0f;
        if (S.FAREGIVEN) {
          FA = fare_base;
          const int za = alight.fare_zone;
          if (cf >= 1 && cf <= r.fares.nfeeds && zb >= 1 && zb <= 99 && za >= 1 && za <= 99)
            FA = FA + r.fares.zonefare(cf, zb, za);
        }
        const float IVT = step.arr_tim - bs.dep_tim;
        float cost;
        if (!S.FAREGIVEN && !frequency) {
          cost = fixed_head;
          cost = cost + IVT * IM * S.IVTTCOST;
          cost = cost + S.BOARDCOST;
          cost = cost + fixed_wait_cost;
        } else if (!S.FAREGIVEN) {
          cost = SM + L.cost;
          cost = cost + E;
          cost = cost + C;
          cost = cost + SW * S.FGBUS_COST_ADJUSTMENT;
          cost = cost + IVT * IM * S.IVTTCOST;
          cost = cost + S.BOARDCOST;
          cost = cost + (W + X * S.ACTUAL_AVGWAITCOSTFACTOR) * WC;
        } else {
          cost = SM + L.cost;
          cost = cost + E;
          cost = cost + r.fares.MPM * FA;
          cost = cost + C;
          cost = cost + IVT * IM * S.IVTTCOST;
          cost = cost + S.BOARDCOST;
          cost = cost + SW * S.FGBUS_COST_ADJUSTMENT;
          cost = cost + (W + X * S.ACTUAL_AVGWAITCOSTFACTOR) * WC;
        }
        // The stop's labels are asked first: they are few and stay in cache,
        // and most rides past a stop reached earlier fail them.
        if (cost < S.STOP_TOLERANCE + w.ls(b, p) && cost < S.STOP_TOLERANCE + w.ls(b, 5) - w.A &&
            cost < S.STOPTM_TOLERANCE + w.lr(cr, p) && cost < S.STOPTM_TOLERANCE + w.lr(cr, 5) - w.A) {
          Link n;
          n.istoptm = cr;
          n.uplink = link_no;
          n.fg_boardings = F;
          n.bus_boardings = B;
          n.cost = cost;
          n.constant_total = constant_total;
          n.time = step.arr_tim;
          n.previous_time = bs.dep_tim;
          n.wait = W;
          n.extra_wait = X;
          n.Brds = static_cast<std::int8_t>(L.Brds + 1);
          n.project = PF;
          n.last_route_type = last_type;
          n.last_feed = static_cast<std::uint8_t>(std::clamp(cf, 0, 255));
          n.fare = L.fare + FA;
          n.a_stop = record_of(r, cr).a_stop;
          n.b_stop = b;
          n.trip_no = step.trip_no;
          n.copied = 1;
          append_link(r, c, n);
          w.lower_node(b, p, cost);
          w.lower_record(cr, p, cost);
        }
      }
    }
    // The next record of the trip, or of the vehicle's next trip.
    const std::int64_t next_pos = pos + 1;
    if (next_pos <= norder) {
      const SearchTables::RideStep& nx = w.net->ride[static_cast<std::size_t>(next_pos - 1)];
      if (nx.rec >= 1 && nx.rec <= nrec && nx.trip_no == riding) {
        cr = nx.rec;
        pos = next_pos;
        continue;
      }
    }
    if (!w.net->block_handling || continued) return;
    const std::int64_t bpos = r.net.block_position[static_cast<std::size_t>(cr - 1)] + 1;
    if (bpos > nrec) return;
    const std::int64_t N = r.net.block_record[static_cast<std::size_t>(bpos - 1)];
    if (N < 1 || N > nrec) return;
    const gtfs::StopTime& last = record_of(r, cr);
    const gtfs::StopTime& nx = record_of(r, N);
    if (last.trip_no < 1 || nx.trip_no < 1) return;
    const std::string& code = t.TRIP[static_cast<std::size_t>(last.trip_no - 1)].block_code;
    if (blank(code) || code != t.TRIP[static_cast<std::size_t>(nx.trip_no - 1)].block_code) return;
    const float starts = w.net->trip_first[static_cast<std::size_t>(nx.trip_no - 1)];
    const float ends = w.net->trip_last[static_cast<std::size_t>(last.trip_no - 1)];
    if (!(starts >= ends)) return;
    if (last.b_stop == 0 || nx.b_stop == 0)
      gtfs::fail(r.io, "***Error: previous/next stop no in block (Call KVO for Assistance) " + fmt_i(last.b_stop, 8) +
                           fmt_i(nx.a_stop, 8) + fmt_i(nx.b_stop, 8));
    const gtfs::StopRecord* s1 = stop_of(r, last.b_stop);
    const gtfs::StopRecord* s2 = stop_of(r, nx.b_stop);
    const float D = s1 && s2 ? gtfs::ll2d(s1->stop_lat, s1->stop_lon, s2->stop_lat, s2->stop_lon) : 0.0f;
    const float gap = starts - ends;
    // Miles an hour over the gap: a vehicle cannot be faster than 60 mph
    // between the end of one trip and the start of the next.
    const float speed = D <= 1.0f ? 60.0f : gap <= 1.0e-10f ? 10000.0f : D / gap * 60.0f;
    if (speed > 60.0f) return;
    continued = true;
    riding = nx.trip_no;
    cr = N;
    pos = static_cast<std::size_t>(N - 1) < t.stoptm_position.size() ? t.stoptm_position[static_cast<std::size_t>(N - 1)]
                                                                     : norder;
  }
}

}  // namespace pathbuilder::search
