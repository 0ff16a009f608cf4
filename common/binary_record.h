// Little-endian, field-by-field packing of fixed-layout binary records into
// byte buffers (never struct dumps). Offsets count from 0; a field that does
// not fit the buffer throws std::out_of_range (a layout fault, not bad input).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace common {

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

void put_i8(Bytes b, std::size_t at, std::int8_t v);
void put_i16(Bytes b, std::size_t at, std::int16_t v);
void put_i32(Bytes b, std::size_t at, std::int32_t v);
void put_f32(Bytes b, std::size_t at, float v);
void put_f64(Bytes b, std::size_t at, double v);
// Text cut to `width` or padded with blanks.
void put_text(Bytes b, std::size_t at, std::size_t width, std::string_view text);

std::int8_t get_i8(ConstBytes b, std::size_t at);
std::int16_t get_i16(ConstBytes b, std::size_t at);
std::int32_t get_i32(ConstBytes b, std::size_t at);
float get_f32(ConstBytes b, std::size_t at);
double get_f64(ConstBytes b, std::size_t at);
std::string get_text(ConstBytes b, std::size_t at, std::size_t width);

}  // namespace common
