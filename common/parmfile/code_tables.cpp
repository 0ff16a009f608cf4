/*
 * Holds the choice lists for coded parameters, with entries such as "TR (Tracts)" brought to a
 * fixed width, and finds the entry for a typed code. Each table is built on the first call of its
 * function and kept for the rest of the run, so the references handed out stay valid. look_up_code
 * works on whichever table it is given, comparing only the leading code_length characters of an
 * entry.
 */
#include "common/parmfile/code_tables.h"

#include "common/parmfile/parameter_set.h"
#include "common/parmfile/text_fields.h"
#include "common/text.h"

namespace parmfile {

namespace {

std::vector<std::string> padded(std::initializer_list<const char*> texts, std::size_t width) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const char* t : texts) out.push_back(fit(t, width));
  return out;
}

}  // namespace

const std::vector<std::string>& OPTIONALGEOGRAPHYTYPES() {
  static const std::vector<std::string> table =
      padded({"TZ (CTPP Zones)", "TR (Tracts)", "BG (Block Grps)", "AC (ACS 2010)", "A2 (ACS 2016)"},
             kGeographyWidth);
  return table;
}

const std::vector<std::string>& OPTIONALOPMODES() {
  static const std::vector<std::string> table = padded(
      {"1 (Synthetic)", "2 (Special Markets)", "3 (Incremental)", "4 (Type 2 Spec Mkt)"},
      kOpModeWidth);
  return table;
}

// Entries run in order of the letters, not the numbers: AK (02) stands before AL (01), so a
// position in the table is not the state number.
const std::vector<std::string>& OPTIONALSTATECODES() {
  static const std::vector<std::string> table = padded(
      {"AK (02-Alaska)",        "AL (01-Alabama)",        "AR (05-Arkansas)",
       "AZ (04-Arizona)",       "CA (06-California)",     "CO (08-Colorado)",
       "CT (09-Connecticut)",   "DC (11-District of Columbia)",
       "DE (10-Delaware)",      "FL (12-Florida)",        "GA (13-Georgia)",
       "HI (15-Hawaii)",        "IA (19-Iowa)",           "ID (16-Idaho)",
       "IL (17-Illinois)",      "IN (18-Indiana)",        "KS (20-Kansas)",
       "KY (21-Kentucky)",      "LA (22-Louisiana)",      "MA (25-Massachusetts)",
       "MD (24-Maryland)",      "ME (23-Maine)",          "MI (26-Michigan)",
       "MN (27-Minnesota)",     "MO (29-Missouri)",       "MS (28-Mississippi)",
       "MT (30-Montana)",       "NC (37-North Carolina)", "ND (38-North Dakota)",
       "NE (31-Nebraska)",      "NH (33-New Hampshire)",  "NJ (34-New Jersey)",
       "NM (35-New Mexico)",    "NV (32-Nevada)",         "NY (36-New York)",
       "OH (39-Ohio)",          "OK (40-Oklahoma)",       "OR (41-Oregon)",
       "PA (42-Pennsylvania)",  "RI (44-Rhode Island)",   "SC (45-South Carolina)",
       "SD (46-South Dakota)",  "TN (47-Tennessee)",      "TX (48-Texas)",
       "UT (49-Utah)",          "VA (51-Virginia)",       "VT (50-Vermont)",
       "WA (53-Washington)",    "WI (55-Wisconsin)",      "WV (54-West Virginia)",
       "WY (56-Wyoming)"},
      kStateWidth);
  return table;
}

const std::vector<std::string>& OPTIONALCOLCODES() {
  // The lambda runs once, when the table is initialised. Column j ends up at index j - 1.
  static const std::vector<std::string> table = [] {
    std::vector<std::string> t;
    t.reserve(999);
    for (int j = 1; j <= 999; ++j) t.push_back(fit(std::to_string(j), kColumnWidth));
    return t;
  }();
  return table;
}

// code_length must suit the table: with 2, "tr" finds "TR (Tracts)", while 4 would compare against
// "TR (" and find nothing.
std::string look_up_code(const std::vector<std::string>& table, std::size_t code_length,
                         std::size_t width, std::string_view value) {
  // Letter case does not count: a code typed "tr" is the tract entry, not
  // an undefined one that the editor would save as another code.
  const std::string_view wanted = trim_right(value);
  for (const std::string& entry : table) {
    // Trimming the cut-out code lets codes of different lengths share one table, as the column
    // numbers 7 and 123 do with a code_length of 3.
    const std::string_view code = trim_right(std::string_view(entry).substr(0, code_length));
    if (common::equal_ignoring_case(code, wanted)) return entry;
  }
  // A value without a match, a blank one included, gives this text at the caller's width, so the
  // result is never an empty string to test for.
  return fit(kNotDefined, width);
}

}  // namespace parmfile
