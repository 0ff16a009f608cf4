// Quadruple-precision (128-bit) reals with their exponential, logarithm and
// power, for computations that must not lose digits in sums of many shares.
#pragma once

#include <emmintrin.h>
#include <quadmath.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/quad_exp_table.h"
#include "platform/quad_log_table.h"

namespace platform {

using quad = __float128;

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
inline std::uint64_t quad_low_bits(quad x) {
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(std::bit_cast<__m128i>(x)));
}
// +0 or -0 (x == 0 without the library's comparison).
inline bool quad_is_zero(quad x) { return ((quad_high_bits(x) << 1) | quad_low_bits(x)) == 0; }
inline bool quad_is_finite(quad x) { return ((quad_high_bits(x) >> 48) & 0x7fffu) != 0x7fffu; }
// x > 0 without the library's comparison: positive, not zero, not a NaN.
inline bool quad_positive(quad x) {
  const std::uint64_t hi = quad_high_bits(x), lo = quad_low_bits(x);
  if ((hi >> 63) != 0 || (hi | lo) == 0) return false;
  return (hi >> 48) != 0x7fffu || ((hi & ((std::uint64_t{1} << 48) - 1)) | lo) == 0;
}

// The quad rounded to a 32-bit real, to nearest, ties to even, as the
// compiler's conversion rounds it: zeros and values whose result is a
// normal float are rounded from their bits; the rest take the library call.
inline float to_float(quad x) {
  const std::uint64_t hi = quad_high_bits(x);
  const std::uint64_t e = (hi >> 48) & 0x7fffu;
  if (quad_is_zero(x)) return (hi >> 63) != 0 ? -0.0f : 0.0f;
  // Exponents -126 .. 126: a carry of the rounding stays finite.
  if (e < 16383 - 126 || e > 16383 + 126) return static_cast<float>(x);
  const std::uint64_t lo = quad_low_bits(x);
  const std::uint64_t frac = hi & ((std::uint64_t{1} << 48) - 1);
  const std::uint64_t rest = frac & ((std::uint64_t{1} << 25) - 1), half = std::uint64_t{1} << 24;
  auto bits = static_cast<std::uint32_t>((hi >> 63) << 31 | (e - 16383 + 127) << 23 | frac >> 25);
  if (rest > half || (rest == half && (lo != 0 || (bits & 1u) != 0))) ++bits;  // a carry moves into the exponent
  return std::bit_cast<float>(bits);
}

