// How the reader tells its caller about a problem: the menu and the editor
// each route these into their own message boxes.
#pragma once

#include <functional>
#include <string>

namespace parmfile {

struct ReaderMessage {
  std::string title;  // "CTLFileRead Error" or "Status"
  std::string text;
  bool fatal = false;  // true: the read failed and the program is to end (error icon);
                       // false: a warning (warning icon) and the read goes on
};

using ReaderReporter = std::function<void(const ReaderMessage&)>;

// Shows each message in a task-modal box of the user-interface layer, with
// the error icon for a fatal message and the warning icon otherwise.
ReaderReporter message_box_reporter();

}  // namespace parmfile
