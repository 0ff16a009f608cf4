// Factor curves: a value that varies piecewise linearly with its argument
// and stays flat beyond the first and the last breakpoint. A curve is 99
// breakpoints followed by the 99 values at them; the points in use are
// 1..k and 99, the points between stay 0 and take part in the search.
#pragma once

#include <array>
#include <initializer_list>

namespace tarvo::model {

inline constexpr int kCurvePoints = 99;
using FactorCurve = std::array<float, 2 * kCurvePoints>;  // FACTORS(1..99, 1..2), first index fastest

// Breakpoint B(i) and value V(i) of a curve, i = 1..99.
inline float& curve_point(FactorCurve& f, int i) { return f[static_cast<std::size_t>(i - 1)]; }
inline float& curve_value(FactorCurve& f, int i) { return f[static_cast<std::size_t>(kCurvePoints + i - 1)]; }

// A curve from its first breakpoints and values (points 1, 2, ...) and its
// last point (99).
FactorCurve make_curve(std::initializer_list<float> bp, std::initializer_list<float> val, float bp99, float val99);

// Y = the curve at X, all in 32-bit arithmetic: V(1) at or below B(1), V(99)
// above B(99), otherwise interpolated on the first segment (B(i-1), B(i)]
// that holds X; 0 when none does (X or a breakpoint not a number).
void SETFACTOR(const float& X, float& Y, const FactorCurve& FACTORS);
float setfactor(float x, const FactorCurve& factors);

}  // namespace tarvo::model