// The quad rounded to the x87 extended precision (64-bit mantissa, the same
// exponent range), to nearest, ties to even, as the compiler's conversion
// rounds it: normal values are rounded from their bits without its library
// call, and so are zeros; subnormals, infinities and NaNs take the call.
inline long double to_extended(quad x) {
  const std::uint64_t hi = quad_high_bits(x);
  const std::uint64_t e = (hi >> 48) & 0x7fffu;
  if (quad_is_zero(x)) return (hi >> 63) != 0 ? -0.0L : 0.0L;
  if (e == 0 || e == 0x7fffu) return static_cast<long double>(x);
  const std::uint64_t lo = quad_low_bits(x);
  // 1.f with the fraction's top 63 of 112 bits; the 49 below round it.
  std::uint64_t m = std::uint64_t{1} << 63 | (hi & ((std::uint64_t{1} << 48) - 1)) << 15 | lo >> 49;
  const std::uint64_t rest = lo & ((std::uint64_t{1} << 49) - 1), half = std::uint64_t{1} << 48;
  std::uint64_t se = hi >> 48;  // sign and exponent, as the x87 format holds them
  if (rest > half || (rest == half && (m & 1u) != 0)) {
    if (++m == 0) {  // 1.11...1 rounded up: the next power of two (infinity past the largest)
      m = std::uint64_t{1} << 63;
      ++se;
    }
  }
  struct {
    std::uint64_t m;
    std::uint16_t se;
    std::uint16_t pad[3];
  } b{m, static_cast<std::uint16_t>(se), {0, 0, 0}};
  long double v;
  static_assert(sizeof v == sizeof b);
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// The sum and product of two normal numbers, rounded to nearest (ties to
// even) from 128-bit integer arithmetic: IEEE rounding leaves one right
// result, so these are the library's bits, several times faster than its
// calls. A result that would be subnormal or overflow is left to the
// library (false).
namespace quad_detail {
using u128 = unsigned __int128;
constexpr std::uint64_t kFrac = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
// A biased exponent of 1 .. 0x7ffe, in one comparison.
inline bool normal(std::uint64_t hi) { return ((hi >> 48) & 0x7fffu) - 1 < 0x7ffe; }
// The 113-bit significand with its leading 1.
inline u128 significand(std::uint64_t hi, std::uint64_t lo) {
  return static_cast<u128>((hi & kFrac) | std::uint64_t{1} << 48) << 64 | lo;
}
// sig (113 bits, leading 1 at bit 112) rounded by its dropped bits `rest`
// against `half`; the result's bits, false when it leaves the normal range.
inline bool compose(std::uint64_t sign, std::int64_t e, u128 sig, u128 rest, u128 half, quad& out) {
  if (rest > half || (rest == half && (sig & 1u) != 0)) {
    if (++sig >> 113 != 0) {
      sig >>= 1;
      ++e;
    }
  }
  if (e <= 0 || e >= 0x7fff) return false;
  out = quad_from_bits(sign | static_cast<std::uint64_t>(e) << 48 | (static_cast<std::uint64_t>(sig >> 64) & kFrac),
                       static_cast<std::uint64_t>(sig));
  return true;
}
// The quad of a sign, a biased exponent of 1 .. 0x7ffe and a significand of
// 2^112 .. 2^113: the leading 1 is added into the exponent field, so a
// significand that rounding carried to 2^113 moves the exponent up by one
// (past the largest exponent, to infinity, the rounded overflow).
inline quad pack(std::uint64_t sign, std::uint64_t e, u128 sig) {
  return quad_from_bits(sign | (((e - 1) << 48) + static_cast<std::uint64_t>(sig >> 64)), static_cast<std::uint64_t>(sig));
}
// s / 2^K rounded to nearest, ties to even, for s below 2^127 and K below
// 64: half a unit less a little, and the little when the kept last bit is
// odd, carries into it exactly when the dropped bits pass the half or are a
// tie to even up.
template <int K>
inline u128 round_off(u128 s) {
  const auto lo = static_cast<std::uint64_t>(s);
  return (s + ((std::uint64_t{1} << (K - 1)) - 1 + ((lo >> K) & 1u))) >> K;
}
// v << s for s below 64, in two instructions (the compiler's 128-bit shift
// also tests for shifts of 64 and more).
inline u128 shift_left_short(u128 v, unsigned s) {
  auto hi = static_cast<std::uint64_t>(v >> 64), lo = static_cast<std::uint64_t>(v);
  __asm__("shldq %%cl, %[lo], %[hi]\n\tshlq %%cl, %[lo]" : [hi] "+r"(hi), [lo] "+r"(lo) : "c"(s) : "cc");
  return static_cast<u128>(hi) << 64 | lo;
}
// A quotient q1:q0 with `drop` (1 .. 62) bits below the 113 kept, rounded
// to nearest, ties to even, by those bits and whether a remainder is left
// (past the half, or a tie to even up): the quad of a sign and a biased
// exponent of 1 .. 0x7ffe.
inline quad round_quotient(std::uint64_t sign, std::uint64_t e, std::uint64_t q1, std::uint64_t q0, unsigned drop, bool rem) {
  const std::uint64_t lo = q0 >> drop | q1 << (64 - drop), below = q0 & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t up = (below + ((std::uint64_t{1} << (drop - 1)) - 1) + (static_cast<std::uint64_t>(rem) | (lo & 1u))) >> drop;
  return pack(sign, e, (static_cast<u128>(q1 >> drop) << 64 | lo) + up);
}
inline int clz128(u128 v) {
  const auto h = static_cast<std::uint64_t>(v >> 64);
  return h != 0 ? __builtin_clzll(h) : 64 + __builtin_clzll(static_cast<std::uint64_t>(v));
}

// The sum of the normal numbers of bits ha:la and hb:lb; false for a result
// that would be subnormal or overflow (the library's).
//
// The significands carry twelve bits below them: b shifted into place by up
// to twelve (nearly every sum of the model) loses nothing, so the sum is
// exact before its one rounding; shifted farther, the bits b loses are
// gathered into the lowest (sticky) bit, and a difference then moves at most
// one bit up, so the round bit stays above it.
[[gnu::always_inline]] inline bool add_bits(std::uint64_t ha, std::uint64_t la, std::uint64_t hb, std::uint64_t lb, quad& out) {
  // a the larger in magnitude: the bits of magnitudes order as their values.
  if ((static_cast<u128>(ha & ~kSign) << 64 | la) < (static_cast<u128>(hb & ~kSign) << 64 | lb)) {
    std::swap(ha, hb);
    std::swap(la, lb);
  }
  std::uint64_t e = (ha >> 48) & 0x7fffu;
  const std::uint64_t d = e - ((hb >> 48) & 0x7fffu);
  const u128 A = significand(ha, la) << 12;
  u128 B = significand(hb, lb);
  if (d <= 12) {
    B = shift_left_short(B, static_cast<unsigned>(12 - d));
  } else if (d < 126) {
    B <<= 12;
    B = (B >> d) | static_cast<u128>((B & ((static_cast<u128>(1) << d) - 1)) != 0);
  } else {
    B = 1;
  }
  u128 S;
  if (((ha ^ hb) & kSign) == 0) {
    S = A + B;  // 2^124 .. 2^126
    if ((S >> 125) != 0) {  // a carry: one bit more, rounded off with the rest
      if (++e > 0x7ffe) return false;
      out = pack(ha & kSign, e, round_off<13>(S));
      return true;
    }
  } else {
    S = A - B;  // below 2^125
    if (S == 0) {
      out = quad_from_bits(0, 0);  // x - x is +0 when rounding to nearest
      return true;
    }
    // A cancellation moves the leading bit up to bit 124, exactly.
    const auto shift = static_cast<std::uint64_t>(clz128(S) - 3);
    if (shift != 0) {
      if (e <= shift) return false;
      S <<= shift;
      e -= shift;
    }
  }
  out = pack(ha & kSign, e, round_off<12>(S));
  return true;
}

// The product of the normal numbers of bits ha:la and hb:lb; false for a
// result that would be subnormal or overflow (the library's).
[[gnu::always_inline]] inline bool mul_bits(std::uint64_t ha, std::uint64_t la, std::uint64_t hb, std::uint64_t lb, quad& out) {
  const std::uint64_t sign = (ha ^ hb) & kSign;
  // The biased exponent of a product of significands below 2.
  const std::int64_t e = static_cast<std::int64_t>((ha >> 48) & 0x7fffu) + static_cast<std::int64_t>((hb >> 48) & 0x7fffu) - 16383;
  // A power of two (one, a half) scales the other's significand exactly.
  if (((hb & kFrac) | lb) == 0 || ((ha & kFrac) | la) == 0) {
    if (e < 1 || e > 0x7ffe) return false;
    const bool b_scales = ((hb & kFrac) | lb) == 0;
    out = quad_from_bits(sign | static_cast<std::uint64_t>(e) << 48 | ((b_scales ? ha : hb) & kFrac), b_scales ? la : lb);
    return true;
  }
  const std::uint64_t ah = (ha & kFrac) | std::uint64_t{1} << 48, bh = (hb & kFrac) | std::uint64_t{1} << 48;
  if ((la | lb) == 0) {
    // Significands of 49 bits or fewer (32-bit reals, short constants): a
    // product of 97 or 98 bits, exact.
    const u128 p = static_cast<u128>(ah) * bh;
    const auto top = static_cast<std::uint64_t>(p >> 97);
    const auto ep = static_cast<std::uint64_t>(e) + top;
    if (e < 1 || ep > 0x7ffe) return false;
    out = pack(sign, ep, p << (16 - top));
    return true;
  }
  // The 226-bit product as H x 2^128 + L.
  const u128 ll = static_cast<u128>(la) * lb, hh = static_cast<u128>(ah) * bh;
  const u128 mid = static_cast<u128>(ah) * lb + static_cast<u128>(la) * bh;  // below 2^114
  const u128 t = (ll >> 64) + static_cast<std::uint64_t>(mid);
  const u128 L = t << 64 | static_cast<std::uint64_t>(ll);
  const u128 H = hh + (mid >> 64) + (t >> 64);
  const auto top = static_cast<std::uint64_t>(H >> 97);
  const std::uint64_t ep = static_cast<std::uint64_t>(e) + top;
  if (e < 1 || ep > 0x7ffe) return false;
  // The significand is H's top 113 bits of 226 (of 225 below 2), rounded by
  // the bits below: up when they pass the half, or reach it with the
  // significand odd; the half and what lies above it are in L's high word.
  const auto Lh = static_cast<std::uint64_t>(L >> 64);
  const std::uint64_t sticky = static_cast<std::uint64_t>(L) != 0;
  u128 sig;
  if (top != 0) {
    sig = H << 15 | Lh >> 49;
    sig += ((Lh & ((std::uint64_t{1} << 49) - 1)) + ((std::uint64_t{1} << 48) - 1) + (sticky | (static_cast<std::uint64_t>(sig) & 1u))) >> 49;
  } else {
    sig = H << 16 | Lh >> 48;
    sig += ((Lh & ((std::uint64_t{1} << 48) - 1)) + ((std::uint64_t{1} << 47) - 1) + (sticky | (static_cast<std::uint64_t>(sig) & 1u))) >> 48;
  }
  out = pack(sign, ep, sig);
  return true;
}
// hi:lo / d for hi < d, with the remainder.
inline std::uint64_t divide_128(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t& rem) {
  std::uint64_t q;
  __asm__("divq %[d]" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), [d] "r"(d));
  return q;
}
// a / b for normal a and a normal b of 49 significant bits or fewer (its low
// 64 bits zero: the quads of 32-bit reals and of small integers), by long
// division of a's significand by b's with its remainder: two divisions of
// the processor's instead of the library's general quotient.
[[gnu::always_inline]] inline bool div_short(quad a, quad b, quad& out) {
  const std::uint64_t ha = quad_high_bits(a), hb = quad_high_bits(b);
  if (quad_low_bits(b) != 0 || !normal(ha) || !normal(hb)) return false;
  const std::uint64_t B = (hb & kFrac) | std::uint64_t{1} << 48;
  const u128 A = significand(ha, quad_low_bits(a));
  // A x 2^63 / B, of 127 or 128 bits: the limbs of A x 2^63 are A >> 65
  // (below 2^48 <= B), A >> 1 and the last bit of A.
  std::uint64_t rem;
  const std::uint64_t q1 = divide_128(static_cast<std::uint64_t>(A >> 65), static_cast<std::uint64_t>(A >> 1), B, rem);
  const std::uint64_t q0 = divide_128(rem, static_cast<std::uint64_t>(A) << 63, B, rem);
  const auto drop = static_cast<unsigned>(15 - __builtin_clzll(q1));  // 14 or 15 bits below the 113 kept
  const std::uint64_t e = ((ha >> 48) & 0x7fffu) + 16383 + drop - 15 - ((hb >> 48) & 0x7fffu);
  if (e - 1 >= 0x7ffe) return false;  // below 1 (it wrapped) or past 0x7ffe
  out = round_quotient((ha ^ hb) & kSign, e, q1, q0, drop, rem != 0);
  return true;
}
// One 64-bit digit of the long division of n2:n1:n0 by the normalized
// v1:v0 (v1's top bit set, n2:n1 below v1:v0), with the remainder: the
// processor's division by v1 overestimates the digit by at most two, and
// the remainder's sign against the whole divisor corrects it (Knuth's
// algorithm D).
inline std::uint64_t divide_digit(std::uint64_t n2, std::uint64_t n1, std::uint64_t n0, std::uint64_t v1, std::uint64_t v0,
                                  u128& rem) {
  std::uint64_t r;
  std::uint64_t q = divide_128(n2, n1, v1, r);
  u128 p = static_cast<u128>(q) * v0;
  // r:n0 less q x v0 is the remainder; while it is negative, one less.
  bool carry = false;
  for (int i = 0; i < 2 && !carry && p > (static_cast<u128>(r) << 64 | n0); ++i) {
    --q;
    p -= v0;
    carry = __builtin_add_overflow(r, v1, &r);  // past 2^128: positive
  }
  rem = (static_cast<u128>(r) << 64 | n0) - p;  // below the divisor, so right modulo 2^128
  return q;
}
// a / b for normal a and b whose quotient is normal, by long division of
// a's significand by b's in two digits with the remainder: the library's
// own method, without its call.
[[gnu::always_inline]] inline bool div_long(std::uint64_t ha, std::uint64_t la, std::uint64_t hb, std::uint64_t lb, quad& out) {
  // floor(A 2^115 / B) of 115 or 116 bits, the divisor normalized to 128
  // bits: A 2^130 / (B 2^15); A 2^130's words are A << 2, 0 and 0.
  const u128 B = significand(hb, lb) << 15, N = significand(ha, la) << 2;
  const auto v1 = static_cast<std::uint64_t>(B >> 64), v0 = static_cast<std::uint64_t>(B);
  u128 rem;
  const std::uint64_t q1 = divide_digit(static_cast<std::uint64_t>(N >> 64), static_cast<std::uint64_t>(N), 0, v1, v0, rem);
  // The second digit needs the remainder's high word below v1: it always is
  // but within 2^-64 of the divisor, which the library takes.
  if (static_cast<std::uint64_t>(rem >> 64) >= v1) return false;
  const std::uint64_t q0 = divide_digit(static_cast<std::uint64_t>(rem >> 64), static_cast<std::uint64_t>(rem), 0, v1, v0, rem);
  // 113 bits kept of 115 or 116, rounded by the rest and the remainder.
  const auto drop = static_cast<unsigned>(2 + (q1 >> 51));
  const std::uint64_t e = ((ha >> 48) & 0x7fffu) + 16383 - 3 + drop - ((hb >> 48) & 0x7fffu);
  if (e - 1 >= 0x7ffe) return false;  // below 1 (it wrapped) or past 0x7ffe
  out = round_quotient((ha ^ hb) & kSign, e, q1, q0, drop, rem != 0);
  return true;
}
}  // namespace quad_detail

