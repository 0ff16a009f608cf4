// Accumulation into the tables: the element is widened, the amount added
// and the sum stored back in the element's own precision, so that many
// small amounts are not lost against a large sum. The amounts come from the
// quadruple-precision mode choice; they are narrowed once per cell to the
// extended precision of the hardware (64-bit mantissa), which keeps every
// 32-bit and 64-bit sum exact to its last bit at a fraction of the cost of
// software quadruple-precision additions.
#pragma once

#include "platform/quad.h"

namespace tarvo::model {

using wide = long double;
static_assert(sizeof(wide) > sizeof(double), "the accumulation type must be wider than 64 bits");

inline wide widen(platform::quad v) { return platform::to_extended(v); }

inline void add_to(float& cell, wide v) { cell = static_cast<float>(static_cast<wide>(cell) + v); }
inline void add_to(double& cell, wide v) { cell = static_cast<double>(static_cast<wide>(cell) + v); }
inline void add_to(platform::quad& cell, wide v) { cell += static_cast<platform::quad>(v); }

}  // namespace tarvo::model
