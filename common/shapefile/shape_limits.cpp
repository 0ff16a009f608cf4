// The reader's capacities per deliverable.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/shapefile/shapefile.h"

namespace common::shapefile {

namespace {

// Turns one table row into a ShapeLimits. Settings not passed in are either the same for all
// programs, as max_parts is, or derived from the name.
ShapeLimits make(const char* program, int unit1, int slots, std::int64_t records,
                 std::int64_t fields, std::int64_t points, int grid, bool polylines,
                 bool real64, bool nul_to_blank) {
  ShapeLimits l;
  l.program = program;
  l.unit1 = unit1;
  l.slots = slots;
  l.max_records = records;
  l.max_fields = fields;
  l.max_parts = 100000;
  l.max_points = points;
  l.sample_grid = grid;
  l.read_polylines = polylines;
  l.real_result_64bit = real64;
  l.nul_to_blank_in_numbers = nul_to_blank;
  // The zone tools measure great-circle miles on x and y as degrees.
  const std::string_view name = program;
  // Chosen by name, not by a table column, so a new program that works in degrees must be added
  // here as well as in table().
  l.lonlat_degrees = name == "CATCHMAP" || name == "AREATAB" || name == "ZONEMATCH" || name == "WALKFIELD";
  l.check_dbf_end = name != "TARVOMENU";

  return l;
}

// Built on the first call and kept until the program ends, so references into it stay valid.
const std::array<ShapeLimits, 6>& table() {
  static const std::array<ShapeLimits, 6> t = {
      make("CATCHMAP", 21, 10, 50000, 1000, 1000000, 150, false, false, false),
      make("AREATAB", 21, 10, 50000, 1000, 1000000, 150, false, false, false),
      make("ZONEMATCH", 21, 10, 50000, 1000, 1000000, 67, false, false, true),
      make("WALKFIELD", 21, 10, 4000000, 1000, 1000000, 10, false, false, false),
      make("TARVOMENU", 31, 10, 50000, 1000, 1000000, 150, false, false, false),
      make("SKEDNET", 41, 1, 1000000, 100, 10000, 150, true, true, false),
  };
  return t;
}

}  // namespace

// The name must match exactly, case included: "catchmap" throws. The reference is to the shared
// constant entry, so a caller adjusts its own copy, as count_menu_shapefile does through
// reader.limits.
const ShapeLimits& shape_limits(std::string_view program) {
  for (const ShapeLimits& l : table())
    if (l.program == program) return l;
  throw std::invalid_argument("no shapefile reader settings for " + std::string(program));
}

}  // namespace common::shapefile
