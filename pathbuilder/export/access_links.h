// Access-link export and import: the walk, kiss-and-ride, park-and-ride and
// transfer connectors written as comma-separated link files with a GPX 1.1
// route of the same points, and travel times from an outside street-network
// tool read back into the connector records.
#pragma once

#include <string>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"

namespace pathbuilder::exports {

inline constexpr const char* kLinkHeader =
    "AccessType4,ExportSpeed,Trip_No,Node_a_ID,Node_a_lat,Node_a_lon,Node_b_ID,Node_b_lat,Node_b_lon";

// The mode code of kind 1..4: "WLK", "KNR", "PNR", "XFR".
const char* access_mode(int kind);
// prefix + four-digit n + mode + tail (".txt", "GPX.txt", "TIM.txt").
std::string access_file_name(const std::string& prefix, int n, int kind, const char* tail);
// Deletes the earlier export files of a kind: only in the prefix's own folder,
// only names of the prefix, four digits, the mode and ".txt" or "GPX.txt".
int delete_old_exports(const std::string& prefix, int kind);

// Fails through io when a file cannot be written.
void export_access_links(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t,
                         const network::NetworkTables& net);
void import_access_links(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t,
                         const network::NetworkTables& net);

}  // namespace pathbuilder::exports