// a + b, a * b and a / b with the library's bits, taking the exact results of a
// zero operand without its call (sums and products of shares meet many
// cells that are exactly 0), and normal operands from integer arithmetic
// (quotients by a short divisor, and the others by long division).
// Round to nearest, the only mode the model uses. The sums, products and
// quotients are forced inline at every call site, where the compiler would
// keep them out of line: nothing is saved around a call, and the steps of
// a chain pass their values in registers (the compiler folds each step's
// packing into the next one's unpacking).
[[gnu::always_inline]] inline quad quad_add(quad a, quad b) {
  const std::uint64_t ha = quad_high_bits(a), hb = quad_high_bits(b);
  if (quad_detail::normal(ha) && quad_detail::normal(hb)) {
    quad r;
    if (quad_detail::add_bits(ha, quad_low_bits(a), hb, quad_low_bits(b), r)) return r;
    return a + b;
  }
  const bool za = quad_is_zero(a), zb = quad_is_zero(b);
  if (zb && (za || quad_is_finite(a))) {
    // -0 only from -0 + -0.
    if (za) return quad_from_bits(ha & hb & quad_detail::kSign, 0);
    return a;
  }
  if (za && quad_is_finite(b)) return b;
  return a + b;
}
// a - b is a + (-b) for finite operands; a NaN's sign is left to the library.
[[gnu::always_inline]] inline quad quad_sub(quad a, quad b) {
  const quad minus_b = quad_from_bits(quad_high_bits(b) ^ quad_detail::kSign, quad_low_bits(b));
  if (quad_is_finite(a) && quad_is_finite(b)) return quad_add(a, minus_b);
  return a - b;
}
[[gnu::always_inline]] inline quad quad_mul(quad a, quad b) {
  const std::uint64_t ha = quad_high_bits(a), hb = quad_high_bits(b);
  if (quad_detail::normal(ha) && quad_detail::normal(hb)) {
    quad r;
    if (quad_detail::mul_bits(ha, quad_low_bits(a), hb, quad_low_bits(b), r)) return r;
    return a * b;
  }
  if ((quad_is_zero(a) && quad_is_finite(b)) || (quad_is_zero(b) && quad_is_finite(a)))
    return quad_from_bits((ha ^ hb) & quad_detail::kSign, 0);
  return a * b;
}
[[gnu::always_inline]] inline quad quad_div(quad a, quad b) {
  quad r;
  if (quad_detail::div_short(a, b, r)) return r;
  const std::uint64_t ha = quad_high_bits(a), hb = quad_high_bits(b);
  if (quad_detail::normal(ha) && quad_detail::normal(hb) &&
      quad_detail::div_long(ha, quad_low_bits(a), hb, quad_low_bits(b), r))
    return r;
  if (quad_is_zero(a) && !quad_is_zero(b) && quad_is_finite(b)) return quad_from_bits((ha ^ hb) & quad_detail::kSign, 0);
  return a / b;
}

