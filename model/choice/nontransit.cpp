/*
 * Turns a zone pair's auto time, distance, density and parking cost into exponentiated auto and
 * walk utilities and their nest composite. make_nontransit_params prepares coefficients and curves
 * once from the control settings; nontransit_utilities then fills a SegmentChoice, which the
 * statistics and the trace only read, so it must run before them. Weighting the constants is split
 * from adding them: the first touches no shared table, the second updates the statistics in place.
 */
#include "model/choice/nontransit.h"

#include <algorithm>
#include <cmath>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/choice/quad_memo.h"
#include "model/choice/transit_params.h"

namespace tarvo::model {

namespace {

quad q(float v) { return platform::to_quad(v); }

}  // namespace

NonTransitParams make_nontransit_params(const ControlSettings& c) {
  NonTransitParams p;
  // The coefficient is narrowed to 32 bits before the curves are built, so their values are
  // multiples of the same number the utilities use.
  const float I = static_cast<float>(c.IVTTCOEFFICIENT);
  p.IVTT = I;
  p.ACCESSWEIGHT = static_cast<float>(c.ACCESSWEIGHT);
  p.NESTNT = static_cast<float>(c.NESTCOEFFNONTRANSIT);
  const std::string t = common::trim(c.CTPPCALIBRATIONTYPE);
  // Selects how nontransit_utilities looks up the second district constant: by production district
  // for type 2, otherwise by attraction district.
  p.production_constants = t == "02" || t == "2";
  // Pedestrian perception: the keyed points, a cell still negative takes
  // its built-in value.
  const int rows[] = {1, 2, 3, 99};
  const float bp[] = {100.0f, 140.0f, 160.0f, 160.0f};
  for (int n = 0; n < 4; ++n) {
    // Breakpoint and value are replaced independently, so a row may mix a keyed breakpoint with
    // the built-in value 1. A keyed 0 is kept, as only negatives count as unset.
    const double b = c.WALKPEFPERCEIVEDFACTOR(rows[n], 1), v = c.WALKPEFPERCEIVEDFACTOR(rows[n], 2);
    curve_point(p.pedestrian, rows[n]) = b < 0 ? bp[n] : static_cast<float>(b);
    curve_value(p.pedestrian, rows[n]) = v < 0 ? 1.0f : static_cast<float>(v);
  }
  p.auto_density = make_curve({30000, 30000, 40000, 50000, 75000, 100000, 125000, 150000},
                         {0, 0, 10 * I, 20 * I, 20 * I, 20 * I, 20 * I, 20 * I}, 150000, 20 * I);
  p.walk_density = make_curve({40000, 140000, 150000}, {0, 0, 0}, 150000, 0);
  // Long walks: nothing up to 50 minutes, rising to the full constant at
  // 250 minutes and flat beyond (one ascending curve).
  p.walk_long = make_curve({25, 50, 250}, {0, 0, 120 * I}, 250, 120 * I);
  return p;
}

void nontransit_utilities(const NonTransitParams& p, const ModeConstants& K,
                          const Table<float, int, Purpose, Own, District, District>& DISTRICTCONST,
                          const NonTransitInput& in, SegmentChoice& s) {
  const Purpose P{static_cast<std::int16_t>(in.purpose)};
  const Own O{static_cast<std::int16_t>(in.own)};
  s.computed = true;
  // The transfer factor uses the lower of the two zones' pedestrian factors, while access and
  // egress each use their own end. It must be set before WALKTIME, which is scaled by it.
  s.TRANSFERFACTOR = setfactor(std::min(in.Ppef, in.Apef), p.pedestrian);
  s.WALKFACTOR = setfactor(in.Ppef, p.pedestrian);
  s.EGRESSFACTOR = setfactor(in.Apef, p.pedestrian);
  // Distance over hourly speed, times 60, gives minutes: 2 units of distance with a factor of 1.2
  // and a speed of 3 make 48. The long-walk constant on the next line depends on this perceived
  // time, not on the plain one.
  s.WALKTIME = in.AUTODIST * s.TRANSFERFACTOR / p.walk_speed * 60.0f;
  s.WALKLONGCONST = setfactor(s.WALKTIME, p.walk_long);
  s.RDENSITY = in.x;
  s.AUTODENCONST = setfactor(in.x, p.auto_density);
  s.WALKDENCONST = setfactor(in.x, p.walk_density);
  // Reset first, since a pair without an attraction zone has no parking cost to read. The floor at
  // 0 means a cost below the threshold adds nothing: a cost of 100 over a divisor of 20, less a
  // threshold of 2, leaves 3 to be scaled.
  s.PARKINGUTIL = 0.0f;
  if (in.has_attraction_zone)
    s.PARKINGUTIL = std::max(0.0f, in.park_cost / p.parking_divisor - p.parking_threshold) * p.parking_multiplier *
                    p.parking_factor * p.IVTT;
  // Both constants start at 0 so that an empty table or a missing district leaves the walk utility
  // unchanged.
  s.distconstP = s.distconstA = 0.0f;
  if (!DISTRICTCONST.empty() && in.ADIST >= 1) {
    const District one{1}, A{in.ADIST};
    s.distconstP = DISTRICTCONST(1, P, O, one, A);
    // With production constants the cell is found by production district, with the attraction
    // index held at 1; otherwise the roles are swapped. A production district below 1 leaves the
    // constant 0.
    if (!p.production_constants) s.distconstA = DISTRICTCONST(2, P, O, one, A);
    else if (in.PDIST >= 1) s.distconstA = DISTRICTCONST(2, P, O, District{in.PDIST}, one);
  }
  const quad nest = q(p.NESTNT);
  const auto exp1 = [](quad x) { return platform::quad_exp(x); };
  // Being thread_local, the memos are not shared between threads, so segments can be worked out in
  // parallel.
  static thread_local QuadMemo memo_auto, memo_walk, memo_nontransit;
  // Left to right, as the sums are written in the model.
  using platform::quad_add;
  using platform::quad_mul;
  const quad auto_u = quad_add(
      quad_add(quad_add(quad_mul(q(in.AUTOTIME), q(p.IVTT)), q(s.AUTODENCONST)), q(K.KAUTO(P, O))), q(s.PARKINGUTIL));
  s.EXPAUTO = memo_auto(platform::quad_div(auto_u, nest), exp1);
  // The two coefficients are multiplied with each other before the time is applied. Regrouping
  // this product or the sums can change the last bits of the result.
  quad walk_u = quad_add(quad_mul(q(s.WALKTIME), quad_mul(q(p.IVTT), q(p.ACCESSWEIGHT))), q(s.WALKDENCONST));
  walk_u = quad_add(quad_add(quad_add(quad_add(walk_u, q(K.KWALKMODE(P, O))), q(s.WALKLONGCONST)), q(s.distconstP)),
                    q(s.distconstA));
  s.EXPWALK = memo_walk(platform::quad_div(walk_u, nest), exp1);
  s.EXPAUTOWALK = quad_add(s.EXPAUTO, s.EXPWALK);
  // This is (EXPAUTO + EXPWALK) raised to the nest coefficient, by way of the logarithm. For a sum
  // of 0.25 and a nest of 0.5, exp(0.5 * ln 0.25) gives 0.5.
  s.EXPNONTRANSIT = memo_nontransit(s.EXPAUTOWALK, nest, [](quad x, quad n) { return platform::quad_exp(platform::quad_mul(n, platform::quad_log(x))); });
}

NonTransitWeighted nontransit_weighted(const ModeConstants& K, const NonTransitInput& in, const SegmentChoice& s,
                                       float PT) {
  const Purpose P{static_cast<std::int16_t>(in.purpose)};
  const Own O{static_cast<std::int16_t>(in.own)};
  const double T = PT;
  // The order fixes statistics 1 to 7, because add_nontransit_stats adds element n - 1 to
  // statistic n. The product is taken in 64 bits.
  return {static_cast<double>(s.AUTODENCONST) * T,  static_cast<double>(K.KAUTO(P, O)) * T,
          static_cast<double>(s.WALKDENCONST) * T,  static_cast<double>(K.KWALKMODE(P, O)) * T,
          static_cast<double>(s.WALKLONGCONST) * T, static_cast<double>(s.distconstP) * T,
          static_cast<double>(s.distconstA) * T};
}

void add_nontransit_stats(Table<double, int, Purpose, Own, int, District>& stats, const NonTransitInput& in,
                          const NonTransitWeighted& w, const SegmentChoice& s, float PT) {
  if (stats.empty()) return;
  const Purpose P{static_cast<std::int16_t>(in.purpose)};
  const Own O{static_cast<std::int16_t>(in.own)};
  const double T = PT;
  const std::int16_t dist[2] = {in.PDIST, in.ADIST};
  // Side 1 is the production district and side 2 the attraction district, so a segment is counted
  // once on each side. A side whose district is outside the table is skipped without affecting the
  // other.
  for (int side = 1; side <= 2; ++side) {
    const std::int16_t d = dist[side - 1];
    if (d < 1 || d > stats.hi(4)) continue;
    // The ten statistics lie along the first index.
    const std::size_t i = stats.index(1, P, O, side, District{d});
    auto st = [&](int n) -> double& { return stats.at(stats.step(i, 0, 1, n)); };
    for (int n = 1; n <= 7; ++n) st(n) += w[static_cast<std::size_t>(n - 1)];
    // Statistic 8 sums the person trips, the weight by which the seven sums can be turned into
    // averages.
    st(8) += T;
    // Statistics 9 and 10 keep the value furthest from 0 with its sign: after -2, a 1.5 is ignored
    // and a -3 is stored. They are not weighted by trips.
    if (std::fabs(s.AUTODENCONST) > std::fabs(st(9))) st(9) = s.AUTODENCONST;
    if (std::fabs(s.WALKDENCONST) > std::fabs(st(10))) st(10) = s.WALKDENCONST;
  }
}

void trace_nontransit(std::vector<std::string>& out, const NonTransitParams& p, const ModeConstants& K,
                      const NonTransitInput& in, const SegmentChoice& s, const NonTransitTraceLabels& l) {
  using common::format_f;
  using common::format_i;
  const Purpose P{static_cast<std::int16_t>(in.purpose)};
  const Own O{static_cast<std::int16_t>(in.own)};
  // The time coefficients, density, parking and mode constants are shown divided by the nest
  // coefficient, which is the scale they have inside the exponent.
  const double nest = p.NESTNT;
  const auto f3 = [](double a, double b, double c) { return format_f(a, 10, 4) + format_f(b, 10, 4) + format_f(c, 10, 4); };
  const std::string rule(50, '='), dash(50, '-');
  out.push_back(" ");
  out.push_back(rule);
  out.push_back("debug auto+walk utility components for " + l.cityname + " " + l.purpname + " " + l.ownname);
  out.push_back("production-attraction zone: " + l.pzone + " " + l.azone);
  out.push_back("auto mode" + format_i(l.city, 3) + format_i(in.purpose, 3) + format_i(in.own, 3));
  out.push_back(" auto time                          " + f3(p.IVTT / nest, 1.0, in.AUTOTIME));
  // These factors come from the labels and are only printed; the auto time shown above them is the
  // one the utility used.
  out.push_back(" includes correction factor & cons: " + format_f(l.AUTOTIMEFACTOR, 10, 4) +
                format_f(l.AUTOTIMECONSTANT, 10, 4));
  out.push_back("  additional factor on long times:  " + format_f(l.AUTOTOOVTTTIMEFACT, 10, 4));
  out.push_back("         time defining long times:  " + format_f(l.AUTOTOOVTTTIME, 10, 4));
  out.push_back(" auto density constant              " + format_f(s.AUTODENCONST / nest, 10, 0) +
                format_f(1.0, 10, 0) + format_f(in.x, 10, 0));
  out.push_back(" parking cost                       " + format_f(s.PARKINGUTIL / nest, 10, 4));
  out.push_back(" auto constant                      " + format_f(K.KAUTO(P, O) / nest, 10, 4));
  out.push_back(" auto exp utility                   " + format_f(static_cast<double>(s.EXPAUTO), 10, 4));
  out.push_back(dash);
  out.push_back(" walk time                          " + f3(p.IVTT / nest * p.ACCESSWEIGHT, 1.0, s.WALKTIME));
  out.push_back(" walk density const                 " + format_f(s.WALKDENCONST / nest, 10, 4));
  out.push_back(" walk mode constant                 " + format_f(K.KWALKMODE(P, O) / nest, 10, 4));
  out.push_back(" walk long dist. const              " + format_f(s.WALKLONGCONST / nest, 10, 4));
  out.push_back(" district constants                 " + format_f(s.distconstP, 10, 4) + format_f(s.distconstA, 10, 4));
  out.push_back(" walk exp utility                   " + format_f(static_cast<double>(s.EXPWALK), 10, 4));
  out.push_back(dash);
  out.push_back(" Exponentiated combined utility     " + format_f(static_cast<double>(s.EXPNONTRANSIT), 20, 9));
  out.push_back(dash);
}

}  // namespace tarvo::model
