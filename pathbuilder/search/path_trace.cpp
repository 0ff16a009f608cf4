/*
 * Turns the link tree of a finished search into skim values, one element per result type and
 * destination. For each pair, trace_search picks the best final link among the destination's
 * arrivals, backtrace follows the uplinks from it to the root, fill_skim_element sums the traced
 * links, and the result goes to the path listing. The steps must run in that order, because the
 * skim step needs the ride count and clock times that backtrace leaves in the shared TracedPath.
 * Arrival-based searches run on a reversed time axis, so their entries already stand in travel
 * order, while departure-based ones are read backwards.
 */
#include "pathbuilder/search/path_trace.h"

#include <array>

#include <algorithm>
#include <string>

#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/run/run_error.h"
#include "pathbuilder/search/path_listings.h"

namespace pathbuilder::search {

using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

// Clock minutes are this value minus the search time in arrival-based runs: a label of 2400 is
// clock minute 480.
constexpr float kReversedAxis = 2880.0f;

// A link tree handed over by the search must hang together; anything else
// is a programming error, reported rather than read out of bounds.
[[noreturn]] void broken_tree(RunState& r, std::int64_t link) {
  gtfs::fail(r.io, "***Error: link tree broken at link " + fmt_i(link, 10) + " (Contact KVO for assistance)");
}

// Negative trip numbers mark links that are not rides, and some result types accept only one such
// number on the final link. In a departure-based run type 4 takes only -2, while types 2 and 3
// take any arrival, rides included.
bool passes_access_filter(int k, bool arrival_based, std::int32_t trip_no) {
  if (!arrival_based) {
    if (k == 1) return trip_no == -1;
    if (k == 4) return trip_no == -2;
    if (k == 5) return trip_no == -3;
    return true;
  }
  if (k == 1) return trip_no == -1;
  if (k == 2) return trip_no == -2;
  if (k == 3) return trip_no == -3;
  return true;
}

}  // namespace

// Each code is exactly three characters, which fill_skim_element relies on when it strings them
// together.
const char* mode_code(int route_type) {
  static constexpr const char* kCodes[] = {" LR", " HR", " CR", " MB", " FB", " CC", " TR", " IP"};
  return route_type >= 0 && route_type <= 7 ? kCodes[route_type] : " OR";
}

int in_vehicle_slot(int route_type) { return route_type >= 0 && route_type <= 7 ? route_type : 8; }

// Trip numbers count from 1. Anything outside the table, including the negative numbers of walks,
// gives 8, which mode_code shows as OR and in_vehicle_slot keeps as the last slot.
int trip_route_type(const RunState& r, std::int64_t trip_no) {
  if (trip_no < 1 || trip_no > r.tables.NTRIP()) return 8;
  return r.tables.TRIP[static_cast<std::size_t>(trip_no - 1)].route_type;
}

// A search of access type 1 also feeds the types whose filter looks for -2 or -3: 4 and 5 when
// departure-based, 2 and 3 when arrival-based. Any other search feeds only its own type.
bool traced_result_type(int k, int a, bool arrival_based) {
  if (k == a) return true;
  if (a != 1) return false;
  return arrival_based ? (k == 2 || k == 3) : (k == 4 || k == 5);
}

