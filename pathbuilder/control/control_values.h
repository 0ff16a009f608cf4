// Value readers of the control file: the fixed-width numeric edits it is
// read with, switches and text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pathbuilder::control_values {

// Upper-cases a-z and removes every blank and zero byte.
std::string upper_noblank(std::string_view text);
// Text without trailing blanks, tabs or zero bytes.
std::string_view rtrim(std::string_view text);
// Reads the first `width` characters as a real (Fw.0: blanks ignored, a
// number without a point is whole, all blanks is 0).
std::optional<float> read_real(std::string_view text, std::size_t width);
// Reads the first `width` characters as an integer (Iw; blanks ignored).
std::optional<std::int64_t> read_integer(std::string_view text, std::size_t width);
// The first n characters, trailing blanks removed.
std::string cut(std::string_view text, std::size_t n);

}  // namespace pathbuilder::control_values
