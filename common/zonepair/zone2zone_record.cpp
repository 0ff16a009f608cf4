/*
 * Converts a zone pair record between its struct, its packed little-endian bytes and its
 * fixed-column text line, and moves the binary form to and from files. The sequential file calls
 * go through pack_binary or unpack_binary, and the positioned ones seek first and then use the
 * sequential ones. Single values can also be read or set in the packed bytes without unpacking the
 * rest. Packing, unpacking, formatting and parsing each spell out the field order, so a layout
 * change has to be made in all of them, in the header's position functions and in the dictionary.
 */
#include "common/zonepair/zone2zone_record.h"

#include "common/zonepair/fixed_field.h"
#include <sys/types.h>

#include <bit>
#include <cstring>
#include <utility>

#include "common/binary_record.h"

namespace common::zonepair {

// The member initialisers leave character fields full of NULs. Blanks replace them so that a field
// nobody sets is written as blank text.
ZONE2ZONERECORD::ZONE2ZONERECORD() {
  CITY_CODE.fill(' ');
  P_ZONE.fill(' ');
  A_ZONE.fill(' ');
  for (auto& id : STOPID) id.fill(' ');
}

void pack_binary(const ZONE2ZONERECORD& r, std::span<unsigned char, kBinaryRecordLength> out) {
  Bytes b(out.data(), out.size());
  put_text(b, 0, 8, {r.CITY_CODE.data(), 8});
  put_text(b, 8, 12, {r.P_ZONE.data(), 12});
  put_i32(b, 20, r.P_DISTRICT);
  put_text(b, 24, 12, {r.A_ZONE.data(), 12});
  put_i32(b, 36, r.A_DISTRICT);
  // Each exchange hands out the current offset and moves it on by the field's size. The groups
  // start at 40, 824, 1688 and 1720, and the last flag ends at 1756, the record length.
  std::size_t at = 40;
  for (float v : r.INFLOAT1) put_f32(b, std::exchange(at, at + 4), v);
  for (std::int32_t v : r.ININTEGER1) put_i32(b, std::exchange(at, at + 4), v);
  for (float v : r.YEAR) put_f32(b, std::exchange(at, at + 4), v);
  for (std::int16_t v : r.ININTEGER2) put_i16(b, std::exchange(at, at + 2), v);
}

namespace {
// A little-endian field of a record whose length the span type fixes: no
// bounds check per field (every table record passes through here).
inline std::uint32_t le32(const unsigned char* p) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
}  // namespace

// STOPID is not in the binary form and is left alone, so a reused record keeps the stop ids it
// had.
void unpack_binary(std::span<const unsigned char, kBinaryRecordLength> in, ZONE2ZONERECORD& r) {
  const unsigned char* p = in.data();
  std::memcpy(r.CITY_CODE.data(), p, 8);
  std::memcpy(r.P_ZONE.data(), p + 8, 12);
  r.P_DISTRICT = static_cast<std::int32_t>(le32(p + 20));
  std::memcpy(r.A_ZONE.data(), p + 24, 12);
  r.A_DISTRICT = static_cast<std::int32_t>(le32(p + 36));
  p += 40;
  for (float& v : r.INFLOAT1) v = std::bit_cast<float>(le32(std::exchange(p, p + 4)));
  for (std::int32_t& v : r.ININTEGER1) v = static_cast<std::int32_t>(le32(std::exchange(p, p + 4)));
  for (float& v : r.YEAR) v = std::bit_cast<float>(le32(std::exchange(p, p + 4)));
  for (std::int16_t& v : r.ININTEGER2) {
    v = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
    p += 2;
  }
}

// Unpacks only after a full read, so r is unchanged on false. *partial is written only on failure:
// true if some bytes came, false if none did. A read error also ends in false.
bool read_binary(std::FILE* f, ZONE2ZONERECORD& r, bool* partial) {
  std::array<unsigned char, kBinaryRecordLength> buf;
  std::size_t n = std::fread(buf.data(), 1, buf.size(), f);
  if (n != buf.size()) {
    if (partial) *partial = n != 0;
    return false;
  }
  unpack_binary(buf, r);
  return true;
}

// True means the stream took the whole record; buffered bytes can still fail to reach the disk at
// a later flush or close.
bool write_binary(std::FILE* f, const ZONE2ZONERECORD& r) {
  std::array<unsigned char, kBinaryRecordLength> buf;
  pack_binary(r, buf);
  return std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
}

// byte_of_float counts from 1 and the accessors from 0, hence the minus one: value 32 is at byte
// 169, offset 168.
float binary_float(const BinaryRecordBytes& b, int i) {
  return get_f32(ConstBytes(b.data(), b.size()), byte_of_float(i) - 1);
}

void set_binary_float(BinaryRecordBytes& b, int i, float v) {
  put_f32(Bytes(b.data(), b.size()), byte_of_float(i) - 1, v);
}

float binary_year(const BinaryRecordBytes& b, int i) {
  return get_f32(ConstBytes(b.data(), b.size()), byte_of_year(i) - 1);
}

// Unlike read_binary, a short read can leave b partly overwritten.
bool read_binary_bytes(std::FILE* f, BinaryRecordBytes& b, bool* partial) {
  std::size_t n = std::fread(b.data(), 1, b.size(), f);
  if (n != b.size()) {
    if (partial) *partial = n != 0;
    return false;
  }
  return true;
}

bool read_binary_at(std::FILE* f, long long n, ZONE2ZONERECORD& r) {
  // The factors are widened to off_t before multiplying; record 3 starts at offset 5268. Seeking
  // past the end can succeed, and then the read finds no bytes and returns false.
  if (n < 0 || ::fseeko(f, static_cast<off_t>(n) * static_cast<off_t>(kBinaryRecordLength), SEEK_SET) != 0) return false;
  return read_binary(f, r);
}

bool write_binary_at(std::FILE* f, long long n, const ZONE2ZONERECORD& r) {
  // Seeking anew also lets a write follow a read on the same update stream, which C requires to be
  // separated by a repositioning.
  if (n < 0 || ::fseeko(f, static_cast<off_t>(n) * static_cast<off_t>(kBinaryRecordLength), SEEK_SET) != 0) return false;
  return write_binary(f, r);
}

std::string format_text_value(float v) { return fixed::format_f(v, 8, 2); }

// Pieces are joined without separators, so each must fill exactly its width or every later column
// shifts. ININTEGER1 and ININTEGER2 are not written.
std::string format_text(const ZONE2ZONERECORD& r) {
  std::string s;
  s.reserve(kTextRecordLength);
  s.append(r.CITY_CODE.data(), 8);
  s.append(r.P_ZONE.data(), 12);
  s += fixed::format_i(r.P_DISTRICT, 4);
  s.append(r.A_ZONE.data(), 12);
  s += fixed::format_i(r.A_DISTRICT, 4);
  for (int i = 0; i < kFloatCount; ++i) {
    s += i == fi::A_EMP_SQ_MILE ? fixed::format_f(r.INFLOAT1[static_cast<std::size_t>(i)], 8, 0)
                                : format_text_value(r.INFLOAT1[static_cast<std::size_t>(i)]);
  }
  for (const auto& id : r.STOPID) s.append(id.data(), id.size());
  for (float v : r.YEAR) s += format_text_value(v);
  return s;
}

// Columns count from 1, while fail() takes an index into text_fields(): 0 to 4 are the keys, reals
// start at 5 and years at 5 + 196 + 96 = 297. On false, r already holds the fields read before the
// bad one.
bool parse_text(std::string_view line, ZONE2ZONERECORD& r, std::string* bad_field) {
  auto text = [&](std::size_t first, std::size_t width) { return fixed::columns(line, first, width); };
  auto fail = [&](int index) {
    if (bad_field) *bad_field = text_fields()[static_cast<std::size_t>(index)].name;
    return false;
  };
  set_text(r.CITY_CODE, text(1, 8));
  set_text(r.P_ZONE, text(9, 12));
  set_text(r.A_ZONE, text(25, 12));
  auto pd = fixed::read_int(text(21, 4));
  if (!pd) return fail(2);
  r.P_DISTRICT = static_cast<std::int32_t>(*pd);
  auto ad = fixed::read_int(text(37, 4));
  if (!ad) return fail(4);
  r.A_DISTRICT = static_cast<std::int32_t>(*ad);
  for (int i = 0; i < kFloatCount; ++i) {
    auto v = fixed::read_real(text(text_column_of_float(i), 8));
    if (!v) return fail(5 + i);
    r.INFLOAT1[static_cast<std::size_t>(i)] = static_cast<float>(*v);
  }
  for (int i = 0; i < kStopIdCount; ++i) set_text(r.STOPID[static_cast<std::size_t>(i)], text(text_column_of_stop_id(i), 10));
  for (int i = 0; i < kYearCount; ++i) {
    auto v = fixed::read_real(text(text_column_of_year(i), 8));
    if (!v) return fail(5 + kFloatCount + kStopIdCount + i);
    r.YEAR[static_cast<std::size_t>(i)] = static_cast<float>(*v);
  }
  // The text form lacks these numbers, so they are cleared lest a reused record keep those of an
  // earlier one.
  r.ININTEGER1.fill(0);
  r.ININTEGER2.fill(0);
  return true;
}

// The tag is 20 bytes, so a caller that wants a marked file recognised has to pass at least 23.
bool is_placeholder_prefix(std::string_view first_bytes) {
  // An editor's byte-order mark in front is read past.
  if (first_bytes.substr(0, 3) == "\xEF\xBB\xBF") first_bytes.remove_prefix(3);
  return first_bytes.size() >= kPlaceholderTag.size() &&
         first_bytes.substr(0, kPlaceholderTag.size()) == kPlaceholderTag;
}

}  // namespace common::zonepair
