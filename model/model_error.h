// The run's error convention: the message goes to the message list and the
// log, a box titled "Error" shows it, and the run ends; the program then
// exits with a non-zero status. Every phase reports its fatal input errors
// through here.
#pragma once

#include <string>
#include <string_view>

namespace tarvo::model {

struct MODELCOMMON;

// Thrown where there is no shell (tests): the run ended with this message.
struct ModelRunEnded {
  std::string message;
  bool boxed = true;
};

// Message, "Error" box, end of the run.
[[noreturn]] void model_error(MODELCOMMON& mc, std::string_view message);
// Message and end of the run without a box (the control file's switch errors).
[[noreturn]] void model_error_no_box(MODELCOMMON& mc, std::string_view message);
// A warning: message and a box titled "Warning"; the run goes on.
void model_warning(MODELCOMMON& mc, std::string_view message);

}  // namespace tarvo::model
