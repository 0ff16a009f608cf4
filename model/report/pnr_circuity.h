// The PNR circuity statistics of the report: district-to-district averages
// of the circuity utility effect for each scenario and path, and the listing
// of the density and auto-owning transit share behind the PNR density
// adjustment, by district or by zone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "model/report/headers.h"
#include "model/report/table_layout.h"
#include "model/report/text_file.h"

namespace tarvo::model {

struct MODELCOMMON;

namespace report {

// The nine circuity tables (scenarios 1..3 by paths 1..3); `adj(k, s, h, i,
// j)` reads the sum (k 1) and the count (k 2) of the effects of a class pair.
struct CircuityTables {
  ClassLabels labels;
  ClassRange rows, cols;
  std::array<std::string, kMaxScenarios> CITYNAME;
  std::function<double(int k, Scenario s, Path h, int i, int j)> adj;
};
void write_circuity_tables(TextFile& out, ReportHead& head, const CircuityTables& t);

// The density listing: type 1 by attraction district (employment-weighted
// averages), otherwise one row per zone of the existing scenario's list.
// `save(m, slot)` reads measure m: 1 density x share, 2 density, 3 share,
// 4 target factor, 5 employment.
struct DensityListing {
  int type = 1;
  std::int64_t zones = 0;
  ClassLabels labels;
  ClassRange districts;
  std::function<double(int m, int slot)> save;
  std::function<std::string(std::int64_t zone)> zone_key;  // 12 characters
};
void write_density_listing(TextFile& out, ReportHead& head, const DensityListing& d);

}  // namespace report

// Section 17 from the run's tables.
void write_pnr_circuity_section(MODELCOMMON& mc);

}  // namespace tarvo::model
