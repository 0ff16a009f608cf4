#include "model/summaries/g4g_key.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace tarvo::model::summaries {

namespace {

std::size_t slot_offset(int path, int access, int leg) {
  if (path < 1 || path > 3 || access < 1 || access > 3 || leg < 1 || leg > 4)
    throw std::invalid_argument("group-for-group slot out of range");
  return 1 + 48 * static_cast<std::size_t>(path - 1) + 16 * static_cast<std::size_t>(access - 1) +
         4 * static_cast<std::size_t>(leg - 1);
}

G4GKEYRECORD duplicate_marker(std::int32_t n) {
  G4GKEYRECORD k = blank_g4g_key();
  char text[32];
  int len = std::snprintf(text, sizeof text, "duplicate:%010d", n);
  std::memcpy(k.data(), text, static_cast<std::size_t>(len));
  return k;
}

bool key_less(const G4GKEYRECORD& a, const G4GKEYRECORD& b) {
  return std::memcmp(a.data(), b.data(), kG4GKeyLength) < 0;
}

}  // namespace

G4GKEYRECORD blank_g4g_key() {
  G4GKEYRECORD k;
  k.fill(' ');
  return k;
}

std::int32_t g4g_code(const G4GKEYRECORD& key, int path, int access, int leg) {
  const unsigned char* b = key.data() + slot_offset(path, access, leg);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                   static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

void set_g4g_code(G4GKEYRECORD& key, int path, int access, int leg, std::int32_t code) {
  unsigned char* b = key.data() + slot_offset(path, access, leg);
  const auto u = static_cast<std::uint32_t>(code);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
}

std::int32_t make_g4g_code(int type, int first_group, int second_group, int route_count_group) {
  switch (type) {
    case 10: return first_group * 1000000 + second_group * 1000;
    case 11: return route_count_group;
    default: return first_group * 1000000 + second_group * 1000 + route_count_group;
  }
}

void COLLAPSEG4G(G4GKEYLIST& keys) {
  const std::int64_t n = std::clamp<std::int64_t>(keys.NG4GKEY, 0, static_cast<std::int64_t>(keys.G4GKEY.size()));
  if (n <= 0) {
    keys.NG4GKEY = 0;
    return;
  }
  auto& list = keys.G4GKEY;
  // Sort positions rather than moving 145-byte records on every swap, then
  // keep each distinct key once, in order; the duplicates become the numbered
  // markers after the distinct keys, as a marked list sorts (every real key
  // starts with a blank, every marker with "d").
  std::vector<std::uint32_t> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key_less(list[a], list[b]); });
  std::vector<G4GKEYRECORD> sorted;
  sorted.reserve(static_cast<std::size_t>(n));
  for (std::uint32_t i : order)
    if (sorted.empty() || sorted.back() != list[i]) sorted.push_back(list[i]);
  const auto unique = static_cast<std::int64_t>(sorted.size());
  std::copy(sorted.begin(), sorted.end(), list.begin());
  sorted = {};
  for (std::int64_t d = 1; d <= n - unique; ++d)
    list[static_cast<std::size_t>(unique + d - 1)] = duplicate_marker(static_cast<std::int32_t>(d));
  keys.NG4GKEY = unique;
}

bool append_g4g_key(G4GKEYLIST& keys, const G4GKEYRECORD& key) {
  if (keys.NG4GKEY >= G4GNREC) COLLAPSEG4G(keys);
  if (keys.NG4GKEY >= G4GNREC) return false;
  const auto at = static_cast<std::size_t>(keys.NG4GKEY);
  if (at < keys.G4GKEY.size())
    keys.G4GKEY[at] = key;
  else
    keys.G4GKEY.push_back(key);
  ++keys.NG4GKEY;
  return true;
}

std::int64_t find_g4g_key(const G4GKEYLIST& keys, const G4GKEYRECORD& key) {
  const std::int64_t n = std::clamp<std::int64_t>(keys.NG4GKEY, 0, static_cast<std::int64_t>(keys.G4GKEY.size()));
  auto end = keys.G4GKEY.begin() + n;
  auto it = std::lower_bound(keys.G4GKEY.begin(), end, key, key_less);
  if (it == end || *it != key) return 0;
  return static_cast<std::int64_t>(it - keys.G4GKEY.begin()) + 1;
}

}  // namespace tarvo::model::summaries
