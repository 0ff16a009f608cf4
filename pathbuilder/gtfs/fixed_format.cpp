/*
 * Hands each value to the formatters in common, so that the loading's report columns keep the same
 * widths and editing as the rest of the suite.
 */
#include "pathbuilder/gtfs/fixed_format.h"

#include "common/fortran_format.h"
#include "common/text.h"

namespace pathbuilder::gtfs {

// The suite's one implementation of the fixed-width edit descriptors.

std::string fmt_i(std::int64_t value, int width) { return common::format_i(value, width); }

// The width is also the least digit count: 7 in width 3 gives 007.
std::string fmt_i0(std::int64_t value, int width) { return common::format_i(value, width, width); }

std::string fmt_f(double value, int width, int decimals) {
  return common::format_f(value, width, decimals);
}

std::string fmt_a(std::string_view text, std::size_t width) { return common::pad(text, width); }

}  // namespace pathbuilder::gtfs
