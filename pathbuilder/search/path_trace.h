// The steps of tracing one search: which result access types a search
// feeds, the choice of the final link of a destination, the walk back up the
// link tree and the skim values of the traced path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pathbuilder/search/path_search.h"

namespace pathbuilder::search {

// One link of a traced path with its times in clock minutes (travel
// direction, whatever the run's time axis).
struct PathEntry {
  std::int64_t link = 0;
  std::int64_t istoptm = 0;
  float start = 0.0f, end = 0.0f;
  float cost = 0.0f;
  // The record's trip_no and b_stop, when `known` (the trace copies them
  // from the link so the skim values read no record).
  std::int32_t trip_no = 0, b_stop = 0;
  bool known = false;
};

// A traced path: entries[0] is the final link, the last entry the link that
// leaves the root.
struct TracedPath {
  std::vector<PathEntry> entries;
  int rides = 0;
  std::int8_t project = 0;
  float early_departure = 0.0f;
};

// Whether result access type k comes out of a search of access type a.
bool traced_result_type(int k, int a, bool arrival_based);

// The chosen final link of destination j for result type k, -1 when no
// candidate passes the access filter. With DEBUG FULL the candidates are
// listed in the report.
std::int64_t choose_final_link(RunState& r, const SearchContext& c, int k, std::int64_t j);

// Walks from the final link up to the root; a path longer than the listing
// limit ends the run.
TracedPath backtrace(RunState& r, const SearchContext& c, std::int64_t final_link);
// The same into p, whose entries keep their memory from path to path.
void backtrace(RunState& r, const SearchContext& c, std::int64_t final_link, TracedPath& p);

// The skim values of a traced path (the element is rewritten whole).
void fill_skim_element(const RunState& r, const SearchContext& c, const TracedPath& p, float fare, SkimElement& e);

// Helpers shared with the listings and the skim records.
inline bool is_ride(const gtfs::StopTime& st) { return st.trip_no >= 0; }
// The 3-character mode code and in-vehicle slot of a GTFS route type.
const char* mode_code(int route_type);
int in_vehicle_slot(int route_type);
int trip_route_type(const RunState& r, std::int64_t trip_no);

}  // namespace pathbuilder::search
