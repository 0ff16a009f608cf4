// The station tables of the results report: station-to-station flows of a
// segment, the build scenario's station-group flows, the station boardings
// by access class and the project trips of the station factors between
// station sequences. Each writer streams its rows straight from the store it
// is handed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/report/district_tables.h"

namespace tarvo::model {
struct StationRecord;
}

namespace tarvo::model::report {

// The station sequences of a scenario: their number and 9-character codes;
// sequence NSEQN + 1 is the total slot, labelled "Total".
struct SequenceLabels {
  std::int64_t NSEQN = 0;
  const std::vector<std::string>* codes = nullptr;  // sequence k at k - 1
  std::string code(int k) const;
};

// The station-to-station stores of the run.
struct StationStores {
  bool S2SALLOCATED = false;
  std::array<SequenceLabels, kMaxScenarios> sequences;
  // MODELS2SPA(s, p, h, a, o, i, j) and MODELS2SPPA(p, h, a, o, i, j).
  std::function<double(Scenario, Purpose, Path, Access, Own, int i, int j)> all;
  std::function<double(Purpose, Path, Access, Own, int i, int j)> project;
};

// One station-to-station table: type 1 all trips, 2 the build scenario's
// project trips (only with application type 0); layout 1 origin-destination
// (the mean of the two directions), any other production-attraction.
void PRINTSTATIONSUMMARY(const ReportContext& rc, int type, Scenario s, Purpose p, Path h, Access a, Own o,
                         int layout, const StationStores& st);

// The build scenario's station groups: row and column ranges with the total
// slot one above the last, and the group names (group g at g).
struct GroupRanges {
  int LOIGRP = 9999, HIIGRP = 0, LOJGRP = 9999, HIJGRP = 0;
  const std::array<std::string, kStationGroupSlots + 1>* GROUPNAME = nullptr;
  std::string name(int g) const;
};
// Build transit trips (single precision) of one trip type by station group.
void PRINTFACTORSUMMARYG2G(const ReportContext& rc, int type, const GroupRanges& g,
                           const std::function<double(int type, int i, int j)>& store);
// Project trips (double precision) of one trip type by station group.
void PRINTFACTORSUMMARYG2GP(const ReportContext& rc, int type, const GroupRanges& g,
                            const std::function<double(int type, int i, int j)>& store);

// Station boardings of the three scenarios by access class 0..4 (walk, KNR,
// PNR, transfer, all) for one purpose, path type and class; `boardings(s,
// access, station)` reads the printed layer. Rows carry the build scenario's
// stop identifier and name.
struct BoardingStations {
  std::array<std::int64_t, kMaxScenarios> NSTATION{};
  const std::vector<StationRecord>* build = nullptr;  // the build scenario's stations
};
void PRINTSTATIONSUMMARY2(const ReportContext& rc, Purpose p, Path h, Own o, const BoardingStations& st,
                          const std::function<double(int s, int access, int station)>& boardings);

// Project trips of one station-factor type between the build scenario's
// station sequences (no totals).
void PRINTFACTORSUMMARYS2S(const ReportContext& rc, int type, const SequenceLabels& build,
                           const std::function<double(int type, int i, int j)>& store);

}  // namespace tarvo::model::report
