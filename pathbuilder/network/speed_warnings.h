// Implied-speed warnings: movements whose straight-line speed exceeds the
// maximum expected for their route type, listed in the report; movements
// that do not join up or run backwards in time end the run.
#pragma once

#include <cstdint>
#include <string>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::network {

// Returns the number of warnings; with any, a "GTF Warning" box names the
// report file. Fails through io on a continuity error.
std::int64_t check_implied_speeds(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t,
                                  const std::string& report_name);

}  // namespace pathbuilder::network
