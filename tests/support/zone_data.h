// Zone data records of the path builder for test projects.
#pragma once

#include <cstdio>
#include <string>

namespace tarvo_test {

// One ZoneData.asc record: FIPS (the key's first 8 characters), TAZ (its
// characters 6-12), CFN 1, area 1, no coverage, latitude and longitude with
// the given decimals, zone key.
inline std::string zone_line(const std::string& key, double lat, double lon, int decimals = 6) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%-8.8s%-7.7s%3d%8.1f%10.0f%8.0f%8.0f%20.*f%20.*f%-12s", key.c_str(),
                key.size() > 5 ? key.c_str() + 5 : "", 1, 1.0, 0.0, 0.0, 0.0, decimals, lat, decimals, lon,
                key.c_str());
  return buf;
}

}  // namespace tarvo_test
