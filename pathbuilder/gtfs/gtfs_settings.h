// The run settings the GTFS loading reads: the run's RUNSETTINGS, filled by
// the control-file reader and read-only for every loading step.
#pragma once

#include "pathbuilder/control/run_settings.h"

namespace pathbuilder::gtfs {

using GtfsLoadSettings = pathbuilder::RUNSETTINGS;
using FeedSettings = pathbuilder::FeedControl;

// WAITCALCTYPE of STARTTIME.
inline constexpr int kWaitStartTime = 0;

inline int feed_count(const GtfsLoadSettings& s) { return s.NFEEDS; }
// Feed k, from 1.
inline const FeedSettings& feed(const GtfsLoadSettings& s, int k) {
  return s.FEED[static_cast<std::size_t>(k - 1)];
}

}  // namespace pathbuilder::gtfs
