// What a run that went on left out of its forecast: a count per kind of
// drop, for the log (before the completion line) and for the head of the
// results report, where a planner looks first. A run whose required input is
// empty or cut short never gets here: it ends with an error naming the file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;

struct RunDrops {
  // Zone-pair records dropped for a zone the district file lacks: the most
  // in one read of each scenario's table (every pass reads the same table).
  std::array<std::int64_t, kMaxScenarios> pairs_dropped{};
  std::vector<std::string> maps_not_written;  // the reason of each
  std::vector<std::string> control_replaced;  // control values the run replaced
  std::vector<std::string> far_constants;     // mode constants beyond a calibration's
  // Stops that fixed-guideway trips serve and no station of the scenario's
  // station file names (the station file is the list of those stops; a file
  // cut short leaves some out).
  std::int64_t fg_stops_without_station = 0;
  // Those stops by scenario, named with the station file that lacks them:
  // what a station file cut at a line end lost, in the planner's terms.
  std::vector<std::string> fg_stops_detail;

  void note_pairs_dropped(int scenario, std::int64_t n);
};

// One line per kind, each with its count ("Input check: ...").
std::vector<std::string> drop_summary(const MODELCOMMON& mc);

}  // namespace tarvo::model
