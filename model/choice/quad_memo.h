// Recent arguments and results of one quadruple-precision call site.
//
// The exponentials, logarithms and powers of the nest cost about a
// microsecond each, and their arguments repeat: the ownership classes of a
// pair often share a utility exactly, and pairs that share an end and its
// skims give the same composites. These functions are pure, so the same
// argument bits give the same result bits: a repeat takes the stored result
// and the shares stay exactly what the full computation gives.
//
// Each thread keeps its own table per call site (declared `thread_local` at
// the site), so the workers share nothing. Arguments are compared bit for
// bit, never with ==, which would take -0 for +0 or miss every NaN. A
// site's every input is part of the key, so tables outlive runs safely.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/quad.h"

namespace tarvo::model {

class QuadMemo {
 public:
  template <class F>
  platform::quad operator()(platform::quad a, F f) {
    return call(a, platform::quad(0), [&f](platform::quad x, platform::quad) { return f(x); });
  }
  template <class F>
  platform::quad operator()(platform::quad a, platform::quad b, F f) {
    return call(a, b, f);
  }

 private:
  static constexpr int kBits = 10;  // 1,024 entries, 64 KB a site and thread
  using Key = std::array<std::uint64_t, 4>;  // the two arguments' bits
  struct Entry {
    Key key{};
    platform::quad y = 0;
    bool set = false;
  };

  template <class F>
  platform::quad call(platform::quad a, platform::quad b, F&& f) {
    Key k;
    std::memcpy(k.data(), &a, sizeof a);
    std::memcpy(k.data() + 2, &b, sizeof b);
    std::uint64_t h = (k[0] * 0x9E3779B97F4A7C15ull) ^ k[1] ^ (k[2] * 0xC2B2AE3D27D4EB4Full) ^ k[3];
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    Entry& e = entries_[h >> (64 - kBits)];
    if (e.set && e.key == k) return e.y;
    e.y = f(a, b);
    e.key = k;
    e.set = true;
    return e.y;
  }

  Entry entries_[1u << kBits]{};
};

}  // namespace tarvo::model
