// The GTFS export of the processed network: the trips of the period window
// with their repaired and edited stop times, as a one-day GTFS feed. Its
// first step sets the used flags of stops and routes that the listings read.
#pragma once

#include <string>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"

namespace pathbuilder::exports {

struct GtfExportOptions {
  std::string agency_url = "http://www.example.com";
  std::string time_zone = "America/New_York";
};

// The defaults, overridden by the control keys "GTFExportAgencyURL" and
// "GTFExportTimeZone" when they are given and not blank.
GtfExportOptions gtf_export_options(const RUNSETTINGS& s);

// Stop used, stop used by fixed guideway and route used, from every stop-time
// record of a trip.
void mark_used_flags(gtfs::GtfsTables& t);

// The whole export (message, marking, used flags, the files). Fails through io.
void export_gtfs(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t, network::NetworkTables& net,
                 const GtfExportOptions& options);

}  // namespace pathbuilder::exports
