/*
 * Tells a caller how many records a shapefile named by an environment variable holds, and whether
 * a table belongs to that run, by date and by file identity. Failures come back as an empty result
 * or false, so a check that cannot be made does not stop the program.
 */
#include "common/shapefile/menu_shapefiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/shapefile/zone_tool_helpers.h"
#include "common/text.h"
#include "platform/paths.h"

namespace common::shapefile {

std::optional<ShapefileCount> count_menu_shapefile(
    const char* variable, const std::function<bool(const SHAPEREADER&, const std::string&)>& keep) {
  const char* value = std::getenv(variable);
  if (value == nullptr || common::trim(value).empty()) return std::nullopt;
  std::string base = common::trim(value);
  STRIPDOTSHP(base);
  base = platform::native_path(base);
  try {
    SHAPEREADER reader(shape_limits("CATCHMAP"));
    // Makes a bad number read inside keep throw, which ends in no count instead of a count based
    // on 0.
    reader.limits.strict_numbers = true;
    reader.ISHAPEUNIT1 = 21;
    reader.slot(1).SHAPEFILENAME = base;
    SHAPEOPEN(reader, 1);
    ShapefileCount count{base + ".shp", reader.slot(1).SHAPEUNIT[2].path(), 0};
    std::string rec;
    for (std::int64_t r = 1; r <= reader.slot(1).SHAPENREC; ++r) {
      // The dBASE record is read only when keep needs it; otherwise the count is simply SHAPENREC.
      if (keep) GETDBFRECORD(reader, rec, 1, r);
      if (!keep || keep(reader, rec)) ++count.records;
    }
    SHAPECLOSE(reader, 1);
    return count;
  } catch (...) {
    return std::nullopt;
  }
}

bool written_after(const std::string& table, const ShapefileCount& shapes) {
  std::error_code e1, e2;
  const auto table_time = std::filesystem::last_write_time(platform::find_input(table), e1);
  const auto shape_time = std::filesystem::last_write_time(shapes.dbf, e2);
  // Equal times count as written after, since a coarse file clock can give both files one time.
  return !e1 && !e2 && table_time >= shape_time;
}

bool names_menu_table(const std::string& path, const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || common::trim(value).empty()) return false;
  std::string named = common::trim(value);
  STRIPDOTASC(named);
  std::error_code e;
  // Compares the files themselves, so two spellings of one path match.
  return std::filesystem::equivalent(platform::find_input(platform::native_path(named + ".asc")),
                                     platform::find_input(path), e) &&
         !e;
}

}  // namespace common::shapefile
