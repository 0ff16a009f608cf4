/*
 * Converts user-benefit headers and records to and from bytes or fixed-column text, and moves them
 * through C streams. Each pack has an unpack with the same offsets, and each text writer has a
 * parser that cuts the same columns, so a layout change must be made on both sides. Writing goes
 * write_head, then write_record for each record, then patch_text_info for the text form once the
 * count is known. Binary reading starts with read_binary_head, which leaves the stream at the
 * first record for read_binary_record. Write failures come back as false, and read problems as a
 * ReadStatus or a refused parse.
 */
#include "model/benefits/ub_trip_file.h"

#include <algorithm>
#include <limits>

#include "common/binary_record.h"
#include "common/fortran_format.h"
#include "common/text.h"

namespace tarvo::model::benefits {

using common::format_f;
using common::format_i;
using common::format_text;

// Fields are placed by explicit offset, so struct padding never reaches the file. The last text
// starts at 28 and takes 60 bytes, which ends exactly at 88.
void pack(const UBHEADER& h, std::span<std::uint8_t, kUBHeaderLength> out) {
  common::put_i32(out, 0, h.NFILEZONE);
  common::put_i32(out, 4, h.NFILESEG);
  common::put_f32(out, 8, h.RFILECOEFT);
  common::put_f32(out, 12, h.RFILECOEFA);
  common::put_text(out, 16, 6, h.CFILEPURP);
  common::put_text(out, 22, 6, h.CFILETOD);
  common::put_text(out, 28, 60, h.CFILEALT);
}

void unpack(std::span<const std::uint8_t, kUBHeaderLength> in, UBHEADER& h) {
  h.NFILEZONE = common::get_i32(in, 0);
  h.NFILESEG = common::get_i32(in, 4);
  h.RFILECOEFT = common::get_f32(in, 8);
  h.RFILECOEFA = common::get_f32(in, 12);
  h.CFILEPURP = common::get_text(in, 16, 6);
  h.CFILETOD = common::get_text(in, 22, 6);
  h.CFILEALT = common::get_text(in, 28, 60);
}

void pack(const UBRECORD& r, std::span<std::uint8_t, kUBRecordLength> out) {
  common::put_i16(out, 0, r.PZONE);
  common::put_i16(out, 2, r.AZONE);
  common::put_i16(out, 4, r.SEGNO);
  // Value i starts at byte 6 + 4i: the first at 6, the last (i = 14) at 62, ending at the record
  // length of 66. These offsets are not multiples of four, so the bytes cannot simply be overlaid
  // with a struct.
  for (int i = 0; i < kUBValues; ++i) common::put_f32(out, 6 + 4 * static_cast<std::size_t>(i), r.VALUES[static_cast<std::size_t>(i)]);
}

void unpack(std::span<const std::uint8_t, kUBRecordLength> in, UBRECORD& r) {
  r.PZONE = common::get_i16(in, 0);
  r.AZONE = common::get_i16(in, 2);
  r.SEGNO = common::get_i16(in, 4);
  for (int i = 0; i < kUBValues; ++i) r.VALUES[static_cast<std::size_t>(i)] = common::get_f32(in, 6 + 4 * static_cast<std::size_t>(i));
}

// FORMAT ('Header ',I5,I3,2F10.4,3(' ',A))
std::string text_header_line(const UBHEADER& h) {
  // The widths add up to 7 + 5 + 3 + 10 + 10 and three texts of 6, 6 and 60, each after a blank:
  // 110 characters. The parser depends on these columns.
  return "Header " + format_i(h.NFILEZONE, 5) + format_i(h.NFILESEG, 3) + format_f(h.RFILECOEFT, 10, 4) +
         format_f(h.RFILECOEFA, 10, 4) + " " + format_text(h.CFILEPURP, 6) + " " + format_text(h.CFILETOD, 6) + " " +
         format_text(h.CFILEALT, 60);
}

// The fixed width of the count is what lets patch_text_info overwrite the line in place.
std::string text_info_line(std::int64_t count) { return "Info   " + format_i(count, 10); }

// FORMAT (2I6,' pzone  azone   ',I2,99F25.9)
std::string text_record_line(const UBRECORD& r) {
  std::string s = format_i(r.PZONE, 6) + format_i(r.AZONE, 6) + " pzone  azone   " + format_i(r.SEGNO, 2);
  for (float v : r.VALUES) s += format_f(v, 25, 9);
  return s;
}

namespace {
std::string_view cols(std::string_view s, std::size_t first, std::size_t width) {
  // substr throws when its start lies past the end, so a field beyond a short line becomes an
  // empty view instead.
  if (first >= s.size()) return {};
  return s.substr(first, std::min(width, s.size() - first));
}
template <class T>
bool read_int(std::string_view field, T& out) {
  const auto v = common::read_i(field);
  // The range is checked before narrowing: a zone of 40000 fits the six columns but not the 16-bit
  // field, and is refused rather than wrapped.
  if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max()) return false;
  out = static_cast<T>(*v);
  return true;
}
bool read_real(std::string_view field, float& out) {
  const auto v = common::read_f(field);
  if (!v) return false;
  out = static_cast<float>(*v);
  return true;
}
}  // namespace

