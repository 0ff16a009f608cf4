// The fixed limits of the census extraction, each with the message that names it.
#pragma once

#include <cstdint>

namespace censusflow {

inline constexpr int kMaxZones = 10000;            // zone table capacity
inline constexpr int kMaxZoneRecords = 9000;       // zone data file lines GETFIPS accepts
inline constexpr int kMaxStations = 10000;
inline constexpr int kMaxPart3Rows = 10;           // county rows: Part 3 file numbers 1..10
inline constexpr int kMaxCountiesPerRow = 50;
inline constexpr int kMaxFipsList = 50;
inline constexpr int kMaxPiecesPerZone = 1000;     // pieces of one census zone
inline constexpr int kMaxMissingZones = 100000;
inline constexpr std::int64_t kMaxCells = 20000000;  // flow cells of the zone-pair matrix
inline constexpr int kCtpp12Files = 10;
inline constexpr int kCtpp3Files = 20;
inline constexpr int kGeographies = 5;

}  // namespace censusflow