// The exponential with the library's bits, most of them without its call.
//
// The library's exponential is correctly rounded but for results within a
// tiny distance of a midpoint between two quads (against a 400-bit
// reference over 10 million arguments of magnitude 2^-16 to 512, its error
// never passed 0.50004 units in the last place; tests/platform measures it
// again). So where the exact value lies farther than that from a midpoint,
// the library's result is the exact value rounded to nearest. The value is
// evaluated here in 128-bit fixed point with a bound on its error, and its
// rounding stands where the interval it leaves holds no midpoint even when
// widened by a wide margin for the library (1/256 unit, over a hundred
// times the worst error measured): about 99 % of the model's arguments.
// The rest, and arguments outside 2^-15 <= |x| < 512, take the library's call.
namespace quad_detail {
using i128 = __int128;
constexpr u128 U(std::uint64_t hi, std::uint64_t lo) { return static_cast<u128>(hi) << 64 | lo; }
// 1/n! x 2^127, n = 2..10, rounded to nearest.
inline constexpr u128 kInverseFactorial[9] = {
    U(0x4000000000000000ull, 0x0000000000000000ull),  // 1/2!
    U(0x1555555555555555ull, 0x5555555555555555ull),  // 1/3!
    U(0x0555555555555555ull, 0x5555555555555555ull),  // 1/4!
    U(0x0111111111111111ull, 0x1111111111111111ull),  // 1/5!
    U(0x002d82d82d82d82dull, 0x82d82d82d82d82d8ull),  // 1/6!
    U(0x0006806806806806ull, 0x8068068068068068ull),  // 1/7!
    U(0x0000d00d00d00d00ull, 0xd00d00d00d00d00dull),  // 1/8!
    U(0x0000171de3a556c7ull, 0x338faac1c88e5001ull),  // 1/9!
    U(0x0000024fc9f6ef13ull, 0xeb8e5de02da7d4cdull),  // 1/10!
};
// ln 2 x 2^127 as a high part (rounded down) and 64 bits below it (rounded).
constexpr u128 kLn2High = U(0x58b90bfbe8e7bcd5ull, 0xe4f1d9cc01f97b57ull);
constexpr std::uint64_t kLn2Low = 0xa079a193394c5b17ull;
// The error bound of the fixed-point value, in units of its last bit
// (2^-126), taken wide: the analysis of its roundings gives 3.4, and the
// test against the reference saw 3.01 at most. With the library's margin,
// the distance a midpoint must keep.
constexpr std::uint64_t kExpOwnBound = 16;

// floor(a x b / 2^127), for a product below 2^255.
inline u128 mul_shift127(u128 a, u128 b) {
  const auto ah = static_cast<std::uint64_t>(a >> 64), al = static_cast<std::uint64_t>(a);
  const auto bh = static_cast<std::uint64_t>(b >> 64), bl = static_cast<std::uint64_t>(b);
  const u128 ll = static_cast<u128>(al) * bl, lh = static_cast<u128>(al) * bh;
  const u128 hl = static_cast<u128>(ah) * bl, hh = static_cast<u128>(ah) * bh;
  const u128 mid = (ll >> 64) + static_cast<std::uint64_t>(lh) + static_cast<std::uint64_t>(hl);
  const u128 high = hh + (lh >> 64) + (hl >> 64) + (mid >> 64);
  return high << 1 | static_cast<u128>(static_cast<std::uint64_t>(mid)) >> 63;
}
// s x p / 2^127 for a signed s, truncated toward zero.
inline i128 mul_signed(i128 s, u128 p) {
  const u128 m = mul_shift127(s < 0 ? -static_cast<u128>(s) : static_cast<u128>(s), p);
  return s < 0 ? -static_cast<i128>(m) : static_cast<i128>(m);
}

// exp(x) = 2^k x y / 2^126 with y within kExpOwnBound of the exact value;
// false outside 2^-15 <= |x| < 512 (zeros, subnormals, infinities and NaNs
// among them).
inline bool exp_fixed(quad x, int& k, u128& y) {
  const std::uint64_t hi = quad_high_bits(x);
  const int e = static_cast<int>((hi >> 48) & 0x7fffu) - 16383;  // |x| in [2^e, 2^(e+1))
  if (e < -15 || e > 8) return false;
  const bool neg = (hi >> 63) != 0;
  const u128 m = significand(hi, quad_low_bits(x));  // |x| = m x 2^(e-112)
  // k: the nearest multiple of ln 2, near enough from the top 53 bits.
  const double top = static_cast<double>(static_cast<std::uint64_t>(m >> 60)) *
                     std::bit_cast<double>(static_cast<std::uint64_t>(e - 52 + 1023) << 52);
  const double t = (neg ? -top : top) * 1.4426950408889634;
  k = static_cast<int>(t + (t < 0 ? -0.5 : 0.5));
  // r = x - k ln 2 in units of 2^-127: x exactly (modulo 2^128, which the
  // small difference survives), k ln 2 within one unit.
  u128 X = m << (e + 15);
  if (neg) X = -X;
  const auto ak = static_cast<std::uint64_t>(k < 0 ? -k : k);
  u128 kl = ak * kLn2High + ((static_cast<u128>(ak) * kLn2Low) >> 64);
  if (k < 0) kl = -kl;
  const auto r = static_cast<i128>(X - kl);
  constexpr i128 kReach = static_cast<i128>(184) << 118;  // the table's reach: |r| < 0.36
  if (r > kReach || r < -kReach) return false;
  // r = j/512 + s, |s| <= 2^-10: exp(s) = 1 + s + s^2 (1/2! + s/3! + ... + s^8/10!).
  const int j = static_cast<int>((r + (static_cast<i128>(1) << 117)) >> 118);
  const i128 s = r - static_cast<i128>(j) * (static_cast<i128>(1) << 118);
  i128 p = static_cast<i128>(kInverseFactorial[8]);
  for (int n = 7; n >= 0; --n) p = static_cast<i128>(kInverseFactorial[n]) + mul_signed(s, static_cast<u128>(p));
  const u128 s2 = mul_shift127(s < 0 ? -static_cast<u128>(s) : static_cast<u128>(s),
                               s < 0 ? -static_cast<u128>(s) : static_cast<u128>(s));
  const u128 es = (static_cast<u128>(1) << 127) + static_cast<u128>(s) + mul_shift127(s2, static_cast<u128>(p));
  y = mul_shift127(U(kExpTable[j + 184][0], kExpTable[j + 184][1]), es);
  return true;
}

inline bool exp_decided(quad x, quad& out) {
  int k;
  u128 y;
  if (!exp_fixed(x, k, y)) return false;
  // y in [0.69, 1.44] x 2^126: 113 bits from its top, the rest rounds them.
  const bool upper = (y >> 126) != 0;
  const int drop = upper ? 14 : 13;
  const u128 rest = y & ((static_cast<u128>(1) << drop) - 1), half = static_cast<u128>(1) << (drop - 1);
  // The library's margin: 1/256 of a unit in the last place.
  const u128 keep = kExpOwnBound + (static_cast<u128>(1) << (drop - 8));
  if ((rest > half ? rest - half : half - rest) <= keep) return false;
  return compose(0, 16383 + k - (upper ? 0 : 1), y >> drop, rest, half, out);
}
}  // namespace quad_detail

