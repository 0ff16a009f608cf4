// Proof that a read of a zone-to-zone table took every special-market
// record exactly once: the special-market trips taken during the read must
// equal, to the last bit of a 4-byte real, the sums of the whole file taken
// at start-up.
#pragma once

#include <array>

#include "model/inputs/startup_inputs.h"

namespace tarvo::model {

struct MODELCOMMON;

// Adds the 18 values of one special-market record taken by the read of
// scenario CITY, in 4-byte precision as the start-up sums were taken.
void add_special_market_trips(SpecialMarketInputs& s, int CITY, const std::array<float, kSpecialMarketValues>& values);

// 0 when the running sums of CITY equal the start-up sums of its file (slot
// 1 for scenario 1, slot 2 for scenarios 2 and 3), clearing them for the next
// read; otherwise the first position (1..18) that differs, with the sums left.
int compare_special_market_sums(SpecialMarketInputs& s, int CITY);

// End-of-read check (special markets on only): a difference ends the
// program with the mismatch box and the incomplete-read box.
void check_special_market_read(MODELCOMMON& mc, int CITY, int PURP, int ITER);

}  // namespace tarvo::model
