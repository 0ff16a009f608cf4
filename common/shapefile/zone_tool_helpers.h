// Small helpers the zone tools carry beside the shapefile reader: great-circle
// miles on their Earth radius, file-name endings and an 8-character number form.
#pragma once

#include <string>

namespace common::shapefile {

// Earth radius of the zone tools, in miles, as the 32-bit real they use.
inline constexpr double kZoneToolEarthRadius = static_cast<double>(3958.76f);

// Great-circle miles between two points in degrees (64-bit arguments). 0 when
// the points coincide (|dlat| + |dlon| <= 0.000001 on the 32-bit values) or a
// coordinate is exactly 0.
double LL2D8(double lat1, double lon1, double lat2, double lon2);
// The same with 32-bit arguments and the shorter pi (3.14159).
double LL2D(float lat1, float lon1, float lat2, float lon2);

// Removes a final ".shp" (".asc"), in any case, from the trimmed name in place:
// "Zones.shp" -> "Zones", "zones.shpx" unchanged. Trailing blanks are dropped
// when the ending is removed.
void STRIPDOTSHP(std::string& name);
void STRIPDOTASC(std::string& name);

// x in 8 characters, right-aligned: 6 decimals below 10, 4 below 1000, 3 below
// 10000, 2 below 100000, else 1; negative: 5 above -10, 4 above -100, 3 above
// -1000, 2 above -10000, else 1. The band is chosen on the value as rounded,
// and a value too long for its band is written with fewer decimals; only a
// value that does not fit 8 characters at all gives eight asterisks.
std::string RFMT8(double x);

}  // namespace common::shapefile
