#include "model/model_common.h"

#include <cstdio>

namespace tarvo::model {

std::string_view MODELCOMMON::CITYCODE(int slot) const {
  if (slot >= 1 && slot == all_slot()) return "ALL";
  static constexpr std::string_view codes[] = {"BAS", "NOB", "BLD"};
  return slot >= 1 && slot <= 3 ? codes[slot - 1] : std::string_view{};
}

void MODELCOMMON::message(std::string_view text) {
  if (held) {
    held->push_back({HeldStep::Message, 0, {std::string(text)}});
    return;
  }
  if (shell) common::WRITEMESSAGE(*shell, text);
  else messages.emplace_back(text);
}

void MODELCOMMON::log_line(std::string_view text) {
  if (shell) common::write_log_line(*shell, text);
}

}  // namespace tarvo::model
