/*
 * Copies text into and out of fixed-width record fields and raises the error for a field that does
 * not fit.
 */
#include "common/binary_record.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace common {

namespace detail {

void field_out_of_range(std::size_t size, std::size_t at, std::size_t width) {
  throw std::out_of_range("record field at byte " + std::to_string(at) + " width " + std::to_string(width) +
                          " beyond a record of " + std::to_string(size));
}

}  // namespace detail

// "AB" in a width of 4 is stored as "AB  "; nothing is written when the range check throws.
void put_text(Bytes b, std::size_t at, std::size_t width, std::string_view text) {
  detail::check_field(b.size(), at, width);
  const std::size_t n = std::min(width, text.size());
  std::memcpy(b.data() + at, text.data(), n);
  std::memset(b.data() + at + n, ' ', width - n);
}

// The padding blanks come back with the text.
std::string get_text(ConstBytes b, std::size_t at, std::size_t width) {
  detail::check_field(b.size(), at, width);
  return std::string(reinterpret_cast<const char*>(b.data() + at), width);
}

}  // namespace common
