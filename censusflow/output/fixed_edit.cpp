/*
 * Catches NaN and infinities before format_f and prints them as right-aligned words, so shares
 * with a zero total still fill their column.
 */
#include "censusflow/output/fixed_edit.h"

#include <cmath>

#include "common/fortran_format.h"
#include "common/zonepair/fixed_field.h"

namespace censusflow {

std::string edit_f(double value, int width, int decimals) {
  if (std::isnan(value)) return common::format_a("NaN", width);
  if (std::isinf(value)) return common::format_a(value > 0 ? "Infinity" : "-Infinity", width);
  return common::zonepair::fixed::format_f(value, width, decimals);
}

}  // namespace censusflow
