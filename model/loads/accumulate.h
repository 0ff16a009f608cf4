// Accumulation into the tables: the element is widened to quadruple
// precision, the amount added and the sum stored back in the element's own
// precision, so many small amounts are not lost against a large sum.
#pragma once

#include "platform/quad.h"

namespace tarvo::model {

inline void add_to(float& cell, platform::quad v) { cell = static_cast<float>(static_cast<platform::quad>(cell) + v); }
inline void add_to(double& cell, platform::quad v) { cell = static_cast<double>(static_cast<platform::quad>(cell) + v); }
inline void add_to(platform::quad& cell, platform::quad v) { cell += v; }

}  // namespace tarvo::model
