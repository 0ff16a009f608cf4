/*
 * Recomputes every total cell of a class block in place, each straight from detailed cells and not
 * from other totals, so the order in which totals are visited does not matter. For each target,
 * every axis yields a list of source indices, and the cells of their cross product are summed
 * value by value.
 */
#include "model/summaries/class_rollup.h"

#include <algorithm>
#include <vector>

namespace tarvo::model {

namespace {


// The detailed source indices of target index t on axis d (0 purpose, 1 path,
// 2 access, 3 ownership).
void sources(int d, int t, int lo, std::vector<int>& out) {
  out.clear();
  const bool total = d == 1 ? t >= 4 : t == 4;
  if (!total) {
    out.push_back(t);
    return;
  }
  if (d == 1 && t == 5) {  // all fixed guideway: paths 1 and 2
    out = {1, 2};
    return;
  }
  // Only access starts at the block's lowest index: with lowest 0, access 4 sums 0 to 3, while the
  // other axes start at 1.
  for (int s = d == 2 ? lo : 1; s <= 3; ++s) out.push_back(s);
}

bool is_total(int d, int t) { return d == 1 ? t >= 4 : t == 4; }

// Offset (in cells) of (purpose, path, access, ownership) in the block.
std::size_t cell(const ClassBlock& b, int p, int h, int a, int o) {
  // Ownership varies fastest. With all lows 1 and extents 4, 5, 4, 4, cell (1, 2, 1, 3) is (1 * 4
  // + 0) * 4 + 2 = 18.
  return static_cast<std::size_t>((((p - b.lo[0]) * b.n[1] + (h - b.lo[1])) * b.n[2] + (a - b.lo[2])) * b.n[3] +
                                  (o - b.lo[3]));
}

}  // namespace

void roll_up_block(float* base, const ClassBlock& b) {
  const int hi[4] = {b.lo[0] + b.n[0] - 1, b.lo[1] + b.n[1] - 1, b.lo[2] + b.n[2] - 1, b.lo[3] + b.n[3] - 1};
  std::vector<int> sp, sh, sa, so;
  std::vector<double> sum(b.tail);
  for (int o = std::max(1, b.lo[3]); o <= std::min(4, hi[3]); ++o)
    for (int h = std::max(1, b.lo[1]); h <= std::min(5, hi[1]); ++h)
      for (int p = std::max(1, b.lo[0]); p <= std::min(4, hi[0]); ++p)
        for (int a = std::max(b.lo[2], 0); a <= std::min(4, hi[2]); ++a) {
          // Detailed cells are the input and stay untouched, so a repeated roll-up adds nothing
          // twice.
          if (!is_total(0, p) && !is_total(1, h) && !is_total(2, a) && !is_total(3, o)) continue;
          sources(3, o, b.lo[3], so);
          sources(1, h, b.lo[1], sh);
          sources(0, p, b.lo[0], sp);
          sources(2, a, b.lo[2], sa);
          float* target = base + cell(b, p, h, a, o) * b.tail;
          std::fill(sum.begin(), sum.end(), 0.0);
          // Sources in the order ownership, path, purpose, access.
          for (int so_ : so)
            for (int sh_ : sh)
              for (int sp_ : sp)
                for (int sa_ : sa) {
                  if (sa_ < b.lo[2] || sa_ > hi[2]) continue;
                  const float* src = base + cell(b, sp_, sh_, sa_, so_) * b.tail;
                  for (std::size_t i = 0; i < b.tail; ++i) sum[i] += src[i];
                }
          // Sums are held in double and rounded to float once, here.
          for (std::size_t i = 0; i < b.tail; ++i) target[i] = static_cast<float>(sum[i]);
        }
}

}  // namespace tarvo::model
