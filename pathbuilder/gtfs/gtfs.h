// The GTFS loading steps, in the order the run calls them:
//   read_edit_lists                         (first input phase)
//   read_service_days                       (then the zone centroids)
//   compute_period_window                   (after the centroids)
//   read_routes, sort_not_operated, read_trips
//   read_frequencies, read_transfers, build_trip_index, expand_frequency_trips
//   build_stop_table                        (centroid stops, pnr.txt, stops.txt)
//   [stop penalties, new-station flags and fare zones]
//   resolve_transfer_stops
//   revise_bands_from_stops                 (when PERSON_TRIPS or BANDSFROMSTOPS)
//   [fare structure]
//   load_stop_times, generate_frequency_stop_times
#pragma once

#include "pathbuilder/gtfs/calendar.h"
#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/editlist.h"
#include "pathbuilder/gtfs/frequencies.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/gtfs/idcode.h"
#include "pathbuilder/gtfs/pnr.h"
#include "pathbuilder/gtfs/routes.h"
#include "pathbuilder/gtfs/stop_times.h"
#include "pathbuilder/gtfs/stops.h"
#include "pathbuilder/gtfs/transfers.h"
#include "pathbuilder/gtfs/trips.h"
