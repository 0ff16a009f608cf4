// The main page's choice lists: their entries and their current texts.
#include "common/text.h"
#include "editor/pad/editor.h"
#include "resources/parm_editor.h"

namespace parmpad {

namespace id = resources::editor;
using parmfile::PARAMETERSET;

namespace {

// Builds the entries of the main page's choice lists and shows the current choices. The three
// tables defined here are padded to a fixed width once, on first use, and handed out by reference;
// the other lists come from parmfile. fill_lists puts the entries into the controls and
// set_list_texts sets the controls' texts from the parameter set, with calibration_row finding the
// whole row for a two-character code.
std::vector<std::string> padded(std::initializer_list<const char*> rows, std::size_t width) {
  std::vector<std::string> t;
  for (const char* r : rows) t.push_back(common::pad(r, width));
  return t;
}

// Clearing first lets a list be filled again without doubled entries. The blanks that pad a row
// are cut for display only.
void fill(platform::ui::Dialog& d, int control, const std::vector<std::string>& rows) {
  d.list_clear(control);
  for (const std::string& r : rows) d.list_add(control, common::rtrim(r));
}

}  // namespace

// Codes 02 to 05 have no row, so calibration_row answers them with the 00 row.
const std::vector<std::string>& OPTIONALGROUPCALIBTYPES() {
  static const auto t = padded({"00 (none selected)", "01 - No Group Calibration", "06 - Static Group Calibration",
                                "07 - District Ks-limited", "08 - District Ks-full", "09 - Full Group Calibration",
                                "10 - OD Matrix Adjustment", "11 - OD Matrix Adj. (Route)",
                                "12 - OD Matrix Adj.(Rte&Stop)"},
                               29);
  return t;
}

const std::vector<std::string>& OPTIONALCTPPCALIBTYPES() {
  static const auto t =
      padded({"00 (none selected)", "01 Attraction District Only", "02 Prod and Attraction Dist."}, 29);
  return t;
}

const std::vector<std::string>& OPTIONALWALKCONTYPES() {
  static const auto t = padded({"00 (none selected)", "01 Default", "02 Walk (street file)",
                                "03 PNR and KNR (skims)", "04 Walk, PNR, and KNR"},
                               22);
  return t;
}

// Returns a reference into table, which must therefore outlive the result and hold at least one
// row. "06" finds the static group row, while "6" is padded to "6 " and finds none.
const std::string& calibration_row(const std::vector<std::string>& table, std::string_view code) {
  // Exact: both characters, blanks and case counting.
  const std::string two = common::pad(code, 2);
  for (const std::string& row : table)
    if (row.compare(0, 2, two) == 0) return row;
  return table.front();
}

void fill_lists(PARMPADGLOBALS& e) {
  platform::ui::Dialog& d = *e.dialog;
  const auto& cols = parmfile::OPTIONALCOLCODES();
  // Column by column: route from, trip from, stop from, route to, trip to, stop to.
  auto positions = [&](int k) {
    // k is the column, 0 to 3; each of these six arrays holds one control per column.
    for (const int* ids : {id::kRouteFrom, id::kTripFrom, id::kStopFrom, id::kRouteTo, id::kTripTo, id::kStopTo})
      fill(d, ids[k], cols);
  };
  fill(d, id::kGeography, parmfile::OPTIONALGEOGRAPHYTYPES());
  fill(d, id::kGroupCalib, OPTIONALGROUPCALIBTYPES());
  fill(d, id::kCtppCalib, OPTIONALCTPPCALIBTYPES());
  fill(d, id::kWalkCon, OPTIONALWALKCONTYPES());
  for (int list : {id::kState1, id::kState2, id::kState3}) fill(d, list, parmfile::OPTIONALSTATECODES());
  fill(d, id::kMpo, parmfile::OPTIONALMPOCODES());
  positions(0);
  fill(d, id::kOpMode, parmfile::OPTIONALOPMODES());
  for (int k = 1; k < 4; ++k) positions(k);
}

// Changes only the dialog, not the parameter set. Identifier positions are not set here; SETGTFDLG
// shows them with their page.
void set_list_texts(PARMPADGLOBALS& e) {
  platform::ui::Dialog& d = *e.dialog;
  const PARAMETERSET& p = e.parm;
  d.set_text(id::kGeography, common::rtrim(p.PARMGEOGRAPHYTYPE));
  d.set_text(id::kGroupCalib, common::rtrim(calibration_row(OPTIONALGROUPCALIBTYPES(), p.PARMGROUPCALIBTYPE)));
  d.set_text(id::kCtppCalib, common::rtrim(calibration_row(OPTIONALCTPPCALIBTYPES(), p.PARMCTPPCALIBTYPE)));
  d.set_text(id::kWalkCon, common::rtrim(calibration_row(OPTIONALWALKCONTYPES(), p.PARMWALKCONTYPE)));
  const int states[3] = {id::kState1, id::kState2, id::kState3};
  for (int k = 0; k < 3; ++k) d.set_text(states[k], common::rtrim(p.PARMSTATECODE[static_cast<std::size_t>(k)]));
  d.set_text(id::kMpo, common::rtrim(p.PARMMPOCODE));
  d.set_text(id::kOpMode, common::rtrim(p.PARMOPMODE));
}

}  // namespace parmpad
