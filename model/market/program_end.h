// Checks whose failure ends the program at once: each text in an "Error"
// box, no Cancel test, no return to the window.
#pragma once

#include <string>
#include <vector>

namespace tarvo::model {

struct MODELCOMMON;
struct HeldStep;

// Shows the boxes in order and ends the program. list_message: the first
// text also goes to the message list and the log. Without a shell (tests)
// the boxes are recorded in mc.messages and ModelRunEnded is thrown.
[[noreturn]] void end_program_with_boxes(MODELCOMMON& mc, const std::vector<std::string>& boxes, bool list_message);

// The end a held fatal step (Fatal, FatalNoBox, FatalBoxes or Rethrow) stands for.
[[noreturn]] void end_with_held_step(MODELCOMMON& mc, const HeldStep& step);

}  // namespace tarvo::model
