// Little-endian, field-by-field packing of fixed-layout binary records into
// byte buffers (never struct dumps). Offsets count from 0; a field that does
// not fit the buffer throws std::out_of_range (a layout fault, not bad input).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace common {

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

namespace detail {

[[noreturn]] void field_out_of_range(std::size_t size, std::size_t at, std::size_t width);

inline void check_field(std::size_t size, std::size_t at, std::size_t width) {
  if (at > size || width > size - at) field_out_of_range(size, at, width);
}

// Inline: the record codecs call these for every field of every record.
template <typename U>
inline void put_le(Bytes b, std::size_t at, U v) {
  check_field(b.size(), at, sizeof(U));
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(b.data() + at, &v, sizeof(U));
  } else {
    for (std::size_t i = 0; i < sizeof(U); ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

template <typename U>
inline U get_le(ConstBytes b, std::size_t at) {
  check_field(b.size(), at, sizeof(U));
  U v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, b.data() + at, sizeof(U));
  } else {
    for (std::size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>(v | (static_cast<U>(b[at + i]) << (8 * i)));
  }
  return v;
}

}  // namespace detail

inline void put_i8(Bytes b, std::size_t at, std::int8_t v) {
  detail::put_le<std::uint8_t>(b, at, static_cast<std::uint8_t>(v));
}
inline void put_i16(Bytes b, std::size_t at, std::int16_t v) {
  detail::put_le<std::uint16_t>(b, at, static_cast<std::uint16_t>(v));
}
inline void put_i32(Bytes b, std::size_t at, std::int32_t v) {
  detail::put_le<std::uint32_t>(b, at, static_cast<std::uint32_t>(v));
}
inline void put_f32(Bytes b, std::size_t at, float v) {
  detail::put_le<std::uint32_t>(b, at, std::bit_cast<std::uint32_t>(v));
}
inline void put_f64(Bytes b, std::size_t at, double v) {
  detail::put_le<std::uint64_t>(b, at, std::bit_cast<std::uint64_t>(v));
}
// Text cut to `width` or padded with blanks.
void put_text(Bytes b, std::size_t at, std::size_t width, std::string_view text);

inline std::int8_t get_i8(ConstBytes b, std::size_t at) {
  return static_cast<std::int8_t>(detail::get_le<std::uint8_t>(b, at));
}
inline std::int16_t get_i16(ConstBytes b, std::size_t at) {
  return static_cast<std::int16_t>(detail::get_le<std::uint16_t>(b, at));
}
inline std::int32_t get_i32(ConstBytes b, std::size_t at) {
  return static_cast<std::int32_t>(detail::get_le<std::uint32_t>(b, at));
}
inline float get_f32(ConstBytes b, std::size_t at) { return std::bit_cast<float>(detail::get_le<std::uint32_t>(b, at)); }
inline double get_f64(ConstBytes b, std::size_t at) {
  return std::bit_cast<double>(detail::get_le<std::uint64_t>(b, at));
}
std::string get_text(ConstBytes b, std::size_t at, std::size_t width);

}  // namespace common
