// The market of the zone pair being worked: the current record of the
// zone-to-zone table, where its zones sit in the zone list, its distances
// and summary classes, the segment's person trips, the run values that make
// them, and the census summaries and highway data that the pass adds up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/zonepair/zone2zone_record.h"
#include "model/types.h"

namespace tarvo::model {

// Station look-up of the scenario being worked: per GTFS stop field of the
// station file, the identifier (25 characters) with the station number in
// six columns, and the station numbers once the lists are sorted.
struct StationLookup {
  std::array<std::vector<std::string>, 4> C;
  std::array<std::vector<std::int32_t>, 4> I;
};


// Person-trip settings with no control key of their own. PERIODFACTOR is the
// share of a purpose's trips in a period; NWLOCALADJ starts equal to its base
// in every scenario and only the district calibration moves it.
struct PersonTripSettings {
  // PERIODFACTOR[period 1..2][purpose 1..4][own 1..4] at [-1][-1][-1].
  std::array<std::array<std::array<float, 4>, 4>, 2> PERIODFACTOR{};
  std::array<std::array<float, 4>, 4> NWLOCALADJBASE{};                       // [purpose][own]
  std::array<std::array<std::array<float, 4>, 4>, kMaxScenarios> NWLOCALADJ{};  // [scenario][purpose][own]
  std::array<float, 3> XFPENKNR{{0.0f, 5.0f, 5.0f}};                          // by ownership
  PersonTripSettings();
};

// Census flows summed in a pass: k = 1 transit, 2 all modes (4, 5 the column
// class copies of CTPPSUMMARY); ownership 4 = all classes.
struct CensusSummaries {
  Table<float, Scenario, Own, District, District, int> CTPPDISTRICTPA{"CTPPDISTRICTPA"};
  Table<float, Scenario, Own, District, int> CTPPDISTRICTP{"CTPPDISTRICTP"}, CTPPDISTRICTA{"CTPPDISTRICTA"};
  Table<float, Scenario, Own, int, int> CTPPSUMMARY{"CTPPSUMMARY"};  // class 1..kDistrictOther
  Table<float, Scenario, Own, int> CTPPSUMMARYTOTAL{"CTPPSUMMARYTOTAL"}, CTPPDISTRICTTOTAL{"CTPPDISTRICTTOTAL"},
      CTPPDISTRICTINTRA{"CTPPDISTRICTINTRA"};
  // HWYDATA(k, scenario, row district, column district): k 1 distance sum,
  // 2 time sum, 3 pairs; 4..6 are derived by the highway report.
  Table<float, int, Scenario, District, District> HWYDATA{"HWYDATA"};
  // Sized for scenario slots 1..slots; every value 0.
  void reset(int slots);
};

// The set (1 TRN, 2 FG, 3 BS) whose stop and trip list columns the numbers
// of each (set, period, access) path of the current record point into: every
// set numbers its stops and trips on its own, so a path copied from another
// set keeps the numbers, and the columns, of the set it came from.
struct PathListSets {
  std::array<std::int8_t, 18> set{};
  PathListSets() { reset(); }
  // Each path in its own set's columns, as the record is read.
  void reset() {
    for (int t = 1; t <= 3; ++t)
      for (int p = 1; p <= 2; ++p)
        for (int a = 1; a <= 3; ++a) set[ix(t, p, a)] = static_cast<std::int8_t>(t);
  }
  int of(int t, int p, int a) const { return set[ix(t, p, a)]; }
  std::int8_t& at(int t, int p, int a) { return set[ix(t, p, a)]; }
  bool operator==(const PathListSets&) const = default;

 private:
  static std::size_t ix(int t, int p, int a) { return static_cast<std::size_t>(6 * (t - 1) + 3 * (p - 1) + (a - 1)); }
};

// The market of the zone pair being worked (filled per record by the
// zone-pair pass) and the scenario's look-ups.
struct PairMarket {
  StationLookup station_lookup;

  // The current record, overwritten by every read.
  common::zonepair::ZONE2ZONERECORD record;
  bool text_form = false;
  // The list columns of the record's paths, reset at every read.
  PathListSets path_lists;
  // Zone records (from 1) of the pair in the scenario's zone list, 0 = absent.
  std::int32_t p_record = 0, a_record = 0;
  std::int16_t PDIST = 0, ADIST = 0;
  float PLAT = 0.0f, PLON = 0.0f, ALAT = 0.0f, ALON = 0.0f;
  // Distances and classes of the pair.
  float AUTODIST = 0.0f, AUTOTIME = 0.0f, AUTOTIMECURRENT = 0.0f, AUTOTIMERATIO = 1.0f, AIRDIST = 5.0f;
  std::int64_t PCLASS = 0, ACLASS = 0;
  // Person trips of the segment being worked, and the same before the
  // scenario's group-for-group factor: the market every scenario shares.
  float PT = 0.0f;
  float PTMARKET = 0.0f;
  // Default transit shares of a special-market pair by ownership.
  std::array<float, 3> DEFAULTSHARE{};
  std::array<std::int16_t, 3> DEFAULTSHARETYPE{};
  // Records read in the current purpose step, and pairs dropped for unknown zones.
  std::int64_t records = 0, dropped = 0;
  // Lines of the debug pair's trace (also written to the results report).
  std::vector<std::string> trace;

  // The special-market type upper-cased and trimmed, kept for the setting it
  // was made from (segments ask for it millions of times).
  const std::string& special_type(const std::string& setting);
  std::string special_type_setting, special_type_value;
  bool special_type_ready = false;

  PersonTripSettings settings;
  CensusSummaries census;
};

}  // namespace tarvo::model
