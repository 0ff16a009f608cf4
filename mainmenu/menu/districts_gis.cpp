// Step 8: the planner edits the districts of the zones in the outside GIS,
// on a working copy of the district-zone shapefile; the copy replaces the
// shapefile only when the planner says so, and AREATAB then turns it into
// the district table.
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "common/shapefile/shapefile.h"
#include "common/text.h"
#include "mainmenu/menu/districts.h"
#include "mainmenu/menu/qgis.h"
#include "mainmenu/menu/results.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvomenu {

namespace districts {

namespace {

std::string zone_base(const TARVOMENUGLOBALS& m) { return common::trim(m.DISTRICTZONESTEM); }
std::string working_base(const TARVOMENUGLOBALS& m) { return common::trim(m.DISTRICTMAPSTEM); }

// An empty file counts as read and gives empty bytes; only a failed open or a stream error returns
// false.
bool read_whole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The shapefile `stem` opens and its three files agree with each other;
// "" or the reader's message.
std::string readable_shapefile(const std::string& stem) {
  // Opening the shapefile is the whole test: the reader throws ShapeError on a bad one, and its
  // message becomes the result.
  try {
    common::shapefile::SHAPEREADER reader(common::shapefile::shape_limits("TARVOMENU"));
    reader.slot(1).SHAPEFILENAME = stem;
    common::shapefile::SHAPEOPEN(reader, 1);
    common::shapefile::SHAPECLOSE(reader, 1);
  } catch (const common::shapefile::ShapeError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

void delete_working_copy(const TARVOMENUGLOBALS& m) {
  for (const char* ext : kShapefileParts) platform::delete_file(platform::find_input(working_base(m) + ext));
}

std::string make_working_copy(const TARVOMENUGLOBALS& m) {
  delete_working_copy(m);
  for (const char* ext : kShapefileParts) {
    const std::string from = platform::find_input(zone_base(m) + ext);
    if (!platform::file_exists(from)) continue;
    if (!platform::copy_file(from, working_base(m) + ext)) return "Could not copy " + from + " to " + working_base(m) + ext;
  }
  return "";
}

// Works in two phases. All parts are read and written while the district-zone files stay
// untouched, and the renames start only when the last write has succeeded. A part the working copy
// lacks is skipped, so the district-zone file of that kind stays.
std::string copy_back(const TARVOMENUGLOBALS& m) {
  const std::string work = working_base(m);
  const std::string problem = readable_shapefile(work);
  if (!problem.empty()) return "The edited district zone file " + work + ".shp cannot be read: " + problem;
  // Every part written beside its target first, then all renamed into place.
  std::vector<std::unique_ptr<platform::AtomicOutput>> outputs;
  for (const char* ext : kShapefileParts) {
    const std::string from = platform::find_input(work + ext);
    if (!platform::file_exists(from)) continue;
    std::string bytes;
    if (!read_whole(from, bytes)) return "Could not read " + from;
    const std::string target = platform::write_target(platform::find_input(zone_base(m) + ext));
    outputs.push_back(std::make_unique<platform::AtomicOutput>(target, true));
    platform::AtomicOutput& out = *outputs.back();
    // The flush brings out a write error, such as a full disk, here, before the first part is
    // renamed.
    if (!out.is_open() || !(out.stream() << bytes) || !out.stream().flush()) return "Could not write " + target;
  }
  for (auto& out : outputs)
    if (!out->commit()) return "Could not write " + out->target();
  return "";
}

// Any kind other than kGisArcMap gets the ArcGIS Pro script name, but the projection file is
// copied for kGisArcGisPro alone.
bool prepare_gis_scripts(TARVOMENUGLOBALS& m, int gis_kind) {
  const std::string& P = m.PROJECTFOLDER;
  const DistrictScriptInputs in{common::trim(m.PROGRAMCWD), P};
  if (gis_kind == kGisArcMap) {
    const std::string from = platform::find_input(common::trim(m.PROGRAMCWD) + "/DataTemplates/DistrictTemplate.mxd");
    // The file name is joined straight to PROJECTFOLDER, which must therefore end with a
    // separator.
    if (!platform::copy_file(from, P + "DistrictTemplate.mxd")) {
      error_box("Error", cut("Could not copy the map template " + from + " to " + P +
                                 "DistrictTemplate.mxd, Hit OK to return to main menu",
                             kBoxTextLength));
      return false;
    }
  }
  const std::string script =
      project_folder(m, "Scratch") + (gis_kind == kGisArcMap ? "makemxd.py" : "makeDistrictaprx.py");
  if (!write_script(script, district_map_script(gis_kind, in))) {
    error_box("Error", cut("Could not write the GIS script " + script + ", Hit OK to return to main menu", kBoxTextLength));
    return false;
  }
  // The district layer takes the station layer's projection when it has none.
  if (gis_kind == kGisArcGisPro && !file_present(zone_base(m) + ".prj"))
    platform::copy_file(platform::find_input(common::trim(m.STATIONFILENAME3) + ".prj"), zone_base(m) + ".prj");
  return true;
}

}  // namespace districts

namespace {

// Shows the error box itself, so callers need only return.
bool require(const std::string& name, const std::string& what) {
  if (file_present(name)) return true;
  error_box("Error", cut(what + common::trim(name) + " Not Found, Hit OK to return to main menu", kBoxTextLength));
  return false;
}

// Keep means the planner declined the copy back, Convert that the shapefile was replaced and the
// table must be rebuilt, Failed that an error box was already shown, NotRun that the map script
// did not run and the manual route applies.
enum class Edited { Keep, Convert, Failed, NotRun };

// QGIS on the working copy; afterwards the planner decides whether the copy
// replaces the district-zone shapefile.
Edited edit_in_qgis(TARVOMENUGLOBALS& m) {
  const std::string zones = platform::find_input(common::trim(m.DISTRICTZONENAME));
  const std::string work = common::trim(m.DISTRICTMAPSTEM) + ".shp";
  const std::string made = districts::make_working_copy(m);
  if (!made.empty()) {
    // A copy that stopped midway may have left some parts behind.
    districts::delete_working_copy(m);
    error_box("Error", cut(made + ", Hit OK to return to main menu", kBoxTextLength));
    return Edited::Failed;
  }
  const qgis::Parameters parameters = {
      {"MAP_TITLE", qgis::text("Districts of " + platform::split_path(zones).name)},
      {"MAP_NOTE", qgis::text("District of each zone (field DISTRICT) of " + zones)},
      {"OUTPUT_STEM", qgis::text(qgis::report_stem(m, "DistrictMap"))},
      {"DISTRICT_ZONE_FILE", qgis::text(zones)},
      {"WORKING_FILE", qgis::text(work)},
      {"STATION_FILE", qgis::text(platform::find_input(common::trim(m.STATIONFILENAME1)))},
  };
  if (!qgis::run_map_script(m, "makeDistrictqgis.py", qgis::MapKind::Districts, parameters)) {
    // NotRun sends the planner to edit the district-zone file itself, so the unused copy is
    // dropped.
    districts::delete_working_copy(m);
    return Edited::NotRun;
  }
  Edited result = Edited::Keep;
  // Nothing has touched the district-zone files up to this question; on No the result stays Keep
  // and the edits go with the copy.
  if (ask_yes_no("About to copy working district file back to permanent ESRI shape file, OK? (\"No\" means that "
                 "changes will be lost)")) {
    const std::string failed = districts::copy_back(m);
    if (failed.empty()) {
      result = Edited::Convert;
    } else {
      error_box("Error", cut(failed + ". " + common::trim(m.DISTRICTZONENAME) +
                                 " is unchanged, Hit OK to return to main menu",
                             kBoxTextLength));
      result = Edited::Failed;
    }
  }
  districts::delete_working_copy(m);
  return result;
}

}  // namespace

// Gets the districts edited through QGIS when it is usable, otherwise by the planner's own GIS,
// and then runs AREATAB if there is something to convert. The tests are joined by ||, so only the
// first missing file is reported.
void step_define_districts(TARVOMENUGLOBALS& m) {
  if (!require(m.DISTRICTZONENAME, "District Zone File ") || !require(m.STATIONFILENAME1, "Station File ")) return;
  bool run_areatab = false;
  const Edited edited = qgis::usable(m) ? edit_in_qgis(m) : Edited::NotRun;
  // Leaves REFRESHFLAG down, so RUNIT makes no second pass after a failure.
  if (edited == Edited::Failed) return;
  if (edited == Edited::NotRun) {
    warning_box("Manual User Step",
                cut("Use Your GIS to edit " + common::trim(m.DISTRICTZONENAME) + ". Hit OK to continue", kBoxTextLength));
    // On the manual route the program cannot tell when editing has ended, so the planner's OK is
    // the signal; Cancel skips AREATAB but still refreshes the status.
    run_areatab = platform::ui::backend().message_box(
                      "Question",
                      "***AFTER*** editing, Hit OK to generate the updated district.asc file used in TARVO. Otherwise "
                      "click CANCEL.",
                      platform::ui::Icon::Question, platform::ui::Buttons::OkCancel) == platform::ui::Answer::Ok;
  } else {
    // After QGIS the planner has already answered, so no second question is asked: Convert runs
    // AREATAB, Keep does not.
    run_areatab = edited == Edited::Convert;
  }
  // The file is looked for again because it may have been moved or removed during the outside
  // edit.
  if (run_areatab && file_present(m.DISTRICTZONENAME)) run_component(m, "AREATAB", {});
  // Asks RUNIT for the second pass with DOITFLAG down, also when AREATAB was not run.
  m.REFRESHFLAG = true;
}

}  // namespace tarvomenu
