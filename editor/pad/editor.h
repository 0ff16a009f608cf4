// PARMPAD, the project parameter-file editor: its state and routines. The
// program is one thread: start-up fills the pages from the parameter file,
// then the main window's loop runs the push-button routines.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/parmfile/parmfile.h"
#include "platform/ui.h"

namespace parmpad {

inline constexpr std::size_t kMessageLength = 120;

// The first n characters of a text (all of it when shorter).
inline std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }
inline constexpr int kFileSets = 20;
inline constexpr int kLastPageStart = 49;

// Thrown to end the program from inside a routine; caught by run_editor().
struct EditorEnd {
  int exit_code = 0;
};

struct PARMPADGLOBALS {
  parmfile::PARAMETERSET parm;
  parmfile::PARAMETERSET HOLDPARM;
  parmfile::ParmFileLock parm_lock;  // held from the read until the save rewrites the file

  platform::ui::Dialog* dialog = nullptr;     // main page, 101
  platform::ui::Dialog* dialog108 = nullptr;  // park-and-ride settings
  platform::ui::Dialog* dialog109 = nullptr;  // calibration settings
  std::unique_ptr<platform::ui::Dialog> owned101, owned108, owned109;

  std::string EDITORTITLE = "TARVO Control File Editor";
  std::string PARMFILENAME;  // blanks already restored
  std::string LOGDIRECTORY;
  std::string TEXTMESSAGE;
  std::string QUESTIONTEXT;
  int MESSAGECOUNT = 0;
  int GTFPAGESTART = 1;
  std::array<std::string, kFileSets> GTFSETLABEL;
  int SAVEFLAG = 0;
  int MESSAGECODE = 0;  // the last change the change check found, 0 for none
  bool BUSY = false;    // a save or exit routine is running
  // Number texts typed longer than their field, as typed, by the parameter
  // they were cut into (filled by the gathering, checked by the save).
  std::map<const std::string*, std::string> TYPEDOVERFULL;
  std::FILE* log = nullptr;

  PARMPADGLOBALS() = default;
  PARMPADGLOBALS(const PARMPADGLOBALS&) = delete;
  PARMPADGLOBALS& operator=(const PARMPADGLOBALS&) = delete;
  ~PARMPADGLOBALS();
};

// --- start-up and the message list ---
// The whole program: returns its exit status.
int run_editor(int argc, char** argv);
// Everything before the window is shown: the log lock, the main page and its
// lists, the parameter file read and shown, the settings dialogs filled.
// Returns -1 when the editor is to go on, else the exit status to end with.
int start_up(PARMPADGLOBALS& e, const std::string& arg1);
// Opens "parmpad.log" in LOGDIRECTORY exclusively; false when another editor holds it.
bool open_editor_log(PARMPADGLOBALS& e);
void WRITEMESSAGE(PARMPADGLOBALS& e);
void WRITEMESSAGE(PARMPADGLOBALS& e, std::string_view text);
// Binds the main page's buttons, as the start-up does.
void connect_main_window(PARMPADGLOBALS& e);
bool ask_question(std::string_view text, bool default_no);

// --- main page choice lists ---
const std::vector<std::string>& OPTIONALGROUPCALIBTYPES();
const std::vector<std::string>& OPTIONALCTPPCALIBTYPES();
const std::vector<std::string>& OPTIONALWALKCONTYPES();
// The row whose first two characters equal `code` exactly, else row 1.
const std::string& calibration_row(const std::vector<std::string>& table, std::string_view code);
// Fills every list of the main page (the identifier-position lists included).
void fill_lists(PARMPADGLOBALS& e);
void set_list_texts(PARMPADGLOBALS& e);

// --- main page fields ---
void CHECKOLDFACTORS(PARMPADGLOBALS& e);
void SETMAINFIELDS(PARMPADGLOBALS& e);

// --- GTFS file-set pages ---
void set_file_set_labels(PARMPADGLOBALS& e);
void PREPARECOLUMNDATA(std::string& begin, std::string& end);
// Normalises the identifier positions of every page's existing entries.
void prepare_existing_columns(parmfile::PARAMETERSET& p);
void SETGTFDLG(PARMPADGLOBALS& e);
void GETGTFDLG(PARMPADGLOBALS& e);
void SETGTFDATES(PARMPADGLOBALS& e);
void GETGTFDATES(PARMPADGLOBALS& e);
void RUNLEFT(PARMPADGLOBALS& e);
void RUNRIGHT(PARMPADGLOBALS& e);

// --- advanced settings dialogs ---
void init_settings_dialogs(PARMPADGLOBALS& e);
void fill_settings_dialogs(PARMPADGLOBALS& e);
void RUNMORESETTINGS(PARMPADGLOBALS& e);
void RUNMORESETTINGS2(PARMPADGLOBALS& e);
void LOADDEFAULTMORESETTINGS(PARMPADGLOBALS& e);
void LOADDEFAULTMORESETTINGS2(PARMPADGLOBALS& e);

// --- import file ---
void OPENIMPORT(PARMPADGLOBALS& e);

// --- reading the pages back, saving and leaving ---
// A number field's text as typed, without the commas of thousands
// separators ("36,000" is 36000); a text with other commas keeps them.
std::string number_text(std::string_view typed);
// Whether a number typed as `typed` is held by its field of `width`
// characters and single precision: cutting it may drop decimals only, and
// its value must lie within the single-precision range. A text that is no
// number is held (the save names it otherwise, or it takes its default).
bool field_holds(std::string_view typed, std::size_t width);
// The number text of a control into its parameter, cut to the field; an
// overfull text is noted for the save.
void take_number(PARMPADGLOBALS& e, std::string& value, std::string_view typed);
// Every control of the main page (the visible file-set page included) and of
// both settings dialogs back into the parameter set, the list selections as
// whole entries of their lists; nothing validated.
void gather(PARMPADGLOBALS& e);
void read_main_page(PARMPADGLOBALS& e);       // fields and lists as typed, not the file-set block
void read_settings_dialogs(PARMPADGLOBALS& e);
// "Save and Exit": gathers, warns about file sets without a valid service
// day, validates and replaces the parameter file, then ends the program
// (EditorEnd). A number it cannot read or a file it cannot write is named in a
// box and the editor stays open. With SAVEFLAG at 0 it only gathers.
void RUNIT(PARMPADGLOBALS& e);
// "Exit Without Saving": gathers, runs the change check and asks before
// changes are lost; returns when the planner answers No.
void RUNCANCEL(PARMPADGLOBALS& e);
void STOREHOLDPARM(PARMPADGLOBALS& e);
// Sets MESSAGECODE to the code of the last parameter, in the check's order,
// that differs from the hold copy, or 0.
void COMPAREPARM2HOLD(PARMPADGLOBALS& e);

// --- the parameter file as the save writes it ---
inline constexpr int kParameterFileLines = 679;
// One line, without its line end: the key and the value, each without
// trailing blanks, joined by "=".
std::string WRITEPARM(std::string_view key, std::string_view value);
std::string flag_text(int value);
// The whole file from a validated parameter set, in its fixed key order.
std::vector<std::string> parameter_file_lines(const parmfile::PARAMETERSET& p);

// One numeric field of the settings dialogs: where it lives in the set, its
// control and the Version 2.51/2.52 default with its range on save.
struct SettingField {
  int control;
  std::string& (*value)(parmfile::PARAMETERSET&);
  float default_value, minimum, maximum;
};
const std::vector<SettingField>& pnr_fields();    // the 28 of the park-and-ride dialog
const std::vector<SettingField>& calib_fields();  // the 44 of the calibration dialog

}  // namespace parmpad
