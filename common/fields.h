// Plain comma-field readers (no quoting: every comma separates) and the key
// normalisers NOBLANK and UPPER.
//
// Field n (from 1) of a line: field 1 starts at the line's first character,
// field n > 1 at the first non-blank after the (n-1)-th comma; a field ends
// before the next comma or at the line's last non-blank. A field that is
// empty or all blanks, or beyond the last, is "absent". A comma at the end of
// the line does not make an empty last field.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/shell.h"

namespace common {

// The text of field n, or nullopt when absent. Blanks before the next comma
// stay part of the field.
std::optional<std::string_view> locate_field(std::string_view line, int n);

// Receives the numbered error text of a numeric reader (the model writes it
// to its results report).
using FieldReportSink = std::function<void(const std::string& line)>;

// Field n cut to 100 characters with trailing blanks removed; "" when absent.
// Never reports.
std::string READFIELDC(int n, std::string_view SCANLN);
// The shell form; CURRENTFILE and READOK play no part for text fields.
std::string READFIELDC(SHELLGLOBALS& g, int n, std::string_view SCANLN,
                       std::string_view CURRENTFILE, std::int16_t& READOK);

// Field n as a real (its first 20 characters, a fixed-width real edit with no
// implied decimals; blanks ignored); 0 when absent. When it is not a number:
// the message "*** Error Reading <file>, Real field<field>*** Replacing with 0"
// goes through WRITEMESSAGE, the program ends if Cancel was pressed, the
// numbered text goes to `report`, READOK becomes 0 and the result is 0.
float READFIELDR(SHELLGLOBALS& g, int n, std::string_view SCANLN, std::string_view CURRENTFILE,
                 std::int16_t& READOK, const FieldReportSink& report = {});
// Field n as an integer (the first 10 characters of its first 20); as above,
// with ", Integer field" in the message.
std::int32_t READFIELDI(SHELLGLOBALS& g, int n, std::string_view SCANLN,
                        std::string_view CURRENTFILE, std::int16_t& READOK,
                        const FieldReportSink& report = {});

// The conversions alone, for programs that report errors their own way:
// nullopt when the field is present but not a number; 0 when absent.
std::optional<float> field_real(int n, std::string_view SCANLN);
std::optional<std::int32_t> field_integer(int n, std::string_view SCANLN);
// The error text of the shell readers, for such programs.
std::string field_error_text(std::string_view CURRENTFILE, bool real, std::string_view field);

// Every blank and NUL removed.
std::string NOBLANK(std::string_view text);
// The letters a-z turned into A-Z; every other character unchanged.
std::string UPPER(std::string_view text);

}  // namespace common
