// The built-in table of county codes and names ("Name, ST").
#pragma once

#include <cstdint>
#include <string_view>

namespace censusflow {

struct CountyRow {
  std::int32_t code;  // state FIPS x 1000 + county FIPS
  const char* name;   // at most 35 characters
};

inline constexpr int NUMFIPSDEF = 3143;
extern const CountyRow COUNTYFIPSTABLE[NUMFIPSDEF];

// The name of a county code; empty when the table has no row for it.
std::string_view county_name(std::int32_t code);

}  // namespace censusflow