inline quad quad_exp(quad x) {
  quad r;
  if (quad_detail::exp_decided(x, r)) return r;
  return expq(x);
}


// The logarithm with the library's bits, for positive normal numbers
// without its call.
//
// The library's logarithm is not correctly rounded (against a 400-bit
// reference, 2.5 % of its results are the other neighbour of the exact
// value), so no error bound on ln x decides its bits; its own arithmetic
// does. It writes x = u 2^e with u in [0.703125, 1.40625), takes the
// nearest point t = n/128 of its table and z = (u - t) / t (z = x - 1 when x
// is within 1/128 of 1), evaluates its series
//   p = (...((l15 z + l14) z + l13) z ... + l3), s = p z w, w = z^2,
// and adds s - w/2, e ln 2 in two parts, z, ln t - (t - 1) and t - 1, each
// step rounded to a quad. The same steps in the same order from IEEE
// operations, whose rounding leaves one right result, give the same bits:
// the sums and products here are the integer ones above, and the quotient
// by n/128 a long division by n with its remainder.
//
// Only p, twelve steps of the series, is not copied step by step where it
// need not be. Its last step rounds l3 + q, q = (the library's rest of the
// series) x z, to a quad; q is known here, from a 128-bit fixed-point series,
// to within a bound that covers the library's own roundings of its first
// eleven steps and of q, and where l3 + q lies farther than that from a
// midpoint between two quads, that rounding is p. Otherwise (about one
// argument in a hundred, more the farther u lies from t) the series is
// copied step by step. Zeros, subnormals, negative numbers, infinities and
// NaNs take the library's call.
namespace quad_detail {
// a / (n / 128) for a normal a and 64 <= n < 256, rounded to nearest.
inline bool divide_by_table_step(quad a, std::uint64_t n, quad& out) {
  const std::uint64_t ha = quad_high_bits(a);
  if (!normal(ha)) return false;
  // The significand shifted to the top: a quotient of 120 to 122 bits, 113
  // kept, the rest and the remainder's sticky bit round them.
  const u128 D = significand(ha, quad_low_bits(a)) << 15;
  const auto dh = static_cast<std::uint64_t>(D >> 64);
  std::uint64_t rem;
  const std::uint64_t qh = dh / n;
  const std::uint64_t ql = divide_128(dh % n, static_cast<std::uint64_t>(D), n, rem);
  const auto drop = static_cast<unsigned>(15 - __builtin_clzll(qh));  // the quotient's top bit is 127 - clz
  const std::uint64_t e = ((ha >> 48) & 0x7fffu) + drop - 8;
  if (e - 1 >= 0x7ffe) return false;
  out = round_quotient(ha & kSign, e, qh, ql, drop, rem != 0);
  return true;
}

// x reduced as the library reduces it: z, the exponent e, the table's entry
// j and its point t = n/128; false for what the library alone takes.
struct LogReduced {
  quad z;
  int e, j, n;
};
inline bool log_reduce(quad x, LogReduced& r) {
  const std::uint64_t hi = quad_high_bits(x);
  const std::uint64_t be = hi >> 48;  // with the sign, so negative numbers are out of range
  if (be == 0 || be >= 0x7fff) return false;
  const std::uint64_t lo = quad_low_bits(x);
  r.e = static_cast<int>(be) - 0x3ffe;
  const auto m = static_cast<int>(((hi >> 32) & 0xffffu) | 0x10000u);
  std::uint64_t uhi = (hi & kFrac) | std::uint64_t{0x3ffe} << 48;  // u in [0.5, 1)
  if (m < 0x16800) {  // u below 0.703125: doubled, t = 1 + k/128
    const int k = (m - 0xff00) >> 9;
    r.n = 128 + k;
    r.j = k + 38;
    uhi += std::uint64_t{1} << 48;
    r.e -= 1;
  } else {  // t = 1/2 + k/128
    const int k = (m - 0xfe00) >> 10;
    r.n = 64 + k;
    r.j = k - 26;
  }
  // 0.9921875 <= x <= 1.0078125, compared by the bits of positive numbers.
  if (hi >= 0x3ffefc0000000000ull && (hi < 0x3fff020000000000ull || (hi == 0x3fff020000000000ull && lo == 0))) {
    r.z = quad_sub(x, quad(1));
    r.j = 38;
    r.n = 128;
    r.e = 0;
    return true;
  }
  const quad d = quad_sub(quad_from_bits(uhi, lo), to_quad(r.n * 0.0078125));
  if (quad_is_zero(d)) {
    r.z = d;
    return true;
  }
  return divide_by_table_step(d, static_cast<std::uint64_t>(r.n), r.z);
}

// The series' p step by step: the rare path, kept out of line (which also
// lets a profile count its calls).
[[gnu::noinline]] inline quad log_series_steps(quad z) {
  quad p = quad_mul(kLogSeries[12], z);
  for (int i = 11; i >= 1; --i) p = quad_mul(quad_add(p, kLogSeries[i]), z);
  return quad_add(p, kLogSeries[0]);
}

// A quad of magnitude below 1 and 2^-15 or more as a signed 128-bit
// fixed-point value in units of 2^-127, exactly; smaller ones truncated.
constexpr i128 to_fixed127(quad v) {
  const auto b = std::bit_cast<std::array<std::uint64_t, 2>>(v);  // low, high
  const auto be = static_cast<int>((b[1] >> 48) & 0x7fffu);
  if (be == 0) return 0;
  const u128 sig = static_cast<u128>((b[1] & kFrac) | std::uint64_t{1} << 48) << 64 | b[0];
  const int shift = be - 16383 - 112 + 127;
  const u128 m = shift >= 0 ? sig << shift : (shift > -128 ? sig >> -shift : 0);
  return (b[1] >> 63) != 0 ? -static_cast<i128>(m) : static_cast<i128>(m);
}
inline constexpr auto kLogSeriesFixed = [] {
  std::array<i128, 13> f{};
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = to_fixed127(kLogSeries[i]);
  return f;
}();
// Their magnitudes: the signs alternate, l3 > 0.
inline constexpr auto kLogSeriesMagnitude = [] {
  std::array<u128, 13> f{};
  for (std::size_t i = 0; i < f.size(); ++i)
    f[i] = static_cast<u128>(kLogSeriesFixed[i] < 0 ? -kLogSeriesFixed[i] : kLogSeriesFixed[i]);
  return f;
}();
// The series' p where its last rounding is decided; false otherwise.
//
// In units of 2^-127: the fixed-point rest of the series P4 = l4 + l5 z +
// ... + l15 z^11 is within 2.1 of the exact one (a truncation of under 1 a
// step, shrunk by |z| <= 2^-7 in the next; z itself exact for |z| >= 2^-15,
// else within 1), and Q = P4 z within 1.3 of P4(z) z. The library's rest p4
// lies within 2^-115 + 2^-121 of P4(z) (its own last rounding, half a unit
// of |p4| < 2^-1 with -0.26 < p4 < -0.24, plus the earlier ones shrunk by
// z), and its q within half a unit, 2^-113 |p4 z|, of p4 z. So q lies
// within 2^13.04 |z| + 2 of Q, taken here as 2^14 |z| + 4. p rounds
// l3 + q, near 1/3, to a multiple of 2^-114 = 2^13 units.
//
// Each step's value keeps the sign of its coefficient (|z P| < 2^-8 against
// |l| > 1/16), so the steps run on magnitudes: the coefficient's less the
// truncated product for z > 0, plus it for z < 0.
inline bool log_series_fixed(quad z, i128& S, u128& bound) {
  const std::uint64_t hz = quad_high_bits(z);
  u128 M = 0;  // |z| in units
  if (!quad_is_zero(z)) {
    const auto be = static_cast<int>((hz >> 48) & 0x7fffu);
    if (be > 16383 - 7) return false;  // |z| >= 2^-6: not a reduced argument
    const u128 sig = significand(hz, quad_low_bits(z));
    const int shift = be - 16368;
    M = shift >= 0 ? sig << shift : (shift > -128 ? sig >> -shift : 0);
  }
  // -t for z > 0, t for z < 0, without a branch.
  const u128 flip = (hz >> 63) != 0 ? 0 : ~static_cast<u128>(0);
  u128 A = kLogSeriesMagnitude[12];
  for (int i = 11; i >= 0; --i) A = kLogSeriesMagnitude[static_cast<std::size_t>(i)] + ((mul_shift127(M, A) ^ flip) - flip);
  S = static_cast<i128>(A);  // l3 + q, near 1/3 x 2^127
  bound = (M >> 113) + 4;
  return true;
}
inline bool log_series_decided(quad z, quad& p) {
  i128 S;
  u128 bound;
  if (!log_series_fixed(z, S, bound)) return false;
  const u128 rest = static_cast<u128>(S) & 0x1fffu, half = 0x1000u;
  if ((rest > half ? rest - half : half - rest) <= bound) return false;
  const u128 sig = (static_cast<u128>(S) >> 13) + (rest > half ? 1u : 0u);
  // S in [2^125, 2^126): p in [1/4, 1/2), 113 bits from 2^-114.
  if ((sig >> 112) != 1) return false;
  p = quad_from_bits(std::uint64_t{16381} << 48 | (static_cast<std::uint64_t>(sig >> 64) & kFrac),
                     static_cast<std::uint64_t>(sig));
  return true;
}

// e ln 2's low part, rounded as the library's product rounds it (the
// compiler's arithmetic on constants is IEEE's), for the exponents of
// arguments from 2^-64 to 2^64.
inline constexpr auto kLogExponentLow = [] {
  std::array<quad, 129> a{};
  for (int e = -64; e <= 64; ++e) a[static_cast<std::size_t>(e + 64)] = static_cast<quad>(e) * kLogLn2Low;
  return a;
}();

// The library's sum from its series' p. Adding +0 leaves a nonzero sum as
// it is, so the steps that add a zero (e = 0, t = 1) are skipped for one.
inline quad log_finish(const LogReduced& r, quad p) {
  const quad w = quad_mul(r.z, r.z);
  quad y = quad_mul(quad_mul(p, r.z), w);
  // w/2: exact, w being normal (or zero) far above the smallest exponent.
  const std::uint64_t hw = quad_high_bits(w);
  y = quad_sub(y, quad_is_zero(w) ? w : quad_from_bits(hw - (std::uint64_t{1} << 48), quad_low_bits(w)));
  const bool zero_sum = quad_is_zero(y);
  if (r.e != 0 || zero_sum)
    y = quad_add(y, r.e >= -64 && r.e <= 64 ? kLogExponentLow[static_cast<std::size_t>(r.e + 64)]
                                            : quad_mul(to_quad(static_cast<double>(r.e)), kLogLn2Low));
  y = quad_add(y, r.z);
  if (r.j != 38 || quad_is_zero(y)) {
    y = quad_add(y, kLogTable[r.j]);
    y = quad_add(y, to_quad((r.n - 128) * 0.0078125));
  }
  // e ln 2's high part: exact in a double, as is its product by e.
  constexpr double ln2_high = static_cast<double>(kLogLn2High);
  return r.e != 0 || quad_is_zero(y) ? quad_add(y, to_quad(r.e * ln2_high)) : y;
}
}  // namespace quad_detail

inline quad quad_log(quad x) {
  quad_detail::LogReduced r;
  if (!quad_detail::log_reduce(x, r)) return logq(x);
  quad p;
  if (!quad_detail::log_series_decided(r.z, p)) p = quad_detail::log_series_steps(r.z);
  return quad_detail::log_finish(r, p);
}

}  // namespace platform
