// The inline logarithm against the library's, bit for bit, its constants
// against a 400-bit reference, and the bound its shortcut rests on against
// the library's own arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// After <cstdint>: its 64-bit setters need intmax_t.
#define MPFR_WANT_FLOAT128 1
#include <mpfr.h>

#include "platform/quad.h"

namespace platform_test {
namespace {

using platform::quad;
namespace qd = platform::quad_detail;

bool same_bits(quad a, quad b) { return std::memcmp(&a, &b, sizeof a) == 0; }

quad make(int exponent, std::uint64_t frac_hi, std::uint64_t lo) {
  return platform::quad_from_bits(static_cast<std::uint64_t>(16383 + exponent) << 48 | (frac_hi & 0xffffffffffffull), lo);
}
// x moved by d units in the last place (d small, x positive and normal).
quad step(quad x, int d) {
  std::uint64_t hi = platform::quad_high_bits(x), lo = platform::quad_low_bits(x);
  const std::uint64_t nl = lo + static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
  if (d < 0 && nl > lo) --hi;
  if (d > 0 && nl < lo) ++hi;
  return platform::quad_from_bits(hi, nl);
}

// What the model takes logarithms of: sums of a few exponentiated utilities
// (access and transit composites, auto and walk), of any size the utilities
// give.
std::vector<quad> model_arguments(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<float> util(-40.0f, 10.0f), nest(0.2f, 1.0f);
  std::vector<quad> v;
  for (std::size_t i = 0; i < n; ++i) {
    quad s = 0;
    for (std::size_t k = 0; k <= i % 9; ++k) s += expq(platform::to_quad(util(rng)) / platform::to_quad(nest(rng)));
    v.push_back(s);
  }
  return v;
}

// Edge cases: 1 and its neighbours, the ends of the interval around 1 that
// skips the table, every table point and the reduction's cut-offs (where the
// table's entry and the branch change) with their neighbours, at several
// exponents; powers of two, the largest and smallest normal numbers; and
// what the library alone takes.
std::vector<quad> edge_arguments() {
  std::vector<quad> centres = {quad(1), quad(0.9921875Q), quad(1.0078125Q), quad(0.703125Q), quad(1.40625Q)};
  for (int n = 90; n <= 181; ++n) centres.push_back(quad(n) / 128);
  for (int m = 0x10000; m < 0x20000; m += 256) centres.push_back(make(-1, static_cast<std::uint64_t>(m & 0xffff) << 32, 0));
  std::vector<quad> v;
  for (quad c : centres)
    for (int e : {-60, -1, 0, 1, 30, 1000})
      for (int d = -3; d <= 3; ++d) v.push_back(step(scalbnq(c, e), d));
  for (int e = -16382; e <= 16383; e += 7) v.push_back(scalbnq(quad(1), e));
  v.push_back(platform::quad_from_bits(0x7ffeffffffffffffull, ~0ull));  // the largest
  v.push_back(platform::quad_from_bits(std::uint64_t{1} << 48, 0));     // the smallest normal
  v.push_back(platform::quad_from_bits(std::uint64_t{1} << 48, 1));
  for (quad x : {quad(0), -quad(0), platform::quad_from_bits(0, 1), platform::quad_from_bits(0xffffffffffffull, ~0ull),
                 quad(-1), quad(-0.5Q), HUGE_VALQ, -HUGE_VALQ, nanq("")})
    v.push_back(x);
  return v;
}

TEST(QuadLogarithm, GivesTheLibrarysBits) {
  std::mt19937_64 rng(69);
  std::vector<quad> args = model_arguments(1000000, 70);
  const std::size_t model_count = args.size();
  // Every bit pattern from 2^-40 to 2^40, and over the whole range.
  for (int i = 0; i < 2000000; ++i) args.push_back(make(-40 + static_cast<int>(rng() % 81), rng(), rng()));
  for (int i = 0; i < 200000; ++i)
    args.push_back(platform::quad_from_bits((1 + rng() % 0x7ffe) << 48 | (rng() & 0xffffffffffffull), rng()));
  // Near 1, where z = x - 1 is small and the series' shortcut nearly always stands.
  for (int i = 0; i < 200000; ++i) args.push_back(make(i % 2 == 0 ? 0 : -1, (i % 2 == 0 ? 0 : ~0ull) ^ (rng() >> 20), rng()));
  for (quad x : edge_arguments()) args.push_back(x);

  std::size_t model_decided = 0, steps = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const quad x = args[i];
    const quad lib = logq(x);
    ASSERT_TRUE(same_bits(platform::quad_log(x), lib)) << platform::quad_text(x);
    qd::LogReduced r;
    if (!qd::log_reduce(x, r)) continue;
    // The step-by-step series, which the shortcut falls back to, on every
    // argument; and the shortcut, where it stands, gives its p.
    const quad p = qd::log_series_steps(r.z);
    ASSERT_TRUE(same_bits(qd::log_finish(r, p), lib)) << platform::quad_text(x);
    quad decided;
    if (qd::log_series_decided(r.z, decided)) {
      ASSERT_TRUE(same_bits(decided, p)) << platform::quad_text(x);
      if (i < model_count) ++model_decided;
    } else {
      ++steps;
    }
  }
  // The shortcut takes nearly all of the model's arguments, and the
  // step-by-step fall-back was met many times above.
  RecordProperty("model_decided", std::to_string(model_decided));
  EXPECT_GT(model_decided, model_count * 97 / 100);
  EXPECT_GT(steps, 10000u);
}

// The premise of the shortcut: the fixed-point l3 + q lies within the
// analysis' bound, 2^13.04 |z| + 2 units, of the library's (its q from its
// own rounded steps, copied step by step, which the test above holds to its
// bits); the bound taken is about twice that.
TEST(QuadLogarithm, SeriesBoundHoldsAgainstTheLibrarysSteps) {
  std::mt19937_64 rng(71);
  double worst = 0;
  for (int i = 0; i < 300000; ++i) {
    // |z| from 2^-13 up to 1/128, the reduction's largest.
    const quad z = platform::quad_from_bits((rng() & 1) << 63 | static_cast<std::uint64_t>(16383 - 7 - static_cast<int>(rng() % 7)) << 48 |
                                                (rng() & 0xffffffffffffull),
                                            rng());
    qd::i128 S;
    qd::u128 bound;
    ASSERT_TRUE(qd::log_series_fixed(z, S, bound));
    quad q = platform::quad_mul(qd::kLogSeries[12], z);
    for (int k = 11; k >= 1; --k) q = platform::quad_mul(platform::quad_add(q, qd::kLogSeries[static_cast<std::size_t>(k)]), z);
    // The library's l3 + q, exactly in units of 2^-127 for |q| >= 2^-15.
    if ((((platform::quad_high_bits(q) >> 48) & 0x7fffu) < 16383 - 15) && !platform::quad_is_zero(q)) continue;
    const qd::i128 lib = qd::kLogSeriesFixed[0] + qd::to_fixed127(q);
    const qd::i128 diff = S > lib ? S - lib : lib - S;
    worst = std::max(worst, static_cast<double>(diff) / static_cast<double>(bound));
  }
  RecordProperty("worst_share_of_bound", std::to_string(worst));
  EXPECT_LE(worst, 0.52);
}

TEST(QuadLogarithm, ConstantsAreTheReferencesRounded) {
  mpfr_t a, b;
  mpfr_init2(a, 400);
  mpfr_init2(b, 400);
  for (int j = 0; j < 92; ++j) {  // ln t - (t - 1), t = (j + 90) / 128
    mpfr_set_si(a, j + 90, MPFR_RNDN);
    mpfr_div_ui(a, a, 128, MPFR_RNDN);
    mpfr_log(b, a, MPFR_RNDN);
    mpfr_sub_ui(a, a, 1, MPFR_RNDN);
    mpfr_sub(b, b, a, MPFR_RNDN);
    EXPECT_TRUE(same_bits(qd::kLogTable[j], mpfr_get_float128(b, MPFR_RNDN))) << j;
  }
  // ln 2's high part has 15 bits, so e times it is exact; the low part is
  // the rest rounded.
  EXPECT_TRUE(same_bits(qd::kLogLn2High, quad(22713) / 32768));
  mpfr_const_log2(a, MPFR_RNDN);
  mpfr_sub_d(a, a, 22713.0 / 32768.0, MPFR_RNDN);
  EXPECT_TRUE(same_bits(qd::kLogLn2Low, mpfr_get_float128(a, MPFR_RNDN)));
  mpfr_clear(a);
  mpfr_clear(b);
  // The compiler's products e ln 2 (low part) are the library's.
  for (int e = -64; e <= 64; ++e)
    EXPECT_TRUE(same_bits(qd::kLogExponentLow[static_cast<std::size_t>(e + 64)],
                          platform::to_quad(static_cast<double>(e)) * qd::kLogLn2Low))
        << e;
  // The fixed-point coefficients are the quads exactly.
  for (std::size_t i = 0; i < 13; ++i) {
    const qd::i128 f = qd::kLogSeriesFixed[i];
    const quad back = (f < 0 ? -1 : 1) * scalbnq(static_cast<quad>(static_cast<qd::u128>(f < 0 ? -f : f)), -127);
    EXPECT_TRUE(same_bits(back, qd::kLogSeries[i])) << i;
  }
}

}  // namespace
}  // namespace platform_test
