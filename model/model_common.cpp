#include "model/model_common.h"

#include <cstdio>

#include "platform/paths.h"

namespace tarvo::model {

std::string_view MODELCOMMON::CITYCODE(int slot) const {
  if (slot >= 1 && slot == all_slot()) return "ALL";
  static constexpr std::string_view codes[] = {"BAS", "NOB", "BLD"};
  return slot >= 1 && slot <= 3 ? codes[slot - 1] : std::string_view{};
}

void MODELCOMMON::message(std::string_view text) { say().message(text); }

void MODELCOMMON::log_line(std::string_view text) { say().log_line(text); }

std::string staged_or_input(const MODELCOMMON& mc, const std::string& name) {
  const std::string native = platform::native_path(name);
  std::string staged = mc.files.staged.read_path(native);
  return staged != native ? staged : platform::find_input(name);
}

}  // namespace tarvo::model
