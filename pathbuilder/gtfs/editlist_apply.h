// The edit list applied to the stop times while they are loaded: the removal
// test of every pass, the re-route marks of pass 2, the pairing and time
// reset after pass 2, and the re-route step of pass 3.
#pragma once

#include <cstdint>

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// The edit records of one feed, by kind, for the stop-time passes.
struct FeedEdits {
  int feed = 0;
  std::vector<int> by_kind[12];  // record numbers (from 1) of kinds 1..11, in file order
  bool any() const;
};
FeedEdits feed_edits(const GtfsTables& t, int feed);

enum class EditKeep { Drop, Keep, SkipStop };

// Removal test: Drop, Keep, or SkipStop (kept, but the vehicle does not
// serve the stop). Ends the run when a removed stop is its trip's first or
// last stop time as they stand.
EditKeep edit_removal_test(GtfsIo& io, GtfsTables& t, const FeedEdits& fe, std::int64_t trip,
                           std::int64_t stop, float arrival);

// Pass 2: re-route marks and the begin/end bounds of a kept stop time.
void edit_pass2_marks(GtfsTables& t, const FeedEdits& fe, std::int64_t trip, std::int64_t stop,
                      float arrival);

// After pass 2: the bounds, the pairing and the time reset of the feed's own trips.
void edit_after_pass2(GtfsIo& io, GtfsTables& t, int feed);

// Pass 3: synthesized stations (appended to stoptm), replaced stop times
// (false: drop), bounds (false: drop), and the shift of later stop times
// (arrival and departure updated in place).
bool edit_pass3_reroute(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t, const Bands& bands,
                        int feed, std::int64_t trip, float& arrival, float& departure,
                        std::uint8_t pickup, std::uint8_t dropoff);

// Lowers the reference minute of the frequency records whose base trip is trip.
void lower_frequency_reference(GtfsTables& t, std::int64_t trip, float departure);

}  // namespace pathbuilder::gtfs
