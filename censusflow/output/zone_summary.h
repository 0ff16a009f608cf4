// The zone summary pass: the zone report in the run log, the ZoneSum table
// with its dictionary (the model's zone file), and every zone's employment
// density within half a mile, which the zone-pair records carry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "censusflow/run/setup.h"

namespace censusflow {

using LineSink = std::function<void(std::string_view)>;

inline constexpr int kZoneSumRecordLength = 238;

// The 30 dictionary lines of the ZoneSum table.
std::vector<std::string> zonesum_dictionary_lines();

// Sets HALFMILEEMPDEN of zone i (1-based) and gives the half-mile sums.
struct HalfMileSums {
  float employees = 0;
  float area = 0;
  float density = 0;
};
HalfMileSums half_mile_sums(const SETUP& s, int i);

// One ZoneSum record (238 columns) and one zone report row.
std::string zonesum_record(const ZONERECORD& z, int index, const HalfMileSums& h);
std::string zone_report_row(const ZONERECORD& z, int index);

// Nearest whole number, halves away from zero; NaN gives 0 and values
// beyond the 64-bit range are clamped (they then print as asterisks).
std::int64_t round_half_away(double v);

// Runs the pass: report title, header, dictionary, rows, records, totals.
void write_zone_summary(SETUP& s, const LineSink& log, const LineSink& dictionary,
                        const LineSink& table);

}  // namespace censusflow