bool parse_text_header_line(std::string_view line, UBHEADER& h) {
  // 110 is the full width of the line written by text_header_line. Longer lines pass, and the
  // excess is ignored.
  if (line.size() < 110 || line.substr(0, 7) != "Header ") return false;
  if (!read_int(cols(line, 7, 5), h.NFILEZONE) || !read_int(cols(line, 12, 3), h.NFILESEG) ||
      !read_real(cols(line, 15, 10), h.RFILECOEFT) || !read_real(cols(line, 25, 10), h.RFILECOEFA))
    return false;
  // The texts start at 36, 43 and 50, skipping the blank in front of each; their padding is kept.
  h.CFILEPURP = std::string(cols(line, 36, 6));
  h.CFILETOD = std::string(cols(line, 43, 6));
  h.CFILEALT = std::string(cols(line, 50, 60));
  return true;
}

std::optional<std::int64_t> parse_text_info_line(std::string_view line) {
  // Seven characters of label and ten of count make 17.
  if (line.size() < 17 || line.substr(0, 7) != "Info   ") return std::nullopt;
  const auto v = common::read_i(cols(line, 7, 10));
  if (!v || *v < 0) return std::nullopt;
  return *v;
}

bool parse_text_record_line(std::string_view line, UBRECORD& r) {
  // Comes to 12 + 16 + 2 + 375 = 405 characters, the width that text_record_line produces.
  constexpr std::size_t kLength = 12 + 16 + 2 + 25 * kUBValues;
  // The literal between the zones and the segment doubles as a check that the columns have not
  // shifted.
  if (line.size() < kLength || cols(line, 12, 16) != " pzone  azone   ") return false;
  if (!read_int(cols(line, 0, 6), r.PZONE) || !read_int(cols(line, 6, 6), r.AZONE) ||
      !read_int(cols(line, 28, 2), r.SEGNO))
    return false;
  // Value i starts at column 30 + 25i, so the last begins at 380. A failure part way leaves r
  // partly filled, so the caller must drop it.
  for (int i = 0; i < kUBValues; ++i)
    if (!read_real(cols(line, 30 + 25 * static_cast<std::size_t>(i), 25), r.VALUES[static_cast<std::size_t>(i)]))
      return false;
  return true;
}

namespace {
bool put_line(std::FILE* f, const std::string& s) {
  // The newline is one character here, and patch_text_info counts on that when it works out its
  // offset.
  return std::fwrite(s.data(), 1, s.size(), f) == s.size() && std::fputc('\n', f) != EOF;
}
}  // namespace

