// The set-up steps: the parameter editor, the line file, the three zone
// tools and the forecast-year definition.
#include "common/shapefile/shapefile.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace ui = platform::ui;

namespace {

// True when the file exists; otherwise the step's "Error" box.
bool require(const std::string& name, const std::string& what) {
  if (file_present(name)) return true;
  error_box("Error", cut(what + common::trim(name) + " Not Found, Hit OK to return to main menu", kBoxTextLength));
  return false;
}

// Blank names are skipped, so an unset output name never reaches the delete call.
void delete_outputs(const std::vector<std::string>& files) {
  for (const auto& f : files)
    if (!common::trim(f).empty()) platform::delete_file(platform::find_input(common::trim(f)));
}

}  // namespace

void step_edit_parameters(TARVOMENUGLOBALS& m) {
  run_component(m, "PARMPAD", {m.CTLFILENAMENOBLANK});
  m.REFRESHFLAG = true;
}

// With the line file missing, the planner must agree twice, to the copy and to the clearing of
// LINEFILENAME2. A "no" to either ends the step with nothing deleted or copied.
void step_line_file(TARVOMENUGLOBALS& m) {
  if (!file_present(m.LINEFILENAME1)) {
    if (!ask_yes_no("LineFile " + common::trim(m.LINEFILENAME1) + " Not Found, OK to copy from TARVO data template?"))
      return;
    if (!ask_yes_no("About to clear line file " + common::trim(m.LINEFILENAME2) + ", OK?")) return;
    // The clearing comes before the template copy; in the other order it could remove what was
    // just copied.
    platform::delete_matching(m.LINEFILENAME2, true);
    copy_line_template(m);
  }
  // The line file is a text file here: it opens in the planner's text viewer.
  view_file(m, m.LINEFILENAME1);
  m.REFRESHFLAG = true;
}

// Runs the tool for step 7 or 9, and Walkfield for any other number. Each branch checks its inputs
// and sets the outputs and failure text, and a failed check returns before the program is started.
// Afterwards the tool's log, not the launch result alone, decides success.
void step_zone_tool(TARVOMENUGLOBALS& m, int step) {
  struct Tool {
    const char* program;
    const char* log;
    const char* done;
    const char* start;
  };
  static const Tool catchmap{"CATCHMAP", "Catchmap.log", "Catchmap Successful", "Step 7. Running Catchmap"},
      zonematch{"ZONEMATCH", "Zonematch.log", "Zonematch Successful", "Step 9. Running Zonematch"},
      walkfield{"WALKFIELD", "Walkfield.log", "Walkfield Successful", "Step 10. Running Walkfield"};
  const Tool& tool = step == 7 ? catchmap : step == 9 ? zonematch : walkfield;
  std::vector<std::string> outputs;
  std::string failed;
  if (step == 9) {
    if (!require(m.DISTRICTZONENAME, "District Zone File ") || !require(m.MPOTAZFILENAME1, "MPO TAZ File ") ||
        !require(m.YEARDEFFILENAME, "Year Definition File "))
      return;
    outputs = {m.EQUIVFILENAME, m.EQUIV2FILENAME, m.GROWTHFACTORFILENAME};
    failed = "Zonematch did not complete. Hit OK to return to main menu";
  } else if (step == 10) {
    if (!require(m.DISTRICTZONENAME, "District TAZ File ")) return;
    // Unused entries in the list are blank and are passed over; each named file must exist.
    for (const auto& f : m.CENBLKFILENAME1)
      if (!common::trim(f).empty() && !require(f, "Census Block File ")) return;
    outputs = {m.BLOCKINZONEFILENAME};
    failed = "Walkfield did not complete. Hit OK to return to main menu";
  } else {
    for (const auto& f : m.TAZFILENAME)
      if (!common::trim(f).empty() && !require(f, "Census TAZ File ")) return;
    if (!require(m.STATIONFILENAME1, "Station File ")) return;
    const std::string g = cut(m.parms.PARMGEOGRAPHYTYPE, 2);
    if (g != "TZ" && g != "TR" && g != "BG" && g != "AC" && g != "A2") {
      error_box("Error", "Geography Type must equal TZ, TR, BG, AC, or A2. Hit OK to return to main menu");
      return;
    }
    const std::string state = m.parms.PARMSTATECODE[0];
    // The number is taken from the fifth and sixth characters, so "XX: 51" gives "51". An entry
    // starting with "No", or a character other than a digit here, stops the step.
    const std::string fips = common::trim(state.size() > 4 ? state.substr(4, 2) : "");
    bool fips_ok = true;
    for (char c : fips) fips_ok = fips_ok && c >= '0' && c <= '9';
    if (cut(state, 2) == "No" || !fips_ok) {
      error_box("Error", "State Code 1 must be set to a state, Hit OK to return to main menu");
      return;
    }
    outputs = {m.ZONEDATAFILENAME, m.STATIONDATAFILENAME};
    failed = "Catchmap did not complete. Hit OK to return to main menu";
  }
  CLEARMESSAGE(m, tool.start);
  // Must be set before the launch so that the started program can find it in its environment.
  if (step == 7) platform::set_env("TARVOStationOnly", "N");
  // A program still running has not finished its log. Going on would judge it too early and could
  // delete outputs it is still writing.
  if (run_component(m, tool.program, {}, tool.log) == Launch::StillRunning) return;
  if (!log_completed(m, tool.log, tool.done)) {
    error_box("Error", failed);
    // Outputs of a failed run are removed so that later steps do not take partial results for
    // finished ones.
    delete_outputs(outputs);
  }
  m.REFRESHFLAG = true;
}

