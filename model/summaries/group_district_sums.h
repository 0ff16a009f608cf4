// Marginal totals of the station-group-by-district arrays: totals over
// purposes, path classes, access modes, car-ownership classes and station
// groups, in the district array and in its companion of district totals.
#pragma once

#include <cstdint>
#include <vector>

#include "model/summaries/group_arrays.h"

namespace tarvo::model::summaries {

inline constexpr int kGroupDistricts = 99;

// MODELG2G_DP, MODELG2G_DA, MODELG2G_DP2, MODELG2G_DA2: (purpose 1..4, path
// class 1..5, access 1..4, ownership 1..4, station group 1..250, district 1..99).
// The districts of one cell are adjacent, so a cell's district row is added in one sweep.
class GroupDistrictArray {
 public:
  GroupDistrictArray() : cells_(static_cast<std::size_t>(kCells) * kGroupDistricts, 0.0f) {}
  float& operator()(int p, int q, int a, int o, int g, int d) { return cells_[cell(p, q, a, o, g) * kGroupDistricts + at(d)]; }
  float operator()(int p, int q, int a, int o, int g, int d) const { return cells_[cell(p, q, a, o, g) * kGroupDistricts + at(d)]; }
  // The 99 districts of one cell.
  float* districts(int p, int q, int a, int o, int g) { return &cells_[cell(p, q, a, o, g) * kGroupDistricts]; }
  const float* districts(int p, int q, int a, int o, int g) const { return &cells_[cell(p, q, a, o, g) * kGroupDistricts]; }
  void clear() { std::fill(cells_.begin(), cells_.end(), 0.0f); }

  static constexpr int kCells = 4 * 5 * 4 * 4 * kStationGroups;
  static std::size_t cell(int p, int q, int a, int o, int g) {
    assert(p >= 1 && p <= 4 && q >= 1 && q <= 5 && a >= 1 && a <= 4 && o >= 1 && o <= 4 && g >= 1 && g <= kStationGroups);
    return (((static_cast<std::size_t>(p - 1) * 5 + static_cast<std::size_t>(q - 1)) * 4 + static_cast<std::size_t>(a - 1)) * 4 +
            static_cast<std::size_t>(o - 1)) * kStationGroups + static_cast<std::size_t>(g - 1);
  }

 private:
  static std::size_t at(int d) {
    assert(d >= 1 && d <= kGroupDistricts);
    return static_cast<std::size_t>(d - 1);
  }
  std::vector<float> cells_;
};

// MODELG2G_DPT, MODELG2G_DAT, MODELG2G_DP2T, MODELG2G_DA2T: the same without
// the district, each cell the total over the districts.
class GroupDistrictTotals {
 public:
  GroupDistrictTotals() : cells_(GroupDistrictArray::kCells, 0.0f) {}
  float& operator()(int p, int q, int a, int o, int g) { return cells_[GroupDistrictArray::cell(p, q, a, o, g)]; }
  float operator()(int p, int q, int a, int o, int g) const { return cells_[GroupDistrictArray::cell(p, q, a, o, g)]; }
  void clear() { std::fill(cells_.begin(), cells_.end(), 0.0f); }

 private:
  std::vector<float> cells_;
};

// Adds the detail cells (purpose, path class, access and ownership 1..3,
// groups 1..highest_group) into every total cell (an index at 4, or the group
// at highest_group + 1) of both arrays, districts 1..districts. Totals are
// added to, never cleared; path class 5 is not touched. Each total receives
// its detail cells in ascending (purpose, path, access, ownership, group)
// order. Throws std::invalid_argument unless highest_group is 0..249 and
// districts 0..99.
void SUMG2G(GroupDistrictArray& X, GroupDistrictTotals& XT, std::int16_t highest_group, std::int16_t districts);

// The model's four operations: production end with SUMMARYLAST(1), attraction
// end with SUMMARYLAST(2); highest_group is HIIGRP(1).
inline void SUMG2G_DP(GroupDistrictArray& MODELG2G_DP, GroupDistrictTotals& MODELG2G_DPT, std::int16_t HIIGRP1,
                      std::int16_t SUMMARYLAST1) {
  SUMG2G(MODELG2G_DP, MODELG2G_DPT, HIIGRP1, SUMMARYLAST1);
}
inline void SUMG2G_DA(GroupDistrictArray& MODELG2G_DA, GroupDistrictTotals& MODELG2G_DAT, std::int16_t HIIGRP1,
                      std::int16_t SUMMARYLAST2) {
  SUMG2G(MODELG2G_DA, MODELG2G_DAT, HIIGRP1, SUMMARYLAST2);
}
inline void SUMG2G_DP2(GroupDistrictArray& MODELG2G_DP2, GroupDistrictTotals& MODELG2G_DP2T, std::int16_t HIIGRP1,
                       std::int16_t SUMMARYLAST1) {
  SUMG2G(MODELG2G_DP2, MODELG2G_DP2T, HIIGRP1, SUMMARYLAST1);
}
inline void SUMG2G_DA2(GroupDistrictArray& MODELG2G_DA2, GroupDistrictTotals& MODELG2G_DA2T, std::int16_t HIIGRP1,
                       std::int16_t SUMMARYLAST2) {
  SUMG2G(MODELG2G_DA2, MODELG2G_DA2T, HIIGRP1, SUMMARYLAST2);
}

}  // namespace tarvo::model::summaries
