/*
 * Runs one zone-matching job from start to finish, with parameters that come from the environment.
 * The zone table and the census centres are each filled by one step and read by later ones, so the
 * calls must keep their order. Results gather in one output object that is created before the
 * first read and committed after the last step.
 */
#include "zonetools/zonematch/zonematch_run.h"

#include <fstream>

#include "common/shapefile/shape_error.h"
#include "common/shapefile/shapefile.h"
#include "common/text.h"
#include "zonetools/shared/tool_messages.h"
#include "zonetools/zonematch/auto_skim.h"
#include "zonetools/zonematch/mpo_zones.h"
#include "zonetools/zonematch/zone_allocation.h"
#include "zonetools/zonematch/zonematch_outputs.h"
#include "zonetools/zonematch/zonematch_params.h"

namespace zonetools::zonematch {

namespace sf = common::shapefile;

namespace {

void write_report_header(std::ostream& report, const ZonematchParams& p, const std::string& title,
                         const std::string& stamp) {
  // Values are stored blank-padded to fixed widths, so each is trimmed before it is printed.
  report << "Processing MPO Zones and CTPP Zones\n" << title << '\n' << stamp << '\n';
  report << "MPO Pop/Emp File=    " << common::trim(p.mpo_zone_file) << '\n';
  report << "TARVO District File= " << common::trim(p.district_file) << '\n';
  report << "TARVO District Zone= " << common::trim(p.district_zone) << '\n';
  report << "TARVO Auto Skim File=" << common::trim(p.auto_skim_file) << '\n';
  report << "TARVO Auto Skim Output=" << common::trim(p.auto_skim2_file) << '\n';
}

}  // namespace

void RUNIT(common::SHELLGLOBALS& g) {
  const std::string title = common::pad(kZonematchTitle, 40);
  const std::string stamp = run_stamp_now();
  common::WRITEMESSAGE(g, title);
  common::WRITEMESSAGE(g, stamp);

  const ZonematchParams p = read_zonematch_params();
  common::WRITEMESSAGE(g, "TARVOZoneFile=" + common::trim(p.zone_file));
  common::WRITEMESSAGE(g, "TARVOMPOZoneFile=" + common::trim(p.mpo_zone_file));
  common::WRITEMESSAGE(g, "TARVODistrictFile=" + common::trim(p.district_file));
  common::WRITEMESSAGE(g, "TARVODistrictZone=" + common::trim(p.district_zone));

  const std::string report_file = report_path(p);
  std::ofstream report(report_file, std::ios::binary | std::ios::trunc);
  if (!report) tool_error(g, " Cannot create report file :" + report_file);
  // The 28-character title was padded to 40 for the shell message; the trailing blanks are cut
  // here for the report.
  write_report_header(report, p, common::rtrim(title), common::rtrim(stamp));

  ZonematchOutputs out;
  out.create(g, p);

  sf::SHAPEREADER reader(sf::shape_limits("ZONEMATCH"));
  // A number field of text that is no number is damage, not a blank.
  reader.limits.strict_numbers = true;
  reader.ISHAPEUNIT1 = 21;
  try {
    // Filled here, then used by both the allocation and the skim conversion, so it must outlive
    // both.
    MpoZoneTable mpo;
    read_mpo_zones(g, reader, p, report, mpo);
    CensusCentres centres;
    match_census_centres(g, reader, p, report, centres);
    allocate_zones(g, reader, p, mpo, centres, out, report);
    // The skim conversion takes no report stream, so the report is complete at this point.
    report.close();
    convert_auto_skim(g, p, mpo, out);
  } catch (const sf::ShapeError& e) {
    // Push buffered report lines to the file before the error is handed on, so they survive if
    // that call ends the run.
    report.flush();
    sf::SHAPEERROR(g, e);
  }
  out.commit(g);
  common::WRITEMESSAGE(g, "Zonematch Successful");
  g.RUNSTATUS = 0;
}

}  // namespace zonetools::zonematch
