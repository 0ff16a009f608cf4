// The special-market stage: the run-year table and its hold copy, reading
// the four-year table with the clone allocation, the goals with their report,
// and the iterative factoring towards them.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "common/zonepair/special_market_record.h"
#include "growth/growth_run.h"

namespace growth {

// Positions (1-based) of the 18 current-year values in the four-year record.
inline constexpr std::array<int, 18> SMCOLINDEX = {1, 2, 3, 4, 5, 6, 25, 26, 27, 28, 29, 30, 49, 50, 51, 52, 53, 54};

using Values18 = std::array<double, 18>;

struct SpecialMarkets {
  std::string stem;
  std::FILE* input = nullptr;  // the four-year table
  std::unique_ptr<platform::StagedFile> table, hold, dict, hold_dict;
  // Clone flows
  bool CGSPECREADY = false;
  std::vector<float> CGPOP, CGEMP;       // (g)
  std::vector<float> CGSPECFLOW;         // (g, d, z, n)
  std::vector<std::array<float, 72>> CGSPECTOTAL;  // (g * 2 + d)
  // Goals (zones and districts indexed from 1)
  std::vector<Values18> SMPSUM, SMASUM, SMPDSUM, SMADSUM, SMPGOAL, SMAGOAL;
  std::vector<std::array<double, 2>> SMDISTPOP, SMDISTEMP;
  std::vector<std::array<Values18, 2>> SMDPOPK, SMDEMPK;
  Values18 SMPTOT{}, SMATOT{}, SMPGOALTOT{}, SMAGOALTOT{};

  float& flow(int g, int d, int z, int n, int zones) {
    return CGSPECFLOW[((static_cast<std::size_t>(g - 1) * 2 + static_cast<std::size_t>(d - 1)) * static_cast<std::size_t>(zones) +
                       static_cast<std::size_t>(z - 1)) * 72 + static_cast<std::size_t>(n - 1)];
  }
  ~SpecialMarkets() {
    if (input) std::fclose(input);
  }
};

// Opens the four-year input and creates the run-year outputs (under
// temporary names until the stage completes).
void open_special_markets(GrowthRun& run, SpecialMarkets& sm);
// Reads the records, allocates clone flows, and either copies the run year
// straight through or grows it (goals, report, factoring). Puts every
// output in place at the end.
void run_special_markets(GrowthRun& run, SpecialMarkets& sm);

// Steps exposed for tests.
void take_special_record(GrowthRun& run, SpecialMarkets& sm, const common::zonepair::SPECMKT4YRECORD& r, int p, int a);
void set_special_goals(GrowthRun& run, SpecialMarkets& sm);
void balance_special_goals(GrowthRun& run, SpecialMarkets& sm);
void write_goal_report_totals(GrowthRun& run, const SpecialMarkets& sm, bool after_balancing);
void write_goal_tables(GrowthRun& run, const SpecialMarkets& sm);
// Factors the run-year table NSPECIALITERATIONS times; leaves the input of
// the last pass as "<stem>.skr".
void factor_special_markets(GrowthRun& run, SpecialMarkets& sm);

}  // namespace growth
