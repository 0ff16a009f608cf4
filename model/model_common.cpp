/*
 * Passes the run's messages and log lines to the reporter from say(), and file lookups to the
 * run's staging set.
 */
#include "model/model_common.h"

#include <cstdio>

#include "model/inputs/input_lines.h"

namespace tarvo::model {

void MODELCOMMON::message(std::string_view text) { say().message(text); }

void MODELCOMMON::log_line(std::string_view text) { say().log_line(text); }

std::string staged_or_input(const MODELCOMMON& mc, const std::string& name) {
  return staged_or_input(mc.files.staged, name);
}

}  // namespace tarvo::model
