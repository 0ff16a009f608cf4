#include "censusflow/counties/county_table.h"

namespace censusflow {

std::string_view county_name(std::int32_t code) {
  std::string_view name;
  // Every row is looked at; were a code to repeat, the last row would win.
  for (const CountyRow& row : COUNTYFIPSTABLE)
    if (row.code == code) name = row.name;
  return name;
}

}  // namespace censusflow
