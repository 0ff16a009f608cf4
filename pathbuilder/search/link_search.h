// The link-tree search of one origin, access type and start time: iterations
// that alternate access/transfer/egress connectors and transit rides, each
// link one traversal of one stop-time record hung below the link it
// continues, kept only within a tolerance of the best cost seen at its
// record and at its stop.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <utility>
#include <vector>

#include "pathbuilder/run/run_state.h"
#include "pathbuilder/search/departure_index.h"
#include "pathbuilder/search/path_search.h"
#include "pathbuilder/search/ride_links.h"

namespace pathbuilder::search {

inline constexpr int kMaxAncestors = 20;

// What the searches of one run share and only read: the departure index,
// trip spans for the block continuation, the ride tables and the trip
// patterns. Built once per run, before the first search.
struct SearchTables {
  DepartureIndex index;
  NodeDepartures departures;
  std::vector<float> trip_first, trip_last;  // per trip (index trip - 1), on the network's time axis
  std::vector<float> knr_shortest;           // per centroid (index centroid - 1)
  bool block_handling = false;
  // What a ride reads of each stop (node n at [n]) and trip (trip n at [n]),
  // kept small so the rides stay in cache.
  struct StopFlags {
    std::int8_t new_sta = 0, connecting = 0, fare_zone = 0;
  };
  std::vector<StopFlags> stop_flags;
  std::vector<std::int8_t> project_trip;  // the trip's route is a project route
  // What a ride reads of each record, in the stop-time order (position q
  // at [q - 1]), so riding a trip reads one run of memory.
  struct RideStep {
    std::int32_t rec = 0;      // stoptm_order at the position
    std::int32_t trip_no = 0;  // of that record (0 when it is no record)
    std::int32_t b_stop = 0;
    float arr_tim = 0.0f;
    std::uint8_t do_b = 0;
    std::uint8_t known_stop = 0;  // b_stop is a stop of the stop table
    StopFlags alight;             // of b_stop when known
  };
  std::vector<RideStep> ride;
  // What a boarding reads of its trip and the trip's route (trip n at [n]).
  struct TripRide {
    int route_type = 0;
    int feed = 0;
    float board_fare = 0.0f;
    float user_wait = 0.0f;
  };
  std::vector<TripRide> trip_ride;
  // Trip patterns (trip n at [n]): trips of one route over the same records'
  // stops with the same drop-off types, numbered from 1 (0: the trip takes
  // part in no comparison). Within a pattern the trips are ranked by their
  // first departure; `chain_from` is the lowest rank r such that every trip
  // ranked r+1..own rank is, from every boarding position to every later
  // stop, no faster than the trip ranked just before it (see board_trip).
  struct TripPattern {
    std::int32_t pattern = 0;
    std::int32_t rank = 0;
    std::int32_t chain_from = 0;
  };
  std::vector<TripPattern> trip_pattern;
  std::int32_t npatterns = 0;
};

// What one search thread holds: the shared tables, its own label arrays and
// work tables. The labels are put back to kUnreached after each search only
// where a search lowered them.
struct SearchWork {
  std::shared_ptr<const SearchTables> net;
  using StopFlags = SearchTables::StopFlags;
  using RideStep = SearchTables::RideStep;
  using TripRide = SearchTables::TripRide;

  // The plain search: every departure of a node goes through every test of
  // its record and every boarding is ridden. Kept to check the search
  // against (TARVO_PLAIN_SEARCH=1); its skims are the same, only slower.
  bool plain = false;

  // Label planes: five when fixed-guideway and bus paths are kept apart,
  // otherwise one (every path is in plane 1, so plane 5 always equals it).
  int planes = 1;
  std::vector<float> LR;  // per record r (from 1) and plane
  std::vector<float> LS;  // per node n (from 0) and plane
  std::vector<std::int64_t> touched_records, touched_nodes;

  DepartureCountCache counts;

