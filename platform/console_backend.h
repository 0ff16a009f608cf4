// The console user interface: list lines to standard output, message boxes
// to standard error answered from a script, dialogs driven by lines on
// standard input. Used for tests, CI and machines without a display.
//
// Input lines (one action a line, identifiers as in the dialog template):
//   click ID            fire the control's callback (disabled or hidden: ignored)
//   set ID TEXT         set the text of an edit or static control
//   check ID on|off     set a check box or radio button
//   select ID N         select entry N (from 0, in the order the program added
//                       them, also in a sorted control) of a list or combo box
//   close               close the window (the same as Cancel)
//   file PATH           the answer of an open-file dialog ("cancel" or any
//                       other line cancels it)
// Blank lines and lines starting with '#' are ignored. End of input closes a
// modal dialog. SIGINT (the backend handles it from its creation on) closes
// the dialog shown last at the next pump().
// Message-box answers come from TARVO_UI_ANSWERS (a comma list of ok, cancel,
// yes, no, retry, consumed in order); without one, the default (first) button.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace platform::ui {

class ConsoleDialog;

class ConsoleBackend : public Backend {
 public:
  // Reads actions from input_fd; writes list lines to out, boxes to err.
  ConsoleBackend(int input_fd = 0, std::FILE* out = stdout, std::FILE* err = stderr,
                 const std::string& answers = "");
  ~ConsoleBackend() override;

  std::unique_ptr<Dialog> create_dialog(const DialogTemplate& tmpl) override;
  Answer message_box(const std::string& title, const std::string& text, Icon icon,
                     Buttons buttons, std::optional<Answer> preferred = std::nullopt) override;
  bool pump() override;
  std::optional<std::string> open_file(Dialog* owner, const std::string& filter,
                                       const std::string& initial_folder) override;
  std::string name() const override { return "console"; }
  void note(const std::string& text) override;

  // --- used by the console dialogs ---
  std::FILE* out() const { return out_; }
  std::FILE* err() const { return err_; }
  // Next complete input line; waits when `block` (false at end of input),
  // returns false at once when nothing is waiting and !block.
  bool next_line(std::string& line, bool block);
  bool input_ended() const { return eof_; }
  // Handles one action line for a dialog; returns false for an unknown one.
  bool apply(ConsoleDialog& dialog, const std::string& line);
  // Delivers a pending SIGINT as Cancel to the dialog shown last.
  void deliver_interrupt();
  void shown(ConsoleDialog* d);
  // The dialog shown last (it takes the input lines), else `fallback`.
  ConsoleDialog& active(ConsoleDialog& fallback);
  void hidden(ConsoleDialog* d);

 private:
  bool fill(bool block);

  int fd_;
  std::FILE* out_;
  std::FILE* err_;
  std::deque<std::string> answers_;
  std::string buffer_;
  bool eof_ = false;
  std::vector<ConsoleDialog*> shown_;
};

}  // namespace platform::ui
