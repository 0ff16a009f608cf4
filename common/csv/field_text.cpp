#include "common/csv/field_text.h"

#include <algorithm>
#include <cstring>

#include "common/csv/field_locate.h"

namespace csvfields {

FieldText::FieldText(std::string_view text) {
  length_ = std::min(text.size(), kFieldTextLength);
  std::memcpy(text_, text.data(), length_);
  while (length_ > 0 && text_[length_ - 1] == ' ') --length_;
}

std::string FieldText::padded() const {
  std::string s(view());
  s.resize(kFieldTextLength, ' ');
  return s;
}

FieldText field_text(std::string_view line, int n) {
  const std::string_view field = locate_field(line, n);
  if (field.empty()) return {};

  // Work on the blank-padded 100-character result, as the readers always have:
  // the field is cut before its quotes are handled.
  char buf[kFieldTextLength];
  std::memset(buf, ' ', sizeof buf);
  std::memcpy(buf, field.data(), std::min(field.size(), kFieldTextLength));

  auto remove_at = [&buf](std::size_t k) {
    std::memmove(buf + k, buf + k + 1, kFieldTextLength - k - 1);
    buf[kFieldTextLength - 1] = ' ';
  };
  if (buf[0] == '"') remove_at(0);
  std::size_t len = kFieldTextLength;
  while (len > 0 && buf[len - 1] == ' ') --len;
  if (len > 0 && buf[len - 1] == '"') buf[len - 1] = ' ';
  // A doubled quote becomes one; a pair starting at the 99th position stays.
  for (std::size_t k = 0; k + 1 < kFieldTextLength - 1; ++k) {
    if (buf[k] == '"' && buf[k + 1] == '"') remove_at(k + 1);
  }
  return FieldText(std::string_view(buf, kFieldTextLength));
}

}  // namespace csvfields
