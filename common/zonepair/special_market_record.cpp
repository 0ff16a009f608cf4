/*
 * Converts the two special-market records to and from their packed bytes, reads and writes them
 * one at a time, and lists the dictionary of the shorter one. Both share a layout of two 12-byte
 * zones, a 4-byte flag and a run of floats, so one pair of templates serves both and only the
 * number of floats differs. A change to the one-year layout must be made in the dictionary lines
 * as well.
 */
#include "common/zonepair/special_market_record.h"

#include <cstring>

#include "common/binary_record.h"

namespace common::zonepair {
namespace {

// N comes from the record's value array and L from the buffer's length. The values start at byte
// 28 = 12 + 12 + 4; with 18 of them the last starts at 28 + 4 * 17 = 96 and ends the 100-byte
// record, with 72 at 312, ending the 316.
template <std::size_t N, std::size_t L>
void pack_common(const std::array<char, 12>& p, const std::array<char, 12>& a, std::int32_t flag,
                 const std::array<float, N>& values, std::span<unsigned char, L> out) {
  Bytes b(out.data(), out.size());
  put_text(b, 0, 12, {p.data(), 12});
  put_text(b, 12, 12, {a.data(), 12});
  put_i32(b, 24, flag);
  for (std::size_t i = 0; i < N; ++i) put_f32(b, 28 + 4 * i, values[i]);
}

template <std::size_t N, std::size_t L>
void unpack_common(std::span<const unsigned char, L> in, std::array<char, 12>& p, std::array<char, 12>& a,
                   std::int32_t& flag, std::array<float, N>& values) {
  ConstBytes b(in.data(), in.size());
  // The zones are copied with their padding, untrimmed, so packing them again gives the same
  // bytes.
  std::memcpy(p.data(), in.data(), 12);
  std::memcpy(a.data(), in.data() + 12, 12);
  flag = get_i32(b, 24);
  for (std::size_t i = 0; i < N; ++i) values[i] = get_f32(b, 28 + 4 * i);
}

}  // namespace

void pack(const SPECMKT4YRECORD& r, std::span<unsigned char, kSpecMkt4YRecordLength> out) {
  pack_common(r.P_ZONE, r.A_ZONE, r.SPECIALFLAG, r.SMVAL, out);
}
void unpack(std::span<const unsigned char, kSpecMkt4YRecordLength> in, SPECMKT4YRECORD& r) {
  unpack_common(in, r.P_ZONE, r.A_ZONE, r.SPECIALFLAG, r.SMVAL);
}
void pack(const SPECMKTRECORD& r, std::span<unsigned char, kSpecMktRecordLength> out) {
  pack_common(r.P_ZONE, r.A_ZONE, r.SPECIALFLAG, r.VALUES, out);
}
void unpack(std::span<const unsigned char, kSpecMktRecordLength> in, SPECMKTRECORD& r) {
  unpack_common(in, r.P_ZONE, r.A_ZONE, r.SPECIALFLAG, r.VALUES);
}

bool read_record(std::FILE* f, SPECMKT4YRECORD& r) {
  std::array<unsigned char, kSpecMkt4YRecordLength> b;
  // End of file, a partial record and a read error all return false, and r is then left as it was.
  if (std::fread(b.data(), 1, b.size(), f) != b.size()) return false;
  unpack(b, r);
  return true;
}
bool read_record(std::FILE* f, SPECMKTRECORD& r) {
  std::array<unsigned char, kSpecMktRecordLength> b;
  if (std::fread(b.data(), 1, b.size(), f) != b.size()) return false;
  unpack(b, r);
  return true;
}
bool write_record(std::FILE* f, const SPECMKT4YRECORD& r) {
  std::array<unsigned char, kSpecMkt4YRecordLength> b;
  pack(r, b);
  // True means the stream took every byte; buffered data can still fail when it is flushed or
  // closed.
  return std::fwrite(b.data(), 1, b.size(), f) == b.size();
}
bool write_record(std::FILE* f, const SPECMKTRECORD& r) {
  std::array<unsigned char, kSpecMktRecordLength> b;
  pack(r, b);
  return std::fwrite(b.data(), 1, b.size(), f) == b.size();
}

std::vector<std::string> specmkt_dictionary_lines() {
  // Dictionary columns count from 1, so the flag at byte offset 24 is listed at 25. The second
  // line is the record length.
  std::vector<std::string> lines = {" ", "100", "\"P_ZONE\",C,1,12,0,11,0,,\"\",\"\",,\"Blank\",",
                                    "\"A_ZONE\",C,13,12,0,11,0,,\"\",\"\",,\"Blank\",",
                                    "\"SPECIALFLAG\",I,25,4,0,8,2,,\"\",\"\",,\"Blank\","};
  const char* purpose[3] = {"HBW", "HBO", "NHB"};
  // Byte offset 28 counted from 1.
  int start = 29;
  for (const char* p : purpose)
    for (int c = 0; c < 3; ++c)
      for (const char* kind : {"TRN", "TOT"}) {
        // The nesting order must match the order of VALUES: HBO-1car-TOT is index 6 * 1 + 2 * 1 +
        // 1 = 9 and starts at 29 + 4 * 9 = 65. The 18th field starts at 97 and ends at 100.
        lines.push_back("\"" + std::string(p) + "-" + std::to_string(c) + "car-" + kind + "\",F," +
                        std::to_string(start) + ",4,0,8,2,,\"\",\"\",,\"Blank\",");
        start += 4;
      }
  return lines;
}

}  // namespace common::zonepair
