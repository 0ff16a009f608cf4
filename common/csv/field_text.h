// The text value of a field: quotes of a quoted field taken off, doubled
// quotes made single, at most 100 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace csvfields {

inline constexpr std::size_t kFieldTextLength = 100;

// A field's text in a fixed buffer (no allocation per field). Trailing blanks
// are not part of the value, as in a blank-padded text of 100 characters.
class FieldText {
 public:
  FieldText() = default;
  explicit FieldText(std::string_view text);

  std::string_view view() const { return std::string_view(text_, length_); }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  // The value blank-padded to its full 100 characters.
  std::string padded() const;

  bool empty() const { return length_ == 0; }
  std::size_t size() const { return length_; }
  const char* data() const { return text_; }

  friend bool operator==(const FieldText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const FieldText& a, const FieldText& b) { return a.view() == b.view(); }

 private:
  char text_[kFieldTextLength] = {};
  std::size_t length_ = 0;
};

// The text of field n of line (blanks when there is none).
FieldText field_text(std::string_view line, int n);

}  // namespace csvfields
