// Quadruple-precision (128-bit) reals with their exponential, logarithm and
// power, for computations that must not lose digits in sums of many shares.
#pragma once

#include <emmintrin.h>
#include <quadmath.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/quad_exp_table.h"

namespace platform {

using quad = __float128;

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
inline std::uint64_t quad_low_bits(quad x) {
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(std::bit_cast<__m128i>(x)));
}
// +0 or -0 (x == 0 without the library's comparison).
inline bool quad_is_zero(quad x) { return ((quad_high_bits(x) << 1) | quad_low_bits(x)) == 0; }
inline bool quad_is_finite(quad x) { return ((quad_high_bits(x) >> 48) & 0x7fffu) != 0x7fffu; }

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
inline bool normal(std::uint64_t hi) {
  const std::uint64_t e = (hi >> 48) & 0x7fffu;
  return e != 0 && e != 0x7fffu;
}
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
inline bool add_normal(quad a, quad b, quad& out) {
  std::uint64_t ha = quad_high_bits(a), hb = quad_high_bits(b);
  if (!normal(ha) || !normal(hb)) return false;
  std::uint64_t la = quad_low_bits(a), lb = quad_low_bits(b);
  // a the larger in magnitude.
  if ((ha & ~(std::uint64_t{1} << 63)) < (hb & ~(std::uint64_t{1} << 63)) ||
      ((ha & ~(std::uint64_t{1} << 63)) == (hb & ~(std::uint64_t{1} << 63)) && la < lb)) {
    std::swap(ha, hb);
    std::swap(la, lb);
  }
  const std::int64_t ea = static_cast<std::int64_t>((ha >> 48) & 0x7fffu);
  const std::int64_t d = ea - static_cast<std::int64_t>((hb >> 48) & 0x7fffu);
  // Twelve bits below the significand: the round bit, then the others
  // gathered into the lowest (sticky) bit when b is shifted into place.
  const u128 A = significand(ha, la) << 12;
  u128 B = significand(hb, lb) << 12;
  if (d >= 126) {
    B = 1;
  } else if (d > 0) {
    const bool lost = (B & ((static_cast<u128>(1) << d) - 1)) != 0;
    B = (B >> d) | static_cast<u128>(lost);
  }
  const bool subtract = ((ha ^ hb) >> 63) != 0;
  u128 S = subtract ? A - B : A + B;
  if (S == 0) {
    out = quad_from_bits(0, 0);  // x - x is +0 when rounding to nearest
    return true;
  }
  std::int64_t e = ea;
  const int top = 127 - (static_cast<std::uint64_t>(S >> 64) != 0 ? __builtin_clzll(static_cast<std::uint64_t>(S >> 64))
                                                                  : 64 + __builtin_clzll(static_cast<std::uint64_t>(S)));
  if (top > 124) {  // a carry: one bit more
    S = (S >> 1) | (S & 1u);
    ++e;
  } else if (top < 124) {  // cancellation: exact, b lost no bits or only the sticky one
    S <<= 124 - top;
    e -= 124 - top;
  }
  return compose(ha & (std::uint64_t{1} << 63), e, S >> 12, S & 0xfffu, 0x800u, out);
}
inline bool mul_normal(quad a, quad b, quad& out) {
  const std::uint64_t ha = quad_high_bits(a), hb = quad_high_bits(b);
  if (!normal(ha) || !normal(hb)) return false;
  const u128 ma = significand(ha, quad_low_bits(a)), mb = significand(hb, quad_low_bits(b));
  const std::uint64_t ah = static_cast<std::uint64_t>(ma >> 64), al = static_cast<std::uint64_t>(ma);
  const std::uint64_t bh = static_cast<std::uint64_t>(mb >> 64), bl = static_cast<std::uint64_t>(mb);
  // The 226-bit product as H x 2^128 + L.
  const u128 ll = static_cast<u128>(al) * bl, hh = static_cast<u128>(ah) * bh;
  const u128 mid = static_cast<u128>(ah) * bl + static_cast<u128>(al) * bh;  // below 2^114
  const u128 t = (ll >> 64) + static_cast<std::uint64_t>(mid);
  const u128 L = t << 64 | static_cast<std::uint64_t>(ll);
  const u128 H = hh + (mid >> 64) + (t >> 64);
  std::int64_t e = static_cast<std::int64_t>((ha >> 48) & 0x7fffu) + static_cast<std::int64_t>((hb >> 48) & 0x7fffu) - 16383;
  const std::uint64_t sign = (ha ^ hb) & (std::uint64_t{1} << 63);
  const u128 one = 1;
  if ((H >> 97) != 0)  // product in [2, 4)
    return compose(sign, e + 1, H << 15 | L >> 113, L & ((one << 113) - 1), one << 112, out);
  return compose(sign, e, H << 16 | L >> 112, L & ((one << 112) - 1), one << 111, out);
}
}  // namespace quad_detail

// a + b, a * b and a / b with the library's bits, taking the exact results of a
// zero operand without its call (sums and products of shares meet many
// cells that are exactly 0), and normal operands from integer arithmetic.
// Round to nearest, the only mode the model uses.
inline quad quad_add(quad a, quad b) {
  quad r;
  if (quad_detail::add_normal(a, b, r)) return r;
  const bool za = quad_is_zero(a), zb = quad_is_zero(b);
  if (zb && (za || quad_is_finite(a))) {
    // -0 only from -0 + -0.
    if (za) return quad_from_bits(quad_high_bits(a) & quad_high_bits(b) & (std::uint64_t{1} << 63), 0);
    return a;
  }
  if (za && quad_is_finite(b)) return b;
  return a + b;
}
// a - b is a + (-b) for finite operands; a NaN's sign is left to the library.
inline quad quad_sub(quad a, quad b) {
  const quad minus_b = quad_from_bits(quad_high_bits(b) ^ (std::uint64_t{1} << 63), quad_low_bits(b));
  if (quad_is_finite(a) && quad_is_finite(b)) return quad_add(a, minus_b);
  return a - b;
}
inline quad quad_mul(quad a, quad b) {
  quad r;
  if (quad_detail::mul_normal(a, b, r)) return r;
  if ((quad_is_zero(a) && quad_is_finite(b)) || (quad_is_zero(b) && quad_is_finite(a)))
    return quad_from_bits((quad_high_bits(a) ^ quad_high_bits(b)) & (std::uint64_t{1} << 63), 0);
  return a * b;
}
inline quad quad_div(quad a, quad b) {
  if (quad_is_zero(a) && !quad_is_zero(b) && quad_is_finite(b))
    return quad_from_bits((quad_high_bits(a) ^ quad_high_bits(b)) & (std::uint64_t{1} << 63), 0);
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

}  // namespace platform
