// The constant code tables of the parameter file: geography types, operating
// modes, states, planning areas (MPOs) and identifier column positions. Each
// entry has its table's fixed width; entry 1 is element 0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace parmfile {

// 5 entries of 15 characters; the code is characters 1-2.
const std::vector<std::string>& OPTIONALGEOGRAPHYTYPES();
// 4 entries of 19 characters; the mode number is character 1.
const std::vector<std::string>& OPTIONALOPMODES();
// 51 entries of 28 characters; postal code in 1-2, FIPS code in 5-6.
const std::vector<std::string>& OPTIONALSTATECODES();
// 358 entries of 94 characters; the MPO code, left-aligned, in 1-4.
const std::vector<std::string>& OPTIONALMPOCODES();
// 999 entries of 3 characters: 1 to 999, left-aligned.
const std::vector<std::string>& OPTIONALCOLCODES();

// How many leading characters of an entry hold its code.
inline constexpr std::size_t kGeographyCodeLength = 2;
inline constexpr std::size_t kStateCodeLength = 2;
inline constexpr std::size_t kMpoCodeLength = 4;

// The whole entry of `table` whose code (its first `code_length` characters,
// trailing blanks ignored) equals `value` (trailing blanks and letter case ignored,
// leading blanks counting), or "Not Defined" padded to `width`.
std::string look_up_code(const std::vector<std::string>& table, std::size_t code_length,
                         std::size_t width, std::string_view value);

}  // namespace parmfile
