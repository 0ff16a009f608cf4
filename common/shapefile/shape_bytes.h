// Byte-level helpers private to the shapefile reader: loads of stored words.
#pragma once

#include <cstdint>
#include <cstring>

namespace common::shapefile::detail {

// Built from single bytes, so neither the host's byte order nor the alignment of p matters: 01 02
// 00 00 gives 513.
inline std::uint32_t load_u32_le(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t load_i32_le(const unsigned char* p) {
  return static_cast<std::int32_t>(load_u32_le(p));
}
// The same shifts with the bytes taken in reverse: 00 00 27 0A gives 9994.
inline std::uint32_t load_u32_be(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8 |
         static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[0]) << 24;
}
inline std::int32_t load_i32_be(const unsigned char* p) {
  return static_cast<std::int32_t>(load_u32_be(p));
}
inline std::uint16_t load_u16_le(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// Goes from p[7] down so that p[0] ends in the lowest bits; memcpy then turns the bit pattern into
// a double without breaking the aliasing rules.
inline double load_f64_le(const unsigned char* p) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace common::shapefile::detail