std::int64_t choose_final_link(RunState& r, const SearchContext& c, int k, std::int64_t j) {
  const RUNSETTINGS& s = r.settings;
  const Destination& d = c.dest[static_cast<std::size_t>(j - 1)];
  const bool full = s.DEBUG == 2;
  // A count larger than the stored entries is cut, so the loop stays within the array.
  const int count = std::min<int>(d.count, static_cast<int>(d.entries.size()));
  if (full) {
    r.io.to_report(std::string(61, '-'));
    r.io.to_report(" path for " + fmt_i(c.ICENT, 10) + fmt_i(j, 10));
    r.io.to_report("   now picking upstream link=" + fmt_i(j, 10) + fmt_i(count, 10));
    r.io.to_report(" choices");
  }
  float best_time = kUnreached, best_cost = kUnreached;
  std::int64_t best = -1;
  for (int i = 0; i < count; ++i) {
    const Arrival& a = d.entries[static_cast<std::size_t>(i)];
    if (a.link < 1 || a.link > c.NLINK) broken_tree(r, a.link);
    // The search keeps each arrival's trip_no, so the choice reads no link
    // (the chosen one is checked again as it is traced back).
    std::int32_t trip_no = a.trip_no;
    // Full debug reads the record even when the arrival holds its trip_no, so a bad record number
    // ends the run here already.
    if (trip_no == Arrival::kTripUnknown || full) {
      const std::int64_t rec = c.L(a.link).istoptm;
      if (rec < 1 || rec > static_cast<std::int64_t>(r.tables.stoptm.size())) broken_tree(r, a.link);
      trip_no = record_of(r, rec).trip_no;
    }
    // Candidates are listed before the filter, so the report also shows those this result type
    // rejects.
    if (full) {
      // The route the path arrived on: that of the ride below the final connector.
      std::string route(10, ' ');
      const std::int64_t up = c.L(a.link).uplink;
      if (up >= 1 && c.L(up).istoptm >= 1) {
        const auto& ust = record_of(r, c.L(up).istoptm);
        if (ust.trip_no >= 1 && ust.trip_no <= r.tables.NTRIP())
          route = gtfs::fmt_a(r.tables.TRIP[static_cast<std::size_t>(ust.trip_no - 1)].route_code, 10);
      }
      r.io.to_report(" uplink/cost/time/route" + fmt_i(i + 1, 3) + fmt_i(a.link, 10) + fmt_f(a.cost, 7, 2) +
                     fmt_f(a.time, 7, 2) + route);
    }
    if (!passes_access_filter(k, c.arrival_based, trip_no)) continue;
    bool better = false;
    switch (s.PATHTYPE) {
      case 1:
        // Time decides and cost breaks ties: after 30 minutes at cost 5.0, an arrival of 30
        // minutes at 4.5 wins. An exact tie keeps the earlier entry.
        better = a.time < best_time || (a.time == best_time && a.cost < best_cost);
        break;
      case 3:
        // With factors 1 for time and 2 for cost, 30 minutes at cost 5 scores 40 and loses to 34
        // minutes at cost 2, which scores 38.
        better = s.CHOICETIMEFACTOR * a.time + s.CHOICECOSTFACTOR * a.cost <
                 s.CHOICETIMEFACTOR * best_time + s.CHOICECOSTFACTOR * best_cost;
        break;
      default:
        better = a.cost < best_cost;
        break;
    }
    if (better) {
      best = a.link;
      best_time = a.time;
      best_cost = a.cost;
    }
  }
  return best;
}

TracedPath backtrace(RunState& r, const SearchContext& c, std::int64_t final_link) {
  TracedPath p;
  backtrace(r, c, final_link, p);
  return p;
}

