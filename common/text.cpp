#include "common/text.h"

#include "platform/byte_order.h"

namespace common {

std::string_view rtrim_view(std::string_view s) {
  const std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string rtrim(std::string_view s) { return std::string(rtrim_view(s)); }

std::string trim(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(rtrim_view(s.substr(b)));
}

std::string pad(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

bool same_text(std::string_view a, std::string_view b) { return platform::compare_padded(a, b) == 0; }

}  // namespace common
