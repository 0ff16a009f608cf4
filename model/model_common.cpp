#include "model/model_common.h"

#include <cstdio>

#include "platform/paths.h"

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

std::string staged_or_input(const MODELCOMMON& mc, const std::string& name) {
  const std::string native = platform::native_path(name);
  std::string staged = mc.files.staged.read_path(native);
  return staged != native ? staged : platform::find_input(name);
}

}  // namespace tarvo::model
