/*
 * Runs one path-builder job from the control file to closed output files. The phases hand one
 * RunState along: outputs open first, the inputs then fill the tables, and the network phase adds
 * stop pairs, connectors and trip groups. What that phase returns decides whether paths are
 * searched. A phase gives up by throwing RunError, which RUNIT turns into RUNSTATUS 9 before
 * closing the units. The order of calls matters, because later steps read tables that earlier ones
 * filled.
 */
#include "pathbuilder/run/runit.h"

#include <new>

#include "common/text.h"
#include "pathbuilder/control/stop_penalties.h"
#include "pathbuilder/gtfs/gtfs.h"
#include "pathbuilder/export/access_links.h"
#include "pathbuilder/export/gtf_export.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/listings/network_summaries.h"
#include "pathbuilder/listings/skim_listings.h"
#include "pathbuilder/listings/trip_groups.h"
#include "pathbuilder/network/connectors.h"
#include "pathbuilder/network/nearest_centroid.h"
#include "pathbuilder/network/reverse_network.h"
#include "pathbuilder/network/speed_warnings.h"
#include "pathbuilder/network/street_walk.h"
#include "pathbuilder/network/stop_pairs.h"
#include "pathbuilder/network/topology.h"
#include "pathbuilder/network/walk_results.h"
#include "pathbuilder/output/report_files.h"
#include "pathbuilder/output/skim_set_files.h"
#include "pathbuilder/run/run_error.h"
#include "pathbuilder/search/path_search.h"

