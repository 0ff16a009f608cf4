// The station-group matrix of the calibration: modelled and adjusted trips
// between station groups of each scenario, their margins (totals, goals from
// the station counts, counts) and the row and column balancing of the
// adjusted trips to the goals.
#pragma once

#include <cstdint>
#include <vector>

#include "model/summaries/group_arrays.h"

namespace tarvo::model::summaries {

// MODELG2G and MODELG2GLASTITER: (scenario 1..3, layer 1..2, row group,
// column group); layer 1 the modelled trips, layer 2 the adjusted trips. Rows
// and columns HII+1..HII+3 / HIJ+1..HIJ+3 of a scenario hold its totals,
// goals and counts. Copyable: the model keeps the last pass's matrix as a copy.
class StationGroupMatrix {
 public:
  // groups: the size of both group axes, at most the station-group limit; a
  // run whose highest group is h needs h + 3.
  explicit StationGroupMatrix(int groups = kStationGroups);
  float& operator()(int scenario, int layer, int row, int col) { return cells_[index(scenario, layer, row, col)]; }
  float operator()(int scenario, int layer, int row, int col) const { return cells_[index(scenario, layer, row, col)]; }
  int groups() const { return n_; }
  void clear();

 private:
  std::size_t index(int s, int layer, int r, int c) const {
    assert(s >= 1 && s <= kScenarios && layer >= 1 && layer <= 2 && r >= 1 && r <= n_ && c >= 1 && c <= n_);
    return ((static_cast<std::size_t>(s - 1) * 2 + static_cast<std::size_t>(layer - 1)) * static_cast<std::size_t>(n_) +
            static_cast<std::size_t>(r - 1)) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(c - 1);
  }
  int n_;
  std::vector<float> cells_;
};

// LOIGRP, HIIGRP, LOJGRP, HIJGRP: the first and last row and column group of
// each scenario's block, preset to 9999 and 0 (no groups).
struct StationGroupRanges {
  Array1<std::int16_t, kScenarios> LOIGRP{{9999, 9999, 9999}};
  Array1<std::int16_t, kScenarios> HIIGRP{};
  Array1<std::int16_t, kScenarios> LOJGRP{{9999, 9999, 9999}};
  Array1<std::int16_t, kScenarios> HIJGRP{};
};

// SURVEYGTOTAL (counts of the counted stations) and SURVEYG2TOTAL (modelled
// trips of the uncounted stations) by scenario and station group.
using ScenarioGroupTotals = Array2<float, kScenarios, kStationGroups>;

// TOTALG2G: rewrites the total, goal and count slots of both layers of
// scenario s's block; the trip cells stay. The goal of group g with total T is
// SURVEYG2TOTAL(s,g) * factor + SURVEYGTOTAL(s,g) when T > 0.01, else T.
// Throws std::invalid_argument when s is not 1..3 or the block leaves no room
// for its slots (a highest group above the matrix size less three).
void TOTALG2G(StationGroupMatrix& MODELG2G, const StationGroupRanges& ranges,
              const ScenarioGroupTotals& SURVEYGTOTAL, const ScenarioGroupTotals& SURVEYG2TOTAL,
              std::int16_t scenario, float factor);

// GBALANCE: one half-step of the proportional fitting of layer 2 of scenarios
// 1..NCITY to the goals TOTALG2G stored: direction 1 scales each row to its
// row goal, any other direction each column to its column goal. Rows
// (columns) without trips keep their cells even when they have a goal; how
// many there were goes to `log` (nothing is written when there were none).
void GBALANCE(StationGroupMatrix& MODELG2G, const StationGroupRanges& ranges, std::int16_t NCITY,
              std::int16_t direction, const MessageSink& log = {});

}  // namespace tarvo::model::summaries
