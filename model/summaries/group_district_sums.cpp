#include "model/summaries/group_district_sums.h"

#include <stdexcept>

namespace tarvo::model::summaries {

void SUMG2G(GroupDistrictArray& X, GroupDistrictTotals& XT, std::int16_t highest_group, std::int16_t districts) {
  const int H = highest_group, N = districts;
  if (H < 0 || H > kStationGroups - 1 || N < 0 || N > kGroupDistricts)
    throw std::invalid_argument("group or district count out of range for the group-by-district sums");

  // Rather than testing every detail cell against every total cell, each
  // total walks the detail cells it covers directly, in the same ascending
  // order, so every 32-bit addition happens in the same sequence.
  for (int p = 1; p <= 4; ++p)
    for (int q = 1; q <= 4; ++q)
      for (int a = 1; a <= 4; ++a)
        for (int o = 1; o <= 4; ++o)
          for (int g = 1; g <= H + 1; ++g) {
            const bool total = p == 4 || q == 4 || a == 4 || o == 4 || g == H + 1;
            if (!total) continue;
            float* xd = X.districts(p, q, a, o, g);
            float& xt = XT(p, q, a, o, g);
            const int p0 = p == 4 ? 1 : p, p1 = p == 4 ? 3 : p;
            const int q0 = q == 4 ? 1 : q, q1 = q == 4 ? 3 : q;
            const int a0 = a == 4 ? 1 : a, a1 = a == 4 ? 3 : a;
            const int o0 = o == 4 ? 1 : o, o1 = o == 4 ? 3 : o;
            const int g0 = g == H + 1 ? 1 : g, g1 = g == H + 1 ? H : g;
            for (int sp = p0; sp <= p1; ++sp)
              for (int sq = q0; sq <= q1; ++sq)
                for (int sa = a0; sa <= a1; ++sa)
                  for (int so = o0; so <= o1; ++so)
                    for (int sg = g0; sg <= g1; ++sg) {
                      const float* sd = X.districts(sp, sq, sa, so, sg);
                      for (int d = 0; d < N; ++d) xd[d] += sd[d];
                      xt += XT(sp, sq, sa, so, sg);
                    }
          }
}

}  // namespace tarvo::model::summaries
