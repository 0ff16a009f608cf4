/*
 * Evaluates piecewise linear curves by a linear search over the breakpoints, and builds them from
 * short lists plus a closing point 99.
 */
#include "model/choice/factor_curves.h"

namespace tarvo::model {

float setfactor(float x, const FactorCurve& f) {
  const auto B = [&](int i) { return f[static_cast<std::size_t>(i - 1)]; };
  const auto V = [&](int i) { return f[static_cast<std::size_t>(kCurvePoints + i - 1)]; };
  if (x <= B(1)) return V(1);
  if (x > B(kCurvePoints)) return V(kCurvePoints);
  // The first segment that holds x wins, so the zeros between the listed points and point 99 come
  // into play only after the listed segments.
  for (int i = 2; i <= kCurvePoints; ++i) {
    // A segment is taken only when it rises, so the divisor is never 0.
    if (B(i - 1) < x && x <= B(i)) {
      // On a segment from (1, 10) to (5, 30), x = 3 gives d = 2, q = 0.5, p = 10 and the result
      // 20.
      const float d = x - B(i - 1);
      const float q = d / (B(i) - B(i - 1));
      const float p = q * (V(i) - V(i - 1));
      return p + V(i - 1);
    }
  }
  return 0.0f;
}

void SETFACTOR(const float& X, float& Y, const FactorCurve& FACTORS) { Y = setfactor(X, FACTORS); }

FactorCurve make_curve(std::initializer_list<float> bp, std::initializer_list<float> val, float bp99, float val99) {
  FactorCurve f{};
  int i = 1;
  for (float b : bp) curve_point(f, i++) = b;
  i = 1;
  for (float v : val) curve_value(f, i++) = v;
  curve_point(f, 99) = bp99;
  curve_value(f, 99) = val99;
  return f;
}

}  // namespace tarvo::model
