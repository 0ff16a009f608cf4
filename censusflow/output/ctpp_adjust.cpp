/*
 * Shifts transit flows between the three auto-ownership classes so that their shares approach the
 * control totals, while the sum of trips stays the same apart from rounding. CTPPADJUSTFACTORS
 * works out from area totals what fraction each class keeps and how the rest is shared out.
 * CTPPADJUSTPAIR applies those factors to the 16 values of one pair, so the factors must be filled
 * first. It also gathers very small flows in a carry that the caller holds from pair to pair.
 */
#include "censusflow/output/ctpp_adjust.h"

#include <cmath>

#include "censusflow/output/fixed_edit.h"

namespace censusflow {

namespace {

// Keeps single-precision rounding of each step even where the compiler could
// widen intermediates.
inline float f32(float v) { return v; }

std::string row_text(std::string_view label, const std::array<float, 4>& v, int count, int decimals) {
  std::string line(label);
  // 21 label columns and 11 per value match the ruled heading; a count of 3 leaves the Total
  // column blank.
  line.resize(21, ' ');
  for (int i = 0; i < count; ++i) line += edit_f(v[i], 11, decimals);
  return line;
}

// The fourth element is not read, so the result can be stored there.
float sum3(const std::array<float, 4>& v) { return f32(f32(v[0] + v[1]) + v[2]); }

}  // namespace

void CTPPADJUSTFACTORS(const CtppAdjustInputs& in, CtppAdjustFactors& f,
                       const std::function<void(std::string_view)>& report) {
  for (int c = 0; c < 3; ++c) f.CTPPJTWTRN[c] = in.CTPPJTWTRN[c];
  f.CTPPJTWTRN[3] = sum3(f.CTPPJTWTRN);
  for (int c = 0; c < 3; ++c) f.CTPPTRNTRP[c] = f32(f.CTPPJTWTRN[c] * in.HBWGEN[c]);
  f.CTPPTRNTRP[3] = sum3(f.CTPPTRNTRP);
  for (int c = 0; c < 3; ++c) f.EXTTRNTRP[c] = in.SPECMKTHBWTRN[c];
  f.EXTTRNTRP[3] = sum3(f.EXTTRNTRP);
  for (int c = 0; c < 3; ++c) {
    const float gap = f32(in.TARGHBWTRNTRP[c] - f.EXTTRNTRP[c]);
    // External trips above a class's target leave 0, not a negative target; that 0 then makes the
    // applies test fail.
    f.CTPPTARGTRP[c] = gap > 0.0f ? gap : 0.0f;
  }
  f.CTPPTARGTRP[3] = sum3(f.CTPPTARGTRP);
  f.computed = true;

  report("");
  report("COMPARISON AND ADJUSTMENT OF CTPP TO TRANSIT LINKED TRIP BY AUTO-OWNERSHIP CONTROL TOTALS");
  report("                         0-car      1-car     2+ car      Total");
  report("===================== ========== ========== ========== ==========");
  report(row_text("CTPP JTW             ", f.CTPPJTWTRN, 4, 0));
  report(row_text("CTPP Initial Trips   ", f.CTPPTRNTRP, 4, 0));
  report(row_text("Initial Target Trips ", in.TARGHBWTRNTRP, 4, 0));
  report(row_text("  - External Trips   ", f.EXTTRNTRP, 4, 0));
  report(row_text("CTPP Target Trips    ", f.CTPPTARGTRP, 4, 0));

  const float class_targets = f32(f32(in.TARGHBWTRNTRP[0] + in.TARGHBWTRNTRP[1]) + in.TARGHBWTRNTRP[2]);
  // Class targets of 400, 300 and 200 with a stated total of 1000 give 1000, so external trips
  // must stay below 500.
  const float larger = class_targets > in.TARGHBWTRNTRP[3] ? class_targets : in.TARGHBWTRNTRP[3];
  // NaN fails every comparison, as it should here.
  const bool applies = f.CTPPTARGTRP[0] > 0 && f.CTPPTARGTRP[1] > 0 && f.CTPPTARGTRP[2] > 0 &&
                       f.EXTTRNTRP[3] < f32(0.5f * larger) && in.HBWGEN[0] > 1.0f &&
                       in.HBWGEN[1] > 0 && in.HBWGEN[2] > 0;
  if (!applies) {
    f.BORROWALLOC = {};
    // Keeping everything and borrowing nothing makes CTPPADJUSTPAIR return the class flows
    // unchanged but for rounding.
    f.KEEPFRAC = {1.0f, 1.0f, 1.0f, 1.0f};
    f.redistributed = false;
    return;
  }
  f.redistributed = true;
  // Initial trips 100, 100, 200 and targets 300, 200, 300 scale to 200, 200, 400. The gaps are
  // 100, 0 and -100, so the first class borrows all and the third keeps 300 / 400 = 0.75. The pool
  // is 200 * 0.25 = 50 and the trips become 150, 100, 150: the old sum in the target's
  // proportions.
  for (int c = 0; c < 3; ++c)
    f.CTPPSCALTRP[c] = f32(f32(f.CTPPTRNTRP[c] * f.CTPPTARGTRP[3]) / f.CTPPTRNTRP[3]);
  f.CTPPSCALTRP[3] = sum3(f.CTPPSCALTRP);
  report(row_text("CTPP Scaled Trips    ", f.CTPPSCALTRP, 4, 0));
  for (int c = 0; c < 3; ++c) f.TARGGAP[c] = f32(f.CTPPTARGTRP[c] - f.CTPPSCALTRP[c]);
  f.BORROWTARG = {};
  for (int c = 0; c < 3; ++c)
    if (f.TARGGAP[c] > 0) f.BORROWTARG[c] = f.TARGGAP[c];
  f.BORROWTARG[3] = sum3(f.BORROWTARG);
  report(row_text("Borrow Target        ", f.BORROWTARG, 4, 0));
  f.BORROWALLOC = {};
  if (f.BORROWTARG[3] > 0)
    for (int c = 0; c < 3; ++c) f.BORROWALLOC[c] = f32(f.BORROWTARG[c] / f.BORROWTARG[3]);
  f.BORROWALLOC[3] = sum3(f.BORROWALLOC);
  report(row_text("Borrow Allocation    ", f.BORROWALLOC, 4, 4));
  f.LENDTARG = {};
  for (int c = 0; c < 3; ++c)
    if (f.TARGGAP[c] < 0) f.LENDTARG[c] = -f.TARGGAP[c];
  f.LENDTARG[3] = sum3(f.LENDTARG);
  report(row_text("Lend   Target        ", f.LENDTARG, 4, 0));
  f.KEEPFRAC = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int c = 0; c < 3; ++c)
    if (f.CTPPSCALTRP[c] > 0 && f.LENDTARG[c] > 0)
      f.KEEPFRAC[c] = f32(f.CTPPTARGTRP[c] / f.CTPPSCALTRP[c]);
  report(row_text("CTPP fraction to keep", f.KEEPFRAC, 3, 4));
  f.NEWCTPP = {};
  float pool = f32(f.CTPPTRNTRP[0] * f32(1.0f - f.KEEPFRAC[0]));
  pool = f32(pool + f32(f.CTPPTRNTRP[1] * f32(1.0f - f.KEEPFRAC[1])));
  pool = f32(pool + f32(f.CTPPTRNTRP[2] * f32(1.0f - f.KEEPFRAC[2])));
  for (int c = 0; c < 3; ++c) {
    const float kept = f32(f.CTPPTRNTRP[c] * f.KEEPFRAC[c]);
    f.NEWCTPP[c] = f32(f32(kept + f32(f.BORROWALLOC[c] * pool)) / in.HBWGEN[c]);
    f.NEWCTPP[3] = f32(f.NEWCTPP[3] + f.NEWCTPP[c]);
  }
  report(row_text("Adjusted CTPP        ", f.NEWCTPP, 4, 0));
}

