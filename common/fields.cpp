/*
 * Finds the n-th comma-separated field of a line and reads it as text, real or integer.
 * locate_field does the splitting and present_field turns an all-blank field into an absent one;
 * field_real and field_integer convert, giving nullopt for a bad number. READFIELDR and READFIELDI
 * wrap these two: on nullopt they call report_error, which posts the message and clears READOK,
 * and then return 0. NOBLANK and UPPER stand apart and normalise texts.
 */
#include "common/fields.h"

#include <limits>

#include "common/fortran_format.h"
#include "common/text.h"

namespace common {

std::optional<std::string_view> locate_field(std::string_view line, int n) {
  if (n < 1) return std::nullopt;
  const std::size_t last = line.find_last_not_of(' ');
  if (last == std::string_view::npos) return std::nullopt;
  const std::size_t L = last + 1;  // positions 0 .. L-1
  int counter = 0;
  std::size_t s = 0;
  for (std::size_t i = 0; i < L; ++i) {
    const bool comma = line[i] == ',';
    // Only a comma or the last non-blank closes a field. In "A, B ,C" the second comma gives field
    // 2 as "B ", its trailing blank kept.
    if (!comma && i != L - 1) continue;
    ++counter;
    if (counter == n) {
      // The field runs from s to e (inclusive); e < s means it is empty.
      const std::size_t end_excl = comma ? i : i + 1;
      if (end_excl > s) return line.substr(s, end_excl - s);
      return std::nullopt;
    }
    // A comma in the last position opens no further field: in "A," field 1 is "A" and field 2 is
    // absent.
    if (i != L - 1) {
      s = i + 1;
      while (s < L && line[s] == ' ') ++s;
    }
  }
  return std::nullopt;
}

namespace {

// An all-blank field counts as absent.
std::optional<std::string_view> present_field(std::string_view line, int n) {
  // Only field 1 can be all blanks, since later fields start at a non-blank.
  auto f = locate_field(line, n);
  if (f && f->find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
  return f;
}

}  // namespace

std::string READFIELDC(int n, std::string_view SCANLN) {
  auto f = present_field(SCANLN, n);
  if (!f) return {};
  return rtrim(f->substr(0, std::min<std::size_t>(f->size(), 100)));
}

std::string READFIELDC(SHELLGLOBALS&, int n, std::string_view SCANLN, std::string_view,
                       std::int16_t&) {
  return READFIELDC(n, SCANLN);
}

std::optional<float> field_real(int n, std::string_view SCANLN) {
  auto f = present_field(SCANLN, n);
  if (!f) return 0.0f;
  const std::string_view buf = f->substr(0, std::min<std::size_t>(f->size(), 20));
  auto v = read_f(buf, 0);
  if (!v) return std::nullopt;
  // A value beyond single precision is an error, not an infinity.
  if (std::abs(*v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(*v);
}

std::optional<std::int32_t> field_integer(int n, std::string_view SCANLN) {
  auto f = present_field(SCANLN, n);
  if (!f) return 0;
  // Characters past the tenth play no part: 12345678901 reads as 1234567890, while 3000000000 fits
  // the ten but not 32 bits and gives nullopt.
  const std::string_view buf = f->substr(0, std::min<std::size_t>(f->size(), 10));
  auto v = read_i(buf);
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::string field_error_text(std::string_view CURRENTFILE, bool real, std::string_view field) {
  // A name longer than its 20 characters is given whole: cut, a path loses
  // the file's own name.
  return "*** Error Reading " + pad_at_least(CURRENTFILE, 20) + (real ? ", Real field" : ", Integer field") +
         pad(field, 20) + "*** Replacing with 0";
}

namespace {

void report_error(SHELLGLOBALS& g, int n, std::string_view SCANLN, std::string_view CURRENTFILE,
                  bool real, std::int16_t& READOK, const FieldReportSink& report) {
  auto f = locate_field(SCANLN, n);
  const std::string_view field = f ? f->substr(0, std::min<std::size_t>(f->size(), 20)) : std::string_view();
  WRITEMESSAGE(g, field_error_text(CURRENTFILE, real, field));
  // After a cancel the program ends here, before the report gets its line.
  if (g.CANCELFLAG == 1) end_program(kExitCancelled);
  if (report) report(g.TEXTMESSAGE);
  READOK = 0;
}

}  // namespace

float READFIELDR(SHELLGLOBALS& g, int n, std::string_view SCANLN, std::string_view CURRENTFILE,
                 std::int16_t& READOK, const FieldReportSink& report) {
  auto v = field_real(n, SCANLN);
  // An absent field arrives as a present 0, so it is returned here without a report.
  if (v) return *v;
  report_error(g, n, SCANLN, CURRENTFILE, true, READOK, report);
  return 0.0f;
}

std::int32_t READFIELDI(SHELLGLOBALS& g, int n, std::string_view SCANLN,
                        std::string_view CURRENTFILE, std::int16_t& READOK,
                        const FieldReportSink& report) {
  auto v = field_integer(n, SCANLN);
  if (v) return *v;
  report_error(g, n, SCANLN, CURRENTFILE, false, READOK, report);
  return 0;
}

std::string NOBLANK(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Tabs and other control characters stay in the text.
  for (char c : text)
    if (c != ' ' && c != '\0') out.push_back(c);
  return out;
}

std::string UPPER(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

}  // namespace common
