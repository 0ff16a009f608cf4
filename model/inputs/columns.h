// Fixed-column reading of the start-up inputs: a column range of a line (a
// short line stands for blanks), as text, integer or real (blanks ignored, a
// blank field 0, a real without a point a whole number).
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "common/listings/listing_layouts.h"
#include "common/text.h"
#include "common/zonepair/fixed_field.h"

namespace tarvo::model {

using common::listings::Column;

inline std::string_view col(std::string_view line, Column c) {
  return common::zonepair::fixed::columns(line, c.first, c.width);
}
// The field blank-padded to its width.
inline std::string col_text(std::string_view line, Column c) { return common::pad(col(line, c), c.width); }
inline std::optional<long long> col_int(std::string_view line, Column c) {
  return common::zonepair::fixed::read_int(col(line, c));
}
inline std::optional<double> col_real(std::string_view line, Column c) {
  return common::zonepair::fixed::read_real(col(line, c));
}

// An input opened by any letter case of its name.
std::ifstream open_input(const std::string& name);

}  // namespace tarvo::model
