/*
 * Counts, for stop pairs along each usable trip, how many trips give a direct ride in a two-hour
 * window and over the day. Raw pairs are appended to one key vector while the trips are walked; it
 * is sorted and merged in place when it nears its limit and again at the end. The merged records
 * are numbered, their counts packed into signed bytes, and a key index is written that can be
 * turned round for arrival-time runs. The walk reads the stop-time order, so the movement step has
 * to come first.
 */
#include "pathbuilder/network/stop_pairs.h"

#include <algorithm>

#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/stop_times.h"

namespace pathbuilder::network {

using gtfs::fmt_i;

namespace {

// Largest count the packed byte can hold: counts are stored less 127, so 0 becomes -127 and 254
// becomes 127.
constexpr int kMaxCount = 254;

struct PairEntry {
  std::uint64_t key;  // first stop << 32 | second stop
  std::uint16_t window, day;
};

// Sorting these keys groups pairs by first stop, then by second. b is narrowed to 32 bits so that
// it cannot spill into the upper half; stops 3 and 7 give 3 * 2^32 + 7.
std::uint64_t pair_key(std::int64_t a, std::int64_t b) {
  return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b);
}

// Sorts and merges equal pairs, summing their counts (capped).
void compact(std::vector<PairEntry>& e, std::int64_t& maximum) {
  maximum = std::max<std::int64_t>(maximum, static_cast<std::int64_t>(e.size()));
  std::sort(e.begin(), e.end(), [](const PairEntry& x, const PairEntry& y) { return x.key < y.key; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (kept > 0 && e[kept - 1].key == e[i].key) {
      PairEntry& k = e[kept - 1];
      // The sum is formed as int, so 200 + 100 is cut to 254 rather than wrapping. Capping at each
      // merge gives the same result as capping once, so it does not matter how often the vector is
      // compacted.
      k.window = static_cast<std::uint16_t>(std::min(kMaxCount, k.window + e[i].window));
      k.day = static_cast<std::uint16_t>(std::min(kMaxCount, k.day + e[i].day));
    } else {
      e[kept++] = e[i];
    }
  }
  e.resize(kept);
}

[[noreturn]] void too_many(gtfs::GtfsIo& io, const std::string& text) {
  gtfs::fail(io, text);
}

}  // namespace

void build_stop_pair_table(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t,
                           StopPairTable& out, const StopPairLimits& limits) {
  gtfs::complete_movements(t);

  io.message("Beginning stop-to-stop frequency computation ");
  io.message(" ");
  io.checkpoint();

  const std::int64_t N = limits.keys;
  io.to_report("@@@S2S allocated stop2stopkey, rec=" + fmt_i(N, 10));

  std::vector<PairEntry> keys;
  std::int64_t maximum = 0;
  // A zero-count record with second stop 0 gives every stop after the centroids an entry, even one
  // without service.
  for (std::int64_t k = t.NCENT + 1; k <= t.NS(); ++k) keys.push_back({pair_key(k, 0), 0, 0});

  const int S = s.STARTHR * 60 + s.STARTMIN;
  const int H = s.HWSTARTHR == -99 ? S : s.HWSTARTHR * 60 + s.HWSTARTMIN;
  const bool arrival_based = s.ARRIVALBASEDS2S != 0;

  const std::size_t ns = static_cast<std::size_t>(t.NS()) + 1;
  std::vector<std::uint8_t> boarded(ns, 0), alighted(ns, 0);
  std::vector<std::int32_t> boarded_list, alighted_list;
  const std::int64_t ntrip = t.NTRIP();

  for (std::int64_t T = 1; T <= ntrip; ++T) {
    if (T % 1000 == 0) {
      const std::string line = "+  Trip " + fmt_i(T, 8) + fmt_i(ntrip, 8) +
                               fmt_i(static_cast<std::int64_t>(keys.size()), 8);
      io.to_report(line);
      io.message(line);
      io.checkpoint();
    }
    const gtfs::TripRecord& tr = t.TRIP[static_cast<std::size_t>(T - 1)];
    const std::int64_t F = tr.first_pos, L = tr.last_pos;
    if (tr.freq_mark == 1 || L <= F) {
      // The final merge must still happen when the last trip is skipped, because the code after
      // the loop expects sorted, unique keys.
      if (T == ntrip) compact(keys, maximum);
      continue;
    }
    for (std::int32_t b : boarded_list) boarded[static_cast<std::size_t>(b)] = 0;
    boarded_list.clear();
    for (std::int64_t j = F + 1; j <= L; ++j) {
      const gtfs::StopTime& sr = t.stoptm[static_cast<std::size_t>(t.stoptm_order[static_cast<std::size_t>(j - 1)] - 1)];
      const std::int32_t A = sr.a_stop;
      // A stop the trip visits twice counts as a boarding stop once, from its first visit, whose
      // remaining rows already cover the later ones.
      if (A < 0 || static_cast<std::size_t>(A) >= ns || boarded[static_cast<std::size_t>(A)]) continue;
      boarded[static_cast<std::size_t>(A)] = 1;
      boarded_list.push_back(A);
      for (std::int32_t b : alighted_list) alighted[static_cast<std::size_t>(b)] = 0;
      alighted_list.clear();
      int W = 0;
      // The upper end is open: a start of 8:00 gives S = 480 and accepts departures from 450 up to
      // but not including 570. All alightings from this boarding share the result.
      if (!arrival_based) W = sr.dep_tim >= static_cast<float>(S - 30) && sr.dep_tim < static_cast<float>(S + 90);
      for (std::int64_t k = j; k <= L; ++k) {
        const gtfs::StopTime& tk = t.stoptm[static_cast<std::size_t>(t.stoptm_order[static_cast<std::size_t>(k - 1)] - 1)];
        const std::int32_t B = tk.b_stop;
        if (B == A || B < 0 || static_cast<std::size_t>(B) >= ns || alighted[static_cast<std::size_t>(B)]) continue;
        alighted[static_cast<std::size_t>(B)] = 1;
        alighted_list.push_back(B);
        if (arrival_based) W = tk.arr_tim >= static_cast<float>(H) && tk.arr_tim < static_cast<float>(H + 120);
        if (static_cast<std::int64_t>(keys.size()) + 1 > N)
          too_many(io, "***Error: too many stop2stop records generated during frequency analysis " + fmt_i(N, 10));
        keys.push_back({pair_key(A, B), static_cast<std::uint16_t>(W), 1});
      }
    }
    // Compacting only between trips means that one trip's pairs must fit in the margin. With the
    // default limits it happens above 8,000,000 keys.
    if (T == ntrip || static_cast<std::int64_t>(keys.size()) > N - limits.free_margin) compact(keys, maximum);
  }
  if (ntrip == 0) compact(keys, maximum);

  const std::int64_t R = static_cast<std::int64_t>(keys.size());
  if (R > limits.final_pairs)
    too_many(io, "***Error: too many FINAL stop2stop records generated during frequency analysis " +
                     fmt_i(limits.final_pairs, 10));
  io.to_report("Maximum stop2stop records " + fmt_i(maximum, 10));
  io.to_report("Final stop2stop records   " + fmt_i(R, 10));

  // Records are numbered 1..R in boarding-stop order; the counts go with them.
  out.window_byte.resize(static_cast<std::size_t>(R));
  out.day_byte.resize(static_cast<std::size_t>(R));
  std::vector<std::pair<std::uint64_t, std::int64_t>> index(static_cast<std::size_t>(R));
  for (std::size_t r = 0; r < keys.size(); ++r) {
    out.window_byte[r] = static_cast<std::int8_t>(keys[r].window - 127);
    out.day_byte[r] = static_cast<std::int8_t>(keys[r].day - 127);
    index[r] = {keys[r].key, static_cast<std::int64_t>(r) + 1};
  }
  if (s.ARRIVALHR > 0) {
    io.to_report("Beginning stop2stop transpose for arrival time option");
    for (auto& [key, rec] : index) {
      const std::uint64_t a = key >> 32, b = key & 0xffffffffu;
      // Swapping the halves orders the index by alighting stop, while the record numbers still
      // lead to the unmoved counts. Records with second stop 0 keep their key, since the swap
      // would put them under stop 0.
      if (b != 0) key = pair_key(static_cast<std::int64_t>(b), static_cast<std::int64_t>(a));
    }
    io.to_report("Resorting stop2stop transpose for arrival time option");
    std::sort(index.begin(), index.end());
    io.to_report("Completed resorting stop2stop transpose for arrival time option");
  }
  out.s2spair.resize(static_cast<std::size_t>(R));
  out.stop2stopkey2.resize(static_cast<std::size_t>(R));
  for (std::size_t i = 0; i < index.size(); ++i) {
    out.s2spair[i] = index[i].first;
    out.stop2stopkey2[i] = index[i].second;
  }
  out.maximum = maximum;
  io.to_report("Finished building stop2stop key2");
  io.message("Finished stop-to-stop frequency computation. Records= " + fmt_i(R, 10) + " (max " +
             fmt_i(maximum, 10) + ")");
}

}  // namespace pathbuilder::network
