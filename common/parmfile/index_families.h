// The two indexed key families of the park-and-ride tables:
// "251PNRDENSITY<i><j>" and "251PNRSHORTPEN<i><j>".
#pragma once

#include <string_view>

#include "common/parmfile/parameter_set.h"
#include "common/parmfile/reader_messages.h"

namespace parmfile {

// When the key (upper-case, without blanks) belongs to a family, fills the
// cell its two index characters name with the value's first 10 characters, or
// reports a "Status" warning when they are not digits or lie out of range and
// drops the line. False when the key belongs to neither family.
bool apply_index_family(PARAMETERSET& p, std::string_view key, std::string_view value,
                        const ReaderReporter& report);

}  // namespace parmfile
