// dBASE records and named fields of an open slot.
#include <cmath>
#include <optional>
#include <string>

#include "common/fortran_format.h"
#include "common/shapefile/shapefile.h"

namespace common::shapefile {

namespace {

constexpr std::size_t kFieldNameLength = 11;
constexpr std::size_t kNumberTextLength = 20;

// Changes ASCII letters only and ignores the locale, so names compare alike on every machine.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The name as it is compared: its first 11 characters, cut at a NUL, without
// trailing blanks.
std::string_view comparable_name(std::string_view name) {
  name = name.substr(0, kFieldNameLength);
  // Without a NUL, find gives npos and substr keeps the whole name.
  name = name.substr(0, name.find('\0'));
  const std::size_t last = name.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// The first 20 characters of the field, ready for a number edit.
std::string number_text(const SHAPEREADER& reader, std::string_view name, std::string_view buffer,
                        int s) {
  // A field the table lacks comes back as empty text, which refuse_if_strict lets pass; call
  // require_dbf_field first where a missing column must be an error.
  std::string text = GETDBFFIELDC(reader, name, buffer, s);
  if (text.size() > kNumberTextLength) text.resize(kNumberTextLength);
  // This runs before the strict check, so where it is on, a NUL no longer excuses text that is not
  // a number.
  if (reader.limits.nul_to_blank_in_numbers)
    for (char& c : text)
      if (c == '\0') c = ' ';
  return text;
}

// A number field that is not a number: an error where the reader is strict,
// otherwise 0 as for a blank field.
void refuse_if_strict(const SHAPEREADER& reader, std::string_view name, const std::string& text, int s) {
  // Called only after a number edit has failed or the value did not fit. Returning normally lets
  // the caller go on with 0.
  if (!reader.limits.strict_numbers) return;
  // NULs and asterisks are how writers leave or overflow a field: read as 0.
  if (text.find_first_not_of(std::string(" *\0", 3)) == std::string::npos || text.find('\0') != std::string::npos) return;
  const SHAPESLOT& slot = reader.slot(s);
  std::string shown = text;
  for (char& c : shown)
    if (c == '\0') c = ' ';
  // The record number is the one GETDBFRECORD last stored for the slot, so the message is right
  // only when the buffer holds that latest record.
  throw ShapeError("dBASE record " + std::to_string(slot.SHAPEDBFLASTRECORD) + " of " + slot.SHAPEUNIT[2].path() +
                   ": field " + std::string(comparable_name(name)) + " is not a number: \"" + shown + "\"");
}

}  // namespace

// Records count from 1, so with a header of 97 bytes and records of 25, record 3 starts at 97 + 2
// * 25 = 147. The product is taken in 64 bits because a large table can pass the 32-bit range.
std::int64_t dbf_record_offset(const SHAPESLOT& slot, std::int64_t rec) {
  return static_cast<std::int64_t>(slot.SHAPEDBFHEADERLENGTH) +
         (rec - 1) * static_cast<std::int64_t>(slot.SHAPEDBFRECL);
}

// Fills buffer with one whole raw record, which the GETDBFFIELD functions then cut into fields.
// Throws ShapeError when the slot is closed, the number is out of range or the read fails.
void GETDBFRECORD(SHAPEREADER& reader, std::string& buffer, int s, std::int64_t rec) {
  const SHAPESLOT& slot = reader.slot(s);
  const ShapeFile& dbf = slot.SHAPEUNIT[2];
  if (!dbf.is_open()) throw ShapeError("Shapefile slot not open: " + format_i(s, 3));
  // Numbered as the shape records: deleted records are left out.
  std::int64_t stored = rec;
  // SHAPELIVE maps a live record number to its stored one: with {1, 3}, rec 2 reads stored record
  // 3. A rec outside the list becomes 0 and fails the range test below. An empty list means rec is
  // already the stored number.
  if (!slot.SHAPELIVE.empty())
    stored = rec >= 1 && rec <= static_cast<std::int64_t>(slot.SHAPELIVE.size())
                 ? slot.SHAPELIVE[static_cast<std::size_t>(rec - 1)]
                 : 0;
  if (stored < 1 || stored > slot.SHAPEDBFNREC)
    throw ShapeError("dBASE record out of range: " + format_i(s, 3) + format_i(rec, 15) +
                     format_i(slot.SHAPEDBFNREC - slot.SHAPEDELETED, 15));
  buffer.resize(static_cast<std::size_t>(slot.SHAPEDBFRECL));
  if (!dbf.read_at(dbf_record_offset(slot, stored), buffer.data(), buffer.size()))
    throw ShapeError("Corrupt dBASE record " + std::to_string(stored) + " in " + dbf.path());
  // Set only after a successful read, and to the stored number rather than rec, so that number
  // errors point at the place in the file.
  reader.slot(s).SHAPEDBFLASTRECORD = stored;
}

// Returns the field's position from 1, or 0 when it is absent. Case is ignored, and the first of
// two equal names wins.
int dbf_field_number(const SHAPESLOT& slot, std::string_view name) {
  const std::string_view wanted = comparable_name(name);
  // A blank name must not match a descriptor whose own name is blank.
  if (wanted.empty()) return 0;
  for (std::size_t f = 0; f < slot.SHAPEDBFFIELDNAME.size(); ++f)
    if (same_name(comparable_name(slot.SHAPEDBFFIELDNAME[f]), wanted)) return static_cast<int>(f + 1);
  return 0;
}

// The names are alternatives: one match is enough. With TAZ and ZONE both absent, the message ends
// "has no field TAZ or ZONE".
void require_dbf_field(const SHAPEREADER& reader, int s, std::initializer_list<std::string_view> names) {
  const SHAPESLOT& slot = reader.slot(s);
  std::string said;
  for (std::string_view name : names) {
    if (dbf_field_number(slot, name) != 0) return;
    said += said.empty() ? std::string(comparable_name(name)) : " or " + std::string(comparable_name(name));
  }
  const std::string path = slot.SHAPEUNIT[2].is_open() ? slot.SHAPEUNIT[2].path() : slot.SHAPEFILENAME + ".dbf";
  throw ShapeError("dBASE file " + path + " has no field " + said);
}

// Returns the field at its full width with its blanks kept, or an empty string when the table has
// no such field.
std::string GETDBFFIELDC(const SHAPEREADER& reader, std::string_view name, std::string_view buffer,
                         int s) {
  const SHAPESLOT& slot = reader.slot(s);
  const int f = dbf_field_number(slot, name);
  if (f == 0) return std::string();
  const auto begin = static_cast<std::size_t>(slot.SHAPEDBFFIELDCOLBEG[static_cast<std::size_t>(f - 1)]);
  const auto end = static_cast<std::size_t>(slot.SHAPEDBFFIELDCOLEND[static_cast<std::size_t>(f - 1)]);
  if (end < begin) return std::string();
  // Columns count from 1 and both ends belong to the field, so 2 to 6 gives 5 characters. Those
  // beyond a short buffer stay blank.
  std::string text(end - begin + 1, ' ');
  for (std::size_t col = begin; col <= end && col <= buffer.size(); ++col) text[col - begin] = buffer[col - 1];
  return text;
}

std::int32_t GETDBFFIELDI(const SHAPEREADER& reader, std::string_view name, std::string_view buffer,
                          int s) {
  // Not an integer, or beyond 32 bits: 0, as a blank field.
  const std::string text = number_text(reader, name, buffer, s);
  const std::optional<std::int64_t> v = read_i(text);
  // The value is read in 64 bits first, so 3000000000 is caught here instead of wrapping to a
  // negative number; a strict reader refuses it.
  if (!v || *v < INT32_MIN || *v > INT32_MAX) {
    refuse_if_strict(reader, name, text, s);
    return 0;
  }
  return static_cast<std::int32_t>(*v);
}

double GETDBFFIELDR(const SHAPEREADER& reader, std::string_view name, std::string_view buffer,
                    int s) {
  // Not a number: 0, as a blank field.
  const std::string text = number_text(reader, name, buffer, s);
  const std::optional<double> read = read_f(text, 0);
  if (!read) refuse_if_strict(reader, name, text, s);
  double value = read.value_or(0.0);
  // Programs with 32-bit reals get the value rounded to float precision, so 0.1 comes back as
  // about 0.1000000015.
  if (!reader.limits.real_result_64bit) {
    // A value beyond the 32-bit range would become infinite.
    if (std::abs(value) > 3.4028234663852886e38) return 0.0;
    value = static_cast<double>(static_cast<float>(value));
  }
  return value;
}

}  // namespace common::shapefile
