// Redistribution of the census flows among car classes so that the classes'
// shares of the implied linked transit trips meet the planner's targets, and
// the carry that folds tiny pair totals into the next larger one.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "censusflow/output/output_state.h"

namespace censusflow {

struct CtppAdjustInputs {
  std::array<float, 3> HBWGEN{};
  std::array<float, 4> TARGHBWTRNTRP{};
  std::array<float, 3> CTPPJTWTRN{};      // study-area transit flows by car class
  std::array<float, 3> SPECMKTHBWTRN{};
};

// Computes the factors and writes the comparison block, line by line.
void CTPPADJUSTFACTORS(const CtppAdjustInputs& in, CtppAdjustFactors& f,
                       const std::function<void(std::string_view)>& report);

// The 16 adjusted values of one flow row; updates the pass's small-flow carry.
void CTPPADJUSTPAIR(const std::array<float, 3>& HBWGEN, const CtppAdjustFactors& f,
                    const float* row, double& SMALLFLOWCARRY, std::array<float, 16>& POSTADJUST);

}  // namespace censusflow
