// The main page's text fields and check box, and the old trip-factor question.
#include <cctype>
#include <cmath>
#include <limits>

#include "common/fortran_format.h"
#include "common/text.h"
#include "editor/pad/editor.h"
#include "resources/parm_editor.h"

namespace parmpad {

namespace id = resources::editor;
using parmfile::PARAMETERSET;

namespace {

// Ties a control to the parameter it edits. SETMAINFIELDS and read_main_page walk the same table,
// so a field shown through it is also read back.
struct NumberField {
  int control;
  parmfile::Number PARAMETERSET::*value;
};

// Row order is free, but each pairing matters: the control numbers do not run in sequence (1107
// follows 1096), and a wrong one would store a value under another parameter.
constexpr NumberField kNumberFields[] = {
    {1106, &PARAMETERSET::PARMXFRBALANCE},       {1122, &PARAMETERSET::PARMPNRPENALTY},
    {1123, &PARAMETERSET::PARMFGOTHERFACTOR},    {1097, &PARAMETERSET::PARMFGTYPE0FACTOR},
    {1117, &PARAMETERSET::PARMUNLLNKRATIO},      {1127, &PARAMETERSET::PARMWALKPENFACTOR},
    {1128, &PARAMETERSET::PARMKNRUSEFACTOR},     {1124, &PARAMETERSET::PARMPNRDENSITYFACTOR},
    {1125, &PARAMETERSET::PARMPNRBUSPENFACTOR},  {1129, &PARAMETERSET::PARMAUTOTIMECONSTANT},
    {1126, &PARAMETERSET::PARMAUTOTIMEFACTOR},
    {1091, &PARAMETERSET::PARMTARVOHBWGEN1},     {1092, &PARAMETERSET::PARMTARVOHBWGEN2},
    {1093, &PARAMETERSET::PARMTARVOHBWGEN3},     {1094, &PARAMETERSET::PARMTARVOHBWLINK1},
    {1095, &PARAMETERSET::PARMTARVOHBWLINK2},    {1096, &PARAMETERSET::PARMTARVOHBWLINK3},
    {1107, &PARAMETERSET::PARMTARVOHBWLINK4},    {1103, &PARAMETERSET::PARMTARVOHBOGEN1},
    {1104, &PARAMETERSET::PARMTARVOHBOGEN2},     {1108, &PARAMETERSET::PARMTARVOHBOGEN3},
    {1110, &PARAMETERSET::PARMTARVOHBOLINK1},    {1111, &PARAMETERSET::PARMTARVOHBOLINK2},
    {1112, &PARAMETERSET::PARMTARVOHBOLINK3},    {1113, &PARAMETERSET::PARMTARVOHBOLINK4},
    {1114, &PARAMETERSET::PARMTARVONHBGEN1},     {1115, &PARAMETERSET::PARMTARVONHBGEN2},
    {1116, &PARAMETERSET::PARMTARVONHBGEN3},     {1118, &PARAMETERSET::PARMTARVONHBLINK1},
    {1119, &PARAMETERSET::PARMTARVONHBLINK2},    {1120, &PARAMETERSET::PARMTARVONHBLINK3},
    {1121, &PARAMETERSET::PARMTARVONHBLINK4},
};

// One trip factor with its old text, if it is tested, and its replacement.
struct OldFactor {
  parmfile::Number PARAMETERSET::*value;
  const char* test;  // nullptr: not tested
  const char* current;
};

// Only the first factor of each purpose is tested, but all nine are replaced together. The texts
// are compared as characters, so 1.32 does not match 1.3200.
constexpr OldFactor kOldFactors[] = {
    {&PARAMETERSET::PARMTARVOHBWGEN1, "1.3200", "1.6400"}, {&PARAMETERSET::PARMTARVOHBWGEN2, nullptr, "1.4300"},
    {&PARAMETERSET::PARMTARVOHBWGEN3, nullptr, "1.5400"},  {&PARAMETERSET::PARMTARVOHBOGEN1, "1.7760", "6.5800"},
    {&PARAMETERSET::PARMTARVOHBOGEN2, nullptr, "5.6500"},  {&PARAMETERSET::PARMTARVOHBOGEN3, nullptr, "6.0400"},
    {&PARAMETERSET::PARMTARVONHBGEN1, "0.5400", "3.4500"}, {&PARAMETERSET::PARMTARVONHBGEN2, nullptr, "3.2600"},
    {&PARAMETERSET::PARMTARVONHBGEN3, nullptr, "3.6800"},
};

// A control's text as its parameter takes it: cut at the width, blank-filled.
std::string from_control(const platform::ui::Dialog& d, int control, std::size_t width) {
  return common::pad(d.text(control), width);
}

}  // namespace

// Drops commas only when the whole text is well grouped: "-1,234.5" becomes "-1234.5", while
// "1234,567" and "1,5" come back as typed. A text without commas keeps its outer blanks; a
// converted one is trimmed.
std::string number_text(std::string_view typed) {
  const std::string t = common::trim(typed);
  if (t.find(',') == std::string::npos) return std::string(typed);
  // Sign, 1-3 digits, then groups of a comma and 3 digits, then the decimals.
  std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  // A comma is known to be present from here on, so t is not empty and t[0] could be read.
  std::size_t lead = 0;
  while (i + lead < t.size() && std::isdigit(static_cast<unsigned char>(t[i + lead]))) ++lead;
  if (lead < 1 || lead > 3) return std::string(typed);
  i += lead;
  std::string plain = t.substr(0, i);
  while (i < t.size() && t[i] == ',') {
    // Keeps the three digit positions after the comma inside the text.
    if (i + 4 > t.size()) return std::string(typed);
    for (std::size_t k = 1; k <= 3; ++k)
      if (!std::isdigit(static_cast<unsigned char>(t[i + k]))) return std::string(typed);
    plain += t.substr(i + 1, 3);
    i += 4;
  }
  const std::string rest = t.substr(i);
  // After the last group only a decimal part may follow. "1,234567" leaves "567" and is returned
  // unchanged, as is a text with a comma among its decimals.
  if (rest.find(',') != std::string::npos || (!rest.empty() && rest[0] != '.')) return std::string(typed);
  return plain + rest;
}

// With a width of 8, "0.123456789" is held because only the decimals 789 are lost, while
// "123456789" is not, since the cut would leave 12345678.
bool field_holds(std::string_view typed, std::size_t width) {
  // A value beyond single precision would be read as no number and saved as
  // the default.
  const auto whole = common::read_f(common::trim(typed));
  if (whole && std::abs(*whole) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  // The length test comes first because substr throws when its start lies past the end.
  const std::string_view rest = typed.size() > width ? typed.substr(width) : std::string_view();
  const std::string tail = common::rtrim(rest);
  // Blanks beyond the width carry no value, so losing them is harmless.
  if (tail.empty()) return true;
  // Cutting may drop decimals, as rounding to the saved four would: the part
  // kept is a plain number with its decimal point, and only digits follow.
  const std::string kept = common::trim(typed.substr(0, width));
  // Scans the kept part for a sign in front, digits and one point. Any other character ends the
  // scan: the text is then held only if the whole was not a number.
  bool point = false;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const char c = kept[i];
    if (c == '.' && !point) point = true;
    else if (!(std::isdigit(static_cast<unsigned char>(c)) || (i == 0 && (c == '+' || c == '-'))))
      return !whole;  // a number cut inside its exponent is another number
  }
  // Without a point in the kept part, the cut falls among the whole digits and changes the size of
  // the number.
  if (!point) return false;
  // An exponent in the cut part would change the value too: at width 8, "0.123456E5" keeps
  // 0.123456 and loses E5, so it is refused.
  for (char c : tail)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Commas are removed before the width is measured, so they do not use up room. The full text is
// filed under the address of value, which must therefore be a string that stays in place until the
// save looks it up, as the members of e.parm do. Nothing here erases an entry, so one from an
// earlier gathering stays unless the map is cleared.
void take_number(PARMPADGLOBALS& e, std::string& value, std::string_view typed) {
  const std::string text = number_text(typed);
  value = common::pad(text, parmfile::kNumberWidth);
  if (!common::rtrim(std::string_view(text).substr(std::min(text.size(), parmfile::kNumberWidth))).empty())
    e.TYPEDOVERFULL[&value] = text;
}

// Asks only if all three tested factors still have their old texts; one that differs ends the
// check without a question. A yes changes e.parm alone, so SETMAINFIELDS has to run afterwards for
// the page to show the new values. It also overwrites the six untested factors, whatever they
// hold.
void CHECKOLDFACTORS(PARMPADGLOBALS& e) {
  for (const OldFactor& f : kOldFactors)
    if (f.test && common::trim(e.parm.*f.value) != f.test) return;
  e.QUESTIONTEXT =
      "This parameter file has person trip factors from an earlier version that are not compatible with the "
      "current version. Do you want to update this file to current defaults--HBW (1.64, 1.43 & 1.54 trips/JTW "
      "record), HBO (6.58, 5.65 & 6.04 trips/JTW record) and NHB (3.45, 3.26 & 3.68 trips/JTW record)?"
      "  *** Note that if you say \"yes\", you must still save the edits for this change to take effect. ***";
  if (!ask_question(e.QUESTIONTEXT, true)) return;
  // Left-aligned until the save rewrites them.
  for (const OldFactor& f : kOldFactors) e.parm.*f.value = common::pad(f.current, parmfile::kNumberWidth);
}

// Parameters are stored blank-filled to their widths; the trailing blanks are trimmed so that they
// do not appear in the controls as typed text.
void SETMAINFIELDS(PARMPADGLOBALS& e) {
  platform::ui::Dialog& d = *e.dialog;
  d.set_text(id::kRunTitle, common::rtrim(e.parm.PARMRUNTITLE));
  d.set_text(id::kSystemName, common::rtrim(e.parm.PARMSYSTEMNAME));
  d.set_text(id::kImportFile, common::rtrim(e.parm.PARMIMPORTTRIPFILENAME));
  d.set_checked(id::kProjectTripType, e.parm.PARMPROJECTTRIPTYPE != 0);
  for (const NumberField& f : kNumberFields) d.set_text(f.control, common::rtrim(e.parm.*f.value));
}

// The main page's fields and lists back into the set (not the file-set block).
void read_main_page(PARMPADGLOBALS& e) {
  const platform::ui::Dialog& d = *e.dialog;
  PARAMETERSET& p = e.parm;
  p.PARMRUNTITLE = from_control(d, id::kRunTitle, parmfile::kLongTextWidth);
  p.PARMSYSTEMNAME = from_control(d, id::kSystemName, parmfile::kLongTextWidth);
  p.PARMIMPORTTRIPFILENAME = from_control(d, id::kImportFile, parmfile::kLongTextWidth);
  // Numbers go through take_number rather than from_control, so that digits lost to the cut are
  // remembered for the save and not dropped silently.
  for (const NumberField& f : kNumberFields) take_number(e, p.*f.value, d.text(f.control));
  p.PARMGEOGRAPHYTYPE = from_control(d, id::kGeography, parmfile::kGeographyWidth);
  const int states[3] = {id::kState1, id::kState2, id::kState3};
  for (int k = 0; k < 3; ++k)
    p.PARMSTATECODE[static_cast<std::size_t>(k)] = from_control(d, states[k], parmfile::kStateWidth);
  p.PARMMPOCODE = from_control(d, id::kMpo, parmfile::kMpoWidth);
  p.PARMOPMODE = from_control(d, id::kOpMode, parmfile::kOpModeWidth);
  // These three keep at most the first kCodeWidth characters of the list entry, its code, rather
  // than the description after it.
  p.PARMGROUPCALIBTYPE = from_control(d, id::kGroupCalib, parmfile::kCodeWidth);
  p.PARMCTPPCALIBTYPE = from_control(d, id::kCtppCalib, parmfile::kCodeWidth);
  p.PARMWALKCONTYPE = from_control(d, id::kWalkCon, parmfile::kCodeWidth);
  // Any nonzero value shows as checked but reads back as 1, so a stored 2 would become 1 here.
  p.PARMPROJECTTRIPTYPE = d.checked(id::kProjectTripType) ? 1 : 0;
}

}  // namespace parmpad
