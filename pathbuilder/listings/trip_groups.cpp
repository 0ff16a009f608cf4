/*
 * Puts trips with the same route key and the same leading stops into numbered groups and writes
 * two listings, one of the stops of the groups and one of the group of each trip.
 * write_trip_groups drives the work: build_block_order links trips that share a block,
 * mark_export_trips picks the trips to group, and the picked trips are sorted by a text key and
 * cut into iterations. Within an iteration they are sorted again by their stops, so that equal
 * stop lists stand together and take one number. Trips, stops and records count from 1; a group or
 * next trip of 0 means none.
 */
#include "pathbuilder/listings/trip_groups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/listings/listing_file.h"
#include "pathbuilder/listings/orig_id.h"

namespace pathbuilder::listings {

using gtfs::fmt_a;
using gtfs::fmt_i;

namespace {

// The code connector records carry in the block order; no block code ends in
// a control character.
const std::string kConnectorBlock(10, '\x01');

// An empty string counts as blank too.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string rtrim_copy(const std::string& s) {
  const std::size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Right-aligned text as an A edit with a wider field writes it; cut when narrower.
std::string right(std::string_view text, std::size_t w) {
  if (text.size() >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

// Route key: the last ten characters of ten blanks and the short name, or
// the long name when that is blank, or else the route code.
std::string route_key(const gtfs::RouteRecord& r) {
  // The key has exactly ten characters, which the sort key and the run comparisons rely on. Short
  // name "12" becomes eight blanks and "12"; "Downtown Express" is cut to "wn Express".
  std::string name = rtrim_copy(r.short_name);
  if (name.empty()) name = rtrim_copy(r.long_name);
  if (name.empty()) return fmt_a(r.code, 10);
  name = std::string(10, ' ') + name;
  return name.substr(name.size() - 10);
}

// A stop element compared as its four bytes, least significant first.
std::uint32_t byte_order(std::uint32_t x) { return __builtin_bswap32(x); }
// Fills the places after a trip's last stop. Byte-swapped it is 0xFFFFFF7F, which no positive
// 32-bit stop number exceeds, so a trip that ends early sorts after one that goes on from the same
// stops.
constexpr std::uint32_t kEmpty = 2147483647u;

}  // namespace

// Sorts the stop-time records by block code, then arrival, then record number, and reads the next
// trip of a block from neighbours in that order. When no trip has a block code, it leaves the two
// block arrays empty and the next trips at 0.
void build_block_order(const gtfs::GtfsTables& t, network::NetworkTables& net) {
  const std::size_t nt = static_cast<std::size_t>(t.NTRIP());
  net.NEXTTRIPINBLOCK.assign(nt, 0);
  net.block_record.clear();
  net.block_position.clear();
  const bool in_use = std::any_of(t.TRIP.begin(), t.TRIP.end(),
                                  [](const gtfs::TripRecord& tr) { return !blank(tr.block_code); });
  if (!in_use) return;
  const std::size_t n = t.stoptm.size();
  auto code_of = [&](std::size_t r) -> const std::string& {
    const std::int32_t trip = t.stoptm[r].trip_no;
    return trip >= 1 && static_cast<std::size_t>(trip) <= nt ? t.TRIP[static_cast<std::size_t>(trip - 1)].block_code
                                                             : kConnectorBlock;
  };
  // Arrivals compare as written with two decimals.
  std::vector<std::int64_t> arr(n);
  // Rounding to hundredths makes 615.001 and 615.004 both 61500, so the record number decides
  // between them.
  for (std::size_t r = 0; r < n; ++r) arr[r] = std::llround(static_cast<double>(t.stoptm[r].arr_tim) * 100.0);
  std::vector<std::int64_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::int64_t x, std::int64_t y) {
    const auto a = static_cast<std::size_t>(x), b = static_cast<std::size_t>(y);
    const int c = code_of(a).compare(code_of(b));
    if (c != 0) return c < 0;
    if (arr[a] != arr[b]) return arr[a] < arr[b];
    // The record number makes the order total, so std::sort gives the same result on each run.
    return x < y;
  });
  net.block_record.resize(n);
  net.block_position.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const auto r = static_cast<std::size_t>(order[k]);
    // The two arrays are inverses of each other: if record 7 lands in position 3, block_record[2]
    // is 7 and block_position[6] is 3.
    net.block_record[k] = static_cast<std::int64_t>(r) + 1;
    net.block_position[r] = static_cast<std::int64_t>(k) + 1;
    if (k == 0) continue;
    const auto q = static_cast<std::size_t>(order[k - 1]);
    const std::int32_t trip = t.stoptm[r].trip_no, prev = t.stoptm[q].trip_no;
    // Trips without a block code are no vehicle block of their own.
    if (trip != prev && trip >= 1 && prev >= 1 && static_cast<std::size_t>(prev) <= nt &&
        code_of(r) == code_of(q) && !blank(code_of(q)))
      net.NEXTTRIPINBLOCK[static_cast<std::size_t>(prev - 1)] = trip;
  }
}

