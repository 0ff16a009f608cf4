// Reversed network of an arrival-based run: every movement turned around and
// its times mirrored on t' = 2880 - t, so that the forward search reads a
// departure as an arrival in real time. The tracing turns results back.
#pragma once

#include <string>
#include <vector>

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

// The label of each position of the stop-time order (position p at [p-1]):
// the 10-character code the order runs by (the trip code; connectors share
// one code) followed by the record's rank within that code, written as I8.
// Built on demand for the search's order dump rather than kept for every run.
std::vector<std::string> position_labels(const gtfs::GtfsTables& t, const NetworkTables& net);

}  // namespace pathbuilder::network
