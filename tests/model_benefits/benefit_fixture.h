// A model run's end for the user-benefit tests: zones of three scenarios,
// the results report open in a temporary folder, the trip files written by
// the model's own writer, and a small district-zone shapefile of squares.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "model/benefits/exchange_files.h"
#include "model/model_common.h"
#include "tests/support/test_files.h"

namespace benefit_test {

using namespace tarvo::model;

// One record handed to the writer: zones, segment, the 15 values.
struct Rec {
  std::int16_t p, a, s;
  std::array<float, benefits::kUBValues> v;
};

// A walk-access record of `mot` motorized trips with transit share `share`
// and auto utility exp 1.
inline Rec walk(std::int16_t p, std::int16_t a, std::int16_t s, float mot, float share) {
  Rec r{p, a, s, {}};
  r.v[0] = mot;
  r.v[1] = mot;
  r.v[2] = 1.0f;
  r.v[3] = 1.0f;
  r.v[4] = share;
  r.v[9] = mot * share;
  return r;
}

inline std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes stem.shp and stem.shx: n unit squares side by side.
void write_squares(const std::string& stem, int n);

struct BenefitRun {
  tarvo_test::TempDir dir{"tarvo_benefits"};
  MODELCOMMON mc;

  // Zones 06001000001.. with the given districts in every scenario.
  explicit BenefitRun(const std::vector<int>& districts);
  std::string stem() const { return dir / "run_"; }
  std::string report_path() const { return dir / "report.prn"; }
  // The application pass of the writer for one scenario and purpose.
  void write_trips(int scenario, int purpose, const std::vector<Rec>& recs);
  // The same records for no-build and build of a purpose.
  void write_pair(int purpose, const std::vector<Rec>& nob, const std::vector<Rec>& bld);
  // Closes the report and returns its text.
  std::string report();
};

}  // namespace benefit_test
