// What the preparation of one zone pair reads of the run and what it adds to
// the pass's running sums. The preparation of a pair may run on any thread:
// it reads the run only through `PairInputs` (nothing there changes while a
// table is read), works in a market and path stations of its own, and
// leaves what it adds to the shared sums in `PairAdds`, to be added in
// record order so that every sum keeps its order and bits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/pair/pair_market.h"

namespace tarvo::model {

struct ControlSettings;
struct StartupInputs;
struct CalibrationState;
struct MarketTotals;
struct ChoiceResults;
struct PathStations;
struct MODELCOMMON;

struct PairInputs {
  const ControlSettings& control;
  const StartupInputs& inputs;
  const CalibrationState& calib;
  const MarketTotals& totals;
  const ChoiceResults& choice;
  // The scenario's stop-to-station index and the group trips of the last pass.
  const PathStations& stations;
  int all_slot = 0;
};
PairInputs pair_inputs(const MODELCOMMON& mc);

// One class of a record in the census summaries.
struct CensusAdd {
  int OWN = 1;
  std::int16_t PDIST = 0, ADIST = 0;
  std::int64_t PCLASS = 0, ACLASS = 0;
  float FT = 0.0f, FA = 0.0f;
};

// The census sums and unmatched stops of one record: added at once where
// the pointers are set (one thread, or where the same preparation reads the
// sums back), else recorded and added by `add_recorded` in record order.
struct PairAdds {
  CensusSummaries* census_now = nullptr;
  std::vector<std::string>* stops_now = nullptr;  // the run's unmatched-stop list
  PathStations* seen_now = nullptr;                // and its look-up
  // Recorded unmatched stops already passed on by the same thread in an
  // earlier record of the table (not recorded again).
  std::unordered_set<std::string>* sent = nullptr;

  // Recorded: district totals (with whether the pair is intrazonal), the
  // highway data of the pair, census classes and unmatched stops, in the
  // order the preparation met them (`order` says which list comes next).
  enum Kind : std::uint8_t { Totals, Highway, Census, Stop };
  std::vector<Kind> order;
  std::vector<CensusAdd> census;
  std::vector<std::string> stops;  // scenario digit + padded identifier
  struct HighwayAdd {
    std::int16_t DISTRICTMAX, PDIST, ADIST;
    float AUTODIST, AUTOTIME;
  };
  std::vector<HighwayAdd> highway;
  std::vector<std::array<float, 7>> totals;  // intra flag, then own 1..3 x transit, all modes

  void clear() {
    order.clear();
    census.clear();
    stops.clear();
    highway.clear();
    totals.clear();
  }

  // The district totals of the record for the district calibration.
  void district_totals(int k, int all_slot, const common::zonepair::ZONE2ZONERECORD& r, bool intra);
  // Highway data of the pair (k: scenario; DISTRICTMAX: the "all" district).
  void highway_data(int k, std::int16_t DISTRICTMAX, std::int16_t PDIST, std::int16_t ADIST, float AUTODIST,
                    float AUTOTIME);
  void census_summaries(int k, int all_slot, const CensusAdd& a);
  // A stop of scenario CITY that matches no station.
  void unmatched_stop(int CITY, std::string_view stop_id);

  // Everything recorded, in order, into the census sums and the
  // unmatched-stop list of the run.
  void add_recorded(CensusSummaries& cs, int k, int all_slot, std::vector<std::string>& list, PathStations& seen) const;
};

}  // namespace tarvo::model
