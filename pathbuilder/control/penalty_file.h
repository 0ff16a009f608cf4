// The project penalty file: per stop (or per box of stops) a project flag,
// extra access and transfer minutes and a fare zone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/output/output_units.h"

namespace pathbuilder {

inline constexpr std::size_t kMaxPenaltyRows = 50000;

struct PENALTYROW {
  std::int16_t GTFFileNumber = 0;
  std::string Stop_ID;  // 25 characters at most
  float Project_Flag = 0;
  float MinLongitude = 0, MinLatitude = 0, MaxLongitude = 0, MaxLatitude = 0;
  float WalkXtraTime = 0, KNRXtraTime = 0, PNRXtraTime = 0;
  float InternalXferXtraTime = 0, ExternalXferXtraTime = 0;
  float FareZone = 0;
};

// Reads the file named by STOP_PROJECT_PENALTY (resolved by the caller).
// Needs io.shell for the field readers' messages. Fails through io.
std::vector<PENALTYROW> read_penalty_file(gtfs::GtfsIo& io, const std::string& path, OutputUnits& units);

}  // namespace pathbuilder