void backtrace(RunState& r, const SearchContext& c, std::int64_t final_link, TracedPath& p) {
  const RUNSETTINGS& s = r.settings;
  const bool full = s.DEBUG == 2;
  const auto nrec = static_cast<std::int64_t>(r.tables.stoptm.size());
  p.entries.clear();
  p.rides = 0;
  p.project = 0;
  p.early_departure = 0.0f;
  std::int64_t l = final_link;
  while (true) {
    if (l < 1 || l > c.NLINK) broken_tree(r, l);
    const Link& lk = c.L(l);
    if (lk.uplink == -1) break;  // the root
    // Requiring each uplink to be lower than its link makes the walk strictly descend, so it must
    // end and cannot circle.
    if (lk.uplink < 1 || lk.uplink >= l || lk.istoptm < 1 || lk.istoptm > nrec) broken_tree(r, l);
    // Tested before the entry is added, so a path of exactly kMaxPathLinks links still passes.
    if (static_cast<int>(p.entries.size()) >= kMaxPathLinks) {
      const std::string msg = "***Error: too many directions to print" + fmt_i(kMaxPathLinks, 5);
      r.io.message(msg);
      r.io.to_report(msg);
      error_exit(r.io, msg);
    }
    PathEntry e;
    e.link = l;
    e.istoptm = lk.istoptm;
    e.cost = lk.cost;
    if (lk.copied) {
      e.trip_no = lk.trip_no;
      e.b_stop = lk.b_stop;
    } else {
      const gtfs::StopTime& st = record_of(r, lk.istoptm);
      e.trip_no = st.trip_no;
      e.b_stop = st.b_stop;
    }
    e.known = true;
    const bool ride = e.trip_no >= 0;
    if (c.arrival_based) {
      // The axis runs backwards, so the link's own time is its start: time 2400 and previous time
      // 2390 give 480 to 490.
      e.start = kReversedAxis - lk.time;
      e.end = kReversedAxis - lk.previous_time;
      // The walk after a ride starts the minimum wait after the ride ends.
      if (!ride && !p.entries.empty() && p.entries.back().trip_no >= 0) {
        // Both ends move by the same amount, keeping the walk's length. With a minimum wait of 2,
        // a ride ending at 500 and a walk from 510 to 515, d is 8 and the walk becomes 502 to 507.
        const float d = e.start - s.WAITMINIMUM - p.entries.back().end;
        e.start -= d;
        e.end -= d;
      }
    } else {
      e.start = lk.previous_time;
      e.end = lk.time;
    }
    if (ride) ++p.rides;
    if (lk.project == 1) p.project = 1;
    p.entries.push_back(e);
    if (full) {
      const gtfs::StopTime& st = record_of(r, lk.istoptm);
      r.io.to_report("*** adding link " + fmt_i(static_cast<std::int64_t>(p.entries.size()), 10) + fmt_i(l, 10) +
                     fmt_i(lk.istoptm, 10) + fmt_i(st.a_stop, 10) + fmt_i(st.b_stop, 10) + fmt_f(lk.cost, 10, 2));
    }
    l = lk.uplink;
  }
  if (!c.arrival_based && p.entries.size() >= 2) {
    PathEntry& first = p.entries.back();
    const PathEntry& second = p.entries[p.entries.size() - 2];
    // The start margin decides whether the first link moves, the minimum wait how far. With margin
    // 5, minimum wait 4, first end 480 and second start 481, slack is 4 and shift is 3, so the
    // first link ends at 477.
    const float slack = s.STARTTIMEMARGIN + first.end - second.start;
    if (slack > 0.0f) {
      const float shift = s.WAITMINIMUM + first.end - second.start;
      first.start -= shift;
      first.end -= shift;
      p.early_departure = shift;
    }
  }
}

