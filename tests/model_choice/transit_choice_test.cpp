// The transit side of the mode choice on small fixtures: the density
// constant and its saved measures, PNR circuity and backtracking, the path
// utility with its worked example, the direct and indirect splits and the
// nest with its invariants over many generated segments.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/choice/transit_density.h"
#include "model/choice/transit_nest.h"
#include "model/choice/transit_trace.h"
#include "model/choice/transit_utility.h"
#include "model/control/control_file.h"

namespace model_choice_test {
namespace {

using namespace tarvo::model;
using platform::quad;

constexpr Path kPaths[] = {Path::FGO, Path::FGB, Path::BUS};
constexpr Access kAccess[] = {Access::Walk, Access::KNR, Access::PNR};

ControlSettings defaults() {
  ControlSettings c;
  preset_control(c);
  derive_defaults(c);
  for (int s = 1; s <= 3; ++s) {
    c.KFGDISCOUNTTYPE0(Scenario{static_cast<std::int16_t>(s)}) = 1.0;
    c.KFGDISCOUNTOTHER(Scenario{static_cast<std::int16_t>(s)}) = 1.0;
  }
  return c;
}

// ---- Settings ---------------------------------------------------------------

TEST(TransitParams, BuiltInCurvesInUtilityUnits) {
  const ControlSettings c = defaults();
  const TransitParams p = make_transit_params(c);
  const float I = -0.025f;
  // PNR density: -65 I at or below the first point, then towards -70 I.
  EXPECT_FLOAT_EQ(setfactor(0.0f, p.pnr_density), -65 * I);
  EXPECT_FLOAT_EQ(setfactor(500.5f, p.pnr_density), -65 * I + 0.5f * (-5 * I));
  EXPECT_FLOAT_EQ(setfactor(1.0e6f, p.pnr_density), -100 * I);
  // Short in-vehicle time: 60 I for KNR and 20 I for PNR at 5 minutes or less.
  EXPECT_FLOAT_EQ(setfactor(3.0f, p.short_ivtt[1]), 60 * I);
  EXPECT_FLOAT_EQ(setfactor(3.0f, p.short_ivtt[2]), 20 * I);
  EXPECT_FLOAT_EQ(setfactor(30.0f, p.short_ivtt[2]), 0.0f);
  // Waits: 2.5, 1.25, 0.75... with no caps given.
  EXPECT_DOUBLE_EQ(p.WAITFACT[1], 2.5);
  EXPECT_DOUBLE_EQ(p.XWTFACT[2], 1.25);
  EXPECT_FLOAT_EQ(p.XFPEN[2][2], 10.0f);
  // Equal discounts: e = 1 and the divisor of the utility is the access nest.
  EXPECT_FLOAT_EQ(p.direct_exponent[0], 1.0f);
  EXPECT_FLOAT_EQ(p.divisor[0][0], 1.0f);
}

TEST(TransitParams, DirectExponent) {
  EXPECT_FLOAT_EQ(direct_exponent(1.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(direct_exponent(0.02f, 1.0f), 0.05f);
  EXPECT_FLOAT_EQ(direct_exponent(0.5f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(direct_exponent(2.0f, 0.0f), 1.0f);  // both floored at 0.05
}

// ---- Density constant ---------------------------------------------------------

struct Density : ::testing::Test {
  ControlSettings c = defaults();
  TransitParams p = make_transit_params(c);
  TransitTables t;
  InputTripTables intrips;
  AltMeasures alt;
  Density() {
    t.reset();
    intrips.reset();
    alt.pnr = 10.0f;
    alt.bus_ivtt = 30.0f;
  }
  // District d gets a 1- and 2+-car work transit share of `share`.
  void district_share(int d, float share) {
    for (Own o : {Own::One, Own::TwoPlus}) {
      intrips.INTRIPDISTRICTA(Purpose::HBW, o, District{static_cast<std::int16_t>(d)}, 1) = 100.0f * share;
      intrips.INTRIPDISTRICTA(Purpose::HBW, o, District{static_cast<std::int16_t>(d)}, 2) = 100.0f;
    }
  }
  PnrDensity run(int zone, float x, float employment, bool fresh, int ADIST = 7) {
    PnrDensityInput in;
    in.purpose = 1;
    in.ADIST = static_cast<std::int16_t>(ADIST);
    in.zone = zone;
    in.x = x;
    in.employment = employment;
    in.fresh = fresh;
    in.AUTOTIME = 60.0f;
    PnrDensity out;
    pnr_density_constant(t, p, c, intrips, alt, in, out);
    return out;
  }
};

TEST_F(Density, DistrictMeasureIsTheEmploymentWeightedAverage) {
  district_share(7, 0.5f);  // capped at 0.1
  EXPECT_FLOAT_EQ(run(1, 100.0f, 100.0f, true).R, 10.0f);
  EXPECT_FLOAT_EQ(run(2, 300.0f, 300.0f, true).R, 30.0f);
  // A zone reached again in the pass adds nothing more.
  const PnrDensity again = run(1, 100.0f, 100.0f, true);
  EXPECT_EQ(again.saved, 0);
  EXPECT_FLOAT_EQ(t.saves.RDENSITY2SAVEEMP(7, Purpose::HBW), 400.0f);
  // Every later look-up in the district reads (10 x 100 + 30 x 300) / 400.
  const PnrDensity later = run(3, 5000.0f, 50.0f, false);
  EXPECT_FLOAT_EQ(later.R, 25.0f);
  EXPECT_FLOAT_EQ(later.TranDenConst, setfactor(25.0f, p.pnr_density));
  // A district without saved employment reads 0.
  EXPECT_FLOAT_EQ(run(4, 5000.0f, 50.0f, false, 8).R, 0.0f);
  EXPECT_FLOAT_EQ(t.max_share, 0.5f);
  EXPECT_FLOAT_EQ(t.max_density, 5000.0f);
}

TEST_F(Density, ZoneMeasureAndCaps) {
  p.RDENSITY2SAVETYPE = 0;
  district_share(7, 0.04f);
  // Density capped at 4000, share 0.04 below its cap.
  EXPECT_FLOAT_EQ(run(5, 9000.0f, 10.0f, true).R, 4000.0f * 0.04f);
  EXPECT_FLOAT_EQ(run(5, 1.0f, 10.0f, false).R, 4000.0f * 0.04f);
  // Without census flows the share is 0.
  EXPECT_FLOAT_EQ(run(6, 9000.0f, 10.0f, true, 9).s, 0.0f);
  // Clearing the saves for a new calibration step forgets the zone.
  t.saves.clear();
  EXPECT_FLOAT_EQ(run(5, 1.0f, 10.0f, false).R, 0.0f);
}

TEST(DensityFresh, OnlyTheEarlyStepsOfTheExistingWorkPurpose) {
  struct Case {
    int scenario, purpose, ITER, NITER, STEP, NCALDISTCONST;
    bool fresh;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 6, 9, true},   {1, 1, 1, 1, 7, 9, false},  // three steps before the last
      {2, 1, 1, 1, 1, 9, false},                             // later scenarios always read
      {1, 2, 1, 1, 1, 9, false}, {1, 1, 2, 1, 1, 9, false},  // other purpose; the application pass
  };
  for (const Case& k : cases)
    EXPECT_EQ(density_fresh(k.scenario, k.purpose, k.ITER, k.NITER, k.STEP, k.NCALDISTCONST), k.fresh)
        << k.scenario << " " << k.purpose << " " << k.ITER << " " << k.STEP;
}

// ---- PNR circuity and backtracking -----------------------------------------------

TEST_F(Density, CircuityAdjustment) {
  PnrDensityInput in;
  PnrCircuity o;
  // No auto time: full excess and circuity, nothing of the bonus left.
  in.AUTOTIME = 0.0f;
  pnr_circuity(c, alt, in, o);
  EXPECT_FLOAT_EQ(o.excess, 1.0f);
  EXPECT_FLOAT_EQ(o.pnrcircuitypct, 1.0f);
  EXPECT_FLOAT_EQ(o.HOLDPNRADJ, 0.0f);
  pnr_backtrack(c, alt, in, o);
  EXPECT_FLOAT_EQ(o.M, 0.0f);
  // An auto time within the cross-sector allowance gives no weighted time:
  // the full excess too, never a division by zero.
  c.PNRXSAUTO(2) = 30.0;
  in.AUTOTIME = 20.0f;
  pnr_circuity(c, alt, in, o);
  EXPECT_FLOAT_EQ(o.excess, 1.0f);
  EXPECT_TRUE(std::isfinite(o.HOLDPNRADJ));
  c.PNRXSAUTO(2) = 0.0;
  // Weighted time 5 % over the auto time: half of the adjustment.
  in.AUTOTIME = 100.0f;
  alt.pnr = 15.0f;
  alt.fg_ivtt = 40.0f;
  alt.bus_ivtt = 60.0f;
  pnr_circuity(c, alt, in, o);
  EXPECT_FLOAT_EQ(o.excess, 0.0f);
  EXPECT_NEAR(o.pnrcircuitypct, 0.05f, 1e-6f);
  EXPECT_NEAR(o.HOLDPNRADJ, 0.5f, 1e-5f);
}

TEST_F(Density, BacktrackAlongTheLineToTheDestination) {
  c.BACKTRACKMATTERSFACTOR = 1.0;
  PnrDensityInput in;
  in.AUTOTIME = 60.0f;
  in.PLAT = in.ALAT = in.LLAT = 40.0f;
  in.ALON = -75.0f;
  in.PLON = -75.2f;
  struct Case {
    float lot_lon;
    bool forward_positive;
    float B;
  };
  // Lot between production and destination; far beyond the production
  // zone; 3 % beyond it (inside the 5 % allowance).
  const Case cases[] = {{-75.1f, true, 0.0f}, {-75.3f, false, 1.0f}, {-75.206f, false, 0.0f}};
  for (const Case& k : cases) {
    in.LLON = k.lot_lon;
    PnrCircuity o;
    o.HOLDPNRADJ = 1.0f;
    pnr_backtrack(c, alt, in, o);
    EXPECT_TRUE(o.backtrack);
    EXPECT_EQ(o.forward > 0.0f, k.forward_positive) << k.lot_lon << " forward " << o.forward;
    EXPECT_NEAR(o.sideways, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(o.B, k.B) << k.lot_lon;
    EXPECT_FLOAT_EQ(o.M, 1.0f - k.B);
  }
  // An unknown lot, or backtracking switched off, gives no factor.
  in.LLAT = in.LLON = 0.0f;
  PnrCircuity o;
  pnr_backtrack(c, alt, in, o);
  EXPECT_FALSE(o.backtrack);
  EXPECT_FLOAT_EQ(o.B, 0.0f);
  c.BACKTRACKMATTERSFACTOR = 0.0;
  in.LLAT = 40.0f;
  in.LLON = -75.3f;
  pnr_backtrack(c, alt, in, o);
  EXPECT_FLOAT_EQ(o.B, 0.0f);
}

// ---- Path utility -----------------------------------------------------------------

struct Utility : ::testing::Test {
  ControlSettings c = defaults();
  TransitParams p = make_transit_params(c);
  ModeConstants K;
  TransitTables t;
  InputTripTables intrips;
  SegmentChoice seg;
  UtilitySegment s;
  UtilityInputs in;
  Utility() {
    t.reset();
    intrips.reset();
    in.p = &p;
    in.c = &c;
    in.k = &K;
    in.intrips = &intrips;
    in.tables = &t;
    s.PDIST = 3;
    s.ADIST = 4;
    s.AUTODIST = 5.0f;
    s.AUTOTIME = 20.0f;
    s.PT = 2.0f;
  }
  // Bus-only walk path: 10 walk, 5 egress, 12 initial wait, 20 bus, fare 2.
  void bus_walk(Path path = Path::BUS, Access acc = Access::Walk) {
    AltMeasures& a = seg.ALT(path, acc);
    a = AltMeasures{};
    (acc == Access::Walk ? a.walk : acc == Access::KNR ? a.knr : a.pnr) = 10.0f;
    a.egress_walk = 5.0f;
    a.init_wait = 12.0f;
    a.bus_ivtt = 20.0f;
    a.fare = 2.0f;
    seg.DIRECTFLAG(path, acc) = 0;
    seg.INDIRECTFLAG(path, acc) = 1;
    apply_fg_discount(p, s, path, 0, 1, {0, 0}, a, seg.TERMS(path, acc));
  }
};

TEST_F(Utility, WorkedExampleOfABusWalkPath) {
  bus_walk();
  transit_path_utility(in, s, seg, Path::BUS, Access::Walk);
  // T = 1.5 x 10 + 1.5 x 5 + 5 x 2 + 20 + 2.5 x 12 = 82.5 minutes; the bus
  // bias 20 minutes; nest 0.7 and a divisor of 1.
  const double I = static_cast<double>(-0.025f);
  const double U = (static_cast<double>(20.0f * -0.025f) + I * 82.5) / static_cast<double>(0.7f);
  const double util = static_cast<double>(seg.UTIL(Path::BUS, Access::Walk));
  EXPECT_NEAR(util, std::exp(U), std::exp(U) * 1e-12);
  EXPECT_FLOAT_EQ(seg.TERMS(Path::BUS, Access::Walk).KMode, 20.0f * -0.025f);
  EXPECT_DOUBLE_EQ(seg.TERMS(Path::BUS, Access::Walk).wait_term, 30.0);
  // Existing scenario: trip-weighted statistics under both districts.
  EXPECT_DOUBLE_EQ(t.CONSTANTSTATSTRANSIT(6, Purpose::HBW, Path::BUS, Access::Walk, Own::Zero, District{3}), 2.0);
  EXPECT_DOUBLE_EQ(t.CONSTANTSTATSTRANSIT(3, Purpose::HBW, Path::BUS, Access::Walk, Own::Zero, District{4}),
                   2.0 * (20.0f * -0.025f));
}

TEST_F(Utility, OnlyAValidInstanceOfThePathExists) {
  struct Case {
    Path path;
    float fg, bus;
    bool exists;
  };
  const Case cases[] = {{Path::FGO, 10, 5, false}, {Path::FGO, 10, 0, true}, {Path::FGB, 10, 5, true},
                        {Path::FGB, 0, 5, false},  {Path::BUS, 0, 5, true},  {Path::BUS, 3, 5, false}};
  for (const Case& k : cases) {
    seg.ALT(k.path, Access::Walk) = AltMeasures{};
    seg.ALT(k.path, Access::Walk).fg_ivtt = k.fg;
    seg.ALT(k.path, Access::Walk).bus_ivtt = k.bus;
    transit_path_utility(in, s, seg, k.path, Access::Walk);
    EXPECT_EQ(seg.UTIL(k.path, Access::Walk) > 0, k.exists) << number(k.path) << " " << k.fg << " " << k.bus;
    EXPECT_EQ(seg.TERMS(k.path, Access::Walk).exists, k.exists ? 1 : 0);
  }
}

TEST(WeightedWait, SegmentsBeyondTheLastBreakAddNothing) {
  const TransitParams p = make_transit_params(defaults());
  // Longer than 15 miles: the segmented weights, up to 120 minutes only.
  const double long_trip = 2.5 * 0.01 + 1.25 * 7.49 + 0.75 * 7.5 + 0.75 * 15 + 0.75 * 90;
  EXPECT_NEAR(weighted_wait(1.0, 200.0f, p.WAITBREAK, p.WAITFACT), long_trip, 1e-9);
  // Shorter than 7.5 miles: the whole wait at the first weight.
  EXPECT_DOUBLE_EQ(weighted_wait(0.0, 200.0f, p.WAITBREAK, p.WAITFACT), 500.0);
  EXPECT_DOUBLE_EQ(weighted_wait(setfactor(11.25f, p.wait_weight), 4.0f, p.WAITBREAK, p.WAITFACT),
                   0.5 * 4.0 * 2.5 + 0.5 * (2.5 * 0.01 + 1.25 * 3.99));
}

TEST(FgDiscount, PhasesInOverTheFixedGuidewayTimeRange) {
  ControlSettings c = defaults();
  c.MINFGIVTTFGSETTING1 = 5.0;
  c.MINFGIVTTFGSETTING2 = 15.0;
  const TransitParams p = make_transit_params(c);
  const std::array<std::int8_t, 2> mixed{{1, 0}};
  EXPECT_FLOAT_EQ(fg_discount_weight(p, 1, Path::FGB, 1, 0, mixed, 10.0f), 0.5f);
  EXPECT_FLOAT_EQ(fg_discount_weight(p, 1, Path::FGB, 1, 0, mixed, 4.0f), 0.0f);
  EXPECT_FLOAT_EQ(fg_discount_weight(p, 1, Path::FGB, 1, 0, mixed, 20.0f), 1.0f);
  // The leg rule: a mode-0 leg takes the type-0 discount, no FG leg none.
  TransitParams q = make_transit_params(defaults());
  q.NOFULLFG_IF_RT0 = 1;
  q.KFGDISCOUNTTYPE0[0] = 0.3f;
  EXPECT_FLOAT_EQ(fg_discount_weight(q, 1, Path::FGB, 0, 1, {{1, 1}}, 10.0f), 0.3f);
  EXPECT_FLOAT_EQ(fg_discount_weight(q, 1, Path::FGB, 0, 1, {{0, 0}}, 10.0f), 0.0f);
  EXPECT_FLOAT_EQ(fg_discount_weight(q, 1, Path::FGB, 0, 1, {{1, 0}}, 10.0f), 1.0f);
  // The discount of an FG-only path's times with the full weight: 0.8.
  UtilitySegment s;
  AltMeasures a;
  a.fg_ivtt = 20.0f;
  a.walk = 10.0f;
  a.egress_walk = 4.0f;
  AltTerms terms;
  apply_fg_discount(make_transit_params(defaults()), s, Path::FGO, 1, 0, mixed, a, terms);
  EXPECT_FLOAT_EQ(a.fg_ivtt, 16.0f);
  EXPECT_FLOAT_EQ(a.walk, 8.0f);
  EXPECT_FLOAT_EQ(a.egress_walk, 3.2f);
  EXPECT_FLOAT_EQ(terms.fg_weight, 1.0f);
}

TEST_F(Utility, CapOfThePnrConstantsTakesAtMostTheDensityBonus) {
  p.CAPSUMTRANSITCONSTANT = 0.0f;
  struct Case {
    float distconst;  // production-end district constant
    float curve;      // PNR density constant of the zone
    float excess;     // what the cap takes off
  };
  // H = distconst + KMode (-0.5) + density constant; E = min(density, H - cap).
  const Case cases[] = {{10.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.5f}, {-5.0f, 1.0f, 0.0f}, {10.0f, -1.0f, 0.0f}};
  for (const Case& k : cases) {
    for (int i = 1; i <= 99; ++i) curve_value(p.pnr_density, i) = k.curve;
    seg.distconstP = k.distconst;
    bus_walk(Path::BUS, Access::PNR);
    seg.ALT(Path::BUS, Access::PNR).pnr = 1.0f;
    transit_path_utility(in, s, seg, Path::BUS, Access::PNR);
    const AltTerms& t2 = seg.TERMS(Path::BUS, Access::PNR);
    EXPECT_FLOAT_EQ(t2.TranDenConst, k.curve) << k.distconst;
    EXPECT_NEAR(t2.cap_excess, k.excess, 1e-6f) << k.distconst << " " << k.curve;
  }
}

TEST_F(Utility, TraceOfAPnrAlternativeEndsWithTheLogarithmOfItsUtility) {
  bus_walk(Path::BUS, Access::PNR);
  DensityDetail d;
  transit_path_utility(in, s, seg, Path::BUS, Access::PNR, &d);
  TraceLines out;
  TransitTraceLabels l;
  l.pzone = "060010000101";
  l.azone = "060010000102";
  l.distP = 1.25f;
  l.distA = 0.8f;
  trace_transit_alternative(out, l, in, s, seg, Path::BUS, Access::PNR, d);
  const auto find = [&](std::string_view text) {
    for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  // Density, then circuity, then the utility block, in that order.
  const int density = find("Debug of computations leading to TranDenConst for debug zones: 060010000101 - 060010000102");
  const int circuity = find("Computed pnrcircuityabs: ");
  const int block = find("debug transit utility computation");
  ASSERT_GE(density, 0);
  EXPECT_LT(density, circuity);
  EXPECT_LT(circuity, block);
  EXPECT_GE(find("   - tottrips =            "), 0);
  // The district factors of the two ends, production then attraction.
  const int factors = find("    info-DistGFactorP");
  ASSERT_GE(factors, 0);
  EXPECT_EQ(out[static_cast<std::size_t>(factors)], "    info-DistGFactorP    1.250000");
  EXPECT_EQ(out[static_cast<std::size_t>(factors) + 1], "    info-DistGFactorP    0.800000");
  const std::string& last = out.back();
  ASSERT_EQ(last.rfind(" Utility part 6", 0), 0u);
  EXPECT_NEAR(std::stod(last.substr(18)), std::log(static_cast<double>(seg.UTIL(Path::BUS, Access::PNR))), 1e-5);
}

TEST_F(Utility, TraceHasNoUtilityBlockForAPathTheSkimLacks) {
  // Only the bus path exists; the fixed-guideway alternatives have no skim.
  bus_walk(Path::BUS, Access::Walk);
  TransitTraceLabels l;
  for (Access a : {Access::Walk, Access::PNR}) {
    DensityDetail d;
    transit_path_utility(in, s, seg, Path::FGO, a, &d);
    TraceLines out;
    trace_transit_alternative(out, l, in, s, seg, Path::FGO, a, d);
    for (const std::string& line : out) EXPECT_EQ(line.find("debug transit utility computation"), std::string::npos);
    // A park-and-ride alternative still shows how its density constant came about.
    EXPECT_EQ(out.empty(), a == Access::Walk);
  }
  DensityDetail d;
  transit_path_utility(in, s, seg, Path::BUS, Access::Walk, &d);
  TraceLines out;
  trace_transit_alternative(out, l, in, s, seg, Path::BUS, Access::Walk, d);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front().rfind("debug transit utility computation", 0), 0u);
}

// ---- Splits and nest -------------------------------------------------------------

// A segment whose paths 1 and 2 are direct, path 3 indirect of type 1.
SegmentChoice segment(quad u1, quad u2, quad u3, quad nontransit = 1) {
  SegmentChoice s;
  for (Access a : kAccess) {
    s.UTIL(Path::FGO, a) = u1;
    s.UTIL(Path::FGB, a) = u2;
    s.UTIL(Path::BUS, a) = u3;
    for (Path p : kPaths) {
      s.DIRECTFLAG(p, a) = p == Path::BUS ? 0 : 1;
      s.INDIRECTFLAG(p, a) = p == Path::BUS ? 1 : 0;
      s.INDIRECTTYPE(p, a) = p == Path::BUS ? 1 : 0;
    }
  }
  s.EXPNONTRANSIT = nontransit;
  s.EXPAUTO = nontransit;
  s.EXPAUTOWALK = nontransit;
  return s;
}

TEST(Splits, DirectExponentAndEmptyGroups) {
  SegmentChoice s = segment(0.5Q, 0.25Q, 0.2Q);
  direct_indirect_splits(s, 1.0f);
  EXPECT_TRUE(s.DIRECTUTIL(Path::FGO, Access::Walk) == 0.5Q);
  EXPECT_NEAR(static_cast<double>(s.DIRECTSPLIT(Path::FGO, Access::Walk)), 2.0 / 3.0, 1e-15);
  EXPECT_TRUE(s.INDIRECTSPLIT(Path::BUS, Access::Walk) == 1);
  direct_indirect_splits(s, 0.05f);
  EXPECT_NEAR(static_cast<double>(s.DIRECTUTIL(Path::FGO, Access::KNR)), std::pow(0.5, static_cast<double>(0.05f)), 1e-15);
  // An access mode whose paths are all indirect.
  for (Path p : kPaths) {
    s.DIRECTFLAG(p, Access::PNR) = 0;
    s.INDIRECTFLAG(p, Access::PNR) = 1;
  }
  direct_indirect_splits(s, 1.0f);
  EXPECT_TRUE(s.SUMDIRECTUTIL(Access::PNR) == 0);
  for (Path p : kPaths) EXPECT_TRUE(s.DIRECTSPLIT(p, Access::PNR) == 0);
  EXPECT_TRUE(s.ADJK(Path::FGB, Access::KNR) == 1.0f);
}

TEST(Nest, SegmentsWithoutTransitOrWithoutAnAlternative) {
  NestInputs in;
  SegmentChoice none = segment(0, 0, 0);
  direct_indirect_splits(none, 1.0f);
  transit_nest(none, in);
  EXPECT_TRUE(none.PCTTRANSIT == 0);
  for (Path p : kPaths)
    for (Access a : kAccess) EXPECT_EQ(none.PCTTRAN4(p, a), 0.0f);
  SegmentChoice all = segment(0.1Q, 0.1Q, 0.1Q, 0);
  direct_indirect_splits(all, 1.0f);
  transit_nest(all, in);
  EXPECT_TRUE(all.PCTTRANSIT == 1);
  // A path that is neither direct nor given an indirect share gets nothing.
  SegmentChoice s = segment(0.3Q, 0.3Q, 0);
  s.DIRECTFLAG(Path::FGB, Access::Walk) = 0;
  s.INDIRECTTYPE(Path::FGB, Access::Walk) = 0;
  direct_indirect_splits(s, 1.0f);
  transit_nest(s, in);
  EXPECT_EQ(s.PCTTRAN4(Path::FGB, Access::Walk), 0.0f);
  EXPECT_GT(s.PCTTRAN4(Path::FGO, Access::Walk), 0.0f);
}

TEST(Nest, IncrementalCapOnlyInTheFutureScenarios) {
  NestInputs in;
  in.incremental = true;
  in.DEFAULTSHARE = 0.1f;
  in.MAXINCRGROWTH = 2.0f;
  for (int scenario : {1, 2, 3}) {
    SegmentChoice s = segment(2, 1, 1, 0.5Q);
    in.scenario = scenario;
    direct_indirect_splits(s, 1.0f);
    transit_nest(s, in);
    if (scenario == 1) {
      EXPECT_GT(static_cast<double>(s.PCTTRANSIT), 0.5);
    } else {
      EXPECT_LT(static_cast<double>(platform::quad_abs(s.PCTTRANSIT - s.INCRCAP)), 1e-25);
      EXPECT_NEAR(static_cast<double>(s.INCRCAP), 0.2, 1e-7);
    }
  }
}

TEST(Nest, GroupFactorsAdjustTheCellsAndTheRenormalisationKeepsTheTransitShare) {
  NestInputs in;
  in.group_type = 6;
  in.G1.fill(2.0f);  // both ends: the applied share doubles (bound 3.0)
  in.G2.fill(2.0f);
  SegmentChoice s = segment(0.02Q, 0.01Q, 0.03Q, 1);
  direct_indirect_splits(s, 1.0f);
  const quad before = [&] {
    SegmentChoice plain = s;
    transit_nest(plain, NestInputs{});
    return plain.PCTTRANSIT;
  }();
  transit_nest(s, in);
  EXPECT_TRUE(s.PCTTRANSIT == before);
  const float p2 = s.PCTTRAN2(Path::FGO, Access::Walk);
  EXPECT_GT(s.PCTTRAN5(Path::FGO, Access::Walk), 1.99f * p2);
  EXPECT_GT(s.ADJK(Path::FGO, Access::Walk), 1.5f);
  // The final cells follow the adjusted distribution and sum to the share.
  double sum = 0.0;
  for (Path p : kPaths)
    for (Access a : kAccess) sum += s.PCTTRAN4(p, a);
  EXPECT_NEAR(sum, static_cast<double>(s.PCTTRANSIT), 1e-6);
}

TEST(Nest, InvariantsOverGeneratedSegments) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> logu(-30.0, 3.0);
  std::uniform_int_distribution<int> coin(0, 3);
  for (int n = 0; n < 3000; ++n) {
    SegmentChoice s = segment(0, 0, 0, platform::quad_exp(quad(logu(rng))));
    for (Path p : kPaths)
      for (Access a : kAccess) {
        s.UTIL(p, a) = coin(rng) == 0 ? quad(0) : platform::quad_exp(quad(logu(rng)));
        if (p != Path::BUS) {
          s.DIRECTFLAG(p, a) = coin(rng) == 0 ? 0 : 1;
          s.INDIRECTFLAG(p, a) = 1 - s.DIRECTFLAG(p, a);
        }
      }
    NestInputs in;
    in.e = n % 2 == 0 ? 1.0f : 0.3f;
    in.NESTAADJ = {{0.5f, 0.7f, 1.0f}};
    in.APPLICATIONTYPE = n % 3 == 0 ? 1 : 0;
    in.own = 1 + n % 3;
    direct_indirect_splits(s, in.e);
    transit_nest(s, in);
    const double pt = static_cast<double>(s.PCTTRANSIT);
    ASSERT_GE(pt, 0.0);
    ASSERT_LE(pt, 1.0);
    double access_sum = 0.0, cells = 0.0;
    for (Access a : kAccess) {
      const double pa = static_cast<double>(s.PCTACCESS(a));
      ASSERT_GE(pa, 0.0);
      ASSERT_LE(pa, 1.0 + 1e-15);
      access_sum += pa;
      for (Path p : kPaths) {
        for (float v : {s.PCTTRAN2(p, a), s.PCTTRAN3(p, a), s.PCTTRAN4(p, a), s.PCTTRAN5(p, a)}) {
          ASSERT_GE(v, 0.0f);
          ASSERT_LE(v, 1.0f);
        }
        ASSERT_TRUE(std::isfinite(s.ADJK(p, a)));
        cells += s.PCTTRAN4(p, a);
      }
    }
    if (s.UTILACCESSTOTAL != 0) {
      ASSERT_NEAR(access_sum, 1.0, 1e-12) << n;
      ASSERT_NEAR(cells, pt, 1e-5) << n;
    } else {
      ASSERT_EQ(pt, 0.0);
    }
  }
}

}  // namespace
}  // namespace model_choice_test
