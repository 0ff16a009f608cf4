/*
 * Runs the whole job from parameters to finished table. RUNIT opens the report and both outputs
 * first, then boxes the zone layer, stores the blocks near it, counts them per zone and writes the
 * sorted and merged records. One shape reader is handed through all the passes. Failures end in
 * tool_error or, for shape errors, in SHAPEERROR, and RUNSTATUS is set to 0 only after both
 * outputs are committed.
 */
#include "zonetools/walkfield/walkfield_run.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/fortran_format.h"
#include "common/shapefile/shape_error.h"
#include "common/shapefile/shapefile.h"
#include "common/shapefile/zone_tool_helpers.h"
#include "common/text.h"
#include "platform/files.h"
#include "zonetools/shared/tool_messages.h"
#include "zonetools/walkfield/block_count.h"
#include "zonetools/walkfield/block_store.h"
#include "zonetools/walkfield/walkfield_params.h"

namespace zonetools::walkfield {

namespace sf = common::shapefile;

namespace {

// The first block file is echoed even when blank, the second and third only when given.
void echo_params(common::SHELLGLOBALS& g, const WalkfieldParams& p) {
  using common::trim;
  common::WRITEMESSAGE(g, "TARVOZoneFile=" + trim(p.zone_file));
  common::WRITEMESSAGE(g, "TARVODistrictZone=" + trim(p.district_zone));
  common::WRITEMESSAGE(g, "TARVOBlockFile, state 1=" + trim(p.block_files[0]));
  if (!trim(p.block_files[1]).empty()) common::WRITEMESSAGE(g, "TARVOBlockFile, state 2=" + trim(p.block_files[1]));
  if (!trim(p.block_files[2]).empty()) common::WRITEMESSAGE(g, "TARVOBlockFile, state 3=" + trim(p.block_files[2]));
  common::WRITEMESSAGE(g, "TARVOBlockinZoneFile=" + trim(p.block_in_zone_file));
  common::WRITEMESSAGE(g, "TARVOScatchDir=" + trim(p.scratch_directory));
  common::WRITEMESSAGE(g, "TARVOInputDir=" + trim(p.input_directory));
  common::WRITEMESSAGE(g, "TARVOGeographyType=" + trim(p.geography_type));
}

// The message takes its reason from errno, so no call that could change errno should come between
// the failed open and the message.
std::unique_ptr<platform::AtomicOutput> create_output(common::SHELLGLOBALS& g, const std::string& path) {
  auto out = std::make_unique<platform::AtomicOutput>(path, true);
  if (!out->is_open()) tool_error(g, " could not create output file: " + path + " (" + std::strerror(errno) + ")");
  return out;
}

void commit_output(common::SHELLGLOBALS& g, platform::AtomicOutput& out) {
  if (!out.commit()) tool_error(g, " could not write output file: " + out.target() + " (" + std::strerror(errno) + ")");
}

}  // namespace

void RUNIT(common::SHELLGLOBALS& g) {
  common::WRITEMESSAGE(g, common::pad(kWalkfieldTitle, 40));
  common::WRITEMESSAGE(g, run_stamp_now());
  sf::SHAPEREADER reader(sf::shape_limits("WALKFIELD"));
  // A number field of text that is no number is damage, not a blank.
  reader.limits.strict_numbers = true;
  reader.ISHAPEUNIT1 = 21;
  const WalkfieldParams p = read_walkfield_params();
  echo_params(g, p);

  const std::string report_file = env_path(p.report_directory) + "Walkfield.prn";
  std::ofstream report(report_file, std::ios::binary | std::ios::trunc);
  if (!report) tool_error(g, " Cannot create report file :" + report_file);
  report << "Processing Blocks and Zones\n";
  // Flushed at once so that the line is on file even when a later step ends the run.
  report.flush();

  // Both files take their names only when the run completes: the skim merge
  // must never read a table cut short by a failed run.
  std::string base = common::rtrim(p.block_in_zone_file);
  // The ending is taken off first, so that both output names are built from the same base.
  sf::STRIPDOTASC(base);
  base = env_path(base);
  auto dictionary = create_output(g, base + ".DCT");
  // The dictionary text does not depend on the blocks and can be written before any shape is read.
  dictionary->stream() << block_table_dictionary();
  auto table = create_output(g, base + ".ASC");

  try {
    // This must come before read_blocks, which needs the box. It does not close slot 2 itself, and
    // count_blocks gets the same reader afterwards.
    const Box system = system_bounding_box(g, reader, p);
    BlockStore store;
    read_blocks(g, reader, p, system, store);
    common::WRITEMESSAGE(g, " Number of stored blocks: " + common::format_i(static_cast<std::int64_t>(store.size()), 10));
    // With no blocks there is nothing to count, so the run stops before the zone pass.
    if (store.size() == 0) tool_error(g, "ERROR** No blocks were found in the modeling area");
    std::vector<ZoneEntry> entries = count_blocks(g, reader, p, store);
    // Works on the entries in place, and has to be done before the records are made from them.
    sort_and_merge(entries);
    for (const std::string& rec : block_table_records(entries)) table->stream() << rec << "\r\n";
  } catch (const sf::ShapeError& e) {
    sf::SHAPEERROR(g, e);
  }
  // The table goes first: when its commit fails, the run ends before the dictionary is committed.
  commit_output(g, *table);
  commit_output(g, *dictionary);
  common::WRITEMESSAGE(g, "Walkfield Successful");
  g.RUNSTATUS = 0;
}

}  // namespace zonetools::walkfield
