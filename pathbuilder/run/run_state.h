// Everything one path-builder run holds: the frame values, the settings,
// the open output files and the tables each phase fills for the next.
// Owned by RUNIT for the length of one run.
#pragma once

#include <string>
#include <vector>

#include "common/shell.h"
#include "pathbuilder/control/fare_structure.h"
#include "pathbuilder/control/penalty_file.h"
#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/control/zone_centroids.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"
#include "pathbuilder/output/output_units.h"

namespace pathbuilder {

inline constexpr const char* kVersion = "v2.52";

struct RunState {
  explicit RunState(common::SHELLGLOBALS& shell);
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  common::SHELLGLOBALS& g;
  std::string BANNER;       // "Skednet-" + version + " - " + build date
  std::string CONTROLFILE;  // "?" turned back into blanks
  std::string CONTROLDIR;   // drive and folder of the control file; blank = current folder

  RUNSETTINGS settings;
  OutputUnits units;
  gtfs::GtfsIo io;          // message list, report, info and path sinks, input-error flag

  std::vector<PENALTYROW> PENALTY;
  CentroidPhase centroids;  // CENTROID, BAND, person-trip times
  gtfs::GtfsTables tables;  // routes, trips, stops, stop times ...
  FareTables fares;
  network::NetworkTables net;  // nearest centroids, stop pairs, connectors, trip groups
  int max_fare_zone = 0;
};

// "Skednet-v2.52 - mm/dd/yyyy" with the build date in a 12-character field.
std::string make_banner();

}  // namespace pathbuilder
