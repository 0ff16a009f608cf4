// The table of recent quadruple-precision results: a repeat gives the bits
// the function gives, whatever came between, and only an argument with the
// same bits counts as a repeat.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "model/choice/quad_memo.h"

namespace model_choice_test {
namespace {

using platform::quad;
using tarvo::model::QuadMemo;

bool same_bits(quad a, quad b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(QuadMemo, OnlyTheSameBitsAreARepeat) {
  static QuadMemo memo;  // 64 KB: not on the stack
  int calls = 0;
  const auto inverse = [&calls](quad x) {
    ++calls;
    return 1 / x;
  };
  // +0 and -0 compare equal but their inverses are +inf and -inf.
  EXPECT_TRUE(same_bits(memo(quad(0), inverse), 1 / quad(0)));
  EXPECT_TRUE(same_bits(memo(-quad(0), inverse), 1 / -quad(0)));
  // A NaN never compares equal, yet it repeats.
  const quad nan = std::numeric_limits<double>::quiet_NaN();
  const quad a = memo(nan, inverse);
  EXPECT_TRUE(same_bits(memo(nan, inverse), a));
  EXPECT_EQ(calls, 3);
  // The second argument is part of the key.
  const auto pow = [](quad x, quad y) { return platform::quad_pow(x, y); };
  EXPECT_EQ(memo(quad(2), quad(3), pow), quad(8));
  EXPECT_EQ(memo(quad(2), quad(4), pow), quad(16));
  EXPECT_EQ(memo(quad(2), quad(3), pow), quad(8));
}

TEST(QuadMemo, ResultsStayTheFunctionsThroughRepeatsAndEvictions) {
  static QuadMemo memo;
  // More distinct arguments than the table holds, drawn so that some repeat
  // soon after and others long after they were stored.
  std::mt19937 rng(7);
  std::vector<quad> pool;
  for (int i = 0; i < 3000; ++i) pool.push_back(platform::quad_log(quad(1 + i)) / 7);
  int calls = 0;
  const auto f = [&calls](quad x, quad n) {
    ++calls;
    return platform::quad_exp(n * platform::quad_log(x));
  };
  const quad n[] = {quad(0.7f), quad(0.5f)};
  const int total = 20000;
  for (int i = 0; i < total; ++i) {
    const quad x = pool[rng() % (i % 2 ? 40 : pool.size())];
    const quad y = n[rng() % 2];
    ASSERT_TRUE(same_bits(memo(x, y, f), platform::quad_exp(y * platform::quad_log(x)))) << i;
  }
  EXPECT_LT(calls, total);
}

}  // namespace
}  // namespace model_choice_test
