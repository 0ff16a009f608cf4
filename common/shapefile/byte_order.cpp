// Big-endian words of shapefile headers and record headers.
#include "common/shapefile/shape_bytes.h"
#include "common/shapefile/shapefile.h"

namespace common::shapefile {

// Shifting an unsigned copy puts the highest byte first whatever the host's byte order: 9994
// becomes 00 00 27 0A.
std::array<char, 4> REVORDER4(std::int32_t in) {
  const auto u = static_cast<std::uint32_t>(in);
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
          static_cast<char>(u)};
}

// The inverse of the overload above, so a round trip keeps negative values.
std::int32_t REVORDER4(const std::array<char, 4>& in) {
  return detail::load_i32_be(reinterpret_cast<const unsigned char*>(in.data()));
}

}  // namespace common::shapefile