// Marks a trip as soon as one of its records arrives within the period, both bounds included. A
// trip made from a frequency record also marks that record and its base trip, so the base trip is
// exported even if none of its own arrivals qualify.
void mark_export_trips(gtfs::GtfsTables& t, network::NetworkTables& net) {
  const std::size_t nt = static_cast<std::size_t>(t.NTRIP());
  net.EXPORTMARK.assign(nt, 0);
  net.FREQUSEDCOUNT = 0;
  for (std::int64_t rec : t.stoptm_order) {
    if (rec < 1 || static_cast<std::size_t>(rec) > t.stoptm.size()) continue;
    const gtfs::StopTime& st = t.stoptm[static_cast<std::size_t>(rec - 1)];
    if (st.trip_no < 1 || static_cast<std::size_t>(st.trip_no) > nt) continue;
    if (st.arr_tim < static_cast<float>(t.period_first) || st.arr_tim > static_cast<float>(t.period_last)) continue;
    net.EXPORTMARK[static_cast<std::size_t>(st.trip_no - 1)] = 1;
    const std::string& code = t.TRIP[static_cast<std::size_t>(st.trip_no - 1)].trip_code;
    // An '@' in the tenth place marks a code whose first five characters hold the FREQ number.
    // Text that is not a number reads as 0, which the range test below rejects.
    if (code.size() < 10 || code[9] != '@') continue;
    const long f = std::strtol(code.substr(0, 5).c_str(), nullptr, 10);
    if (f < 1 || f > static_cast<long>(t.FREQ.size())) continue;
    // Goes up once for each qualifying stop-time record, not once for each trip.
    ++net.FREQUSEDCOUNT;
    gtfs::FreqRecord& fr = t.FREQ[static_cast<std::size_t>(f - 1)];
    fr.FREQUSEDMARK = 1;
    if (fr.base_trip >= 1 && static_cast<std::size_t>(fr.base_trip) <= nt)
      net.EXPORTMARK[static_cast<std::size_t>(fr.base_trip - 1)] = 1;
  }
}

namespace {

struct Iterations {
  std::vector<std::int64_t> start, end;  // sorted positions, from 1
};

// Splits the sorted positions into iterations of at most the limit, keeping
// a route run in one iteration unless the run alone exceeds the limit.
Iterations split_iterations(gtfs::GtfsIo& io, const std::vector<std::string>& keys, const TripGroupLimits& lim) {
  // c counts the trips taken since the last cut and r is where the current route run began. With a
  // limit of 4 and runs A A B B B C, the limit is met at k = 5 while r is 3, so the iterations
  // become 1-2 and 3-6. Six trips of a single run become 1-4 and 5-6.
  Iterations it;
  const auto M = static_cast<std::int64_t>(keys.size());
  it.start.push_back(1);
  std::int64_t c = 0, r = 1;
  for (std::int64_t k = 1; k <= M; ++k) {
    // Tested before r moves on to k, so r still belongs to the trip before k, and that trip's run
    // is the one carried over.
    if (c >= lim.trips_per_iteration) {
      // A run that began with this iteration is split where the limit falls.
      const std::int64_t cut = r > it.start.back() ? r : k;
      it.end.push_back(cut - 1);
      if (static_cast<std::int64_t>(it.start.size()) + 1 > lim.iterations)
        gtfs::fail(io, "Too many trip group iterations. Call KVO for help", {true, true});
      it.start.push_back(cut);
      // The trips from the cut up to k - 1 already belong to the new iteration.
      c = k - cut;
    }
    ++c;
    if (k == 1 || keys[static_cast<std::size_t>(k - 1)].compare(0, 10, keys[static_cast<std::size_t>(k - 2)], 0, 10) != 0)
      r = k;
  }
  // Closes the last iteration; without any keys this leaves the pair 1 and 0, which the caller
  // skips as empty.
  it.end.push_back(M);
  return it;
}

}  // namespace

