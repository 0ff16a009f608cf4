// The menu's comma-field readers: the text reader keeps quoted commas and
// skips a byte-order mark; the numeric readers split at every comma and
// report a field that is not a number, then carry on with 0.
#include <cctype>
#include <cstdlib>

#include "common/csv/field_text.h"
#include "common/fields.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"

namespace tarvomenu {

namespace {

constexpr std::size_t kNumberBuffer = 20;

// The 20-character buffer of a present field, or nullopt when it is absent.
std::optional<std::string> number_buffer(int n, std::string_view line) {
  const auto field = common::locate_field(line, n);
  if (!field) return std::nullopt;
  return common::pad(*field, kNumberBuffer);
}

void report(std::string_view label, bool real, const std::string& buffer) {
  const std::string text = "*** Error Reading " + std::string(label) + (real ? ", Real field" : ", Integer field") +
                           buffer + "*** Replacing with 0";
  error_box("Error", text);
}

// A real of the fixed-width edit: blanks ignored, an optional sign, digits
// with at most one decimal point, an optional exponent after E or D.
std::optional<double> to_double(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  if (s.empty()) return 0.0;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  std::size_t digits = 0, points = 0;
  for (; i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'); ++i)
    (s[i] == '.' ? points : digits)++;
  if (digits == 0 || points > 1) return std::nullopt;
  if (i < s.size()) {
    if (std::toupper(static_cast<unsigned char>(s[i])) != 'E' && std::toupper(static_cast<unsigned char>(s[i])) != 'D')
      return std::nullopt;
    s[i] = 'E';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == start || i != s.size()) return std::nullopt;
  }
  return std::strtod(s.c_str(), nullptr);
}

}  // namespace

std::string READFIELDC(int n, std::string_view SCANLN) { return csvfields::field_text(SCANLN, n).str(); }

std::int32_t READFIELDI(int n, std::string_view SCANLN, std::string_view CURRENTFILE) {
  const auto buffer = number_buffer(n, SCANLN);
  if (!buffer) return 0;
  const auto value = common::field_integer(n, SCANLN);
  if (value) return *value;
  report(CURRENTFILE, false, *buffer);
  return 0;
}

float READFIELDR(int n, std::string_view SCANLN, std::string_view CURRENTFILE) {
  const auto buffer = number_buffer(n, SCANLN);
  if (!buffer) return 0.0f;
  const auto value = common::field_real(n, SCANLN);
  if (value) return *value;
  report(CURRENTFILE, true, *buffer);
  return 0.0f;
}

double READFIELDR8(int n, std::string_view SCANLN, std::string_view CURRENTFILE) {
  const auto buffer = number_buffer(n, SCANLN);
  if (!buffer) return 0.0;
  const auto value = to_double(*buffer);
  if (value) return *value;
  report(CURRENTFILE, true, *buffer);
  return 0.0;
}

}  // namespace tarvomenu
