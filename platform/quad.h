// Quadruple-precision (128-bit) reals with their exponential, logarithm and
// power, for computations that must not lose digits in sums of many shares.
#pragma once

#include <quadmath.h>

#include <string>

namespace platform {

using quad = __float128;

inline quad quad_exp(quad x) { return expq(x); }
inline quad quad_log(quad x) { return logq(x); }
inline quad quad_pow(quad x, quad y) { return powq(x, y); }
inline quad quad_abs(quad x) { return fabsq(x); }

// The value in the printf form "%.<digits>Qg" (for traces and tests).
inline std::string quad_text(quad x, int digits = 33) {
  char buf[128];
  quadmath_snprintf(buf, sizeof buf, "%.*Qg", digits, x);
  return buf;
}

}  // namespace platform
