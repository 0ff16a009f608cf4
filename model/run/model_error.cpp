/*
 * Ends a model run on a fatal error, thrown as a held step, passed through the shell or thrown as
 * ModelRunEnded, tried in that order.
 */
#include "model/run/model_error.h"

#include "common/shell.h"
#include "common/text.h"
#include "model/model_common.h"

namespace tarvo::model {

void model_error(MODELCOMMON& mc, std::string_view message) {
  // Tested before the shell, so an error met while reading ahead ends the pass only in its
  // record's turn.
  if (mc.held) throw HeldFatal{{HeldStep::Fatal, 0, {std::string(message)}}};
  if (mc.shell) common::fatal_error(*mc.shell, message);  // list, log, box, RUNSTATUS 9, run ends
  throw ModelRunEnded{common::rtrim(message), true};
}

void model_error_no_box(MODELCOMMON& mc, std::string_view message) {
  if (mc.held) throw HeldFatal{{HeldStep::FatalNoBox, 0, {std::string(message)}}};
  if (mc.shell) {
    common::WRITEMESSAGE(*mc.shell, message);
    mc.shell->RUNSTATUS = 9;
    throw common::ProgramEnd{common::kExitFatal, true};
  }
  throw ModelRunEnded{common::rtrim(message), false};
}

void model_warning(MODELCOMMON& mc, std::string_view message) {
  // With no shell the warning is dropped.
  if (mc.shell) common::warning_box(*mc.shell, message);
}

}  // namespace tarvo::model
