// Reversed network of an arrival-based run: every movement turned around and
// its times mirrored on t' = 2880 - t, so that the forward search reads a
// departure as an arrival in real time. The tracing turns results back.
#pragma once

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"

namespace pathbuilder::network {

inline constexpr float kMirrorAxis = 2880.0f;

// Does nothing unless ARRIVALTIME is above 0. Otherwise mirrors the period
// window, reverses every stoptm movement, rebuilds the block order (when
// block codes are in use) and the stop-time order with its record positions
// and trip first/last positions, and marks the network as reversed.
// Calling it on a network already reversed does nothing.
void reverse_network(const RUNSETTINGS& s, gtfs::GtfsTables& t, NetworkTables& net);

}  // namespace pathbuilder::network
