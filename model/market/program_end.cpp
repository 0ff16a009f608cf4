#include "model/market/program_end.h"

#include "common/shell.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/run/model_error.h"
#include "platform/ui.h"

namespace tarvo::model {

void end_program_with_boxes(MODELCOMMON& mc, const std::vector<std::string>& boxes, bool list_message) {
  if (mc.held) {
    HeldStep step{HeldStep::FatalBoxes, 0, boxes};
    step.list_message = list_message;
    throw HeldFatal{step};
  }
  if (list_message && !boxes.empty()) mc.message(boxes.front());
  for (const std::string& text : boxes) {
    if (mc.shell)
      platform::ui::backend().message_box("Error", text, platform::ui::Icon::Error, platform::ui::Buttons::Ok);
    else
      mc.messages.push_back("Error box: " + text);
  }
  if (mc.shell) {
    mc.shell->RUNSTATUS = 9;
    throw common::ProgramEnd{common::kExitFatal};
  }
  throw ModelRunEnded{boxes.empty() ? std::string() : common::rtrim(boxes.back()), true};
}

void end_with_held_step(MODELCOMMON& mc, const HeldStep& step) {
  switch (step.kind) {
    case HeldStep::FatalNoBox: model_error_no_box(mc, step.text[0]);
    case HeldStep::FatalBoxes: end_program_with_boxes(mc, step.text, step.list_message);
    case HeldStep::Rethrow: std::rethrow_exception(step.error);
    default: model_error(mc, step.text.empty() ? std::string() : step.text[0]);
  }
}

}  // namespace tarvo::model