void write_trip_groups(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t,
                       network::NetworkTables& net, const TripGroupLimits& lim) {
  // Has to come before the second listing, which prints NEXTTRIPINBLOCK; the marks set next decide
  // which trips get a key.
  build_block_order(t, net);
  io.message("Exporting group structure for later assignment");
  mark_export_trips(t, net);

  const std::size_t nt = static_cast<std::size_t>(t.NTRIP());
  // Keys of the marked trips: route key, first minute (I4), trip number (I8).
  std::vector<std::string> keys;
  for (std::size_t k = 0; k < nt; ++k) {
    if (!net.EXPORTMARK[k]) continue;
    const gtfs::TripRecord& tr = t.TRIP[k];
    const gtfs::RouteRecord none{};
    const gtfs::RouteRecord& r =
        tr.route_no >= 1 && tr.route_no <= t.NROUTE() ? t.ROUTE[static_cast<std::size_t>(tr.route_no - 1)] : none;
    // Fixed widths let a plain text sort order by route, then minute, then trip. Route "12",
    // minute 485 and trip 37 give "        12 485      37".
    keys.push_back(route_key(r) + fmt_i(static_cast<std::int64_t>(std::trunc(tr.first_min)), 4) +
                   fmt_i(static_cast<std::int64_t>(k) + 1, 8));
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::int32_t> sorted_trip(keys.size());
  // The trip number starts after 10 route and 4 minute characters; the key above gives back 37.
  for (std::size_t p = 0; p < keys.size(); ++p) sorted_trip[p] = std::atoi(keys[p].substr(14, 8).c_str());

  const Iterations iters = split_iterations(io, keys, lim);

  // Stops of every marked trip in stop-time order (to stops, at most the limit).
  std::vector<std::vector<std::uint32_t>> stops(nt);
  for (std::int64_t rec : t.stoptm_order) {
    if (rec < 1 || static_cast<std::size_t>(rec) > t.stoptm.size()) continue;
    const gtfs::StopTime& st = t.stoptm[static_cast<std::size_t>(rec - 1)];
    if (st.trip_no < 1 || static_cast<std::size_t>(st.trip_no) > nt || !net.EXPORTMARK[static_cast<std::size_t>(st.trip_no - 1)])
      continue;
    auto& v = stops[static_cast<std::size_t>(st.trip_no - 1)];
    // Stops beyond the limit are dropped, so they affect neither the grouping nor the listing.
    if (v.size() < lim.stops_per_trip) v.push_back(static_cast<std::uint32_t>(st.b_stop));
  }

  // Trips that were not marked keep group 0 in the second listing.
  std::vector<std::int32_t> group(nt, 0);
  const std::string stops_name = skim_set_name(s.OUTPUTPREFIX, "trip_group_stops.txt");
  ListingFile gs;
  if (!gs.open(stops_name)) gtfs::fail(io, "Unable to open skim file:" + stops_name);
  gs.line(right("trip_gr", 7) + "," + right("seq", 4) + "," + right("stop_no ", 7) + "," + right("stop_id", 25));

  std::int64_t G = 0;
  for (std::size_t n = 0; n < iters.start.size(); ++n) {
    const std::int64_t first = iters.start[n], last = iters.end[n];
    io.to_report("Statistics for... iteration" + fmt_i(static_cast<std::int64_t>(n) + 1, 6) + fmt_i(first, 6) +
                 fmt_i(last, 6));
    if (last < first) continue;
    // Work record of each slot: route-run number, then the stops; elements
    // compare by their bytes, least significant first, padded with empties.
    struct Rec {
      std::int32_t trip;
      std::vector<std::uint32_t> e;
    };
    std::vector<Rec> recs;
    // Run numbers start again in each iteration, while group numbers continue through G. A run
    // split between iterations therefore gets separate groups even for equal stops.
    std::int64_t run = 0;
    for (std::int64_t k = first; k <= last; ++k) {
      if (k == first || keys[static_cast<std::size_t>(k - 1)].compare(0, 10, keys[static_cast<std::size_t>(k - 2)], 0, 10) != 0)
        ++run;
      const std::int32_t trip = sorted_trip[static_cast<std::size_t>(k - 1)];
      // The run number goes first, so trips of different route runs cannot fall into one group.
      Rec r{trip, {byte_order(static_cast<std::uint32_t>(run))}};
      for (std::uint32_t stop : stops[static_cast<std::size_t>(trip - 1)]) r.e.push_back(byte_order(stop));
      recs.push_back(std::move(r));
    }
    // One element for the run number and one for each stop a trip may keep.
    const std::size_t width = lim.stops_per_trip + 1;
    auto elem = [&](const Rec& r, std::size_t i) { return i < r.e.size() ? r.e[i] : byte_order(kEmpty); };
    // Swapped elements do not sort in numeric order: 256 comes before 1, because its lowest byte
    // is 0. This order decides how groups are numbered within a run.
    auto compare = [&](const Rec& a, const Rec& b, std::size_t upto) {
      for (std::size_t i = 0; i < upto; ++i) {
        const std::uint32_t x = elem(a, i), y = elem(b, i);
        if (x != y) return x < y ? -1 : 1;
        // Beyond the end of both lists there is only padding, so the rest is equal.
        if (i >= a.e.size() && i >= b.e.size()) break;
      }
      return 0;
    };
    std::vector<std::size_t> order(recs.size());
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort leaves equal records in key order, so the trip with the earliest
    // first minute leads them.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare(recs[a], recs[b], width) < 0; });
    // Duplicates are judged on the run number and the first stops only.
    std::int64_t groups = 0;
    const Rec* kept = nullptr;
    for (std::size_t idx : order) {
      const Rec& r = recs[idx];
      // With a limit of 3 stops, width is 4 and three elements are compared: the run and two
      // stops. Trips with stops 5, 8, 11 and 5, 8, 14 thus share a group, and the listing shows
      // the stops of the one sorted first.
      if (!kept || compare(*kept, r, width - 1) != 0) {
        ++groups;
        // Pointing into recs holds because the sort moved only the indices in order.
        kept = &r;
        const std::int64_t g = G + groups;
        const auto& st = stops[static_cast<std::size_t>(r.trip - 1)];
        for (std::size_t j = 0; j < st.size(); ++j) {
          const std::uint32_t stop = st[j];
          // A stop number outside the table is still listed, with a blank code passed on for its
          // id.
          const std::string code = stop >= 1 && stop <= static_cast<std::uint32_t>(t.NS())
                                       ? t.STOP[stop - 1].stop_id
                                       : std::string(10, ' ');
          gs.line(fmt_i(g, 7) + "," + fmt_i(static_cast<std::int64_t>(j) + 1, 4) + "," + fmt_i(stop, 8) + "," +
                  plain_id(t, code));
        }
      }
      // Runs for duplicates as well, giving them the number of the group opened last.
      group[static_cast<std::size_t>(r.trip - 1)] = static_cast<std::int32_t>(G + groups);
    }
    // After 5 groups in the first iteration, the next one starts at 6.
    G += groups;
  }
  if (!gs.commit()) gtfs::fail(io, "Unable to write skim file:" + stops_name);

  const std::string groups_name = skim_set_name(s.OUTPUTPREFIX, "trip_groups.txt");
  ListingFile tg;
  if (!tg.open(groups_name)) gtfs::fail(io, "Unable to open skim file:" + groups_name);
  tg.line(right("trip_no", 8) + "," + right("trip_id", 25) + "," + right("route_no", 8) + "," + right("route_id", 25) +
          ",trip_group,earliesttime,nexttripinblock");
  // Covers the whole trip table, marked or not, so a row number equals its trip number.
  for (std::size_t k = 0; k < nt; ++k) {
    const gtfs::TripRecord& tr = t.TRIP[k];
    const bool has_route = tr.route_no >= 1 && tr.route_no <= t.NROUTE();
    tg.line(fmt_i(static_cast<std::int64_t>(k) + 1, 8) + "," + plain_id(t, tr.trip_code) + "," +
            fmt_i(tr.route_no, 8) + "," +
            (has_route ? route_id(t, t.ROUTE[static_cast<std::size_t>(tr.route_no - 1)]) : std::string(25, ' ')) +
            "," + fmt_i(group[k], 8) + "," + fmt_i(static_cast<std::int64_t>(std::trunc(tr.first_min)), 5) + "," +
            fmt_i(net.NEXTTRIPINBLOCK[k], 8));
  }
  if (!tg.commit()) gtfs::fail(io, "Unable to write skim file:" + groups_name);
}

}  // namespace pathbuilder::listings