void CTPPADJUSTPAIR(const std::array<float, 3>& HBWGEN, const CtppAdjustFactors& f,
                    const float* row, double& SMALLFLOWCARRY, std::array<float, 16>& POSTADJUST) {
  if (HBWGEN[0] > 0 && HBWGEN[1] > 0 && HBWGEN[2] > 0) {
    std::array<float, 16> PREADJUST{};
    for (int g = 0; g < 4; ++g)
      for (int c = 0; c < 3; ++c) {
        // Group totals are rebuilt from the three classes; the row's own fourth value is not used
        // in this branch.
        const float v = f32(row[4 * g + c] * HBWGEN[c]);
        PREADJUST[4 * g + c] = v;
        PREADJUST[4 * g + 3] = f32(PREADJUST[4 * g + 3] + v);
      }
    POSTADJUST = {};
    for (int g = 0; g < 4; ++g) {
      const int b = 4 * g;
      float pool = f32(PREADJUST[b] * f32(1.0f - f.KEEPFRAC[0]));
      pool = f32(pool + f32(PREADJUST[b + 1] * f32(1.0f - f.KEEPFRAC[1])));
      pool = f32(pool + f32(PREADJUST[b + 2] * f32(1.0f - f.KEEPFRAC[2])));
      for (int c = 0; c < 3; ++c) {
        const float kept = f32(PREADJUST[b + c] * f.KEEPFRAC[c]);
        const float v = f32(f32(kept + f32(f.BORROWALLOC[c] * pool)) / HBWGEN[c]);
        POSTADJUST[b + c] = v;
        POSTADJUST[b + 3] = f32(POSTADJUST[b + 3] + v);
      }
    }
  } else {
    for (int k = 0; k < 16; ++k) POSTADJUST[k] = row[k];
  }
  const float t = POSTADJUST[15];
  if (t <= 0.1f && t > 0.0001f) {
    // Take three rows totalling 0.04 each: the first two are set to zero while the carry grows to
    // 0.08; the third brings it to 0.12, so that row is scaled by 3 and the carry restarts at 0.
    // The result therefore depends on the order of the pairs.
    SMALLFLOWCARRY += t;
    double factor = 0;
    if (SMALLFLOWCARRY > static_cast<double>(0.1f)) {
      factor = SMALLFLOWCARRY / t;
      SMALLFLOWCARRY = 0;
    }
    for (int k = 0; k < 16; ++k) POSTADJUST[k] = static_cast<float>(POSTADJUST[k] * factor);
  }
}

}  // namespace censusflow
