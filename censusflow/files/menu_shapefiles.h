// The menu's shapefiles that imply how many lines a project table holds: the
// census extraction counts their records to tell a table cut at a line end.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/shapefile/shapefile.h"

namespace censusflow {

struct ProjectFiles;

struct ShapefileCount {
  std::string path;  // the base name with ".shp"
  std::string dbf;   // the dBASE file as found on disk
  long records = 0;
};

// Records (deleted ones left out) of the shapefile that the environment
// variable names, as the menu sets it, that `keep` accepts (every record when
// empty). Nothing when the variable is unset or blank or the shapefile cannot
// be read (that is the error of the tool that reads it as its input), or when
// the run has a file prefix: the zone tools write no prefixed tables, so
// those were made otherwise and need not match the shapefiles.
std::optional<ShapefileCount> count_menu_shapefile(
    const ProjectFiles& files, const char* variable,
    const std::function<bool(const common::shapefile::SHAPEREADER&, const std::string& record)>& keep = {});

// True when the table was written after the shapefile's dBASE file last
// changed: the table then holds what the shapefile held. False when either
// date cannot be read.
bool written_after(const std::string& table, const ShapefileCount& shapes);

}  // namespace censusflow
