// The planning agency's zones (MPO zones) and the census zones' centres.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "common/shapefile/shapefile.h"
#include "common/shell.h"
#include "zonetools/zonematch/zonematch_params.h"

namespace zonetools::zonematch {

inline constexpr int kMaxMpoZones = 20000;
inline constexpr int kMpoGrid = 67;  // sample grid per side

// One MPO zone. Of its sample grid only the cells inside the polygon are
// kept: the allocation looks at nothing else, and a large agency layer would
// otherwise cost 9 bytes for each of its 4489 cells.
struct MpoZone {
  std::int32_t MPOTAZ = 0;
  std::array<float, 10> MPODATA{};  // population base, forecasts 1-4; employment base, forecasts 1-4
  std::array<float, 4> MPOBOX{};    // min longitude, min latitude, max longitude, max latitude
  std::vector<float> inside;        // longitude, latitude of each inside cell centre, pairs
  std::size_t inside_count() const { return inside.size() / 2; }
};

struct MpoZoneTable {
  std::vector<MpoZone> zones;  // record order of the layer
};

struct CensusCentres {
  std::vector<std::array<float, 2>> ZONECOORD;  // box centre: longitude, latitude
  std::vector<std::int32_t> ZONEMPOTAZ;          // MPO zone containing the centre (last in layer order), or 0
};

// Opens the MPO layer in slot 1, reads every record into the table and
// writes the dBASE directory and the zone data to the report; then sets the
// values of blank field names to 1.0. Ends the program beyond 20000 zones.
void read_mpo_zones(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader, const ZonematchParams& p,
                    std::ostream& report, MpoZoneTable& table);

// Opens the census layer in slot 2, takes every record's box centre and
// finds the MPO polygon (slot 1) containing it.
void match_census_centres(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader,
                          const ZonematchParams& p, std::ostream& report, CensusCentres& centres);

}  // namespace zonetools::zonematch
