// The batch program shell: start-up, the single-instance log lock, automatic
// run, Cancel, and the numbered message list and log that every batch
// program reports through.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace common {

// When a program ends after its run routine returns.
enum class EndRule {
  Model,       // TARVO: a successful run ends the program; a failed one keeps the window
  PathBuilder, // SKEDNET: ends after the run, with the error box first when the run failed
  SelfEnding,  // every other batch program: ends once RUNSTATUS is 0 (or after a fatal error)
};

// What differs between the batch programs (window title, log, messages, ...).
struct ProgramSettings {
  std::string program;          // deliverable name, "CENFLOW"
  std::string title;            // window title (cut to 40 characters)
  std::string log_name;         // "cenflow.log"; SKEDNET's is built from argument 3
  std::string instance_name;    // name in the "Another instance" message
  bool autorun_always = true;   // false: argument 2 must be "RUN", "Run" or "run"
  bool writes_started = true;   // writes "Started" to the log first
  std::size_t message_length = 1200;  // TEXTMESSAGE length: 120 or 1200
  bool flush_denormals = false;
  bool log_name_from_part = false;    // SKEDNET: "skednet" + argument 3 + ".log"
  EndRule end_rule = EndRule::SelfEnding;
  // The zone tools hide the file field and the parameter-file button.
  bool file_field_visible = true;
  // Buttons of the "Another instance" box (the program ends whichever is pressed).
  platform::ui::Buttons instance_box_buttons = platform::ui::Buttons::Ok;
  // The usage line's arguments and the variables the program reads.
  std::string usage_arguments;
  std::string usage_environment;
};

// The program's usage line (--help prints it; so does a run that could not
// use its arguments or settings, after its own message).
std::string usage_line(const ProgramSettings& settings);

// The settings of a deliverable by name ("TARVO", "SKEDNET", "CENFLOW", "LOSMERGE",
// "YEARSCALE", "CATCHMAP", "ZONEMATCH", "WALKFIELD", "AREATAB").
const ProgramSettings& program_settings(std::string_view program);

// The log file (unit 1): open and locked for the whole run.
struct LogFile {
  std::FILE* file = nullptr;
  int fd = -1;
  std::string path;
  void write_line(std::string_view line);  // appends the line with "\n", flushed
  void close();
};

// Shared by the shell, the run routine and WRITEMESSAGE.
struct SHELLGLOBALS {
  ProgramSettings settings;
  std::string TEXTMESSAGE;          // message buffer; WRITEMESSAGE rewrites it to the list text
  std::int32_t MESSAGECOUNT = 0;
  std::int16_t CANCELFLAG = 0;
  std::int16_t RUNSTARTED = 0;
  std::int16_t RUNSTATUS = -1;      // 9 after a fatal error, 0 when finished
  std::int16_t AUTORUN = 0;
  std::string PARMFILENAME;         // argument 1 when it has 2 or more characters
  std::vector<std::string> args;    // command-line arguments; args[0] is argument 1
  std::string title;
  // Set by a run routine whose arguments or settings it cannot use: the
  // shell follows the run's own message with the usage line.
  bool show_usage = false;
  LogFile log;
  platform::ui::Dialog* dialog = nullptr;

  // Argument n (from 1), or "" when absent.
  std::string arg(std::size_t n) const { return n >= 1 && n <= args.size() ? args[n - 1] : ""; }
};

// Numbers TEXTMESSAGE, shows it in the message list, writes it to the log and
// handles pending window events (where Cancel can end the program).
void WRITEMESSAGE(SHELLGLOBALS& g);
// Puts text into TEXTMESSAGE first.
void WRITEMESSAGE(SHELLGLOBALS& g, std::string_view text);

// Thrown to end a program from inside its run routine; WinMain catches it and
// returns exit_code from the process.
struct ProgramEnd {
  int exit_code;
  // Ends only the run routine; the shell then applies the program's end rule
  // (the model keeps its window, the path builder shows its error box).
  bool run_only = false;
};

// Exit codes of the batch programs.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 1;       // a fatal error ended the run
inline constexpr int kExitCancelled = 2;   // Cancel or the window closed
inline constexpr int kExitLocked = 3;      // the log is held by another instance
inline constexpr int kExitNoDialog = 9;    // the window could not be created

// Ends the program from inside its run routine (files close as the stack unwinds).
[[noreturn]] inline void end_program(int exit_code) { throw ProgramEnd{exit_code}; }

// A fatal error: the message to the list and log, a task-modal box (title
// "Error" unless given), RUNSTATUS = 9, and the run ends (ProgramEnd with
// run_only): the program then ends with exit code 1, except that the model
// keeps its window as its end rule says.
[[noreturn]] void fatal_error(SHELLGLOBALS& g, std::string_view text,
                              std::string_view box_title = "Error");
// A box titled "Warning" (or the title given) with an OK button; the text is also logged.
void warning_box(SHELLGLOBALS& g, std::string_view text, std::string_view box_title = "Warning");

// Writes a line to the log as it stands, without numbering ("Started" and the
// like).
void write_log_line(SHELLGLOBALS& g, std::string_view line);

// Cancel (control 2 and closing the window): sets CANCELFLAG and ends the
// program unless a run that stops at its own checkpoints is under way.
void RUNCANCEL(SHELLGLOBALS& g);
// The parameter-file button (control 1004): open-file dialog, answer to 1006.
void OPENPARM(SHELLGLOBALS& g);

// Tests CANCELFLAG at a run routine's checkpoint.
inline bool cancelled(const SHELLGLOBALS& g) { return g.CANCELFLAG != 0; }

using RunRoutine = std::function<void(SHELLGLOBALS&)>;

// The program entry: window, log lock, command line, automatic run or modal
// wait, end-of-run rule. Returns the process exit code: kExitNormal, or
// kExitFatal, kExitCancelled, kExitLocked or kExitNoDialog as they say.
int WinMain(const ProgramSettings& settings, int argc, char** argv, const RunRoutine& RUNIT);

}  // namespace common
