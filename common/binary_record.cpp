#include "common/binary_record.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace common {

namespace {

void check(std::size_t size, std::size_t at, std::size_t width) {
  if (at > size || width > size - at)
    throw std::out_of_range("record field at byte " + std::to_string(at) + " width " +
                            std::to_string(width) + " beyond a record of " + std::to_string(size));
}

template <typename U>
void put_le(Bytes b, std::size_t at, U v) {
  check(b.size(), at, sizeof(U));
  for (std::size_t i = 0; i < sizeof(U); ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

template <typename U>
U get_le(ConstBytes b, std::size_t at) {
  check(b.size(), at, sizeof(U));
  U v = 0;
  for (std::size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>(v | (static_cast<U>(b[at + i]) << (8 * i)));
  return v;
}

}  // namespace

void put_i8(Bytes b, std::size_t at, std::int8_t v) { put_le<std::uint8_t>(b, at, static_cast<std::uint8_t>(v)); }
void put_i16(Bytes b, std::size_t at, std::int16_t v) { put_le<std::uint16_t>(b, at, static_cast<std::uint16_t>(v)); }
void put_i32(Bytes b, std::size_t at, std::int32_t v) { put_le<std::uint32_t>(b, at, static_cast<std::uint32_t>(v)); }
void put_f32(Bytes b, std::size_t at, float v) { put_le<std::uint32_t>(b, at, std::bit_cast<std::uint32_t>(v)); }
void put_f64(Bytes b, std::size_t at, double v) { put_le<std::uint64_t>(b, at, std::bit_cast<std::uint64_t>(v)); }

void put_text(Bytes b, std::size_t at, std::size_t width, std::string_view text) {
  check(b.size(), at, width);
  const std::size_t n = std::min(width, text.size());
  std::memcpy(b.data() + at, text.data(), n);
  std::memset(b.data() + at + n, ' ', width - n);
}

std::int8_t get_i8(ConstBytes b, std::size_t at) { return static_cast<std::int8_t>(get_le<std::uint8_t>(b, at)); }
std::int16_t get_i16(ConstBytes b, std::size_t at) { return static_cast<std::int16_t>(get_le<std::uint16_t>(b, at)); }
std::int32_t get_i32(ConstBytes b, std::size_t at) { return static_cast<std::int32_t>(get_le<std::uint32_t>(b, at)); }
float get_f32(ConstBytes b, std::size_t at) { return std::bit_cast<float>(get_le<std::uint32_t>(b, at)); }
double get_f64(ConstBytes b, std::size_t at) { return std::bit_cast<double>(get_le<std::uint64_t>(b, at)); }

std::string get_text(ConstBytes b, std::size_t at, std::size_t width) {
  check(b.size(), at, width);
  return std::string(reinterpret_cast<const char*>(b.data() + at), width);
}

}  // namespace common