  std::array<std::pair<std::int32_t, std::int32_t>, kMaxAncestors> ancestors{};  // (b_stop, a_stop)
  int nancestors = 0;
  std::int64_t ancestors_of = 0;  // the link whose ancestors are listed (0: none yet)
  // The nodes of the listed ancestors marked with the listing's stamp, so a
  // ride asks at each stop with one look instead of a scan of the pairs.
  std::vector<std::uint32_t> path_mark;  // per node (node n at [n])
  std::uint32_t path_stamp = 1;

  // The boardings of one expanded link so far, by trip pattern: the last
  // one ridden, for the test that skips a later one which can change no
  // label (see board_trip).
  struct PatternBoarding {
    std::uint32_t stamp = 0;
    std::int32_t rank = 0;
    std::int64_t offset = 0;  // boarding position less the trip's first position
    float SM = 0.0f, E = 0.0f, wait_cost = 0.0f;
  };
  std::vector<PatternBoarding> pattern_boarding;  // per pattern (pattern n at [n])
  std::uint32_t boarding_stamp = 0;               // one per expanded link

  float T0 = 0.0f;     // start time of the search
  float A = 0.0f;      // max(0, FGBus_Cost_Adjustment x 1.2)
  int iteration = 0;   // 1 .. 2 x MAXBOARD + 1

  int plane_index(int p) const { return planes == 1 ? 0 : p - 1; }
  float& lr(std::int64_t rec, int p) {
    return LR[static_cast<std::size_t>(rec - 1) * static_cast<std::size_t>(planes) + static_cast<std::size_t>(plane_index(p))];
  }
  float& ls(std::int64_t node, int p) {
    return LS[static_cast<std::size_t>(node) * static_cast<std::size_t>(planes) + static_cast<std::size_t>(plane_index(p))];
  }
  // Lowers LR(rec, p) and LR(rec, 5) (LS likewise) to cost.
  void lower_record(std::int64_t rec, int p, float cost);
  void lower_node(std::int64_t node, int p, float cost);
  // True when b is the b_stop or a_stop of an ancestor pair.
  bool on_path(std::int32_t b) const {
    if (b >= 0 && static_cast<std::size_t>(b) < path_mark.size())
      return path_mark[static_cast<std::size_t>(b)] == path_stamp;
    for (int i = 0; i < nancestors; ++i)
      if (ancestors[static_cast<std::size_t>(i)].first == b || ancestors[static_cast<std::size_t>(i)].second == b)
        return true;
    return false;
  }
};

// Once per run, on the final network: departure index, trip spans, each
// centroid's shortest kiss-and-ride connector, trip patterns, label arrays.
void prepare_search_work(RunState& r, SearchWork& w);

// The work of one more search thread: the tables of `main`, own labels.
void thread_search_work(const RunState& r, const SearchWork& main, SearchWork& w);

// What a ride reads of record rec (stop flags already in place).
SearchTables::RideStep ride_step(const gtfs::GtfsTables& t, const SearchTables& n, std::int64_t rec);

// Every label back to kUnreached (only those a search lowered).
void reset_labels(SearchWork& w);

// The label plane of a path with these boardings.
int plane_of(const RUNSETTINGS& s, float fg_boardings, float bus_boardings);

// Whether the access type lets connector or trip record s be used (origin c.ICENT).
bool access_type_passes(const RunState& r, const SearchContext& c, const SearchWork& w, const gtfs::StopTime& s);

// Appends a link; fails through the run's error exit past the link capacity.
std::int64_t append_link(RunState& r, SearchContext& c, const Link& l);

// One whole search from the root link (already in place) with cleared
// labels and destination lists.
void run_link_search(RunState& r, SearchContext& c, SearchWork& w);

// Steps of the search driver.
// The start time T0 of a time sample (from 1); person_time is the origin's
// own time in a person-trip run.
float search_start_time(const RUNSETTINGS& s, float person_time, int sample);
// Departure-based runs search no egress types, arrival-based runs no access types.
bool access_type_searched(bool arrival_based, int at);
// Destination lists, labels and the root link of one search from c.ICENT.
void prepare_search(RunState& r, SearchContext& c, SearchWork& w, float T0);

}  // namespace pathbuilder::search