void fill_skim_element(const RunState& r, const SearchContext& c, const TracedPath& p, float fare, SkimElement& e) {
  const RUNSETTINGS& s = r.settings;
  e = SkimElement{};
  e.boardings = static_cast<std::int16_t>(p.rides);
  e.project = p.project;
  e.fare = fare;
  e.early_departure = c.arrival_based ? 0.0f : p.early_departure;
  const std::size_t m = p.entries.size();
  if (m == 0) return;
  const float t0 = c.T0[static_cast<std::size_t>(c.sample)];
  if (c.arrival_based) {
    e.departure_time = p.entries.front().start;
    e.arrival_time = p.entries.back().end;
    e.target_arrival_time = kReversedAxis - t0;
  } else {
    // The departure stays at the search's start time; any shift made by backtrace is reported only
    // in early_departure.
    e.departure_time = t0;
    e.arrival_time = p.entries.front().end;
  }
  std::string modes;
  int n = 0;
  for (std::size_t v = 0; v < m; ++v) {
    const PathEntry& en = c.arrival_based ? p.entries[v] : p.entries[m - 1 - v];
    std::int32_t trip_no = en.trip_no, b_stop = en.b_stop;
    if (!en.known) {
      const gtfs::StopTime& st = record_of(r, en.istoptm);
      trip_no = st.trip_no;
      b_stop = st.b_stop;
    }
    const float dur = en.end - en.start;
    const std::int64_t node = b_stop;
    // n counts the rides already passed. With two rides, walks at n = 0, 1 and 2 are access,
    // transfer and egress; without rides all walking is access, as that test comes first.
    if (trip_no < 0) {
      if (n == 0)
        e.access += dur;
      else if (n == p.rides)
        e.egress += dur;
      else
        e.transfer_walk += dur;
      // In a departure-based run b_stop is where the walk ends, hence the next boarding stop; in
      // an arrival-based run it is where the walk starts, hence the last alighting stop.
      if (!c.arrival_based && n < 4) e.board_stop[static_cast<std::size_t>(n)] = node;
      if (c.arrival_based && n >= 1 && n <= 4) e.alight_stop[static_cast<std::size_t>(n - 1)] = node;
      continue;
    }
    ++n;
    const Link& lk = c.L(en.link);
    // Each ride pushes the previous wait into transfer_wait, so the last ride's wait remains as
    // first_wait: waits 3, 4 and 5 give 5 and 7.
    if (c.arrival_based && s.WAITCALCTYPE == 0) {
      e.transfer_wait += e.first_wait;
      e.first_wait = lk.wait;
    } else if (n == 1) {
      e.first_wait = lk.wait;
    } else {
      e.transfer_wait += lk.wait;
    }
    const int rt = trip_route_type(r, trip_no);
    e.in_vehicle += dur;
    e.in_vehicle_by_type[static_cast<std::size_t>(in_vehicle_slot(rt))] += dur;
    modes += mode_code(rt);
    if (modes.size() > 12) modes.resize(12);
    // Only four rides have stop and trip slots, though time and waits of later ones are already
    // added. The fifth boarding still supplies the fourth alighting if no walk did.
    if (n > 4) {
      if (c.arrival_based && n == 5 && e.alight_stop[3] == 0) e.alight_stop[3] = node;
      continue;
    }
    const auto i = static_cast<std::size_t>(n - 1);
    e.ride_trip[i] = trip_no;
    if (c.arrival_based) {
      e.board_stop[i] = node;
      if (n >= 2 && e.alight_stop[i - 1] == 0) e.alight_stop[i - 1] = node;
    } else {
      e.alight_stop[i] = node;
      e.alight_stop[4] = node;
      if (n == 1) e.board_stop[4] = e.board_stop[0];
      // Assumes the next ride boards at this stop; a transfer walk in between overwrites it.
      if (n < 4) e.board_stop[i + 1] = node;
    }
  }
  if (c.arrival_based && p.rides >= 1) {
    // Travel order, as in a departure-based run: the first boarding and the
    // alighting of the latest of the first four rides.
    e.board_stop[4] = e.board_stop[0];
    e.alight_stop[4] = e.alight_stop[static_cast<std::size_t>(std::min(p.rides, 4) - 1)];
  }
  for (std::size_t i = 0; i < modes.size(); ++i) e.modes[i] = modes[i];
}

