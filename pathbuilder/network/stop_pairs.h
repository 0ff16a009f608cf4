// The stop-to-stop frequency table: for every ordered stop pair that a trip
// serves, the trips giving a direct ride inside the two-hour window and over
// the whole day.
#pragma once

#include <cstdint>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"

namespace pathbuilder::network {

struct StopPairLimits {
  std::int64_t keys = 10000000;        // raw keys between compactions
  std::int64_t final_pairs = 2000000;  // pairs after the last compaction
  std::int64_t free_margin = 2000000;  // compact when fewer free keys remain after a trip
};

// Builds the stop-time order (movement step) and then the table. Fails
// through io when a limit is exceeded.
void build_stop_pair_table(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t,
                           StopPairTable& out, const StopPairLimits& limits = {});

}  // namespace pathbuilder::network
