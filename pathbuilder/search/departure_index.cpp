/*
 * Sorts the stop time records by departure node and time, then cuts that order into connector and
 * trip lists per node. The sort keys are integers that compare as right-aligned text would.
 * build_departure_index must run first, because split_departures starts from the first positions
 * it records. Both use signed_node, so they agree on which departures lie outside the period.
 * Record and sorted positions count from 1, with 0 for none.
 */
#include "pathbuilder/search/departure_index.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/fortran_format.h"

namespace pathbuilder::search {

std::uint32_t node_order(std::int64_t n) {
  // Right-aligned texts of one width compare character by character; a
  // narrower text has a blank where a wider one has its first character, so
  // the width decides first. Within a width a minus sign sorts below digits.
  const bool neg = n < 0;
  const std::uint64_t mag = neg ? static_cast<std::uint64_t>(-n) : static_cast<std::uint64_t>(n);
  std::uint32_t width = neg ? 1u : 0u;
  std::uint64_t m = mag;
  do {
    ++width;
    m /= 10;
  } while (m != 0);
  // Node 7 has width 1 and sorts before -7 and 12, both of width 2; of those, -7 comes first
  // because it lacks the 1 << 26 bit. Magnitudes must stay below 2^26 (67,108,864), or they would
  // run into the width bits.
  const std::uint32_t within = neg ? static_cast<std::uint32_t>(mag) : (1u << 26) + static_cast<std::uint32_t>(mag);
  return (width << 27) | within;
}

std::uint64_t time_order(float minutes) {
  // The F8.2 text packed big-endian: byte order is text order.
  char text[8];
  const double hundredths = std::round(static_cast<double>(minutes) * 100.0);  // ties away from zero, as written
  // 99999.99 is the largest value that fills the eight columns exactly; negative and larger times
  // go through the general formatter.
  if (minutes >= 0.0f && hundredths <= 9999999.0) {
    // Digits are written from the right: 485.5 becomes 48550, then "50", the point and "485",
    // padded to "  485.50".
    auto m = static_cast<std::uint64_t>(hundredths);
    int i = 7;
    for (int d = 0; d < 2; ++d, m /= 10) text[i--] = static_cast<char>('0' + m % 10);
    text[i--] = '.';
    do {
      text[i--] = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m != 0);
    while (i >= 0) text[i--] = ' ';
  } else {
    const std::string s = common::format_f(minutes, 8, 2);
    for (int i = 0; i < 8; ++i) text[i] = i < static_cast<int>(s.size()) ? s[static_cast<std::size_t>(i)] : ' ';
  }
  std::uint64_t key = 0;
  // The first character ends up in the highest byte, so comparing two keys as integers compares
  // their texts from the left.
  for (char ch : text) key = (key << 8) | static_cast<unsigned char>(ch);
  return key;
}

std::int64_t signed_node(const gtfs::StopTime& st, int lo, int hi) {
  // Departures of trips outside the window sort apart from the node's own;
  // connectors have no time of their own and always stay.
  const bool outside = st.trip_no >= 1 && (st.dep_tim < static_cast<float>(lo) || st.dep_tim > static_cast<float>(hi));
  // With a window of 420 to 540, a trip leaving stop 12 at 400 gives -12, while one at 420 or 540
  // gives 12.
  return outside ? -static_cast<std::int64_t>(st.a_stop) : st.a_stop;
}

DepartureIndex build_departure_index(const gtfs::GtfsTables& t) {
  struct Key {
    std::uint64_t time;
    std::uint32_t node;
    std::uint32_t rec;  // from 1
  };
  const std::size_t n = t.stoptm.size();
  std::vector<Key> keys(n);
  std::int64_t top_node = t.NS();
  for (std::size_t r = 0; r < n; ++r) {
    const gtfs::StopTime& st = t.stoptm[r];
    keys[r] = {time_order(st.dep_tim), node_order(signed_node(st, t.period_first, t.period_last)),
               static_cast<std::uint32_t>(r + 1)};
    // Widens the index when a record names a stop above NS, so that the write to firststoptm stays
    // in bounds.
    top_node = std::max<std::int64_t>(top_node, st.a_stop);
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.node != b.node) return a.node < b.node;
    if (a.time != b.time) return a.time < b.time;
    // The record number settles ties, which makes the order repeatable although std::sort is not
    // stable.
    return a.rec < b.rec;
  });
  DepartureIndex ix;
  ix.sortedstoptm.resize(n);
  ix.firststoptm.assign(static_cast<std::size_t>(top_node) + 1, 0);
  std::int64_t prev_node = 0;
  for (std::size_t q = 0; q < n; ++q) {
    const auto rec = static_cast<std::int64_t>(keys[q].rec);
    ix.sortedstoptm[q] = rec;
    const gtfs::StopTime& st = t.stoptm[static_cast<std::size_t>(rec - 1)];
    const std::int64_t node = signed_node(st, t.period_first, t.period_last);
    // Only the first record of a positive run is noted: sorted nodes 7, 7, 12 set entry 7 to 1 and
    // entry 12 to 3. Out-of-window runs are negative and get no entry.
    if ((q == 0 || node != prev_node) && node > 0) ix.firststoptm[static_cast<std::size_t>(node)] = static_cast<std::int64_t>(q) + 1;
    prev_node = node;
  }
  return ix;
}