bool write_head(std::FILE* f, UBForm form, const UBHEADER& h, std::int64_t count) {
  if (form == UBForm::Text)
    return put_line(f, text_header_line(h)) && put_line(f, text_info_line(count)) &&
           put_line(f, std::string(kUBFieldsLine));
  // Only version 2 has a tag; the header after it is the same as in version 1.
  if (form == UBForm::Version2 && std::fwrite(kUBVersion2Tag.data(), 1, kUBTagLength, f) != kUBTagLength) return false;
  std::array<std::uint8_t, kUBHeaderLength> b{};
  pack(h, b);
  return std::fwrite(b.data(), 1, b.size(), f) == b.size();
}

bool write_record(std::FILE* f, UBForm form, const UBRECORD& r) {
  if (form == UBForm::Text) return put_line(f, text_record_line(r));
  std::array<std::uint8_t, kUBRecordLength> b{};
  pack(r, b);
  return std::fwrite(b.data(), 1, b.size(), f) == b.size();
}

bool patch_text_info(std::FILE* f, const UBHEADER& h, std::int64_t count) {
  // The Info line follows the header line and its newline, at byte 111 for a header of 110
  // characters. h must be the header that write_head was given.
  const long at = static_cast<long>(text_header_line(h).size() + 1);
  const std::string info = text_info_line(count);
  // Flushing first brings out a failure in writing the buffered records.
  if (std::fflush(f) != 0 || std::fseek(f, at, SEEK_SET) != 0) return false;
  const bool ok = std::fwrite(info.data(), 1, info.size(), f) == info.size();
  // The position goes back to the end even when the overwrite failed, and the failure is still
  // returned.
  return std::fseek(f, 0, SEEK_END) == 0 && ok;
}

ReadStatus read_binary_head(std::FILE* f, UBHEADER& h, int& version, std::string* unsupported_tag) {
  std::array<std::uint8_t, kUBTagLength + kUBHeaderLength> b{};
  // Reads enough for the longer, tagged head in one go, since the version is unknown until the
  // first four bytes are seen.
  const std::size_t got = std::fread(b.data(), 1, b.size(), f);
  if (got == 0) return ReadStatus::End;
  const std::string_view tag(reinterpret_cast<const char*>(b.data()), std::min(got, kUBTagLength));
  std::size_t start = 0;
  version = 1;
  if (tag == kUBVersion2Tag) {
    version = 2;
    start = kUBTagLength;
  } else if (tag.size() == kUBTagLength && tag.substr(0, 3) == "v00") {
    // An unsupported tag is passed on but is no failure: version stays 1 and the header is taken
    // from after the tag.
    if (unsupported_tag) *unsupported_tag = std::string(tag);
    start = kUBTagLength;
  }
  if (got < start + kUBHeaderLength) return ReadStatus::Short;
  unpack(std::span<const std::uint8_t, kUBHeaderLength>(b.data() + start, kUBHeaderLength), h);
  // Whatever was read past the header belongs to the first record.
  const long extra = static_cast<long>(got - (start + kUBHeaderLength));
  // An untagged file with records gives 92 bytes, of which 88 are header, so the stream steps back
  // 4. A tagged head uses all 92 and needs no step.
  if (extra > 0 && std::fseek(f, -extra, SEEK_CUR) != 0) return ReadStatus::Short;
  return ReadStatus::Ok;
}

ReadStatus read_binary_record(std::FILE* f, UBRECORD& r) {
  std::array<std::uint8_t, kUBRecordLength> b{};
  const std::size_t got = std::fread(b.data(), 1, b.size(), f);
  if (got == 0) return ReadStatus::End;
  // Part of a record is reported as Short and r is left unchanged, which keeps a cut file apart
  // from one that ends cleanly between records.
  if (got < b.size()) return ReadStatus::Short;
  unpack(b, r);
  return ReadStatus::Ok;
}

}  // namespace tarvo::model::benefits
