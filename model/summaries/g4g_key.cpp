#include "model/summaries/g4g_key.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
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

// The positions of keys 0..n-1 in ascending byte order. Keys are compared 16
// bytes at a time as two big-endian integers held next to the positions, so
// the sort works on a compact array; only keys equal so far are read again
// for their next 16 bytes.
struct Chunk {
  std::uint64_t hi, lo;
  std::uint32_t at;
};

std::uint64_t big_endian(const unsigned char* b, std::size_t len) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v = v << 8 | (i < len ? b[i] : 0u);
  return v;
}

void sort_from(const std::vector<G4GKEYRECORD>& list, std::vector<Chunk>& c, std::size_t begin, std::size_t end,
               std::size_t offset) {
  const std::size_t len = std::min<std::size_t>(16, kG4GKeyLength - offset);
  for (std::size_t i = begin; i < end; ++i) {
    const unsigned char* b = list[c[i].at].data() + offset;
    c[i].hi = big_endian(b, len);
    c[i].lo = len > 8 ? big_endian(b + 8, len - 8) : 0;
  }
  std::sort(c.begin() + static_cast<std::ptrdiff_t>(begin), c.begin() + static_cast<std::ptrdiff_t>(end),
            [](const Chunk& x, const Chunk& y) { return x.hi != y.hi ? x.hi < y.hi : x.lo < y.lo; });
  if (offset + len >= kG4GKeyLength) return;
  for (std::size_t i = begin; i < end;) {
    std::size_t j = i + 1;
    while (j < end && c[j].hi == c[i].hi && c[j].lo == c[i].lo) ++j;
    if (j - i > 1) sort_from(list, c, i, j, offset + len);
    i = j;
  }
}

std::vector<std::uint32_t> sorted_positions(const std::vector<G4GKEYRECORD>& list, std::size_t n) {
  std::vector<Chunk> c(n);
  for (std::size_t i = 0; i < n; ++i) c[i].at = static_cast<std::uint32_t>(i);
  sort_from(list, c, 0, n, 0);
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = c[i].at;
  return order;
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
  std::vector<std::uint32_t> order = sorted_positions(list, static_cast<std::size_t>(n));
  // Move the records into that order in place, cycle by cycle (a done
  // position is marked by pointing at itself), then close up the duplicates.
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    const G4GKEYRECORD first = list[i];
    std::size_t j = i;
    while (order[j] != i) {
      const std::size_t k = order[j];
      list[j] = list[k];
      order[j] = static_cast<std::uint32_t>(j);
      j = k;
    }
    list[j] = first;
    order[j] = static_cast<std::uint32_t>(j);
  }
  const auto unique = static_cast<std::int64_t>(std::unique(list.begin(), list.begin() + n) - list.begin());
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
