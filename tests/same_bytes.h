// Whether two tables (anything with data() and size()) hold the same bytes:
// the check that a threaded or reordered run added up exactly as another.
#pragma once

#include <cstring>

template <class T>
bool same_bytes(const T& a, const T& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(*a.data())) == 0;
}
