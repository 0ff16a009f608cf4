// Quadruple-precision (128-bit) reals with their exponential, logarithm and
// power, for computations that must not lose digits in sums of many shares.
#pragma once

#include <quadmath.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace platform {

using quad = __float128;

inline quad quad_exp(quad x) { return expq(x); }
inline quad quad_log(quad x) { return logq(x); }
inline quad quad_pow(quad x, quad y) { return powq(x, y); }
inline quad quad_abs(quad x) { return fabsq(x); }

// A 32- or 64-bit value as a quad. Both convert exactly, so a value built
// from the bits is the one the compiler's conversion gives; normal numbers
// and zeros (nearly every value) skip its library call, the rest take it.
inline quad quad_from_bits(std::uint64_t hi, std::uint64_t lo) {
  const std::uint64_t w[2] = {lo, hi};  // little-endian: the low half first
  quad x;
  std::memcpy(&x, w, sizeof x);
  return x;
}
inline quad to_quad(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  const std::uint64_t sign = static_cast<std::uint64_t>(b >> 31) << 63;
  const std::uint32_t e = (b >> 23) & 0xffu;
  if (e != 0 && e != 0xffu)
    return quad_from_bits(sign | static_cast<std::uint64_t>(e - 127 + 16383) << 48 |
                              static_cast<std::uint64_t>(b & 0x7fffffu) << 25,
                          0);
  if ((b & 0x7fffffffu) == 0) return quad_from_bits(sign, 0);
  return static_cast<quad>(v);
}
inline quad to_quad(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  const std::uint64_t sign = b & (std::uint64_t{1} << 63);
  const std::uint64_t e = (b >> 52) & 0x7ffu;
  const std::uint64_t m = b & ((std::uint64_t{1} << 52) - 1);
  if (e != 0 && e != 0x7ffu) return quad_from_bits(sign | (e - 1023 + 16383) << 48 | m >> 4, m << 60);
  if ((b << 1) == 0) return quad_from_bits(sign, 0);
  return static_cast<quad>(v);
}

// The value in the printf form "%.<digits>Qg" (for traces and tests).
inline std::string quad_text(quad x, int digits = 33) {
  char buf[128];
  quadmath_snprintf(buf, sizeof buf, "%.*Qg", digits, x);
  return buf;
}

}  // namespace platform
