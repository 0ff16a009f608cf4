// The inline 32- and 64-bit conversions to quad against the compiler's own,
// bit for bit, over every kind of value they meet.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "platform/quad.h"

namespace platform_test {
namespace {

using platform::quad;

bool same_bits(quad a, quad b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class T, class U>
T from_bits(U b) {
  T v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

TEST(QuadConversion, FloatBitsMatchTheLibraryConversion) {
  using L = std::numeric_limits<float>;
  std::vector<float> cases = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.7f, -0.025f, 3.0e38f, L::min(), -L::min(),
                              L::max(), L::lowest(), L::denorm_min(), -L::denorm_min(), L::min() / 3.0f,
                              L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(),
                              from_bits<float>(0x7f800001u), from_bits<float>(0xffbfffffu)};
  // Every exponent, with the lowest, highest and a random fraction, both signs.
  std::mt19937 rng(44);
  for (std::uint32_t e = 0; e <= 0xffu; ++e)
    for (std::uint32_t f : {0u, 1u, 0x7fffffu, static_cast<std::uint32_t>(rng()) & 0x7fffffu})
      for (std::uint32_t s : {0u, 1u}) cases.push_back(from_bits<float>(s << 31 | e << 23 | f));
  for (int i = 0; i < 200000; ++i) cases.push_back(from_bits<float>(static_cast<std::uint32_t>(rng())));
  for (float v : cases)
    ASSERT_TRUE(same_bits(platform::to_quad(v), static_cast<quad>(v))) << std::hexfloat << v;
}

TEST(QuadConversion, DoubleBitsMatchTheLibraryConversion) {
  using L = std::numeric_limits<double>;
  std::vector<double> cases = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0e300, L::min(), L::max(), L::lowest(),
                               L::denorm_min(), -L::denorm_min(), L::min() / 7.0, L::infinity(), -L::infinity(),
                               L::quiet_NaN(), from_bits<double>(0x7ff0000000000001ull)};
  std::mt19937_64 rng(44);
  for (std::uint64_t e = 0; e <= 0x7ffu; ++e)
    for (std::uint64_t f : {std::uint64_t{0}, std::uint64_t{1}, (std::uint64_t{1} << 52) - 1,
                            rng() & ((std::uint64_t{1} << 52) - 1)})
      for (std::uint64_t s : {0ull, 1ull}) cases.push_back(from_bits<double>(s << 63 | e << 52 | f));
  for (int i = 0; i < 200000; ++i) cases.push_back(from_bits<double>(rng()));
  for (double v : cases)
    ASSERT_TRUE(same_bits(platform::to_quad(v), static_cast<quad>(v))) << std::hexfloat << v;
}

// The ten bytes that hold an x87 value (the rest is padding).
bool same_extended(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(QuadConversion, ExtendedBitsMatchTheLibraryConversion) {
  const std::uint64_t half = std::uint64_t{1} << 48, low49 = (std::uint64_t{1} << 49) - 1;
  std::vector<quad> cases = {quad(0), -quad(0), quad(1), -quad(0.1), platform::quad_from_bits(0, 1),
                             platform::quad_from_bits(0x0000ffffffffffffull, ~0ull),  // largest subnormal
                             platform::quad_from_bits(0x7ffeffffffffffffull, ~0ull),  // largest: rounds to infinity
                             platform::quad_from_bits(0xfffeffffffffffffull, ~0ull),
                             platform::quad_from_bits(0x7fff000000000000ull, 0),       // infinity
                             platform::quad_from_bits(0x7fff800000000000ull, 1)};      // NaN
  std::mt19937_64 rng(46);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t hi = rng(), lo = rng();
    cases.push_back(platform::quad_from_bits(hi, lo));
    // The 49 bits rounded off exactly a half, just below and just above it,
    // with the kept last bit even and odd; and all ones (a carry through).
    for (std::uint64_t rest : {half, half - 1, half + 1, low49})
      cases.push_back(platform::quad_from_bits(hi, (lo & ~low49) | rest));
    cases.push_back(platform::quad_from_bits(hi | 0x0000ffffffffffffull, ~0ull));
  }
  for (quad v : cases)
    ASSERT_TRUE(same_extended(platform::to_extended(v), static_cast<long double>(v))) << platform::quad_text(v);
}

TEST(QuadConversion, FloatRoundingMatchesTheLibraryConversion) {
  std::vector<quad> cases = {quad(0), -quad(0), quad(1), -quad(0.1), platform::quad_from_bits(0, 1),
                             platform::quad_from_bits(0x7fff000000000000ull, 0), platform::quad_from_bits(0x7fff800000000000ull, 1)};
  std::mt19937_64 rng(48);
  const std::uint64_t low25 = (std::uint64_t{1} << 25) - 1;
  for (int i = 0; i < 200000; ++i) {
    // Every exponent around the float range, and the shares' own.
    const std::uint64_t e = i % 2 == 0 ? 16383 - 160 + rng() % 320 : 16383 - 30 + rng() % 31;
    const std::uint64_t hi = (rng() & (std::uint64_t{1} << 63)) | e << 48 | (rng() & 0xffffffffffffull), lo = rng();
    cases.push_back(platform::quad_from_bits(hi, lo));
    // Exactly a half dropped (a tie, kept bit even or odd), a half and a
    // little, a little under; all ones (a carry into the exponent).
    for (std::uint64_t rest : {std::uint64_t{1} << 24, (std::uint64_t{1} << 24) - 1, low25}) {
      cases.push_back(platform::quad_from_bits((hi & ~low25) | rest, 0));
      cases.push_back(platform::quad_from_bits((hi & ~low25) | rest, 1));
    }
    cases.push_back(platform::quad_from_bits(hi | 0xffffffffffffull, ~0ull));
  }
  for (quad v : cases) {
    const float a = platform::to_float(v), b = static_cast<float>(v);
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << platform::quad_text(v);
  }
}

// The library's sum or product of two NaNs passes one of them on, the one
// the compiler's order of a commutative operation's operands puts first, so
// there any NaN is its result.
bool same_result(quad r, quad library, quad a, quad b) {
  if (std::isnan(static_cast<double>(a)) && std::isnan(static_cast<double>(b))) return std::isnan(static_cast<double>(r));
  return same_bits(r, library);
}

// Every pair of a table of special and ordinary values, and random pairs
// with a zero on either side: the zero shortcuts give the library's bits.
TEST(QuadArithmetic, ZeroOperandsGiveTheLibrarysBits) {
  const quad inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const quad tiny = platform::quad_from_bits(0, 1);  // smallest subnormal
  std::vector<quad> v = {quad(0), -quad(0), quad(1), -quad(1), quad(0.7f), -quad(2.5), tiny, -tiny,
                         platform::quad_from_bits(0x7ffeffffffffffffull, ~0ull), inf, -inf, nan, -nan};
  std::mt19937_64 rng(45);
  for (int i = 0; i < 2000; ++i) {
    const quad r = platform::quad_from_bits(rng(), rng());
    v.push_back(r);
  }
  const std::size_t specials = 13;
  for (std::size_t i = 0; i < v.size(); ++i)
    for (std::size_t j = 0; j < (i < specials ? v.size() : specials); ++j) {
      const quad a = v[i], b = v[j];
      ASSERT_TRUE(same_result(platform::quad_add(a, b), a + b, a, b)) << i << " + " << j;
      ASSERT_TRUE(same_result(platform::quad_add(b, a), b + a, a, b)) << j << " + " << i;
      ASSERT_TRUE(same_bits(platform::quad_sub(a, b), a - b)) << i << " - " << j;
      ASSERT_TRUE(same_bits(platform::quad_sub(b, a), b - a)) << j << " - " << i;
      ASSERT_TRUE(same_result(platform::quad_mul(a, b), a * b, a, b)) << i << " * " << j;
      ASSERT_TRUE(same_result(platform::quad_mul(b, a), b * a, a, b)) << j << " * " << i;
      ASSERT_TRUE(same_bits(platform::quad_div(a, b), a / b)) << i << " / " << j;
      ASSERT_TRUE(same_bits(platform::quad_div(b, a), b / a)) << j << " / " << i;
    }
}

// Normal operands take the integer arithmetic: random pairs over every
// distance of their exponents (carries, cancellations down to a few bits,
// operands too far apart to touch the sum but for its rounding), products
// on either side of 2, near ties and results at the edges of the normal
// range, each against the library's bits.
TEST(QuadArithmetic, NormalOperandsGiveTheLibrarysBits) {
  std::mt19937_64 rng(47);
  const auto make = [](std::uint64_t sign, std::uint64_t e, std::uint64_t frac_hi, std::uint64_t lo) {
    return platform::quad_from_bits(sign << 63 | (e & 0x7fffu) << 48 | (frac_hi & 0xffffffffffffull), lo);
  };
  std::vector<std::pair<quad, quad>> pairs;
  for (int i = 0; i < 400000; ++i) {
    const std::uint64_t ea = 1 + rng() % 0x7ffe;
    const std::uint64_t d = i % 4 == 0 ? rng() % 4 : rng() % 140;
    const std::uint64_t eb = ea > d ? ea - d : 1;
    const quad a = make(rng() & 1, ea, rng(), rng());
    std::uint64_t bh = rng(), bl = rng();
    if (i % 8 == 1) {  // b nearly a: long cancellations
      bh = platform::quad_high_bits(a);
      bl = platform::quad_low_bits(a) ^ (rng() >> (rng() % 64));
    }
    if (i % 8 == 2) bl &= ~((std::uint64_t{1} << (rng() % 64)) - 1);  // short fractions: exact sums and ties
    pairs.push_back({a, make(rng() & 1, i % 8 == 1 ? ea : eb, bh, bl)});
    // Moderate exponents, as the model's values have them.
    pairs.push_back({make(rng() & 1, 16383 - 30 + rng() % 60, rng(), rng() & (~0ull << (rng() % 64))),
                     make(rng() & 1, 16383 - 30 + rng() % 60, rng(), rng() & (~0ull << (rng() % 64)))});
  }
  const quad big = platform::quad_from_bits(0x7ffeffffffffffffull, ~0ull), small = platform::quad_from_bits(0x0001000000000000ull, 0);
  for (quad x : {big, -big, small, -small, quad(1), quad(2), quad(0.5), quad(3)})
    for (quad y : {big, small, quad(1), quad(-1), quad(0.5), quad(2), platform::quad_from_bits(0x3fff000000000000ull, 1),
                   platform::quad_from_bits(0x3ffeffffffffffffull, ~0ull), platform::quad_from_bits(0x0001000000000000ull, 1)})
      pairs.push_back({x, y});
  for (const auto& [a, b] : pairs) {
    ASSERT_TRUE(same_bits(platform::quad_add(a, b), a + b)) << platform::quad_text(a) << " + " << platform::quad_text(b);
    ASSERT_TRUE(same_bits(platform::quad_sub(a, b), a - b)) << platform::quad_text(a) << " - " << platform::quad_text(b);
    ASSERT_TRUE(same_bits(platform::quad_mul(a, b), a * b)) << platform::quad_text(a) << " * " << platform::quad_text(b);
  }
}

// The shortcuts of the integer sums and products, each against the
// library's bits over the operands the model gives them and the edges of
// each: b shifted by every distance up to 130 (the exact ones up to 12 and
// the sticky ones beyond), carries and cancellations to zero, significands
// of 24 and 49 bits (whose products are exact), powers of two and one,
// ties of sums and products, and results at the ends of the normal range.
TEST(QuadArithmetic, ShortcutsGiveTheLibrarysBits) {
  std::mt19937_64 rng(51);
  const auto make = [](std::uint64_t sign, std::uint64_t e, std::uint64_t frac_hi, std::uint64_t lo) {
    return platform::quad_from_bits(sign << 63 | (e & 0x7fffu) << 48 | (frac_hi & 0xffffffffffffull), lo);
  };
  const auto random_float = [&rng] {  // the model's magnitudes, 2^-30 .. 2^30
    return std::ldexp(static_cast<float>(rng() % (1u << 24)) / 16777216.0f + 0.5f, static_cast<int>(rng() % 61) - 30) *
           (rng() % 2 != 0 ? -1.0f : 1.0f);
  };
  const auto full = [&](std::uint64_t e) { return make(rng() & 1, e, rng(), rng()); };
  // An odd significand of `bits` bits at exponent e: two of 57 bits make a
  // product of 113 or 114 bits whose last bit is 1, a tie when it is 114.
  const auto odd = [&](std::uint64_t e, int bits) {
    const platform::quad_detail::u128 m =
        (static_cast<platform::quad_detail::u128>(1) << (bits - 1)) |
        ((static_cast<platform::quad_detail::u128>(rng()) << 64 | rng()) & ((static_cast<platform::quad_detail::u128>(1) << (bits - 1)) - 1)) | 1u;
    const platform::quad_detail::u128 sig = m << (113 - bits);
    return make(rng() & 1, e, static_cast<std::uint64_t>(sig >> 64), static_cast<std::uint64_t>(sig));
  };
  struct Kind {
    const char* name;
    std::function<std::pair<quad, quad>()> make;
  };
  const std::uint64_t one = 16383, top = 0x7ffe;
  const std::vector<Kind> kinds = {
      {"32-bit reals", [&] { return std::pair{platform::to_quad(random_float()), platform::to_quad(random_float())}; }},
      {"64-bit products of 32-bit reals and 32-bit reals",
       [&] {
         return std::pair{platform::to_quad(static_cast<double>(random_float()) * random_float()), platform::to_quad(random_float())};
       }},
      {"utilities' exponentials and their sums",
       [&] { return std::pair{full(one - 70 + rng() % 80), full(one - 70 + rng() % 80)}; }},
      {"shares and one less them",
       [&] { return std::pair{rng() % 4 == 0 ? quad(1) : full(one - 1 - rng() % 20), full(one - 1 - rng() % 20)}; }},
      {"every exponent difference up to 130",
       [&] {
         const std::uint64_t e = one - 40 + rng() % 80;
         return std::pair{full(e), full(e - rng() % 131)};
       }},
      {"24- and 49-bit significands at every exponent difference",
       [&] {
         const std::uint64_t e = 200 + rng() % (top - 400);
         const auto cut = [&](quad v, int bits) {
           return platform::quad_from_bits(platform::quad_high_bits(v) & ~((std::uint64_t{1} << (48 - bits + 1)) - 1), 0);
         };
         return std::pair{cut(full(e), rng() % 2 != 0 ? 24 : 49), cut(full(e - rng() % 131), rng() % 2 != 0 ? 24 : 49)};
       }},
      {"cancellations: b within a few bits of -a",
       [&] {
         const quad a = full(one - 60 + rng() % 120);
         const std::uint64_t flip = rng() % 3 == 0 ? 0 : rng() >> (rng() % 64);
         const quad b = platform::quad_from_bits(platform::quad_high_bits(a) ^ platform::quad_detail::kSign ^ (rng() % 4 == 0 ? 1u : 0u),
                                                 platform::quad_low_bits(a) ^ flip);
         return std::pair{a, rng() % 8 == 0 ? platform::quad_from_bits(platform::quad_high_bits(b) - (std::uint64_t{1} << 48), platform::quad_low_bits(b)) : b};
       }},
      {"carries: all-ones significands",
       [&] {
         const std::uint64_t e = one - 30 + rng() % 60;
         const quad a = make(rng() & 1, e, ~0ull, ~0ull >> (rng() % 8));
         return std::pair{a, make(platform::quad_high_bits(a) >> 63, e - rng() % 120, ~0ull, ~0ull << (rng() % 64))};
       }},
      {"ties of sums: b half a unit of a, and odd multiples of it",
       [&] {
         const std::uint64_t e = one - 30 + rng() % 60;
         const quad a = full(e);
         const bool three_halves = rng() % 2 != 0;  // half a unit (d = 113) or three halves (d = 112)
         const quad b = make(rng() & 1, e - 113 + (three_halves ? 1 : 0), three_halves ? std::uint64_t{1} << 47 : 0, 0);
         return std::pair{a, b};
       }},
      {"ties of products: two odd 57-bit significands",
       [&] { return std::pair{odd(one - 20 + rng() % 40, 57), odd(one - 20 + rng() % 40, 57)}; }},
      {"powers of two and one, and their neighbours of a zero high fraction, over the whole range",
       [&] {
         const std::uint64_t low = rng() % 4 != 0 ? 0 : rng() % 2 != 0 ? 1 : rng();
         const quad p = make(rng() & 1, rng() % 3 == 0 ? one : 1 + rng() % top, 0, low);
         return rng() % 2 != 0 ? std::pair{p, full(1 + rng() % top)} : std::pair{full(1 + rng() % top), p};
       }},
      {"results at the ends of the normal range",
       [&] {
         const bool high = rng() % 2 != 0;
         const std::uint64_t ea = high ? top - rng() % 3 : 1 + rng() % 3;
         // Products near 2^16383 or 2^-16382, sums near the largest and smallest numbers.
         const std::uint64_t eb = rng() % 2 != 0 ? (high ? one + rng() % 3 : one - rng() % 3) : (high ? top - rng() % 130 : 1 + rng() % 3);
         const bool ones = rng() % 2 != 0;
         return std::pair{make(rng() & 1, ea, ones ? ~0ull : rng(), ones ? ~0ull : rng()),
                          rng() % 4 == 0 ? odd(eb, 24) : make(rng() & 1, eb, rng(), rng() % 2 != 0 ? 0 : rng())};
       }},
  };
  for (const Kind& kind : kinds)
    for (int i = 0; i < 300000; ++i) {
      const auto [a, b] = kind.make();
      ASSERT_TRUE(same_bits(platform::quad_add(a, b), a + b)) << kind.name << ": " << platform::quad_text(a) << " + " << platform::quad_text(b);
      ASSERT_TRUE(same_bits(platform::quad_sub(a, b), a - b)) << kind.name << ": " << platform::quad_text(a) << " - " << platform::quad_text(b);
      ASSERT_TRUE(same_bits(platform::quad_mul(a, b), a * b)) << kind.name << ": " << platform::quad_text(a) << " * " << platform::quad_text(b);
      ASSERT_TRUE(same_bits(platform::quad_add(b, a), b + a)) << kind.name << ": " << platform::quad_text(b) << " + " << platform::quad_text(a);
      ASSERT_TRUE(same_bits(platform::quad_mul(b, a), b * a)) << kind.name << ": " << platform::quad_text(b) << " * " << platform::quad_text(a);
    }
}

// Quotients by a divisor of 49 significant bits or fewer take the
// processor's division with its remainder: 32-bit reals and small integers as divisors of random quads
// over every exponent, of 32-bit reals (exact quotients among them), and
// results at and beyond the edges of the normal range, against the
// library's bits; a divisor with more bits is left to the division in two digits.
TEST(QuadArithmetic, ShortDivisorsGiveTheLibrarysBits) {
  std::mt19937_64 rng(49);
  const auto random_float = [&rng] {
    float f;
    const auto b = static_cast<std::uint32_t>(rng());
    std::memcpy(&f, &b, sizeof f);
    return f;
  };
  std::vector<std::pair<quad, quad>> pairs;
  for (int i = 0; i < 600000; ++i) {
    const quad a = i % 3 == 0 ? platform::to_quad(random_float())
                              : platform::quad_from_bits((rng() & (std::uint64_t{1} << 63)) | (1 + rng() % 0x7ffe) << 48 |
                                                             (rng() & 0xffffffffffffull),
                                                         rng());
    const quad b = i % 4 == 0 ? platform::to_quad(static_cast<float>(1 + rng() % 1000)) : platform::to_quad(random_float());
    pairs.push_back({a, b});
  }
  // Exact quotients, and the divisor's significand all ones.
  for (int n = 1; n <= 300; ++n)
    for (int d : {1, 2, 3, 7, 10, 255})
      pairs.push_back({platform::to_quad(static_cast<float>(n * d)), platform::to_quad(static_cast<float>(d))});
  const quad ones = platform::to_quad(std::bit_cast<float>(0x3fffffffu));
  const quad big = platform::quad_from_bits(0x7ffeffffffffffffull, ~0ull), small = platform::quad_from_bits(0x0001000000000000ull, 0);
  for (quad a : {big, -big, small, -small, quad(1), platform::quad_from_bits(0x3fffffffffffffffull, ~0ull)})
    for (quad b : {ones, quad(0.5f), quad(3.0f), quad(1e-30f), quad(1e30f), -quad(7.0f), quad(std::numeric_limits<float>::max())})
      pairs.push_back({a, b});
  std::size_t short_path = 0;
  for (const auto& [a, b] : pairs) {
    ASSERT_TRUE(same_bits(platform::quad_div(a, b), a / b)) << platform::quad_text(a) << " / " << platform::quad_text(b);
    quad r;
    if (platform::quad_detail::div_short(a, b, r)) ++short_path;
  }
  EXPECT_GT(short_path, pairs.size() * 9 / 10);
  quad r;
  EXPECT_FALSE(platform::quad_detail::div_short(quad(1), quad(0.1), r));  // 53 bits: the two digits'
}

// Quotients by a divisor of more bits take the long division in two digits:
// against the library's bits over the model's shares, every exponent (the
// ends of the normal range among them), quotients within a unit of a quad
// (where the remainder alone tells the rounding), equal and opposite
// operands, and significands of all ones and of a single low bit.
TEST(QuadArithmetic, LongDivisionGivesTheLibrarysBits) {
  std::mt19937_64 rng(52);
  const auto make = [](std::uint64_t sign, std::uint64_t e, std::uint64_t frac_hi, std::uint64_t lo) {
    return platform::quad_from_bits(sign << 63 | (e & 0x7fffu) << 48 | (frac_hi & 0xffffffffffffull), lo);
  };
  const std::uint64_t one = 16383, top = 0x7ffe;
  const auto full = [&](std::uint64_t e) { return make(rng() & 1, e, rng(), rng() | 1u); };
  struct Kind {
    const char* name;
    std::function<std::pair<quad, quad>()> make;
  };
  const std::vector<Kind> kinds = {
      {"shares: composites over their sums", [&] { return std::pair{full(one - 60 + rng() % 62), full(one - 40 + rng() % 42)}; }},
      {"every exponent", [&] { return std::pair{full(1 + rng() % top), full(1 + rng() % top)}; }},
      {"near the ends of the normal range",
       [&] {
         const bool high = rng() % 2 != 0;
         return std::pair{full(high ? top - rng() % 4 : 1 + rng() % 4), full(one - 3 + rng() % 6)};
       }},
      {"within a unit of a quad: q b rounded, over b",
       [&] {
         const quad b = full(one - 20 + rng() % 40), q = full(one - 20 + rng() % 40);
         const quad a = b * q;
         return std::pair{rng() % 2 != 0 ? a : platform::quad_from_bits(platform::quad_high_bits(a), platform::quad_low_bits(a) + 1), b};
       }},
      {"equal and opposite",
       [&] {
         const quad b = full(one - 40 + rng() % 80);
         return std::pair{rng() % 2 != 0 ? b : -b, b};
       }},
      {"all ones and a single low bit",
       [&] {
         const quad x = make(rng() & 1, one - 5 + rng() % 10, rng() % 2 != 0 ? ~0ull : 0, rng() % 2 != 0 ? ~0ull : 1);
         return rng() % 2 != 0 ? std::pair{x, full(one - 5 + rng() % 10)} : std::pair{full(one - 5 + rng() % 10), x};
       }},
  };
  std::size_t long_path = 0, cases = 0;
  for (const Kind& kind : kinds)
    for (int i = 0; i < 300000; ++i) {
      const auto [a, b] = kind.make();
      ASSERT_TRUE(same_bits(platform::quad_div(a, b), a / b)) << kind.name << ": " << platform::quad_text(a) << " / " << platform::quad_text(b);
      quad r;
      ++cases;
      if (platform::quad_detail::div_long(platform::quad_high_bits(a), platform::quad_low_bits(a), platform::quad_high_bits(b),
                                          platform::quad_low_bits(b), r))
        ++long_path;
    }
  EXPECT_GT(long_path, cases * 3 / 4);  // the rest leave the normal range
}

// x > 0 from the bits: zeros, subnormals, infinities and NaNs of either
// sign, and random bit patterns, against the library's comparison.
TEST(QuadArithmetic, PositiveTestMatchesTheLibrarysComparison) {
  std::vector<quad> v = {quad(0), -quad(0), quad(1), -quad(1), platform::quad_from_bits(0, 1),
                         platform::quad_from_bits(std::uint64_t{1} << 63, 1), HUGE_VALQ, -HUGE_VALQ, nanq(""),
                         -nanq(""), platform::quad_from_bits(0x7fff000000000000ull, 1),
                         platform::quad_from_bits(0x7fff800000000000ull, 0)};
  std::mt19937_64 rng(50);
  for (int i = 0; i < 200000; ++i) v.push_back(platform::quad_from_bits(rng(), i % 2 == 0 ? rng() : 0));
  for (quad x : v) ASSERT_EQ(platform::quad_positive(x), x > 0) << platform::quad_text(x);
}

}  // namespace
}  // namespace platform_test
