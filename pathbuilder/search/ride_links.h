// Transit ride links: boarding a trip at one departure record and hanging a
// link below the boarding link for every stop where the rider may leave the
// vehicle (and, with vehicle blocks, on along the vehicle's next trip), each
// with the generalised cost of wait, fare, in-vehicle time and constants.
#pragma once

#include <cstdint>
#include <vector>

#include "pathbuilder/run/run_state.h"
#include "pathbuilder/search/path_search.h"

namespace pathbuilder::search {

struct SearchWork;

// Departures per stop pair for the frequency waits: one row of bytes per
// boarding stop in use, one column per stop. Rows are handed out as boarding
// stops come; when all are taken the whole cache starts again.
class DepartureCountCache {
 public:
  static constexpr int kRows = 64;
  static constexpr std::int8_t kNotLooked = -127;

  void allocate(std::int64_t nstops);
  // The cached byte of (a, b), or nullptr when it has not been looked up;
  // `slot` is where to store it.
  std::int8_t* slot(std::int32_t a, std::int32_t b);
  int rows_in_use() const { return used_; }

 private:
  std::int64_t columns_ = 0;
  int used_ = 0;
  std::vector<std::int16_t> row_of_;  // per stop, 0 = no row
  std::vector<std::int32_t> row_stop_;  // per row, its boarding stop
  std::vector<std::int8_t> cells_;      // kRows x columns, allocated at first use
};

// The frequency wait and extra wait of a ride from the departure of record s
// to the alighting record c, the boarding link reaching s at `time`.
// Fails through the run's error exit when the stop pair is unknown.
struct FrequencyWait {
  float wait = 999.0f;
  float extra = 0.0f;
};
FrequencyWait frequency_wait(RunState& r, SearchWork& w, std::int64_t s, std::int64_t c, float time);

// The wait terms of a boarding without frequency waits, as its ride costs
// them: start-margin cost, wait, wait constant and wait cost.
struct FixedWaitTerms {
  float SM = 0.0f, W = 0.0f, E = 0.0f, wait_cost = 0.0f;
};
FixedWaitTerms fixed_wait_terms(const RUNSETTINGS& S, float user_wait, const Link& L, float dep_tim, int k);
float wait_cost_constant(const RUNSETTINGS& S, int k, float W);

// Whether boardings that can change no label may be left out at all (the
// conditions that do not depend on the trip; see board_trip), and whether a
// boarding of trip_no at order position pos from the link being expanded is
// such a one, shown by a ridden boarding of its pattern.
bool skipping_allowed(const RUNSETTINGS& S, const SearchWork& w, int k);
bool boarding_dominated(const RunState& r, const SearchWork& w, std::int32_t trip_no, std::int64_t pos,
                        const FixedWaitTerms& terms);

// All ride links of boarding record s (at stop-time order position `pos`,
// from 1) from link L. `k` is 1 for the first wait of a path and 2 later.
void board_trip(RunState& r, SearchContext& c, SearchWork& w, std::int64_t L, std::int64_t s, std::int64_t pos, int k);

// The boarded record as the departure index holds it: record number, its
// checked order position, trip, boarding stop and departure time.
struct Boarding {
  std::int64_t rec = 0, pos = 0;
  std::int32_t trip_no = 0, a_stop = 0;
  float dep_tim = 0.0f;
  // The boarding may be left out when a ridden one of its pattern from the
  // same link shows that it can change no label.
  bool may_skip = false;
};
void board_trip(RunState& r, SearchContext& c, SearchWork& w, std::int64_t L, const Boarding& b, int k);

}  // namespace pathbuilder::search
