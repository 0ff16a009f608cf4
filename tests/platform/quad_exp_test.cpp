// The inline exponential against the library's, bit for bit, and the two
// error bounds its shortcut rests on against a 400-bit reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// After <cstdint>: its 64-bit setters need intmax_t.
#include <mpfr.h>

#include "platform/quad.h"

namespace platform_test {
namespace {

using platform::quad;
namespace qd = platform::quad_detail;

bool same_bits(quad a, quad b) { return std::memcmp(&a, &b, sizeof a) == 0; }

quad make(std::uint64_t sign, int exponent, std::uint64_t frac_hi, std::uint64_t lo) {
  return platform::quad_from_bits(sign << 63 | static_cast<std::uint64_t>(16383 + exponent) << 48 | (frac_hi & 0xffffffffffffull), lo);
}

// 400-bit reals, exact for every quad and for the fixed-point values.
class Big {
 public:
  Big() { mpfr_init2(v_, 400); }
  ~Big() { mpfr_clear(v_); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  mpfr_ptr get() { return v_; }
  void set(qd::u128 n, long scale) {  // n x 2^scale
    mpfr_set_uj(v_, static_cast<std::uint64_t>(n >> 64), MPFR_RNDN);
    mpfr_mul_2ui(v_, v_, 64, MPFR_RNDN);
    mpfr_t lo;
    mpfr_init2(lo, 64);
    mpfr_set_uj(lo, static_cast<std::uint64_t>(n), MPFR_RNDN);
    mpfr_add(v_, v_, lo, MPFR_RNDN);
    mpfr_clear(lo);
    if (scale >= 0) mpfr_mul_2ui(v_, v_, static_cast<unsigned long>(scale), MPFR_RNDN);
    else mpfr_div_2ui(v_, v_, static_cast<unsigned long>(-scale), MPFR_RNDN);
  }
  void set(quad x) {  // a finite nonzero normal quad
    const std::uint64_t hi = platform::quad_high_bits(x);
    set(qd::significand(hi, platform::quad_low_bits(x)), static_cast<long>((hi >> 48) & 0x7fffu) - 16383 - 112);
    if ((hi >> 63) != 0) mpfr_neg(v_, v_, MPFR_RNDN);
  }

 private:
  mpfr_t v_;
};

// Arguments as the model makes them: 32-bit utilities and their quotients
// by nest coefficients, and powers n log u of composite utilities.
std::vector<quad> model_arguments(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<float> util(-40.0f, 10.0f), nest(0.2f, 1.0f);
  std::vector<quad> v;
  for (std::size_t i = 0; i < n; ++i) {
    const quad u = platform::to_quad(util(rng)) + platform::to_quad(util(rng)) / 7;
    if (i % 2 == 0) v.push_back(u / platform::to_quad(nest(rng)));
    else v.push_back(platform::to_quad(nest(rng)) * logq(expq(u) + expq(u / 3)));
  }
  return v;
}

TEST(QuadExponential, GivesTheLibrarysBits) {
  std::mt19937_64 rng(49);
  std::vector<quad> args = model_arguments(1000000, 50);
  // Every bit pattern over the fast range and beyond it on both sides.
  for (int i = 0; i < 2000000; ++i) args.push_back(make(rng() & 1, -20 + static_cast<int>(rng() % 32), rng(), rng()));
  // The cut-offs: the range's ends, the multiples of ln 2 / 2 where k
  // changes, the table's steps, with their neighbours.
  std::vector<quad> edges = {make(0, -15, 0, 0), make(0, 9, 0, 0), platform::quad_from_bits(0x4007ffffffffffffull, ~0ull),
                             platform::quad_from_bits(0x3ff0ffffffffffffull, ~0ull), quad(0.5) * M_LN2q, quad(-0.5) * M_LN2q};
  for (int h = 1; h < 60; h += 2) edges.push_back(quad(h) * 0.5Q * M_LN2q);
  for (int j = -184; j <= 184; ++j) edges.push_back((quad(j) + 0.5Q) / 512);
  for (quad c : edges)
    for (quad x : {c, -c})
      for (int d = -3; d <= 3; ++d) {
        std::uint64_t hi = platform::quad_high_bits(x), lo = platform::quad_low_bits(x);
        const std::uint64_t nl = lo + static_cast<std::uint64_t>(d);
        if (d < 0 && nl > lo) --hi;
        if (d > 0 && nl < lo) ++hi;
        args.push_back(platform::quad_from_bits(hi, nl));
      }
  // What the library alone takes: zeros, subnormals, infinities, NaNs,
  // underflow and overflow.
  for (quad x : {quad(0), -quad(0), platform::quad_from_bits(0, 1), platform::quad_from_bits(std::uint64_t{1} << 63, 7),
                 HUGE_VALQ, -HUGE_VALQ, nanq(""), quad(-12000), quad(12000), quad(-11355.5Q), quad(-600), quad(600)})
    args.push_back(x);
  std::size_t taken = 0, near_midpoint = 0;
  for (quad x : args) {
    ASSERT_TRUE(same_bits(platform::quad_exp(x), expq(x))) << platform::quad_text(x);
    quad r;
    int k;
    qd::u128 y;
    if (qd::exp_decided(x, r)) ++taken;
    else if (qd::exp_fixed(x, k, y)) ++near_midpoint;
  }
  // The shortcut takes nearly all of the model's arguments, and its
  // fall-back near midpoints was met many times above.
  std::size_t model_taken = 0;
  quad r;
  for (std::size_t i = 0; i < 1000000; ++i) model_taken += qd::exp_decided(args[i], r) ? 1 : 0;
  EXPECT_GT(model_taken, 970000u);
  EXPECT_GT(near_midpoint, 10000u);
  EXPECT_GT(taken, args.size() / 2);
}

// The shortcut is sound when (a) the fixed-point value is within
// kExpOwnBound of exp(x) and (b) the library's result lies within half a
// unit and 1/256 of exp(x). Both are measured here with room: the fixed
// point within a quarter of its bound, the library within 1/1024.
TEST(QuadExponential, ErrorBoundsHoldAgainstAReference) {
  Big ref, ours, diff, unit;
  for (int j = -184; j <= 184; ++j) {  // the table and the constants, to half a unit
    mpfr_set_si(ref.get(), j, MPFR_RNDN);
    mpfr_div_ui(ref.get(), ref.get(), 512, MPFR_RNDN);
    mpfr_exp(ref.get(), ref.get(), MPFR_RNDN);
    mpfr_mul_2ui(ref.get(), ref.get(), 126, MPFR_RNDN);
    ours.set(qd::U(qd::kExpTable[j + 184][0], qd::kExpTable[j + 184][1]), 0);
    mpfr_sub(diff.get(), ours.get(), ref.get(), MPFR_RNDN);
    EXPECT_LE(std::fabs(mpfr_get_d(diff.get(), MPFR_RNDN)), 0.5) << j;
  }
  for (int n = 2; n <= 10; ++n) {
    mpfr_fac_ui(ref.get(), static_cast<unsigned long>(n), MPFR_RNDN);
    mpfr_ui_div(ref.get(), 1, ref.get(), MPFR_RNDN);
    mpfr_mul_2ui(ref.get(), ref.get(), 127, MPFR_RNDN);
    ours.set(qd::kInverseFactorial[n - 2], 0);
    mpfr_sub(diff.get(), ours.get(), ref.get(), MPFR_RNDN);
    EXPECT_LE(std::fabs(mpfr_get_d(diff.get(), MPFR_RNDN)), 0.5) << n;
  }
  mpfr_const_log2(ref.get(), MPFR_RNDN);
  mpfr_mul_2ui(ref.get(), ref.get(), 191, MPFR_RNDN);
  ours.set(qd::kLn2High, 64);
  diff.set(qd::kLn2Low, 0);
  mpfr_add(ours.get(), ours.get(), diff.get(), MPFR_RNDN);
  mpfr_sub(diff.get(), ours.get(), ref.get(), MPFR_RNDN);
  EXPECT_LE(std::fabs(mpfr_get_d(diff.get(), MPFR_RNDN)), 0.5);

  std::mt19937_64 rng(51);
  std::vector<quad> args = model_arguments(100000, 52);
  for (int i = 0; i < 200000; ++i) args.push_back(make(rng() & 1, -15 + static_cast<int>(rng() % 24), rng(), rng()));
  double worst_ours = 0, worst_library = 0;
  for (quad x : args) {
    int k;
    qd::u128 y;
    if (!qd::exp_fixed(x, k, y)) continue;
    Big arg;
    arg.set(x);
    mpfr_exp(ref.get(), arg.get(), MPFR_RNDN);
    // (a) in units of 2^(k-126)
    ours.set(y, k - 126);
    mpfr_sub(diff.get(), ours.get(), ref.get(), MPFR_RNDN);
    mpfr_mul_2si(diff.get(), diff.get(), 126 - k, MPFR_RNDN);
    worst_ours = std::max(worst_ours, std::fabs(mpfr_get_d(diff.get(), MPFR_RNDN)));
    // (b) in units in the last place of the library's result
    const quad lib = expq(x);
    ours.set(lib);
    mpfr_sub(diff.get(), ours.get(), ref.get(), MPFR_RNDN);
    const int e = static_cast<int>((platform::quad_high_bits(lib) >> 48) & 0x7fffu) - 16383;
    mpfr_mul_2si(diff.get(), diff.get(), 112 - e, MPFR_RNDN);
    worst_library = std::max(worst_library, std::fabs(mpfr_get_d(diff.get(), MPFR_RNDN)));
  }
  RecordProperty("worst_fixed_point_error", std::to_string(worst_ours));
  RecordProperty("worst_library_error", std::to_string(worst_library));
  EXPECT_LE(worst_ours, static_cast<double>(qd::kExpOwnBound) / 4);
  EXPECT_LE(worst_library, 0.5 + 1.0 / 1024);
}

}  // namespace
}  // namespace platform_test
