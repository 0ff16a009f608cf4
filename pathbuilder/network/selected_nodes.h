// The zone centroid and the stop a control file selects for review
// (TestIcent, TestJcent): the street walk network's review and the
// connector dump list what was built for them.
#pragma once

#include <cstdint>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::network {

struct SelectedNodes {
  std::int32_t centroid = 0;  // stop-table number of the centroid "Zone - " + TestIcent, 0 = none
  std::int32_t stop = 0;      // stop-table number whose code or centroid name TestJcent gives, 0 = none
};

SelectedNodes selected_nodes(const RUNSETTINGS& s, const gtfs::GtfsTables& t);

}  // namespace pathbuilder::network
