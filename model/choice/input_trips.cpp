/*
 * Accumulates a segment's person trips in the production, attraction and pair tables of its
 * district families. add_input_trips derives the transit shares, then calls add_family once per
 * family and district system: planes 1 and 2 take the model districts, planes 3 and 4 the
 * calibration districts. The lower plane of each two sums the shares, the upper one all trips.
 */
#include "model/choice/input_trips.h"

namespace tarvo::model {

bool input_trip_special_pair(std::string_view type, const std::array<char, 12>& pzone,
                             const std::array<char, 12>& azone) {
  // The mark is a '$' in the sixth character of the zone key.
  const bool pm = pzone[5] == '$', am = azone[5] == '$';
  return (type == "SPECIAL" && (pm || am)) || (type == "TYPE2 SPEC" && pm && am);
}

namespace {

using T4 = Table<float, Purpose, Own, District, int>;
using T5 = Table<float, Purpose, Own, District, District, int>;

// Planes k and k + 1 of the PA, P and A tables of one family.
void add_family(T5& pa, T4& p, T4& a, Purpose P, Own O, int dp, int da, int plane, float share_trips, float PT) {
  const District DP{static_cast<std::int16_t>(dp)}, DA{static_cast<std::int16_t>(da)};
  // Each table's two planes are neighbours along its last index.
  const auto add_planes = [&](auto& t, std::size_t i, std::size_t last) {
    t.at(i) += share_trips;
    // `last` must be the position of the plane index, 4 in the pair table and 3 in the other two,
    // or the step lands in another district's cell.
    t.at(t.step(i, last, plane, plane + 1)) += PT;
  };
  add_planes(pa, pa.index(P, O, DP, DA, plane), 4);
  add_planes(p, p.index(P, O, DP, plane), 3);
  add_planes(a, a.index(P, O, DA, plane), 3);
}

bool district_ok(int d) { return d >= 1 && d <= kDistrictOther; }

}  // namespace

void add_input_trips(InputTripTables& t, const InputTripSegment& s) {
  // The test is !(FA > 0) rather than FA <= 0 so that a NaN flow is turned away too; a zero one
  // would break the division below.
  if (s.PDIST < 1 || s.ADIST < 1 || !(s.FA > 0.0f) || t.empty()) return;
  const Purpose P{static_cast<std::int16_t>(s.purpose)};
  const Own O{static_cast<std::int16_t>(s.own)};
  // Products left to right in 32-bit reals.
  const float share = s.PT * s.FT / s.FA;
  // PT = 10, FT = 20 and FA = 100 give a share of 2; F = 1.5 then makes the census share 3.
  const float census = share * s.F;
  const bool cal = district_ok(s.CP) && district_ok(s.CA);
  if (s.special) {
    add_family(t.INTRIPDISTRICTPA, t.INTRIPDISTRICTP, t.INTRIPDISTRICTA, P, O, s.PDIST, s.ADIST, 1, share, s.PT);
    add_family(t.INTRIPDISTRICTPASPEC, t.INTRIPDISTRICTPSPEC, t.INTRIPDISTRICTASPEC, P, O, s.PDIST, s.ADIST, 1, share,
               s.PT);
    // A segment without valid calibration districts still counts in planes 1 and 2, which are
    // filled by now.
    if (!cal) return;
    add_family(t.INTRIPDISTRICTPA, t.INTRIPDISTRICTP, t.INTRIPDISTRICTA, P, O, s.CP, s.CA, 3, share, s.PT);
    add_family(t.INTRIPDISTRICTPASPEC, t.INTRIPDISTRICTPSPEC, t.INTRIPDISTRICTASPEC, P, O, s.CP, s.CA, 3, share, s.PT);
  } else {
    add_family(t.INTRIPDISTRICTPA, t.INTRIPDISTRICTP, t.INTRIPDISTRICTA, P, O, s.PDIST, s.ADIST, 1, share, s.PT);
    add_family(t.INTRIPDISTRICTPACTPP, t.INTRIPDISTRICTPCTPP, t.INTRIPDISTRICTACTPP, P, O, s.PDIST, s.ADIST, 1, census,
               s.PT);
    if (!cal) return;
    add_family(t.INTRIPDISTRICTPA, t.INTRIPDISTRICTP, t.INTRIPDISTRICTA, P, O, s.CP, s.CA, 3, share, s.PT);
    add_family(t.INTRIPDISTRICTPACTPP, t.INTRIPDISTRICTPCTPP, t.INTRIPDISTRICTACTPP, P, O, s.CP, s.CA, 3, census, s.PT);
  }
}

}  // namespace tarvo::model
