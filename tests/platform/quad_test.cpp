// The inline 32- and 64-bit conversions to quad against the compiler's own,
// bit for bit, over every kind of value they meet.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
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
      ASSERT_TRUE(same_bits(platform::quad_add(a, b), a + b)) << i << " + " << j;
      ASSERT_TRUE(same_bits(platform::quad_add(b, a), b + a)) << j << " + " << i;
      ASSERT_TRUE(same_bits(platform::quad_mul(a, b), a * b)) << i << " * " << j;
      ASSERT_TRUE(same_bits(platform::quad_mul(b, a), b * a)) << j << " * " << i;
      ASSERT_TRUE(same_bits(platform::quad_div(a, b), a / b)) << i << " / " << j;
      ASSERT_TRUE(same_bits(platform::quad_div(b, a), b / a)) << j << " / " << i;
    }
}

}  // namespace
}  // namespace platform_test