namespace pathbuilder {

namespace {

// The report files open before the penalty file is read, since the reader is handed the same
// units. The penalties are only kept here; read_inputs applies them once the stop table exists.
void open_outputs(RunState& r) {
  auto& s = r.settings;
  open_report_files(r.io, s, r.BANNER, r.units);
  if (s.PENALTYGIVEN)
    r.PENALTY = read_penalty_file(r.io, in_control_dir(s.STOP_PROJECT_PENALTY, r.CONTROLDIR), r.units);
  open_skim_set_files(r.io, s, r.units);
  open_path_file(r.io, s, r.BANNER, r.units);
}

void read_inputs(RunState& r) {
  auto& io = r.io;
  auto& t = r.tables;
  auto& s = r.settings;
  const RUNSETTINGS& gs = s;

  gtfs::read_edit_lists(io, gs, t);
  gtfs::read_service_days(io, gs, t);
  read_zone_centroids(io, s, r.centroids);
  // Takes the person-trip times from r.centroids, so the zone centroids must have been read by
  // now.
  gtfs::compute_period_window(io, gs, t, r.centroids.person);

  gtfs::read_routes(io, gs, t);
  gtfs::sort_not_operated(io, t);
  gtfs::read_trips(io, gs, t);

  gtfs::read_frequencies(io, gs, t);
  gtfs::read_transfers(io, gs, t);
  gtfs::build_trip_index(io, t);
  gtfs::expand_frequency_trips(io, gs, t);
  // Centroids go into the stop table along with the stops, so later code can look up either kind
  // by one node number.
  gtfs::build_stop_table(io, gs, t, centroid_points(r.centroids.CENTROID));
  r.max_fare_zone = apply_stop_penalties(io, r.PENALTY, t);
  gtfs::resolve_transfer_stops(io, t);
  // Has to come before load_stop_times, which is given the same bands.
  if (s.PERSON_TRIPS || s.BANDSFROMSTOPS) gtfs::revise_bands_from_stops(io, gs, t, r.centroids.BAND);
  read_fare_structure(io, s, in_control_dir(s.TARVO_FARE_STRUCTURE, r.CONTROLDIR), t, r.fares, r.units);

  gtfs::load_stop_times(io, gs, t, r.centroids.BAND);
  gtfs::generate_frequency_stop_times(io, gs, t);
  // Fare-file errors end the run here at the latest, never in the search.
  if (io.INPUTOK != 1) {
    // The text is sent to the message list and the report here because error_exit only sets the
    // status and throws.
    const std::string msg = "***Errors during input data entry, no paths processed ";
    io.message(msg);
    io.to_report(msg);
    error_exit(io, msg);
  }
}

// How far the network phases took the run.
enum class NetworkEnd { kSearch, kExportOnly, kNoStopTimes };

// Stop pairs, access and transfer network, trip groups and listings.
NetworkEnd build_network(RunState& r) {
  auto& io = r.io;
  auto& t = r.tables;
  auto& s = r.settings;
  network::build_stop_pair_table(io, s, t, r.net.s2s);
  listings::report_stop_time_count(io, t);
  // A name made up of blanks counts as no lookup file; the reader is still called, with an empty
  // path.
  const bool lookup = s.ZONETOSKIMLOOKUP.find_first_not_of(' ') != std::string::npos;
  network::read_zone_to_skim_lookup(io, lookup ? in_control_dir(s.ZONETOSKIMLOOKUP, r.CONTROLDIR) : std::string(),
                                    r.centroids.CENTROID, r.net);
  if (s.AUTOSKIMGIVEN) {
    network::find_nearest_centroids(io, t, r.net);
    network::open_auto_skim(io, in_control_dir(s.AUTOSKIMFILE, r.CONTROLDIR), r.net);
  }
  if (s.WALKSHAPEGIVEN) {
    // The street network is needed only to grow the walk results.
    const network::StreetWalkNetwork street = network::build_street_walk_network(
        io, s, t, in_control_dir(s.WALKSHAPEFILE, r.CONTROLDIR), r.units.report.path());
    network::build_walk_results(io, s, t, street, r.net);
  }
  listings::report_walk_result_count(io, r.net);
  io.checkpoint();
  network::build_connectors(io, s, t, r.centroids.CENTROID, r.net);
  if (s.IMPORTACCESSLINKS) {
    io.checkpoint();
    exports::import_access_links(io, s, t, r.net);
  }
  // With no stop times there is nothing to search (the end of the run follows).
  const bool any_stop_times = network::report_network_counts(io, t, r.net);
  if (any_stop_times) {
    listings::write_trip_listing(io, t);
    listings::write_stop_time_listing(io, s, t);
  }
  // The export also runs when there are no stop times, which is why the kNoStopTimes return waits
  // until after it.
  if (s.EXPORTACCESSLINKS) {
    io.checkpoint();
    exports::export_access_links(io, s, t, r.net);
  }
  if (!any_stop_times) return NetworkEnd::kNoStopTimes;

  io.to_report("Number of In-Region/In-Time-Period Stop_tm records (after access link processing):    " +
               gtfs::fmt_i(static_cast<std::int64_t>(t.stoptm.size()), 10));
  // Stops after the access links and the first listings; the speed check, trip groups, GTFS export
  // and reversal below are skipped.
  if (s.EXPORTONLY) {
    io.message("*** Export Only Option Was Selected, No Paths Were Built ***");
    return NetworkEnd::kExportOnly;
  }
  io.checkpoint();
  if (s.WARNSPEEDGIVEN) network::check_implied_speeds(io, s, t, r.units.report.path());
  listings::write_trip_groups(io, s, t, r.net);
  io.checkpoint();
  // Must stay ahead of reverse_network, or an arrival-based run would export times from the
  // mirrored axis.
  if (s.GTFEXPORT) exports::export_gtfs(io, s, t, r.net, exports::gtf_export_options(s));
  listings::write_stop_id_listing(io, t);
  // An arrival-based run searches forward on the mirrored time axis.
  network::reverse_network(s, t, r.net);
  // Follows the reversal so that the topology is analysed on the same tables the search will use.
  network::analyse_stop_topology(io, s, t);
  io.checkpoint();
  listings::write_skim_listings(io, s, t, r.net.reversed);
  return NetworkEnd::kSearch;
}

}  // namespace

void run_phases(RunState& r) {
  open_outputs(r);
  read_inputs(r);
  // Both ends without a search finish through end_without_search; only the lack of stop times adds
  // a warning first.
  switch (build_network(r)) {
    case NetworkEnd::kSearch:
      search::find_paths(r);
      return;
    case NetworkEnd::kNoStopTimes:
      search::warn_no_transit_paths(r, "no stop times");
      search::end_without_search(r);
      return;
    case NetworkEnd::kExportOnly:
      search::end_without_search(r);
      return;
  }
}

void RUNIT(common::SHELLGLOBALS& g) {
  // Declared outside the try block so that the handlers can still send messages through it and its
  // units can be closed afterwards.
  RunState r(g);
  try {
    start_run(r);
    read_control_file(r);
    run_phases(r);
  } catch (const gtfs::RunError&) {
    // The common error exit: messages are shown; the files close here.
    g.RUNSTATUS = 9;
  } catch (const std::bad_alloc&) {
    r.io.message("Unable to allocate memory for the run's tables Contact KVO for assistance");
    g.RUNSTATUS = 9;
  }
  // Reached after a normal end and after either caught error, so the files are closed in both
  // cases.
  r.units.close_all();
}

}  // namespace pathbuilder
