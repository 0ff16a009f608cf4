// The group-for-group balancing done the plain way, straight from the key
// bytes on every pass: every sub-step factors the keys and then re-decodes and
// re-sums all of them. The tests and the benchmark hold the library's
// balancing to this, bit for bit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "model/summaries/g4g_balance.h"

namespace plain_g4g {

namespace s = tarvo::model::summaries;

// IGRPS (72) and IRTES (36) of one key, from 1.
struct Decoded {
  // Code n has its two groups at 2n - 1 and 2n; entry 0 is unused.
  std::int32_t IGRPS[73];
  std::int32_t IRTES[37];
};

// Byte 0 of the key is skipped and each code is read low byte first. The code 250249999 splits
// into groups 250 and 249 and route group 999. Division truncates toward zero, so a negative code
// gives parts of 0 or below, which the range tests of the callers drop.
inline Decoded decode(const s::G4GKEYRECORD& key) {
  Decoded d{};
  for (int n = 1; n <= 36; ++n) {
    std::uint32_t u = 0;
    for (int b = 3; b >= 0; --b) u = u << 8 | key[static_cast<std::size_t>(1 + 4 * (n - 1) + b)];
    const auto code = static_cast<std::int32_t>(u);
    d.IGRPS[2 * n - 1] = code / 1000000;
    d.IGRPS[2 * n] = (code % 1000000) / 1000;
    d.IRTES[n] = code % 1000;
  }
  return d;
}

// Code number from 1 to 36 of path p, access a, leg l: slot(2, 3, 4) = 12 + 8 + 4 = 24.
inline int slot(int p, int a, int l) { return 12 * (p - 1) + 4 * (a - 1) + l; }

// Clears and rebuilds row 2 of both sum arrays from layer 2 of the trips. Float addition depends
// on order, so the loops must keep theirs for the bits to match.
inline void groupsum2(s::G4GCALIBRATION& g, float factor) {
  const int pass = 2;
  for (int i = 1; i <= 250; ++i) g.G4GTRIPGSUM(pass, i) = 0.0f;
  for (int i = 1; i <= 999; ++i) g.G4GTRIPRCGSUM(pass, i) = 0.0f;
  for (std::int64_t k = 1; k <= g.keys.NG4GKEY; ++k) {
    const Decoded d = decode(g.keys.G4GKEY[static_cast<std::size_t>(k - 1)]);
    for (int p = 1; p <= 3; ++p)
      for (int a = 1; a <= 3; ++a) {
        const float t = g.G4GTRIPS(pass, p, a, k);
        for (int l = 1; l <= 4; ++l)
          for (int e = 0; e < 2; ++e) {
            const int grp = d.IGRPS[2 * slot(p, a, l) - 1 + e];
            // Each end gets half, so a leg within one group gives that group its full trips.
            if (grp >= 1 && grp <= 250) g.G4GTRIPGSUM(pass, grp) += 0.5f * factor * t;
          }
      }
    for (int p = 1; p <= 3; ++p)
      for (int a = 1; a <= 3; ++a)
        for (int l = 1; l <= 4; ++l) {
          const int r = d.IRTES[slot(p, a, l)];
          if (r >= 1 && r <= 999) g.G4GTRIPRCGSUM(pass, r) += factor * g.G4GTRIPS(pass, p, a, k);
        }
  }
}

// Starts layer 2 as a copy of layer 1, then moves it toward the targets one leg component at a
// time. The sums stay fixed while a sub-step factors the keys, so each key sees the same sums
// whatever its place in the list.
inline void balance(s::G4GCALIBRATION& g, const s::G4GCONTROL& c, const s::StationGroupRanges& ranges,
                    std::int32_t NRCGRP, int scenario) {
  const std::int64_t n = g.keys.NG4GKEY;
  for (std::int64_t k = 1; k <= n; ++k)
    for (int p = 1; p <= 3; ++p)
      for (int a = 1; a <= 3; ++a) g.G4GTRIPS(2, p, a, k) = g.G4GTRIPS(1, p, a, k);
  groupsum2(g, 1.0f);
  const float L = c.G4GFACTORLIMIT;
  for (int i = 1; i <= c.NG4GITER; ++i)
    for (int p = 1; p <= 3; ++p)
      for (int a = 1; a <= 3; ++a)
        for (int j = 1; j <= 12; ++j) {
          // Three sub-steps per leg: first group, second group, route group. j = 6 is leg 2, comp
          // 2.
          const int l = (j - 1) / 3 + 1, comp = (j - 1) % 3;
          for (std::int64_t k = 1; k <= n; ++k) {
            const Decoded d = decode(g.keys.G4GKEY[static_cast<std::size_t>(k - 1)]);
            float T, S;
            if (comp < 2) {
              if (c.GROUPCALIBRATIONTYPE == 11) continue;
              const int grp = d.IGRPS[2 * slot(p, a, l) - 1 + comp];
              if (grp < 1 || grp > ranges.HIIGRP(scenario)) continue;
              T = g.G4GTRIPTARGET(grp, 2);
              S = g.G4GTRIPGSUM(2, grp);
            } else {
              if (c.GROUPCALIBRATIONTYPE == 10) continue;
              const int r = d.IRTES[slot(p, a, l)];
              if (r < 1 || r > NRCGRP) continue;
              T = g.G4GTRIPRCTARGET(r, 2);
              S = g.G4GTRIPRCGSUM(2, r);
            }
            // Without a positive sum and target the key keeps its trips, and the division below
            // never meets a zero.
            if (!(S > 0.0f && T > 0.0f)) continue;
            const float q = T / S;
            // The damping reaches full strength at 80% of the iterations: with 7, E is 1 / 5.6 =
            // 0.18 at first and 1 from the sixth.
            const float E = std::min(1.0f, static_cast<float>(i) / (static_cast<float>(c.NG4GITER) * 0.8f));
            // With L = 5 the band widens from about 1.71 to 5. An L of 1 or less leaves it at 1,
            // which holds trips at their modelled value.
            const float band = std::min(20.0f, std::max(1.0f, 1.0f - E * (1.0f - L)));
            const float f = L > 0.0f ? 1.0f - (1.0f - q) * E : q;
            // One leg's factor scales all nine cells of the key.
            for (int pp = 1; pp <= 3; ++pp)
              for (int aa = 1; aa <= 3; ++aa) {
                float x = g.G4GTRIPS(2, pp, aa, k) * f;
                if (L > 0.0f) {
                  // Limits are taken from the modelled trips in layer 1, so repeated factors
                  // cannot drift past them. Keep the order of the two tests: for negative trips
                  // the second decides.
                  const float m = g.G4GTRIPS(1, pp, aa, k);
                  if (x < m / band) x = m / band;
                  if (x > m * band) x = m * band;
                }
                g.G4GTRIPS(2, pp, aa, k) = x;
              }
          }
          groupsum2(g, 1.0f);
        }
}

// True when layer 2 of the trips and row 2 of both sum arrays agree bit for bit.
inline bool same_bits(const s::G4GCALIBRATION& x, const s::G4GCALIBRATION& y) {
  const std::int64_t n = x.keys.NG4GKEY;
  if (n != y.keys.NG4GKEY) return false;
  for (std::int64_t k = 1; k <= n; ++k)
    if (std::memcmp(x.G4GTRIPS.cells(2, k), y.G4GTRIPS.cells(2, k), 9 * sizeof(float)) != 0) return false;
  // Comparing bytes tells 0.0 from -0.0, which == would not.
  return std::memcmp(&x.G4GTRIPGSUM(2, 1), &y.G4GTRIPGSUM(2, 1), 250 * sizeof(float)) == 0 &&
         std::memcmp(&x.G4GTRIPRCGSUM(2, 1), &y.G4GTRIPRCGSUM(2, 1), 999 * sizeof(float)) == 0;
}

}  // namespace plain_g4g
