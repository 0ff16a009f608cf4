// The last line of a program's log, and the year-definition file.
#include <fstream>

#include "common/fields.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvomenu {

// Returns the last line of FILENAME in its first 80 columns. Every line read overwrites the
// result, so the loop's final pass decides it. A missing, unopenable or empty log leaves the
// starting text "No file found". When FILENAME2 is not blank, the same pass also writes a
// left-aligned copy of the log.
std::string LOGSTATUS(std::string_view FILENAME, std::string_view FILENAME2) {
  std::string result = common::pad("No file found", 80);
  const std::string log = common::trim(FILENAME);
  if (!file_present(log)) return result;
  std::ifstream in(platform::find_input(log), std::ios::binary);
  if (!in) return result;
  std::ofstream copy;
  const std::string copy_name = common::trim(FILENAME2);
  // Opened only once the log itself is open, so a missing log leaves an earlier copy as it was
  // instead of emptying it.
  if (!copy_name.empty()) copy.open(platform::native_path(copy_name), std::ios::binary | std::ios::trunc);
  std::string line;
  while (platform::read_line(in, line)) {
    const std::string buffer = common::pad(line, 1000);
    if (copy.is_open()) {
      // Left-aligned: trailing blanks dropped, leading blanks moved behind the text.
      const std::string body = common::rtrim(buffer);
      const std::size_t lead = body.find_first_not_of(' ');
      // The line keeps its length after the trim: two blanks and "ab" become "ab" and two blanks.
      // An all-blank line is already empty here and has no lead to move.
      const std::string aligned = lead == std::string::npos ? body : body.substr(lead) + std::string(lead, ' ');
      copy << aligned << '\n';
    }
    result = buffer.substr(0, 80);
  }
  return result;
}

// Position i names YRDEFVAR[i] both when the file is read and when step_define_years writes it,
// and the dialog code there uses the same positions as fixed numbers. Reordering the names would
// attach values to the wrong settings. Names must be upper case without blanks, since keys are
// normalised that way before the comparison.
const std::array<const char*, kYearDefs> DLGFIELDNAME = {
    "YRTAZ",     "YR00POP",     "YR00EMPLOY", "YR00CLONE",  "YRFRPOP1",  "YRFREMPLOY1", "YRFRCLONE1",
    "YRFRPOP2",  "YRFREMPLOY2", "YRFRCLONE2", "YRFRPOP3",   "YRFREMPLOY3", "YRFRCLONE3", "YRFRPOP4",
    "YRFREMPLOY4", "YRFRCLONE4", "YR00YEAR",  "YRFRYEAR1",  "YRFRYEAR2", "YRFRYEAR3",   "YRFRYEAR4",
    "YRZONE",    "YRDIST",      "YRRIDERS",   "YRRIDERS2",  "YRSKIPSMOOTH",
};

// On entry answer 6 permits the question about creating a missing file; another value makes a
// missing file count as refused. On return 6 means go on and 7 means stop. The values are cleared
// first, so a missing file or an absent key leaves empty strings.
void READYRDEFVAR(TARVOMENUGLOBALS& m, int& answer) {
  const int asked = answer;
  answer = 6;
  for (auto& v : m.YRDEFVAR) v.clear();
  const std::string path = common::trim(m.YEARDEFFILENAME);
  std::ifstream in;
  if (file_present(path)) in.open(platform::find_input(path));
  if (!in.is_open()) {
    if (asked == 6) {
      const std::string question = cut("Year Definition File  " + path + " Not Found, OK to create?", kMessageLength);
      answer = ask_yes_no(question) ? 6 : 7;
    } else {
      answer = 7;
    }
    return;
  }
  std::string raw;
  while (platform::read_line(in, raw)) {
    const std::string line = cut(raw, 100);
    if (line.empty() || line[0] == '!' || line[0] == '*') continue;
    const std::size_t eq = line.find('=');
    // A line without "=" or with nothing before it is skipped. Only the first "=" splits, so a
    // value may hold further ones.
    if (eq == std::string::npos || eq == 0) continue;
    const std::string key = cut(common::NOBLANK(common::UPPER(line.substr(0, eq))), 50);
    std::string value = cut(common::rtrim(line.substr(eq + 1)), 50);
    if (key == "YRRIDERS2") {
      const auto riders = common::field_integer(1, cut(value, 10));
      if (riders && *riders != 0) {
        if (!m.NOTICESHOWN) {
          warning_box("Notice!",
                      std::string("Your TARVO application appears to use parameters from an earlier version of TARVO "
                                  "where ") +
                          "estimates of linked HBW trips were entered in the Define Forecast Year Step. Please note in "
                          "this version of TARVO, " +
                          "HBW linked trip targets are now only entered in the parameter file. " +
                          "Please double check to ensure the HBW linked trip targets are properly represented in "
                          "the parameter file");
          m.NOTICESHOWN = true;
        }
        // Done for every nonzero integer, even when the notice was shown earlier, so the old
        // target never reaches YRDEFVAR.
        value = "0";
      }
    }
    // An unknown key matches nothing and is dropped; for a repeated key the last line wins.
    for (int i = 0; i < kYearDefs; ++i)
      if (key == DLGFIELDNAME[i]) {
        m.YRDEFVAR[i] = cut(value, 20);
        break;
      }
  }
}

}  // namespace tarvomenu