namespace {

// The final links of every traced result type and destination in one pass
// over each destination's arrivals, as choose_final_link picks them one type
// at a time (each type sees the same candidates in the same order). False,
// with nothing chosen, when an arrival names no link of the tree: the
// one-type choice then reports it at its place.
bool choose_all_final_links(const RunState& r, SearchContext& c, const std::array<bool, 6>& traced) {
  // The comparisons below must stay the same as in choose_final_link, or results would change with
  // the debug setting.
  const RUNSETTINGS& s = r.settings;
  const std::int64_t n = std::min<std::int64_t>(r.tables.NCENT, static_cast<std::int64_t>(c.dest.size()));
  c.chosen.resize(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
  for (std::int64_t j = 1; j <= n; ++j) {
    const Destination& d = c.dest[static_cast<std::size_t>(j - 1)];
    auto& best = c.chosen[static_cast<std::size_t>(j - 1)];
    best.fill(-1);
    if (d.count <= 0) continue;
    std::array<float, 6> best_time, best_cost;
    best_time.fill(kUnreached);
    best_cost.fill(kUnreached);
    const int count = std::min<int>(d.count, static_cast<int>(d.entries.size()));
    for (int i = 0; i < count; ++i) {
      const Arrival& a = d.entries[static_cast<std::size_t>(i)];
      // Rows filled so far are ignored, since trace_search then chooses type by type.
      if (a.link < 1 || a.link > c.NLINK) return false;
      std::int32_t trip_no = a.trip_no;
      if (trip_no == Arrival::kTripUnknown) {
        const std::int64_t rec = c.L(a.link).istoptm;
        if (rec < 1 || rec > static_cast<std::int64_t>(r.tables.stoptm.size())) return false;
        trip_no = record_of(r, rec).trip_no;
      }
      for (int k = 1; k <= 5; ++k) {
        if (!traced[static_cast<std::size_t>(k)] || !passes_access_filter(k, c.arrival_based, trip_no)) continue;
        const auto kk = static_cast<std::size_t>(k);
        bool better = false;
        switch (s.PATHTYPE) {
          case 1:
            better = a.time < best_time[kk] || (a.time == best_time[kk] && a.cost < best_cost[kk]);
            break;
          case 3:
            better = s.CHOICETIMEFACTOR * a.time + s.CHOICECOSTFACTOR * a.cost <
                     s.CHOICETIMEFACTOR * best_time[kk] + s.CHOICECOSTFACTOR * best_cost[kk];
            break;
          default:
            better = a.cost < best_cost[kk];
            break;
        }
        if (better) {
          // Links are stored at k - 1 but the running bests at k, whose slot 0 stays unused.
          best[kk - 1] = a.link;
          best_time[kk] = a.time;
          best_cost[kk] = a.cost;
        }
      }
    }
  }
  return true;
}

}  // namespace

void trace_search(RunState& r, SearchContext& c) {
  const RUNSETTINGS& s = r.settings;
  const std::int64_t ncent = r.tables.NCENT;
  TracedPath p;
  std::array<bool, 6> traced{};
  for (int k = std::max(1, s.ACCESSTYPELOW); k <= std::min(5, s.ACCESSTYPEHIGH); ++k)
    traced[static_cast<std::size_t>(k)] = traced_result_type(k, c.AT, c.arrival_based);
  // Full debug lists every choice as it is made, type by type.
  const bool chosen = s.DEBUG != 2 && choose_all_final_links(r, c, traced);
  for (int k = s.ACCESSTYPELOW; k <= s.ACCESSTYPEHIGH; ++k) {
    if (k < 1 || k > 5 || !traced_result_type(k, c.AT, c.arrival_based)) continue;
    // The same two limits size c.chosen, so its row for j exists whenever it is read.
    for (std::int64_t j = 1; j <= ncent && j <= static_cast<std::int64_t>(c.dest.size()); ++j) {
      const Destination& d = c.dest[static_cast<std::size_t>(j - 1)];
      if (d.count <= 0) continue;
      SkimElement& e = c.skims.at(c.sample, k, j);
      const std::int64_t best =
          chosen ? c.chosen[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k - 1)] : choose_final_link(r, c, k, j);
      // Arrivals exist but none suits this type, so values from before are cleared.
      if (best < 0) {
        e = SkimElement{};
        continue;
      }
      backtrace(r, c, best, p);
      fill_skim_element(r, c, p, c.L(best).fare, e);
      list_traced_path(r, c, k, j, p, e);
    }
  }
}

}  // namespace pathbuilder::search
