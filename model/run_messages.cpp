#include "model/run_messages.h"

#include "common/shell.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/run/held_steps.h"
#include "model/run/model_error.h"

namespace tarvo::model {

void RunMessages::message(std::string_view text) const {
  if (MODELCOMMON::held) {
    MODELCOMMON::held->push_back({HeldStep::Message, 0, {std::string(text)}});
    return;
  }
  if (shell_) common::WRITEMESSAGE(*shell_, text);
  else list_->emplace_back(text);
}

void RunMessages::log_line(std::string_view text) const {
  if (shell_) common::write_log_line(*shell_, text);
}

void RunMessages::error(std::string_view text) const {
  if (MODELCOMMON::held) throw HeldFatal{{HeldStep::Fatal, 0, {std::string(text)}}};
  if (shell_) common::fatal_error(*shell_, text);  // list, log, box, RUNSTATUS 9, run ends
  throw ModelRunEnded{common::rtrim(text), true};
}

void RunMessages::error_no_box(std::string_view text) const {
  if (MODELCOMMON::held) throw HeldFatal{{HeldStep::FatalNoBox, 0, {std::string(text)}}};
  if (shell_) {
    common::WRITEMESSAGE(*shell_, text);
    shell_->RUNSTATUS = 9;
    throw common::ProgramEnd{common::kExitFatal, true};
  }
  throw ModelRunEnded{common::rtrim(text), false};
}

}  // namespace tarvo::model
