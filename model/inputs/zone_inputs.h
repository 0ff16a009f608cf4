// District, zone summary and population-employment inputs: the zone records
// of each scenario, their sorted search keys, the district labels and the
// population and employment of the base and run years.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/inputs/input_error.h"
#include "model/inputs/startup_inputs.h"

namespace tarvo::model {

// The district file of each scenario 1..ncity (zone records in file order,
// district labels, key zones), then the "Other" district and the sorted keys.
// With application type 0 a non-blank description names its district.
void read_district_files(const std::array<std::string, kMaxScenarios>& names, int ncity, int application_type,
                         ZoneInputs& zones, const InputSink& sink);

// The zone summary table of each scenario; zones on the exclusion list
// (keys of up to 11 characters compared from column 8) are marked.
void read_zone_files(const std::array<std::string, kMaxScenarios>& names, int ncity,
                     const std::vector<std::string>& exclude, ZoneInputs& zones, const InputSink& sink);

// The population-employment table: population and employment of the year
// options option_year[c] (0 base, 1..4 forecasts) for c = 0..3.
void read_popemp(const std::string& name, const std::array<int, kYears>& option_year, ZoneInputs& zones,
                 const InputSink& sink);

// The zones a scenario's zone-to-zone table names (table_keys, 12
// characters) that the district file has but the zone data file, or the
// population-employment file, lacks: their pairs would be worked with zeros
// for the zone's workers, area, densities, population and employment. Ends
// the run naming the file, the count and the first zones (zones the district
// file lacks are dropped with their pairs, and counted, as the pass reads
// them; excluded zones are not worked).
void check_table_zones(int scenario, const std::vector<std::string>& table_keys, const std::string& zone_file,
                       const std::string& popemp_file, const ZoneInputs& zones, const InputSink& sink);

}  // namespace tarvo::model
