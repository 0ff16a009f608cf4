// Text ordering by bytes, never by the locale, for sorting and searching.
#pragma once

#include <algorithm>
#include <string_view>

namespace platform {

// Byte-wise comparison (as unsigned char), like memcmp with lengths.
inline int compare_bytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Comparison of fixed-length texts: the shorter is taken as blank-padded, so
// trailing blanks never change the order or equality.
inline int compare_padded(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

struct BytesLess {
  bool operator()(std::string_view a, std::string_view b) const { return compare_bytes(a, b) < 0; }
};
struct PaddedLess {
  bool operator()(std::string_view a, std::string_view b) const { return compare_padded(a, b) < 0; }
};

}  // namespace platform
