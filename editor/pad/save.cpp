// "Save and Exit" and "Exit Without Saving": gathering every page back into
// the parameter set, the change check against the hold copy, and the save
// that replaces the parameter file whole.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "common/fortran_format.h"
#include "common/service_day.h"
#include "common/text.h"
#include "editor/pad/editor.h"
#include "common/parmfile/key_table.h"
#include "common/parmfile/rvalidate.h"
#include "common/parmfile/validation.h"
#include "platform/files.h"
#include "platform/staged_file.h"
#include "resources/parm_editor.h"

namespace parmpad {

namespace ui = platform::ui;
using parmfile::PARAMETERSET;

namespace {

// Letters a-z of a text upper-cased.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The entry of `table` whose first `n` characters equal those of `text`
// (upper-cased first when `fold`), or nullptr.
const std::string* matching_entry(const std::vector<std::string>& table, const std::string& text, std::size_t n,
                                  bool fold) {
  const std::string code = fold ? upper(common::pad(text, n)) : common::pad(text, n);
  for (const std::string& row : table)
    if (row.compare(0, n, code) == 0) return &row;
  return nullptr;
}

// The list selections as whole entries of their lists, or their fallbacks;
// only the leading code of what the box shows counts.
void match_list_selections(PARAMETERSET& p) {
  const std::string* g = matching_entry(parmfile::OPTIONALGEOGRAPHYTYPES(), p.PARMGEOGRAPHYTYPE, 2, true);
  p.PARMGEOGRAPHYTYPE = g ? *g : common::pad("TZ", parmfile::kGeographyWidth);
  for (std::string& state : p.PARMSTATECODE) {
    const std::string* s = matching_entry(parmfile::OPTIONALSTATECODES(), state, 2, true);
    state = s ? *s : common::pad("    00", parmfile::kStateWidth);
  }
  const std::string* m = matching_entry(parmfile::OPTIONALMPOCODES(), p.PARMMPOCODE, 4, false);
  p.PARMMPOCODE = m ? *m : parmfile::blanks(parmfile::kMpoWidth);
  // No control shows the district name: the project's own stays, so its
  // district files keep their names; only a blank one takes the usual name.
  if (common::rtrim(p.PARMDISTRICTNAME).empty()) p.PARMDISTRICTNAME = common::pad("District", parmfile::kLongTextWidth);
}

// Entries in use whose service day the path builder could not take.
std::vector<int> file_sets_without_a_day(const PARAMETERSET& p) {
  std::vector<int> entries;
  for (int n = 1; n <= parmfile::kFeedEntries; ++n) {
    const auto k = static_cast<std::size_t>(n - 1);
    if (!common::file_set_ready(p.PARMGTFFILEDATAPREFIX[k], p.PARMGTFCALENDARDAY[k])) entries.push_back(n);
  }
  return entries;
}

void warn_about_service_days(PARMPADGLOBALS& e) {
  const std::vector<int> entries = file_sets_without_a_day(e.parm);
  if (entries.empty()) return;
  std::string names;
  for (int n : entries) {
    const std::string name = common::file_set_entry_name(n);
    WRITEMESSAGE(e, "No valid Schedule Day: " + name);
    names += (names.empty() ? "" : "; ") + name;
  }
  ui::backend().message_box("Warning",
                            "These GTFS file sets have no valid Schedule Day, and the path step will not run them "
                            "until one is chosen: " + names + ".",
                            ui::Icon::Warning, ui::Buttons::Ok);
}

// A save that fails leaves the editor open with every edit, so the planner
// can mend the cause (a read-only file or folder, a full disk) and save again.
void cannot_write(const std::string& name, const std::string& what, int error) {
  ui::backend().message_box("Error",
                            "ERROR -- TARVO Control file: " + name + what + " (" + std::strerror(error) +
                                "). The edits are kept: mend the cause and save again.",
                            ui::Icon::Error, ui::Buttons::Ok);
}

// Replaces the file whole: a new file beside it, with the old one's
// permission bits, on disk before it is renamed over the old one. A name that
// is a symbolic link is written through to its target. Ends the program when
// the file is in place; otherwise says why and returns.
void write_parameter_file(PARMPADGLOBALS& e, const std::vector<std::string>& lines) {
  const std::string name = common::rtrim(e.PARMFILENAME);
  const std::string target = platform::write_target(name);
  // A rename would replace even a read-only file, so that is tested first.
  errno = 0;
  if (!platform::file_writable(target))
    return cannot_write(name, " cannot be opened for writing", errno ? errno : EACCES);
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  platform::StagedFile out;
  errno = 0;
  if (!out.open(target)) return cannot_write(name, " cannot be opened for writing", errno ? errno : EACCES);
  if (existed) {
    // The owner as before where the system lets us (a planner's own file
    // already has it); the mode after it, as a change of owner clears the
    // set-id bits.
    [[maybe_unused]] const int owned = ::fchown(::fileno(out.get()), old.st_uid, old.st_gid);
    out.set_mode(old.st_mode);
  }
  bool written = true;
  errno = 0;
  for (const std::string& line : lines) written = out.write_line(line) && written;
  if (!written || !out.commit_durably()) {
    const int error = errno ? errno : EIO;
    out.discard();
    return cannot_write(name, " could not be written completely and was left as it was", error);
  }
  e.parm_lock.close();
  throw EditorEnd{0};
}

// A number typed with a comma that is not a thousands separator would be
// read as no number and saved as the default, and one its field cannot hold
// (more digits than its 10 characters, beyond single precision) as the
// default or as its first 10 characters; each is named instead.
bool numbers_readable(PARMPADGLOBALS& e) {
  for (const parmfile::ValidationRule& rule : parmfile::validation_rules()) {
    const std::string* text = parmfile::numeric_text(e.parm, rule.key);
    if (!text) continue;
    const auto typed = e.TYPEDOVERFULL.find(text);
    const std::string shown = common::trim(typed != e.TYPEDOVERFULL.end() ? typed->second : *text);
    std::string why;
    if (text->find(',') != std::string::npos)
      why = " is not a number. Write it with digits and a decimal point only (36000 or 36000.5) and save again.";
    else if (!field_holds(typed != e.TYPEDOVERFULL.end() ? typed->second : *text, parmfile::kNumberWidth))
      why = " does not fit its field of " + std::to_string(parmfile::kNumberWidth) +
            " characters. Type a value from " + common::trim(parmfile::format_parameter_number(rule.minimum)) +
            " to " + common::trim(parmfile::format_parameter_number(rule.maximum)) + " and save again.";
    if (why.empty()) continue;
    ui::backend().message_box("Error", "ERROR -- " + std::string(rule.key) + " = \"" + shown + "\"" + why,
                              ui::Icon::Error, ui::Buttons::Ok);
    return false;
  }
  return true;
}

// Keeps a routine from starting inside another: the message list handles
// waiting window messages, which may hold a click on either button.
struct Busy {
  PARMPADGLOBALS& e;
  explicit Busy(PARMPADGLOBALS& g) : e(g) { e.BUSY = true; }
  ~Busy() { e.BUSY = false; }
};

// The save proper, or with SAVEFLAG at 0 only the gathering.
void save_or_gather(PARMPADGLOBALS& e) {
  if (e.SAVEFLAG != 0) WRITEMESSAGE(e, "Saving Control File: " + cut(e.PARMFILENAME, 70));
  gather(e);
  if (e.SAVEFLAG == 0) return;
  if (!numbers_readable(e)) return;
  warn_about_service_days(e);
  parmfile::validate_parameter_set(e.parm);
  write_parameter_file(e, parameter_file_lines(e.parm));
}

}  // namespace

void gather(PARMPADGLOBALS& e) {
  e.TYPEDOVERFULL.clear();
  read_main_page(e);
  match_list_selections(e.parm);
  e.parm.PARMSUBURBCBDFLAG = 0;  // no control shows it
  GETGTFDLG(e);
  read_settings_dialogs(e);
  // The first page's identifier positions, whichever page is shown.
  for (std::size_t n = 0; n < 12; ++n) {
    PREPARECOLUMNDATA(e.parm.PARMROUTEIDCOLUMNSBEG[n], e.parm.PARMROUTEIDCOLUMNSEND[n]);
    PREPARECOLUMNDATA(e.parm.PARMTRIPIDCOLUMNSBEG[n], e.parm.PARMTRIPIDCOLUMNSEND[n]);
    PREPARECOLUMNDATA(e.parm.PARMSTOPIDCOLUMNSBEG[n], e.parm.PARMSTOPIDCOLUMNSEND[n]);
  }
  GETGTFDATES(e);
}

void RUNIT(PARMPADGLOBALS& e) {
  if (e.BUSY) return;
  Busy busy(e);
  save_or_gather(e);
}

void STOREHOLDPARM(PARMPADGLOBALS& e) { e.HOLDPARM = e.parm; }

void COMPAREPARM2HOLD(PARMPADGLOBALS& e) {
  PARAMETERSET& p = e.parm;
  PARAMETERSET& h = e.HOLDPARM;
  int code = 0;
  auto text = [&](const std::string& a, const std::string& b, int c) {
    if (a != b) code = c;
  };
  auto flag = [&](int a, int b, int c) {
    if (a != b) code = c;
  };
  // "  1" as read and "1  " as a page gives it back are the same position.
  auto position = [&](const std::string& a, const std::string& b, int c) {
    if (common::trim(a) != common::trim(b)) code = c;
  };
  text(p.PARMRUNTITLE, h.PARMRUNTITLE, 1);
  text(p.PARMGEOGRAPHYTYPE, h.PARMGEOGRAPHYTYPE, 2);
  text(p.PARMSYSTEMNAME, h.PARMSYSTEMNAME, 3);
  text(p.PARMDISTRICTNAME, h.PARMDISTRICTNAME, 4);
  // The states are held but not compared.
  text(p.PARMMPOCODE, h.PARMMPOCODE, 7);
  flag(p.PARMSUBURBCBDFLAG, h.PARMSUBURBCBDFLAG, 8);
  for (std::size_t n = 0; n < static_cast<std::size_t>(parmfile::kFeedEntries); ++n) {
    text(p.PARMGTFFILEDATAPREFIX[n], h.PARMGTFFILEDATAPREFIX[n], 9);
    text(p.PARMGTFFILEDATASUFFIX[n], h.PARMGTFFILEDATASUFFIX[n], 10);
    position(p.PARMROUTEIDCOLUMNSBEG[n], h.PARMROUTEIDCOLUMNSBEG[n], 11);
    position(p.PARMROUTEIDCOLUMNSEND[n], h.PARMROUTEIDCOLUMNSEND[n], 12);
    position(p.PARMTRIPIDCOLUMNSBEG[n], h.PARMTRIPIDCOLUMNSBEG[n], 13);
    position(p.PARMTRIPIDCOLUMNSEND[n], h.PARMTRIPIDCOLUMNSEND[n], 14);
    position(p.PARMSTOPIDCOLUMNSBEG[n], h.PARMSTOPIDCOLUMNSBEG[n], 15);
    position(p.PARMSTOPIDCOLUMNSEND[n], h.PARMSTOPIDCOLUMNSEND[n], 16);
    text(p.PARMGTFCALENDARDAY[n], h.PARMGTFCALENDARDAY[n], 17);
  }
  text(p.PARMCOMPARISONFILECONTROL, h.PARMCOMPARISONFILECONTROL, 18);
  text(p.PARMTARVOHBOHBW1, h.PARMTARVOHBOHBW1, 19);
  text(p.PARMTARVONHBHB1, h.PARMTARVONHBHB1, 20);
  text(p.PARMTARVOHBOHBW2, h.PARMTARVOHBOHBW2, 19);
  text(p.PARMTARVONHBHB2, h.PARMTARVONHBHB2, 20);
  text(p.PARMTARVOHBOHBW3, h.PARMTARVOHBOHBW3, 19);
  text(p.PARMTARVONHBHB3, h.PARMTARVONHBHB3, 20);
  text(p.PARMFGFACTOR, h.PARMFGFACTOR, 21);
  text(p.PARMHBWTOTRATIO, h.PARMHBWTOTRATIO, 22);
  text(p.PARMUNLLNKRATIO, h.PARMUNLLNKRATIO, 23);
  text(p.PARMXFRBALANCE, h.PARMXFRBALANCE, 24);
  text(p.PARMPNRPENALTY, h.PARMPNRPENALTY, 25);
  text(p.PARMFGTYPE0FACTOR, h.PARMFGTYPE0FACTOR, 26);
  text(p.PARMFGOTHERFACTOR, h.PARMFGOTHERFACTOR, 27);
  text(p.PARMAUTOTIMEFACTOR, h.PARMAUTOTIMEFACTOR, 28);
  text(p.PARMAUTOTIMECONSTANT, h.PARMAUTOTIMECONSTANT, 29);
  text(p.PARMPNRDENSITYFACTOR, h.PARMPNRDENSITYFACTOR, 30);
  text(p.PARMPNRBUSPENFACTOR, h.PARMPNRBUSPENFACTOR, 31);
  text(p.PARMWALKPENFACTOR, h.PARMWALKPENFACTOR, 32);
  text(p.PARMKNRUSEFACTOR, h.PARMKNRUSEFACTOR, 33);
  text(p.PARMGROUPCALIBTYPE, h.PARMGROUPCALIBTYPE, 34);
  text(p.PARMCTPPCALIBTYPE, h.PARMCTPPCALIBTYPE, 35);
  text(p.PARMWALKCONTYPE, h.PARMWALKCONTYPE, 36);
  text(p.PARMTARVOHBWGEN1, h.PARMTARVOHBWGEN1, 37);
  text(p.PARMTARVOHBOGEN1, h.PARMTARVOHBOGEN1, 38);
  text(p.PARMTARVONHBGEN1, h.PARMTARVONHBGEN1, 39);
  text(p.PARMTARVOHBWGEN2, h.PARMTARVOHBWGEN2, 37);
  text(p.PARMTARVOHBOGEN2, h.PARMTARVOHBOGEN2, 38);
  text(p.PARMTARVONHBGEN2, h.PARMTARVONHBGEN2, 39);
  text(p.PARMTARVOHBWGEN3, h.PARMTARVOHBWGEN3, 37);
  text(p.PARMTARVOHBOGEN3, h.PARMTARVOHBOGEN3, 38);
  text(p.PARMTARVONHBGEN3, h.PARMTARVONHBGEN3, 39);
  text(p.PARMTARVOHBWLINK1, h.PARMTARVOHBWLINK1, 40);
  text(p.PARMTARVOHBOLINK1, h.PARMTARVOHBOLINK1, 41);
  text(p.PARMTARVONHBLINK1, h.PARMTARVONHBLINK1, 42);
  text(p.PARMTARVOHBWLINK2, h.PARMTARVOHBWLINK2, 40);
  text(p.PARMTARVOHBOLINK2, h.PARMTARVOHBOLINK2, 41);
  text(p.PARMTARVONHBLINK2, h.PARMTARVONHBLINK2, 42);
  text(p.PARMTARVOHBWLINK3, h.PARMTARVOHBWLINK3, 40);
  text(p.PARMTARVOHBOLINK3, h.PARMTARVOHBOLINK3, 41);
  text(p.PARMTARVONHBLINK3, h.PARMTARVONHBLINK3, 42);
  text(p.PARMTARVOHBWLINK4, h.PARMTARVOHBWLINK4, 40);
  text(p.PARMTARVOHBOLINK4, h.PARMTARVOHBOLINK4, 41);
  text(p.PARMTARVONHBLINK4, h.PARMTARVONHBLINK4, 42);
  text(p.PARMOPMODE, h.PARMOPMODE, 43);
  flag(p.PARMPROJECTTRIPTYPE, h.PARMPROJECTTRIPTYPE, 44);
  text(p.PARMIMPORTTRIPFILENAME, h.PARMIMPORTTRIPFILENAME, 45);
  flag(p.PARM251FGRULE, h.PARM251FGRULE, 46);
  flag(p.PARM251FGPATHTYPE, h.PARM251FGPATHTYPE, 47);
  flag(p.PARM251STRICTFREQ, h.PARM251STRICTFREQ, 106);
  flag(p.PARM251AUTOTIMEPNRRULE, h.PARM251AUTOTIMEPNRRULE, 48);
  flag(p.PARM251FUTUREAUTOPNRRULE, h.PARM251FUTUREAUTOPNRRULE, 49);
  flag(p.PARM251SHORTPNRAUTORULE, h.PARM251SHORTPNRAUTORULE, 50);
  flag(p.PARM251IGNORPCONSTANTSPNR, h.PARM251IGNORPCONSTANTSPNR, 51);
  for (std::size_t i = 0; i < p.PARM251PNRDENSITY.size(); ++i)
    for (std::size_t j = 0; j < 2; ++j) text(p.PARM251PNRDENSITY[i][j], h.PARM251PNRDENSITY[i][j], 52);
  text(p.PARM251PNRMAXDEN, h.PARM251PNRMAXDEN, 53);
  text(p.PARM251PNRMAXSHR, h.PARM251PNRMAXSHR, 54);
  text(p.PARM251PNRCIRCMATTERS, h.PARM251PNRCIRCMATTERS, 55);
  text(p.PARM251PNRBACKMATTERS, h.PARM251PNRBACKMATTERS, 56);
  text(p.PARM251CIRCUITYTHRESHOLD, h.PARM251CIRCUITYTHRESHOLD, 57);
  text(p.PARM251CIRCUITYMINIMUM, h.PARM251CIRCUITYMINIMUM, 58);
  text(p.PARM251CIRCUITYTTFACTOR, h.PARM251CIRCUITYTTFACTOR, 59);
  for (std::size_t i = 0; i < p.PARM251PNRSHORTIVTT.size(); ++i)
    for (std::size_t j = 0; j < 2; ++j) text(p.PARM251PNRSHORTIVTT[i][j], h.PARM251PNRSHORTIVTT[i][j], 60);
  text(p.PARM251CAPSUMTRNCONST, h.PARM251CAPSUMTRNCONST, 61);
  // The calibration settings, 62 to 105, in the order of their dialog.
  int next = 62;
  for (const SettingField& f : calib_fields()) {
    text(f.value(p), f.value(h), next);
    ++next;
  }
  e.MESSAGECODE = code;
}

void RUNCANCEL(PARMPADGLOBALS& e) {
  if (e.BUSY) return;
  Busy busy(e);
  e.SAVEFLAG = 0;
  save_or_gather(e);
  e.SAVEFLAG = 1;
  COMPAREPARM2HOLD(e);
  if (e.MESSAGECODE > 0) {
    e.QUESTIONTEXT =
        "Message code " + common::format_i(e.MESSAGECODE, 3) +
        ": Some parameters have changed from the original file. Are you sure you want to exit without saving the "
        "parameter file? Answer \"No\" to return to the main parameter screen. From there, additional changes can "
        "be made and the revised parameters can be saved. Answer \"Yes\" to exit and lose the coded changes to the "
        "parameter file.";
    if (!ask_question(e.QUESTIONTEXT, true)) return;
  }
  throw EditorEnd{0};
}

}  // namespace parmpad
