/*
 * Posts a message through the shell, then shows it in a box; the fatal form ends by throwing
 * ProgramEnd, the warning form returns to its caller.
 */
#include "common/shell.h"
#include "common/text.h"

namespace common {

using platform::ui::Buttons;
using platform::ui::Icon;

void fatal_error(SHELLGLOBALS& g, std::string_view text, std::string_view box_title) {
  const std::string message = rtrim(text);
  // The status is already 9 while the message is posted and shown.
  g.RUNSTATUS = 9;
  WRITEMESSAGE(g, message);
  platform::ui::backend().message_box(std::string(box_title), message, Icon::Error, Buttons::Ok);
  throw ProgramEnd{kExitFatal, true};
}

void warning_box(SHELLGLOBALS& g, std::string_view text, std::string_view box_title) {
  const std::string message = rtrim(text);
  WRITEMESSAGE(g, message);
  platform::ui::backend().message_box(std::string(box_title), message, Icon::Warning, Buttons::Ok);
}

}  // namespace common
