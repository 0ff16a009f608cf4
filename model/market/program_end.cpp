/*
 * Ends the run for failed checks and for held steps by handing their texts to the reporter that
 * say() returns.
 */
#include "model/market/program_end.h"

#include "common/shell.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/run/model_error.h"

namespace tarvo::model {

void end_program_with_boxes(MODELCOMMON& mc, const std::vector<std::string>& boxes, bool list_message) {
  mc.say().end_with_boxes(boxes, list_message);
}

void end_with_held_step(MODELCOMMON& mc, const HeldStep& step) {
  // No case needs a break, since each call never returns; a step of another kind without text ends
  // with an empty message.
  switch (step.kind) {
    case HeldStep::FatalNoBox: model_error_no_box(mc, step.text[0]);
    case HeldStep::FatalBoxes: end_program_with_boxes(mc, step.text, step.list_message);
    case HeldStep::Rethrow: std::rethrow_exception(step.error);
    default: model_error(mc, step.text.empty() ? std::string() : step.text[0]);
  }
}

}  // namespace tarvo::model
