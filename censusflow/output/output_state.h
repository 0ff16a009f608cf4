// What the table output keeps for the whole of one run: the adjustment
// factors, the per-pass counters and the special-market pair flags.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace censusflow {

// Factors of the redistribution of census flows among car classes, computed
// once per run (index 0..2 the car classes, 3 the total).
struct CtppAdjustFactors {
  std::array<float, 4> CTPPJTWTRN{}, CTPPTRNTRP{}, EXTTRNTRP{}, CTPPTARGTRP{}, CTPPSCALTRP{};
  std::array<float, 4> TARGGAP{}, BORROWTARG{}, BORROWALLOC{}, LENDTARG{}, NEWCTPP{};
  std::array<float, 4> KEEPFRAC{1.0f, 1.0f, 1.0f, 1.0f};
  bool redistributed = false;
  bool computed = false;
};

// Counters of one scenario pass, reset at the head of each pair loop.
struct PassState {
  std::int64_t FLOWPAIRCOUNT = 0;
  double CTPPFLOWTOTAL = 0;
  double SMALLFLOWCARRY = 0;
};

struct OutputState {
  CtppAdjustFactors factors;
  PassState pass;
  std::array<float, 3> SPECMKTHBWTRN{};    // current-year HBW transit trips of the special markets
  std::array<std::int64_t, 2> SPECIALMARKETSCOUNT{};
  // One byte per production-attraction pair (p-1)*n + (a-1); empty: no pair holds trips.
  std::vector<std::uint8_t> SPECIALMARKETSFLAG;
  bool special_market(int p, int a, int nzone) const {
    return !SPECIALMARKETSFLAG.empty() &&
           SPECIALMARKETSFLAG[static_cast<std::size_t>(p - 1) * nzone + (a - 1)] != 0;
  }
};

}  // namespace censusflow