// Collects the field names of the zone table, loads the stored definitions, lets the planner edit
// them in a dialog and writes the file. Edits go into a copy, which replaces YRDEFVAR only after
// the file is committed, so a cancel, a refused year or a failed write leaves the loaded values in
// place.
void step_define_years(TARVOMENUGLOBALS& m) {
  namespace id = resources::years;
  m.FIELDNAME.clear();
  const std::string stem = common::trim(m.MPOTAZFILENAME3);
  // The stem carries no extension: ".dbf" is added for this test, while the shape reader is given
  // the bare stem.
  if (!file_present(stem + ".dbf")) {
    error_box("Error", cut("MPO TAZ File  " + stem + " Not Found, Hit OK to return to main menu", kBoxTextLength));
    m.REFRESHFLAG = true;
    return;
  }
  try {
    common::shapefile::SHAPEREADER reader(common::shapefile::shape_limits("TARVOMENU"));
    reader.slot(1).SHAPEFILENAME = stem;
    common::shapefile::SHAPEOPEN(reader, 1);
    for (const auto& raw : reader.slot(1).SHAPEDBFFIELDNAME) {
      // Table names may come in double quotes, so "POP00" with its quotes becomes POP00. Blanks
      // before the closing quote stay.
      std::string field = common::trim(raw);
      if (!field.empty() && field.front() == '"') field.erase(0, 1);
      field = common::rtrim(field);
      if (!field.empty() && field.back() == '"') field.pop_back();
      // At most 200 names are kept, each cut to 20 characters, the same width used when the
      // planner's choice is matched below.
      if (m.FIELDNAME.size() < 200) m.FIELDNAME.push_back(cut(field, 20));
    }
    common::shapefile::SHAPECLOSE(reader, 1);
  } catch (const common::shapefile::ShapeError& e) {
    error_box("Error", cut(e.what(), kBoxTextLength));
    m.REFRESHFLAG = true;
    return;
  }
  // 6 lets READYRDEFVAR ask whether a missing file may be created; a refusal comes back as 7 and
  // ends the step.
  int answer = 6;
  READYRDEFVAR(m, answer);
  if (answer != 6) {
    m.REFRESHFLAG = true;
    return;
  }

  auto d = ui::backend().create_dialog(resources::forecast_years_dialog());
  const std::string g = cut(m.parms.PARMGEOGRAPHYTYPE, 2);
  if (g == "AC" || g == "A2") {
    const std::string year = g == "AC" ? "2008" : "2015";
    d->set_text(id::kCtppYear, year);
    d->set_text(id::kCtppNote, "** NOTE: ACS CTPP Year (" + year +
                                   ") field names for population/household and employment are required to run TARVO");
  }
  // Numbers 1 to 16 are the settings chosen from the table's field names. Here i counts from 1, so
  // i - 1 is the index, and a control of 0 means the setting has no control in the dialog.
  for (int i = 1; i <= 16; ++i) {
    const int control = id::kControl[i - 1];
    if (control == 0) continue;
    d->list_clear(control);
    for (const auto& f : m.FIELDNAME) d->list_add(control, f);
  }
  for (int i = 1; i <= 26; ++i) {
    const int control = id::kControl[i - 1];
    if (control == 0) continue;
    // 22, 23 and 26 are YRZONE, YRDIST and YRSKIPSMOOTH, shown as check boxes that are on when the
    // stored value begins with T.
    if (i == 22 || i == 23 || i == 26) d->set_checked(control, !m.YRDEFVAR[i - 1].empty() && m.YRDEFVAR[i - 1][0] == 'T');
    else d->set_text(control, common::rtrim(m.YRDEFVAR[i - 1]));
  }
  if (d->show_modal() != 1) {
    m.REFRESHFLAG = true;
    return;
  }

  std::array<std::string, kYearDefs> v = m.YRDEFVAR;
  for (int i = 1; i <= 16; ++i) {
    const int control = id::kControl[i - 1];
    if (control == 0) continue;
    const std::string chosen = common::pad(cut(d->text(control), 20), 20);
    // Cleared first, so text that matches no field of the current table is stored as empty, even
    // if the old file held it.
    v[i - 1].clear();
    for (const auto& f : m.FIELDNAME)
      if (common::pad(f, 20) == chosen) v[i - 1] = f;
  }
  // 18 to 21 are YRFRYEAR1 to YRFRYEAR4. The check runs on the cleaned name, while the value
  // stored is the text as typed, cut to 20 characters.
  for (int i = 18; i <= 21; ++i) {
    v[i - 1] = cut(d->text(id::kControl[i - 1]), 20);
    // A year becomes part of file names; one that cannot is refused here.
    const std::string typed = common::trim(v[i - 1]);
    const std::string problem = name_part_problem(clean_name_part(typed));
    if (!problem.empty()) {
      error_box("Error", cut("Year \"" + typed + "\" holds " + problem +
                                 " and cannot be part of a file name, Hit OK to return to main menu",
                             kBoxTextLength));
      return;
    }
  }
  // YRZONE and YRDIST are written as opposites. If both boxes are checked the second line wins,
  // giving F and T; if neither is, the loaded values stay.
  if (d->checked(id::kControl[21])) v[21] = "T", v[22] = "F";
  if (d->checked(id::kControl[22])) v[21] = "F", v[22] = "T";
  // YR00YEAR follows the geography type and is not read from the dialog: AC gives 2008, A2 gives
  // 2015, the others 2000.
  v[16] = g == "AC" ? "2008" : g == "A2" ? "2015" : "2000";
  v[23] = cut(d->text(id::kControl[23]), 20);
  v[24] = cut(d->text(id::kControl[24]), 20);
  v[25] = d->checked(id::kControl[25]) ? "T" : "F";

  // Written whole or not at all: an earlier file stays when the write fails.
  const std::string path = platform::find_input(common::trim(m.YEARDEFFILENAME));
  platform::AtomicOutput out(path, true);
  bool ok = out.is_open();
  if (ok) {
    // The leading "*" makes READYRDEFVAR skip this line as a comment.
    out.stream() << "* note year00=ctpp year whatever it may be e.g., 2000 or 2008\r\n";
    for (int i = 0; i < kYearDefs; ++i) out.stream() << DLGFIELDNAME[i] << "=" << common::trim(v[i]) << "\r\n";
    ok = out.commit();
  }
  if (!ok) {
    error_box("Error", cut("Year Definition File  " + common::trim(m.YEARDEFFILENAME) +
                               " Could Not Opened for Output. Hit OK to return to menu",
                           kBoxTextLength));
    return;
  }
  // Taken over only after the commit, so the values in memory match the file just written.
  m.YRDEFVAR = v;
  m.REFRESHFLAG = true;
}

}  // namespace tarvomenu
