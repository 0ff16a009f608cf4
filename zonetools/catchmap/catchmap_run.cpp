/*
 * Builds the station table and, if wanted, the zone table and district-zone shapefile. RUNIT reads
 * the stations first and hands them to build_zone_outputs, which carries over earlier districts,
 * runs the zone pass and commits the results only after its checks. One report stream is passed
 * through the steps and gets its final name at the end of a good run, or on a failure whose
 * message names it.
 */
#include "zonetools/catchmap/catchmap_run.h"

#include <ctime>
#include <fstream>

#include "common/shapefile/shape_error.h"
#include "common/fortran_format.h"
#include "common/shapefile/shapefile.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "zonetools/catchmap/catchmap_params.h"
#include "zonetools/catchmap/district_carryover.h"
#include "zonetools/catchmap/station_table.h"
#include "zonetools/catchmap/zone_outputs.h"
#include "zonetools/catchmap/zone_pass.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::catchmap {

namespace sf = common::shapefile;

namespace {

const std::string kReprocessQuestion =
    "Station definitions have been updated.  Do you want to recreate districts and zone files? This is only "
    "necessary if station locations have been changed enough so that new zones may fall into 25 mile radius.  "
    "Hit \"Yes\" to re-process districts or \"No\" to skip this step";

void finish(common::SHELLGLOBALS& g) {
  common::WRITEMESSAGE(g, "Catchmap Successful");
  g.RUNSTATUS = 0;
}

// Both earlier zone outputs exist: the planner decides whether to rebuild them.
bool rebuild_zones(common::SHELLGLOBALS& g, const CatchmapParams& p) {
  const bool shapes = platform::file_exists(platform::find_input(district_zone_base(p) + ".shp"));
  const bool table = platform::file_exists(platform::find_input(zone_table_base(p) + ".ASC"));
  if (!shapes || !table) return true;
  return tool_question(g, kReprocessQuestion);
}

// The base name serves both as the source of earlier districts and as the new shapefile's name, so
// the districts are loaded before the output shapefile is opened.
void build_zone_outputs(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, const CatchmapParams& p,
                        const STATIONDATA& stations, const std::tm& date, std::ostream& report) {
  const std::string shape_base = district_zone_base(p);
  ZoneOutputs out(zone_table_base(p), shape_base, date);
  out.open_tables(g);
  const StateList states = build_state_list(p);
  PREEXISTINGDISTRICTS districts;
  load_preexisting_districts(g, reader, p.district_file, shape_base, report, districts);
  common::WRITEMESSAGE(g, "Creating output district shape file: " + shape_base + ".shp");
  out.open_shapefile(g);

  ZonePassResult result = run_zone_pass(g, reader, p, stations, states, districts, out, report);
  // The pass is checked before the state codes are tested and before anything is committed.
  check_zone_pass(g, result, env_path(p.report_directory), report);

  if (out.zones_without_state() != 0) {
    // The earlier outputs stay in place: a zone without its census file
    // number would be lost to the census extraction.
    tool_box(g, "Error",
             "Census Geography includes " + common::format_i(out.zones_without_state(), 5) +
                 " zone(s) without state code.  Please correct shape files and re-run this step",
             true);
    common::WRITEMESSAGE(g, "Catchmap Failed");
    g.RUNSTATUS = 9;
    throw common::ProgramEnd{common::kExitFatal};
  }
  out.commit(g);
}

}  // namespace

void RUNIT(common::SHELLGLOBALS& g) {
  const std::time_t now = std::time(nullptr);
  std::tm date{};
  localtime_r(&now, &date);
  const std::string stamp = run_stamp_now();
  common::WRITEMESSAGE(g, common::pad(kCatchmapTitle, 40));
  common::WRITEMESSAGE(g, stamp);

  sf::SHAPEREADER reader(sf::shape_limits("CATCHMAP"));
  // A number field of text that is no number is damage, not a blank.
  reader.limits.strict_numbers = true;
  reader.ISHAPEUNIT1 = 21;
  const CatchmapParams p = read_catchmap_params();

  const std::string report_file = report_path(p);
  // Written under a temporary name: a failed run leaves the last complete
  // report, unless its message sends the planner to this run's report.
  platform::AtomicOutput report_out(report_file, true);
  if (!report_out.is_open()) tool_error(g, " Cannot create report file :" + report_file);
  std::ostream& report = report_out.stream();
  report << "Processing Stations and Zones\n";
  // Called as the last step before the success message, so success is not announced until the
  // report has its final name.
  auto keep_report = [&] {
    if (!report_out.commit()) tool_error(g, " Cannot create report file :" + report_file);
  };

  try {
    STATIONDATA stations;
    read_station_shapefile(g, reader, station_shape_base(p), stations);
    // The station table is written before the planner is asked about districts, so answering "No"
    // still leaves it updated.
    write_station_table(g, stations, station_table_base(p), report);

    // The order of the tests matters: a station-only run ends the condition at once, and the
    // planner is not asked about rebuilding.
    if (!station_only(p) && rebuild_zones(g, p)) build_zone_outputs(g, reader, p, stations, date, report);
    keep_report();
    finish(g);
  } catch (const sf::ShapeError& e) {
    report.flush();
    sf::SHAPEERROR(g, e);
  } catch (const common::ProgramEnd&) {
    // If the closing message names the report file, the planner will look there, so the message is
    // added to the report and the report is kept. With other messages it is not committed here.
    if (g.TEXTMESSAGE.find(report_file) != std::string::npos) {
      report << "\n" << common::rtrim(g.TEXTMESSAGE) << "\n";
      report_out.commit();
    }
    // Passed on in both cases, so the caller still sees the run end with its original exit code.
    throw;
  }
}

}  // namespace zonetools::catchmap
