// Fw.d of the census reports: a trailing point with 0 decimals, asterisks
// when too wide, and "NaN" (or "Infinity") right-aligned for a value that is not a number.
#pragma once

#include <string>

namespace censusflow {

std::string edit_f(double value, int width, int decimals);

}  // namespace censusflow
