// The menu's shapefiles that imply how many lines a project table holds: the
// programs that read a table the zone tools wrote count the shapefile's
// records to tell a table cut at a line end.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/shapefile/shapefile.h"

namespace common::shapefile {

struct ShapefileCount {
  std::string path;  // the base name with ".shp"
  std::string dbf;   // the dBASE file as found on disk
  long records = 0;
};

// Records (deleted ones left out) of the shapefile that the environment
// variable names, as the menu sets it, that `keep` accepts (every record when
// empty). Nothing when the variable is unset or blank or the shapefile cannot
// be read (that is the error of the tool that reads it as its input). The
// caller decides whether its table was written from the shapefile at all
// (a prefixed run's tables, say, were not).
std::optional<ShapefileCount> count_menu_shapefile(
    const char* variable, const std::function<bool(const SHAPEREADER&, const std::string& record)>& keep = {});

// True when the table was written after the shapefile's dBASE file last
// changed: the table then holds what the shapefile held. False when either
// date cannot be read.
bool written_after(const std::string& table, const ShapefileCount& shapes);

// True when `path` is the file that the environment variable names (its
// ".asc", in any case, added when the value ends without it): the table the
// menu had a zone tool write, not a copy made for some other run.
bool names_menu_table(const std::string& path, const char* variable);

}  // namespace common::shapefile
