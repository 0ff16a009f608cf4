/*
 * Counts the records of a shapefile named by an environment variable and tells whether a table is
 * at least as new as that shapefile. The dBASE path stored with the count is the one written_after
 * dates, so both work on the same file. A shapefile that cannot be read ends in an empty result.
 */
#include "censusflow/files/menu_shapefiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "censusflow/run/setup.h"
#include "common/shapefile/zone_tool_helpers.h"
#include "common/text.h"
#include "platform/paths.h"

namespace censusflow {

namespace sf = common::shapefile;

std::optional<ShapefileCount> count_menu_shapefile(
    const ProjectFiles& files, const char* variable,
    const std::function<bool(const sf::SHAPEREADER&, const std::string&)>& keep) {
  if (!files.SCEN.empty()) return std::nullopt;
  const char* value = std::getenv(variable);
  if (value == nullptr || common::trim(value).empty()) return std::nullopt;
  std::string base = common::trim(value);
  sf::STRIPDOTSHP(base);
  base = platform::native_path(base);
  try {
    sf::SHAPEREADER reader(sf::shape_limits("CATCHMAP"));
    reader.limits.strict_numbers = true;
    reader.ISHAPEUNIT1 = 21;
    reader.slot(1).SHAPEFILENAME = base;
    sf::SHAPEOPEN(reader, 1);
    ShapefileCount count{base + ".shp", reader.slot(1).SHAPEUNIT[2].path(), 0};
    std::string rec;
    // Records are read only for a filter; without one the loop just counts up to SHAPENREC.
    for (std::int64_t r = 1; r <= reader.slot(1).SHAPENREC; ++r) {
      if (keep) sf::GETDBFRECORD(reader, rec, 1, r);
      if (!keep || keep(reader, rec)) ++count.records;
    }
    sf::SHAPECLOSE(reader, 1);
    return count;
  } catch (...) {
    return std::nullopt;
  }
}

bool written_after(const std::string& table, const ShapefileCount& shapes) {
  std::error_code e1, e2;
  const auto table_time = std::filesystem::last_write_time(platform::find_input(table), e1);
  const auto shape_time = std::filesystem::last_write_time(shapes.dbf, e2);
  // Equal times count as written after, since file dates can be coarse.
  return !e1 && !e2 && table_time >= shape_time;
}

}  // namespace censusflow
