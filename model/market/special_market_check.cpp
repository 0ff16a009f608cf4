/*
 * Sums the special-market values per scenario while a table is read and, at the end of the read,
 * compares them with the start-up sums. A difference is reported and ends the program; a match
 * leaves the running sums at 0 for the next read.
 */
#include "model/market/special_market_check.h"

#include "common/fortran_format.h"
#include "model/market/program_end.h"
#include "model/model_common.h"

namespace tarvo::model {

using common::format_f;
using common::format_i;

namespace {
std::size_t ix(int n) { return static_cast<std::size_t>(n - 1); }
}  // namespace

void add_special_market_trips(SpecialMarketInputs& s, int CITY, const std::array<float, kSpecialMarketValues>& values) {
  auto& run = s.SPECIALMARKETSSUM[1][ix(CITY)];
  // Rounding to float after each addition makes the last bit depend on the order of the records.
  for (std::size_t i = 0; i < values.size(); ++i)
    run[i] = static_cast<float>(static_cast<float>(run[i]) + values[i]);
}

int compare_special_market_sums(SpecialMarketInputs& s, int CITY) {
  // Scenarios 2 and 3 share the second start-up slot but keep running sums of their own.
  const auto& start = s.SPECIALMARKETSSUM[0][CITY == 1 ? 0 : 1];
  auto& run = s.SPECIALMARKETSSUM[1][ix(CITY)];
  for (int i = 1; i <= kSpecialMarketValues; ++i) {
    // Exact: a record taken twice or missed shows in the last bit.
    if (static_cast<float>(start[ix(i)]) != static_cast<float>(run[ix(i)])) return i;
    // Cleared position by position: a mismatch at 5 leaves 1 to 4 at 0 and 5 onward as summed, so
    // the caller can still print the differing pair.
    run[ix(i)] = 0.0;
  }
  return 0;
}

void check_special_market_read(MODELCOMMON& mc, int CITY, int PURP, int ITER) {
  SpecialMarketInputs& s = mc.inputs.special_markets;
  if (!s.on) return;
  const int i = compare_special_market_sums(s, CITY);
  if (i == 0) return;
  const double start = s.SPECIALMARKETSSUM[0][CITY == 1 ? 0 : 1][ix(i)];
  const double run = s.SPECIALMARKETSSUM[1][ix(CITY)][ix(i)];
  const std::vector<std::string> texts{
      " spec mismatch: " + format_i(i, 5) + "-" + format_f(start, 10, 2) + format_f(run, 10, 2),
      "Error Incomplete read of special market file for purpose" + format_i(PURP, 2) + " and iteration " +
          format_i(ITER, 2)};
  // The run ends here: the report and the log say why, as for every other
  // fatal error, not only the boxes.
  TextFile& out = mc.files.RESULTSREPORT;
  if (out.is_open()) {
    for (const std::string& t : texts) out.line(t);
    out.flush();
  }
  for (const std::string& t : texts) mc.message(t);
  // false, because the loop above has already put both texts in the message list.
  end_program_with_boxes(mc, texts, false);
}

}  // namespace tarvo::model
