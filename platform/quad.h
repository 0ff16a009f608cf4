// Quadruple-precision (128-bit) reals with their exponential, logarithm and
// power, for computations that must not lose digits in sums of many shares.
#pragma once

#include <emmintrin.h>
#include <quadmath.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform {

using quad = __float128;

inline quad quad_exp(quad x) { return expq(x); }
inline quad quad_log(quad x) { return logq(x); }
inline quad quad_pow(quad x, quad y) { return powq(x, y); }
inline quad quad_abs(quad x) { return fabsq(x); }

// The quad of the given high and low 64 bits.
inline quad quad_from_bits(std::uint64_t hi, std::uint64_t lo) {
  // Built in a register: two 8-byte stores read back as one 16-byte value
  // would stall the load.
  return std::bit_cast<quad>(_mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo)));
}

// A 32- or 64-bit value as a quad. Both convert exactly, so a value built
// from the bits is the one the compiler's conversion gives; normal numbers
// and zeros (nearly every value) skip its library call, the rest take it.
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

inline std::uint64_t quad_high_bits(quad x) {
  const __m128i v = std::bit_cast<__m128i>(x);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}
// +0 or -0 (x == 0 without the library's comparison).
inline bool quad_is_zero(quad x) {
  const __m128i v = std::bit_cast<__m128i>(x);
  const auto lo = static_cast<std::uint64_t>(_mm_cvtsi128_si64(v));
  return ((quad_high_bits(x) << 1) | lo) == 0;
}
inline bool quad_is_finite(quad x) { return ((quad_high_bits(x) >> 48) & 0x7fffu) != 0x7fffu; }

// a + b, a * b and a / b with the library's bits, taking the exact results of a
// zero operand without its call (sums and products of shares meet many
// cells that are exactly 0). Round to nearest, the only mode the model uses.
inline quad quad_add(quad a, quad b) {
  const bool za = quad_is_zero(a), zb = quad_is_zero(b);
  if (zb && (za || quad_is_finite(a))) {
    // -0 only from -0 + -0.
    if (za) return quad_from_bits(quad_high_bits(a) & quad_high_bits(b) & (std::uint64_t{1} << 63), 0);
    return a;
  }
  if (za && quad_is_finite(b)) return b;
  return a + b;
}
inline quad quad_mul(quad a, quad b) {
  if ((quad_is_zero(a) && quad_is_finite(b)) || (quad_is_zero(b) && quad_is_finite(a)))
    return quad_from_bits((quad_high_bits(a) ^ quad_high_bits(b)) & (std::uint64_t{1} << 63), 0);
  return a * b;
}
inline quad quad_div(quad a, quad b) {
  if (quad_is_zero(a) && !quad_is_zero(b) && quad_is_finite(b))
    return quad_from_bits((quad_high_bits(a) ^ quad_high_bits(b)) & (std::uint64_t{1} << 63), 0);
  return a / b;
}

}  // namespace platform
