// The final pass of ZONEMATCH: each census zone receives, from every
// agency zone overlapping it, the share of that zone's inside sample points
// that fall in the census zone, and with it that share of the zone's
// population and employment. Then zones sharing a key are merged, the
// growth-factor records and AUTOEQUIV lines written and the coverage judged.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/shapefile/shapefile.h"
#include "common/shell.h"
#include "zonetools/zonematch/mpo_zones.h"
#include "zonetools/zonematch/zonematch_outputs.h"
#include "zonetools/zonematch/zonematch_params.h"

namespace zonetools::zonematch {

inline constexpr int kMaxZoneRecords = 20000;

// One census record's allocation. Values are kept as the 3-decimal texts of
// the record layout would give them back.
struct ZoneAllocation {
  std::string key;                 // normalised, 12 characters
  std::int32_t sequence = 0;       // census record order, from 1
  float share_sum = 0.0f;
  std::array<float, 10> values{};  // R1
  std::int32_t centre_mpo = 0;     // ZONEMPOTAZ
};

// A value as stored with 3 decimals and read back as a 32-bit real.
float round3(double v);

// Sorts by key and sequence and moves the totals of equal keys into the last
// record of each run, zeroing the others.
void sort_and_merge(std::vector<ZoneAllocation>& zones);

// The growth-factor record (152 characters, no line end) and the AUTOEQUIV line.
std::string growth_factor_record(const ZoneAllocation& z);
std::string auto_equiv_line(const ZoneAllocation& z);

struct CoverageCounts {
  std::int32_t census_zones = 0;
  std::int32_t with_data = 0;
  std::int32_t without_data = 0;
};

// The final pass over the census layer (slot 2) and everything after it up
// to the closed report. Ends the run when too few zones received data.
CoverageCounts allocate_zones(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader,
                              const ZonematchParams& p, const MpoZoneTable& mpo, const CensusCentres& centres,
                              ZonematchOutputs& out, std::ostream& report);

// The coverage verdict; shows the warning box or ends the run with the error.
void judge_coverage(common::SHELLGLOBALS& g, const ZonematchParams& p, const CoverageCounts& c,
                    std::ostream& report);

}  // namespace zonetools::zonematch
