// Step 8, the district editing: the working copy of the district-zone
// shapefile that the GIS edits, its copy back once the planner agrees, and
// what the ArcMap and ArcGIS Pro branches prepare for a GIS machine.
#pragma once

#include <array>
#include <string>

#include "mainmenu/menu/menu.h"

namespace tarvomenu::districts {

// The files of a shapefile, in the order they are copied.
inline constexpr std::array<const char*, 4> kShapefileParts = {".shp", ".dbf", ".prj", ".shx"};

// The district-zone files (DISTRICTZONESTEM) copied to the working copy
// (DISTRICTMAPSTEM, the name without the geography prefix); an earlier
// working copy is removed first and a part the shapefile lacks is left out.
// "" when done, else what failed.
std::string make_working_copy(const TARVOMENUGLOBALS& m);

// The working copy copied back over the district-zone files, each part the
// copy holds. The copy must read as a shapefile first, and the parts are
// replaced only once all of them are written: "" when done, else what
// failed, and the district-zone files are then as they were.
std::string copy_back(const TARVOMENUGLOBALS& m);

void delete_working_copy(const TARVOMENUGLOBALS& m);

// What the GIS branches of the other platform prepare. ArcMap
// (kGisArcMap): the map template copied into the project folder as
// "DistrictTemplate.mxd" and Scratch/makemxd.py written. ArcGIS Pro
// (kGisArcGisPro): Scratch/makeDistrictaprx.py written and, when the
// district-zone shapefile has no projection file, the station shapefile's
// copied to it. False after the "Error" box that says what failed.
bool prepare_gis_scripts(TARVOMENUGLOBALS& m, int gis_kind);

}  // namespace tarvomenu::districts
