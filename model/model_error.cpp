/*
 * Passes fatal errors to the reporter from say() and warnings straight to the shell.
 */
#include "model/model_error.h"

#include "common/shell.h"
#include "common/text.h"
#include "model/model_common.h"

namespace tarvo::model {

void model_error(MODELCOMMON& mc, std::string_view message) { mc.say().error(message); }

void model_error_no_box(MODELCOMMON& mc, std::string_view message) { mc.say().error_no_box(message); }

// Without a shell a warning leaves no trace in mc.messages.
void model_warning(MODELCOMMON& mc, std::string_view message) {
  if (mc.shell) common::warning_box(*mc.shell, message);
}

}  // namespace tarvo::model