NodeDepartures split_departures(const DepartureIndex& ix, const gtfs::GtfsTables& t) {
  NodeDepartures d;
  const std::size_t nodes = ix.firststoptm.size();
  const auto nrec = static_cast<std::int64_t>(ix.sortedstoptm.size());
  d.conn_begin.assign(nodes + 1, 0);
  d.trip_begin.assign(nodes + 1, 0);
  d.timed.assign(nodes, 0);
  for (std::size_t n = 0; n < nodes; ++n) {
    // Node n's connectors run from conn_begin[n] up to but not including conn_begin[n + 1], and
    // its trips likewise. Setting both before the skip below gives a node without departures an
    // empty range.
    d.conn_begin[n] = static_cast<std::int64_t>(d.conn.size());
    d.trip_begin[n] = static_cast<std::int64_t>(d.trip.size());
    const std::int64_t q0 = ix.firststoptm[n];
    if (q0 == 0) continue;
    bool in_order = true;  // so far only the node's own departures, written as plain minutes
    std::int32_t timed = 0;
    for (std::int64_t q = q0; q <= nrec; ++q) {
      const std::int64_t rec = ix.sortedstoptm[static_cast<std::size_t>(q - 1)];
      const gtfs::StopTime& st = t.stoptm[static_cast<std::size_t>(rec - 1)];
      if (st.a_stop != static_cast<std::int64_t>(n)) break;
      if (st.trip_no < 0) {
        d.conn.push_back(static_cast<std::int32_t>(rec));
        d.conn_info.push_back({st.trip_no, st.b_stop, st.dep_nxt});
        continue;
      }
      if (st.trip_no == 0) {
        // Neither a trip nor a connector: both kinds of iteration look at it.
        d.conn.push_back(static_cast<std::int32_t>(rec));
        d.conn_info.push_back({st.trip_no, st.b_stop, st.dep_nxt});
        d.trip.push_back({static_cast<std::int32_t>(rec), 0, st.dep_tim, 0, st.b_stop, 0});
        in_order = false;
        continue;
      }
      // A trip number above NTRIP is accepted without a lookup, which also keeps the TRIP index in
      // range.
      const bool boardable = st.trip_no > t.NTRIP() ||
                             (st.pu_a != 1 && t.TRIP[static_cast<std::size_t>(st.trip_no - 1)].freq_mark != 1);
      const double h = written_hundredths(st.dep_tim);
      // The loop stops on the plain stop number, so it can run on into the node's out-of-window
      // records when they sort next. If 5 is the only node, its -5 records follow directly.
      const bool own = signed_node(st, t.period_first, t.period_last) > 0;
      // Once false this stays false for the node, and a departure that cannot be boarded can also
      // turn it off.
      in_order = in_order && own && st.dep_tim >= 0.0f && h <= 9999999.0;
      if (!boardable) continue;
      std::int64_t pos = static_cast<std::size_t>(rec - 1) < t.stoptm_position.size()
                             ? t.stoptm_position[static_cast<std::size_t>(rec - 1)]
                             : 0;
      // A position is kept only if it is in range, not before the trip's first one, and
      // stoptm_order there leads back to this record; otherwise it becomes 0.
      const bool sound = st.trip_no <= t.NTRIP() && pos >= 1 && pos <= static_cast<std::int64_t>(t.stoptm_order.size()) &&
                         pos >= t.TRIP[static_cast<std::size_t>(st.trip_no - 1)].first_pos &&
                         t.stoptm_order[static_cast<std::size_t>(pos - 1)] == rec;
      if (!sound) pos = 0;
      const auto h32 = in_order ? static_cast<std::int32_t>(h) : 0;
      d.trip.push_back({static_cast<std::int32_t>(rec), st.trip_no, st.dep_tim, static_cast<std::int32_t>(pos), st.b_stop, h32});
      // Since in_order never turns true again, the counted entries are the leading ones of the
      // node's trip list, and only these carry usable hundredths.
      if (in_order) ++timed;
    }
    d.timed[n] = timed;
  }
  // The extra last entry closes the range of the highest node.
  d.conn_begin[nodes] = static_cast<std::int64_t>(d.conn.size());
  d.trip_begin[nodes] = static_cast<std::int64_t>(d.trip.size());
  return d;
}

}  // namespace pathbuilder::search
