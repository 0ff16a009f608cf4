// Group-for-group trip balancing: the trips of each group-for-group key,
// summed by station group and by route-count group, fitted to the groups'
// targets by damped, bounded, sequential proportional factoring.
#pragma once

#include <cstdint>
#include <vector>

#include "model/summaries/g4g_key.h"
#include "model/summaries/group_arrays.h"
#include "model/summaries/station_group_balance.h"

namespace tarvo::model::summaries {

// G4GTRIPS: (layer 1..2, path class 1..3, access mode 1..3, key 1..n);
// layer 1 the modelled trips, layer 2 the balanced trips. Sized to the keys in
// use once the key list is collapsed.
class G4GTRIPARRAY {
 public:
  static constexpr int kCellsPerKey = 9;  // path class x access mode
  // Sizes the array to `keys` keys, all trips 0.
  void resize(std::int64_t keys);
  // Sets both layers of keys 1..n to 0 (the start of a calibration pass).
  void clear_used(std::int64_t n);
  std::int64_t keys() const { return static_cast<std::int64_t>(layer_[0].size()) / kCellsPerKey; }
  float& operator()(int layer, int path, int access, std::int64_t key) { return layer_[lay(layer)][at(path, access, key)]; }
  float operator()(int layer, int path, int access, std::int64_t key) const { return layer_[lay(layer)][at(path, access, key)]; }
  // All cells of one layer, key by key (key k's nine cells from (k-1) x 9).
  float* layer_data(int layer) { return layer_[lay(layer)].data(); }
  const float* layer_data(int layer) const { return layer_[lay(layer)].data(); }
  // The nine cells of a key in one layer, path class outermost.
  float* cells(int layer, std::int64_t key) { return &layer_[lay(layer)][at(1, 1, key)]; }
  const float* cells(int layer, std::int64_t key) const { return &layer_[lay(layer)][at(1, 1, key)]; }

 private:
  static std::size_t lay(int layer) {
    assert(layer == 1 || layer == 2);
    return static_cast<std::size_t>(layer - 1);
  }
  std::size_t at(int p, int a, std::int64_t k) const {
    assert(p >= 1 && p <= 3 && a >= 1 && a <= 3 && k >= 1 && k <= keys());
    return static_cast<std::size_t>(k - 1) * kCellsPerKey + static_cast<std::size_t>((p - 1) * 3 + (a - 1));
  }
  std::vector<float> layer_[2];
};

// The group-for-group calibration arrays of the model data block.
struct G4GCALIBRATION {
  G4GKEYLIST keys;    // G4GKEY, NG4GKEY
  G4GTRIPARRAY G4GTRIPS;
  Array2<float, 2, kStationGroups> G4GTRIPGSUM;         // (pass, station group)
  Array2<float, 2, kRouteCountGroups> G4GTRIPRCGSUM;    // (pass, route-count group)
  Array2<float, kStationGroups, 2> G4GTRIPTARGET;       // (station group, 1 raw / 2 balancing target)
  Array2<float, kRouteCountGroups, 2> G4GTRIPRCTARGET;  // (route-count group, 1 raw / 2 balancing target)
};

// Control settings the routines read.
struct G4GCONTROL {
  std::int16_t GROUPCALIBRATIONTYPE = 0;  // 10 station groups, 11 route-count groups, 12 both
  std::int32_t NG4GITER = 7;
  float G4GFACTORLIMIT = 5.0f;
};

// RCGRPCOUNT: observed ridership of each route-count group.
using RouteCountGroupCounts = Array1<float, kRouteCountGroups>;

// GROUPSUMG4G: clears row `pass` (1 or 2) of both sum arrays and adds the
// trips of that layer of every key in use, times `factor`: half to each end
// group of every leg, and the whole to the leg's route-count group. Pass 1
// also rebuilds column 1 of the targets (both target columns of the station
// groups are cleared first): the layer-1 row goals of MODELG2G for station
// groups LOIGRP(s)..HIIGRP(s) with types 10 and 12, RCGRPCOUNT(1..NRCGRP) for
// types 11 and 12. Throws std::invalid_argument for a pass other than 1 or 2,
// a scenario other than 1..3, NRCGRP above 999 or a trip array with fewer
// keys than are in use.
void GROUPSUMG4G(G4GCALIBRATION& g4g, const G4GCONTROL& control, const StationGroupMatrix& MODELG2G,
                 const StationGroupRanges& ranges, const RouteCountGroupCounts& RCGRPCOUNT, std::int32_t NRCGRP,
                 std::int16_t pass, std::int16_t scenario, float factor);

// BALANCEG4G: copies layer 1 to layer 2, sums it (row 2 of the sums) and runs
// NG4GITER iterations of 108 sub-steps (path class, access mode, leg, then
// first group, second group, route-count group), each factoring every key
// whose group of that sub-step has a positive target and sum, with the
// damping and factor band set by G4GFACTORLIMIT. Column 2 of the targets must
// be set. The keys are decoded once per call; the results are those of
// re-decoding and re-summing after every sub-step, bit for bit.
void BALANCEG4G(G4GCALIBRATION& g4g, const G4GCONTROL& control, const StationGroupRanges& ranges,
                std::int32_t NRCGRP, std::int16_t scenario);

}  // namespace tarvo::model::summaries
