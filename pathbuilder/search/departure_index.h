// The departure index of the path search: every stop-time record ordered by
// its departure node, departure time and record number, so that the
// departures of a node are one contiguous run. Built once per run, after the
// network (and its reversal in an arrival-based run) is final.
#pragma once

#include <cstdint>
#include <vector>

#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::search {

struct DepartureIndex {
  // Record number (from 1) at each sorted position (position q at [q - 1]).
  std::vector<std::int64_t> sortedstoptm;
  // First sorted position (from 1) of each node's in-window departures
  // (node n at [n]); 0 when the node has none.
  std::vector<std::int64_t> firststoptm;

  std::int64_t first(std::int64_t node) const {
    return node >= 0 && node < static_cast<std::int64_t>(firststoptm.size())
               ? firststoptm[static_cast<std::size_t>(node)]
               : 0;
  }
};

// The order of a record's key is that of the text (I10 signed node, F8.2
// departure, I8 record) compared byte by byte. These give integers that
// compare as the first two parts of that text do (nodes are stop numbers,
// far below the 2^26 the node order holds).
std::uint32_t node_order(std::int64_t signed_node);
std::uint64_t time_order(float minutes);

// The signed node of a record: its a_stop, negated for a trip's departure
// outside the trip-time window [lo, hi].
std::int64_t signed_node(const gtfs::StopTime& st, int lo, int hi);

DepartureIndex build_departure_index(const gtfs::GtfsTables& t);

// The scan of a node's departures split by kind, each in index order: the
// connectors (all a connector iteration looks at) and the trip departures
// that can be boarded at all (all a ride iteration looks at; departures of
// frequency templates and without pickup are never boarded). Each trip
// entry carries what the boarding tests read first, so a rejected one
// costs no look at its record. The first `timed` trip entries of a node are
// its in-window departures in the order of their times as written, so a
// ride iteration can start at the first that may be boarded and leave them
// once none can.
struct TripDeparture {
  std::int32_t rec;   // record number
  std::int32_t trip;  // trip_no
  float dep;          // dep_tim
  std::int32_t pos;   // the record's position in the stop-time order; 0 when it has no sound one
  std::int32_t b_stop = 0;
  std::int32_t dep100 = 0;  // written_hundredths(dep), for the timed entries
};

// What a connector iteration reads of a connector (beside conn).
struct ConnDeparture {
  std::int32_t trip_no = 0;
  std::int32_t b_stop = 0;
  float dep_nxt = 0.0f;
};

struct NodeDepartures {
  std::vector<std::int64_t> conn_begin, trip_begin;  // per node, with one more entry at the end
  std::vector<std::int32_t> conn;                    // record numbers
  std::vector<ConnDeparture> conn_info;              // of each conn entry
  std::vector<TripDeparture> trip;
  std::vector<std::int32_t> timed;                   // per node
};

// Hundredths of a minute as the time is written with two decimals.
inline double written_hundredths(float minutes) { return __builtin_round(static_cast<double>(minutes) * 100.0); }

// The runs of every node, as a scan from firststoptm(N) while a_stop is N
// visits them.
NodeDepartures split_departures(const DepartureIndex& ix, const gtfs::GtfsTables& t);

}  // namespace pathbuilder::search
