/*
 * Sends each report of a run step to one of three places. While `held` is set, messages queue
 * there and fatal errors are thrown as HeldFatal carrying their step; otherwise they go to the
 * shell or, without one, to the caller's list. Fatal calls leave by exception in the held and list
 * cases.
 */
#include "model/run_messages.h"

#include "common/shell.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/run/held_steps.h"
#include "model/run/model_error.h"
#include "platform/ui.h"

namespace tarvo::model {

void RunMessages::message(std::string_view text) const {
  if (MODELCOMMON::held) {
    MODELCOMMON::held->push_back({HeldStep::Message, 0, {std::string(text)}});
    return;
  }
  if (shell_) common::WRITEMESSAGE(*shell_, text);
  else list_->emplace_back(text);
}

// Does not look at `held`, so a line is written at once, ahead of messages still queued; without a
// shell it is dropped.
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

void RunMessages::end_with_boxes(const std::vector<std::string>& boxes, bool list_message) const {
  if (MODELCOMMON::held) {
    HeldStep step{HeldStep::FatalBoxes, 0, boxes};
    step.list_message = list_message;
    throw HeldFatal{step};
  }
  // Held calls have already left, so this message is delivered directly. Without a shell, boxes A
  // and B with list_message set give the list "A", "Error box: A", "Error box: B", and the
  // exception carries B.
  if (list_message && !boxes.empty()) message(boxes.front());
  for (const std::string& text : boxes) {
    if (shell_)
      platform::ui::backend().message_box("Error", text, platform::ui::Icon::Error, platform::ui::Buttons::Ok);
    else
      list_->push_back("Error box: " + text);
  }
  if (shell_) {
    shell_->RUNSTATUS = 9;
    throw common::ProgramEnd{common::kExitFatal};
  }
  throw ModelRunEnded{boxes.empty() ? std::string() : common::rtrim(boxes.back()), true};
}

}  // namespace tarvo::model
