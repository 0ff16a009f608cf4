// The station file of each scenario: station records in sequence order, the
// project station sequences of the station-to-station tables, the station
// groups with their count goals, and the station listing of the report.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "common/csv/read_field.h"
#include "model/inputs/input_error.h"
#include "model/inputs/startup_inputs.h"

namespace tarvo::model {

inline constexpr int kMaxStationLines = 39997;   // stations kept per file
inline constexpr int kStationLimitShown = 39998;  // the number the limit message names
inline constexpr int kMaxProjectSequences = 997;
inline constexpr std::size_t kStationLineLength = 500;

struct StationFileSettings {
  int ncity = 1;
  int application_type = 0;  // 0: fixed columns; 1 or more: comma fields
  std::array<bool, kMaxScenarios> target_given{};  // a target ridership was given for the scenario
  std::array<std::string, kMaxScenarios> scenario_names;  // CITYNAME
  std::string run_title, system_name;
  // Starts a new report table (the page and table head); may be empty.
  std::function<void()> table_header;
  // Numeric field errors of the comma form; may be null in the fixed form.
  csvfields::FieldSink* fields = nullptr;
};

// Reads the station files. The station-count and group limits clear
// stations.READOK (the run ends after the survey input); the sequence limits
// and unreadable files throw InputError.
void read_station_files(const std::array<std::string, kMaxScenarios>& names, const StationFileSettings& s,
                        StationInputs& stations, const InputSink& sink);

// The line of one fixed-form station in the report listing.
std::string station_listing_line(const StationRecord& st, std::string_view group_name);

}  // namespace tarvo::model
