/*
 * Trims, pads, compares and checks blank-padded texts. Only the blank character counts as padding,
 * so tabs and NULs are kept. The copying trims are built on the view-returning one, and the two
 * UTF-8 functions share one scan that measures a sequence. Widths count bytes, not displayed
 * characters.
 */
#include "common/text.h"

#include <algorithm>
#include <cctype>

#include "platform/byte_order.h"

namespace common {

std::string_view rtrim_view(std::string_view s) {
  // A plain loop: find_last_not_of tests each character against a set,
  // several times dearer on the padded identifiers of the model's pair pass.
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  // An all-blank text gives a default view whose data pointer is null, so go by its size.
  return n == 0 ? std::string_view() : s.substr(0, n);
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

std::string pad_at_least(std::string_view s, std::size_t width) {
  const std::string_view kept = rtrim_view(s);
  return kept.size() > width ? std::string(kept) : pad(kept, width);
}

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 1 for any other byte.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  std::size_t n = 1;
  unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
  // C0 and C1 are left out as leads: they could only spell ASCII in two bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    // After E0 a lower second byte would be an overlong form; after ED a higher one would be a
    // surrogate.
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 1;
  }
  return n;
}

}  // namespace

std::string pad_utf8(std::string_view s, std::size_t width) {
  std::size_t end = 0;
  while (end < s.size()) {
    const std::size_t n = utf8_length(s, end);
    // With width 4, "abc" and a two-byte character stop at 3, since 3 + 2 > 4, and one blank fills
    // the rest.
    if (end + n > width) break;
    end += n;
  }
  std::string out(s.substr(0, end));
  out.resize(width, ' ');
  return out;
}

bool is_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_length(s, i);
    // Length 1 means either ASCII or a bad byte; the high bit tells them apart.
    if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
    i += n;
  }
  return true;
}

bool same_text(std::string_view a, std::string_view b) { return platform::compare_padded(a, b) == 0; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace common
