/*
 * Turns one computed transit alternative into report lines, so that its utility can be checked by
 * hand from the terms behind it. trace_transit_alternative reads the terms and measures left in
 * the segment choice; for park-and-ride it first has density_lines print the density and circuity
 * part, then lists the utility terms and rebuilds their sum part by part. backtrack_case_lines
 * stands apart and prints one backtracking case. The functions append to the caller's list and
 * change no model state.
 */
#include "model/choice/transit_trace.h"

#include "common/fortran_format.h"
#include "common/text.h"

namespace tarvo::model {
namespace {

using common::format_f;
using common::format_i;

std::string f(double v, int w = 12, int d = 6) { return format_f(v, w, d); }
std::string names(const TransitTraceLabels& l, const UtilitySegment& s, Path path, Access acc) {
  return common::trim(l.cityname) + " " + std::string(PURPNAME(static_cast<Purpose>(s.purpose))) + " " +
         std::string(OWNNAME(static_cast<Own>(s.own))) + " " + std::string(PATHNAME(path)) + " " +
         std::string(ACCNAME(acc)) + " ";
}

// The weighted times are worked out again here from the settings, while pnrcircuityabs and the
// figures after it are those the density step stored in d.pnr, so a reader can compare the two.
void density_lines(TraceLines& out, const TransitTraceLabels& l, const UtilityInputs& in, const UtilitySegment& s,
                   Path path, Access acc, const AltMeasures& a, const DensityDetail& d) {
  const PnrDensity& p = d.pnr;
  out.push_back(std::string(75, '-'));
  out.push_back("Debug of computations leading to TranDenConst for debug zones: " + l.pzone + " - " + l.azone +
                " iterations " + format_i(l.STEP, 3) + format_i(l.ITER, 3));
  out.push_back("  " + names(l, s, path, acc) + " Period " + format_i(s.period, 2));
  const std::string flag = " Saved This Iteration Flag=" + format_i(p.saved, 2);
  // Purpose 1 shows the capped inputs beside the final density, except in pass NITER + 1. With
  // NITER 3, passes 1 to 3 print three figures and pass 4 prints the final density alone.
  if (s.purpose == 1 && l.ITER != l.NITER + 1)
    out.push_back("Capped density, pcttransit, final density     " + format_f(p.capped_x, 10, 4) +
                  format_f(p.capped_s, 10, 4) + format_f(p.R, 10, 4) + flag);
  else
    out.push_back("Final density (read from previous iterations) " + format_f(p.R, 10, 4) + flag);

  // Circuity and backtracking.
  const ControlSettings& c = *in.c;
  const PnrCircuity& k = p.circ;
  const double ptf = c.PNRCIRCPNRTIMEFACTOR, add = c.PNRACCTIMEADD, ttf = c.PNRCIRCTRANTIMEFACTOR;
  const double atf = c.CIRCUITYAUTOTIMEFACTOR, paf = c.PNRAUTOTIMEFACT;
  const double pnr = a.pnr, ivtt = static_cast<double>(a.fg_ivtt) + a.bus_ivtt;
  // With pnr 10, add 2, ptf 1.5, k.f 1, no constant, ivtt 30 and ttf 1 this is 12 * 1.5 + 30 = 48
  // minutes. An AUTOTIME of 40 with both auto factors at 1 gives autow 40.
  const double transit = (pnr + add) * ptf * k.f + c.PNRCIRCPNRTIMECONSTANT + ivtt * ttf;
  const double autow = atf * paf * s.AUTOTIME;
  out.push_back("Computed pnrweighted time--pnrrcircuitytimefactor, rpnracc,pnraccTimeadd,total: " + f(ptf, 12, 4) +
                f(pnr, 12, 4) + f(add, 12, 4) + f((pnr + add) * ptf, 12, 4));
  out.push_back("Computed ivttweighted time--pnrrcirtrantimefactor, rfgivtt,rbsivtt,pnrcirtrantimeconstant,total: " +
                f(ttf, 12, 4) + f(a.fg_ivtt, 12, 4) + f(a.bus_ivtt, 12, 4) + f(0.0, 12, 4) + f(ivtt * ttf, 12, 4));
  out.push_back("Computed autoweighted time--pnrrcirautotimefactor, pnrautotimefact,autotime,total: " + f(atf, 12, 4) +
                f(paf, 12, 4) + f(s.AUTOTIME, 12, 4) + f(autow, 12, 4));
  out.push_back("Computed pnrcircuityabs: " + f(k.pnrcircuityabs, 12, 4));
  out.push_back("   Calculated as pnrcircpnrtimefactor * pnrfutureyearfactor* pnracctime + pnrcirtrantimefactor*ivtt = "
                "transit: (" + f(ptf, 12, 4) + "*" + f(k.f, 12, 4) + "*" + f(pnr + add, 12, 4) + ")+(" + f(ttf, 12, 4) +
                "*" + f(ivtt, 12, 4) + ")=" + f(transit, 12, 4));
  out.push_back("    Minus pnrcircautotimefactor * pnrautotimefact*autotime = auto: (" + f(atf, 12, 4) + "*" +
                f(paf, 12, 4) + "*" + f(s.AUTOTIME, 12, 4) + ")=" + f(autow, 12, 4));
  out.push_back("    Subject to constraint being 0 or positive");
  out.push_back("Computed pnrcircuitypct (=pnrcircuityabs/weighted autotime): " + f(k.pnrcircuitypct, 13, 6));
  out.push_back("Computed pnrcircuity (weighted average of prncircuity abs and pnrcircuitypct <all pct>): " +
                f(k.pnrcircuity, 13, 6));
  // before_factor was recorded before M scaled the density constant; the caller prints the scaled
  // value right after these lines, so the two bracket the adjustment.
  out.push_back("transit density before adjustment for circuity or backtracking" + f(d.before_factor, 13, 6));
  out.push_back(" combined circuity/long time adjustment  (0 means no discount)" + f(k.HOLDPNRADJ, 13, 6));
  out.push_back("   comprised of the smaller of: ");
  // This span is a divisor: when the two settings are equal, the ratio is printed as 0 instead of
  // dividing by zero.
  const double cm = c.CIRCUITYMINIMUM - c.CIRCUITYTHRESHOLD;
  out.push_back("   rcircuityshr/(pnrcircuitymin-pnrcircuitythreshold)" + f(cm != 0.0 ? k.rcircuityshr / cm : 0.0, 13, 6));
  // 0.3 is the minimum 0.3 less the threshold 0.0, both printed again in the utility block. A
  // share of 0.15 gives 0.5.
  out.push_back("   rlongtimeshr/(pnrlongtimemin-pnrlongtimethreshold)" + f(k.rlongtimeshr / 0.3, 13, 6));
  out.push_back(" combined circuity/long time adjustment is multiplied by the original trandenconst to get the applied "
                "trandenconst");
  out.push_back(" BackTrackFactor  (0 means no discount)" + f(k.B, 13, 6));
}

}  // namespace

// Needs seg and d as transit_path_value left them for this same path and access. The pnr part of d
// is filled for park-and-ride alone, so each use of it sits behind a PNR test.
void trace_transit_alternative(TraceLines& out, const TransitTraceLabels& l, const UtilityInputs& in,
                               const UtilitySegment& s, const SegmentChoice& seg, Path path, Access acc,
                               const DensityDetail& d) {
  const TransitParams& p = *in.p;
  const AltTerms& t = seg.TERMS(path, acc);
  const AltMeasures& a = seg.ALT(path, acc);
  // The density constant is computed even for a path that does not exist, so its lines come before
  // the existence test.
  if (acc == Access::PNR) {
    density_lines(out, l, in, s, path, acc, a, d);
    out.push_back("transit density after adjustment for circuity or backtracking" + f(t.TranDenConst, 13, 6));
  }
  // A path the skim does not have gets no utility, so no utility block.
  if (!t.exists) return;
  // Weights are multiplied by the in-vehicle-time coefficient, so the product of a row is its
  // share of the utility. IVTT -0.025, ACCESSWEIGHT 1.5, WALKFACTOR 1 and 10 minutes of walk give
  // -0.0375 * 1 * 10 = -0.375.
  const double I = p.IVTT;
  out.push_back("debug transit utility computation Period " + format_i(s.period, 2) + " " + names(l, s, path, acc));
  out.push_back("iterations/icaldistconst   " + format_i(l.ITER, 10) + format_i(l.STEP, 10));
  auto term = [&](const char* label, double coeff, double factor, double value) {
    out.push_back(common::pad(label, 18) + f(coeff) + f(factor) + f(value));
  };
  const float xw = p.xfer_walk_weight;
  term(" walk", I * p.ACCESSWEIGHT, seg.WALKFACTOR, a.walk);
  term(" knr", I * p.knr_weight, 1.0, a.knr);
  term(" pnr", I * p.pnr_weight, 1.0, a.pnr);
  term(" xfer", I * xw, seg.TRANSFERFACTOR, a.xfer_walk);
  term(" egr walk", I * p.EGRESSWEIGHT, seg.EGRESSFACTOR, a.egress_walk);
  // The wait terms already contain their segment weights, and xpen1 and xpen2 their multipliers,
  // so these rows carry the bare coefficient and a factor of 1.
  term(" wait", I, 1.0, t.wait_term);
  term(" wait x", I, 1.0, t.xfer_wait_term);
  term(" fgivtt", I, 1.0, a.fg_ivtt);
  term(" bsivtt", I, 1.0, a.bus_ivtt);
  term(" fare", I * p.fare_weight, 1.0, a.fare);
  term(" xpen1", I, 1.0, t.xpen1);
  term(" xpen2", I, 1.0, t.xpen2);
  term(" wlk circuity", I * xw, 1.0, a.walk_circuity);
  term(" pnr circuity", I * p.pnr_circuity_coeff, 1.0, t.pnrcircuity);
  term(" pnr shortfact", 1.0, 1.0, t.shortivttcost);
  const float nestaadj = p.NESTAADJ[static_cast<std::size_t>(s.scenario - 1)][static_cast<std::size_t>(number(acc) - 1)];
  out.push_back(" Transit Density  " + f(seg.RDENSITY) + f(t.TranDenConst) + f(p.NESTT) + f(nestaadj));
  if (acc == Access::PNR && s.purpose == 1) {
    const PnrDensity& pd = d.pnr;
    out.push_back("   - rdensityshr (thresh,min) " + format_f(pd.s, 10, 6) + format_f(1.5e-8, 10, 6) + format_f(5e-9, 10, 6));
    out.push_back("   - rlongtimeshr (min,thres) " + format_f(pd.circ.rlongtimeshr, 10, 6) + format_f(0.3, 10, 6) +
                  format_f(0.0, 10, 6));
    out.push_back("   - rcircuityshr (min,thres) " + format_f(pd.circ.rcircuityshr, 10, 6) +
                  format_f(in.c->CIRCUITYMINIMUM, 10, 6) + format_f(in.c->CIRCUITYTHRESHOLD, 10, 6));
    out.push_back("   - rdensity                 " + format_f(seg.RDENSITY, 20, 6));
    out.push_back("   - density2 (from above   " + format_f(pd.R, 10, 0));
    out.push_back("   - trntrips before adj=  " + format_f(pd.cell1, 10, 0) + format_f(pd.cell2, 10, 0));
    // The purpose is 1 here, inside the 1..3 range of this table; purpose 4 would fall outside it.
    out.push_back("   - adj factor=           " +
                  format_f(in.tables->TARGETFACTORFORDENSITY(static_cast<Purpose>(s.purpose)), 10, 5));
    out.push_back("   - trntrips after adj=   " + format_f(pd.T, 10, 0));
    out.push_back("   - tottrips =            " + format_f(pd.N, 10, 0));
  }
  out.push_back(" PNR User Adjustment" + f(t.AdjTranDenConst));
  out.push_back("   - density=              " + format_f(seg.RDENSITY, 10, 0));
  out.push_back(" Kacc             " + f(t.Kacc));
  const std::size_t o = static_cast<std::size_t>(s.own - 1);
  out.push_back(" pcttargetfactor  " + f(p.PCTTARGETFACTOR[o]));
  out.push_back(" pcttargetbase    " + f(p.PCTTARGETBASE[o]));
  out.push_back(" pcttargetsave    " + f(s.pcttargetsave));
  // Held within 0..1: base 1.0, factor 2.0 and a saved share of 0.3 give 0.4, while a share of 0.6
  // gives 0 and not -0.2.
  out.push_back(" Amount of KMode to keep" +
                f(std::min(1.0, std::max(0.0, static_cast<double>(p.PCTTARGETBASE[o]) -
                                                  static_cast<double>(s.pcttargetsave) * p.PCTTARGETFACTOR[o]))));
  out.push_back(" KMode            " + f(t.KMode));
  out.push_back(" District Calibration" + f(t.distcalib));
  out.push_back(" Exponentiated Utility" + format_f(static_cast<double>(seg.UTIL(path, acc)), 20, 10));
  // The running parts of the utility, in its own order.
  using Q = quad;
  const Q den = Q(t.TranDenConst) - Q(t.cap_excess);
  // Repeats the weighted minutes T of transit_path_value. A term added or reweighted there must
  // change here too, or the printed parts no longer lead to the printed utility.
  Q T = Q(p.ACCESSWEIGHT) * Q(seg.WALKFACTOR) * Q(a.walk) + Q(p.knr_weight) * Q(a.knr) + Q(p.pnr_weight) * Q(a.pnr) +
        Q(xw) * Q(seg.TRANSFERFACTOR) * Q(a.xfer_walk) + Q(p.EGRESSWEIGHT) * Q(seg.EGRESSFACTOR) * Q(a.egress_walk) +
        Q(a.fg_ivtt) + Q(p.fare_weight) * Q(a.fare) + Q(a.bus_ivtt) + Q(xw) * Q(a.walk_circuity) +
        Q(p.pnr_circuity_coeff) * Q(t.pnrcircuity) + Q(t.xpen1) + Q(t.xpen2) + Q(t.wait_term) + Q(t.xfer_wait_term);
  // IVTT turns minutes into utility units: 40 weighted minutes at -0.025 give -1. The terms added
  // after it are in utility units already.
  const Q u1 = Q(p.IVTT) * T;
  const Q u2a = u1 + Q(t.shortivttcost), u2b = u2a + den, u2 = u2b + Q(t.AdjTranDenConst);
  const Q u4a = u2 + Q(t.Kacc), u4b = u4a + Q(t.KMode), u4 = u4b + Q(t.distcalib);
  const std::size_t si = static_cast<std::size_t>(s.scenario - 1), ai = static_cast<std::size_t>(number(acc) - 1);
  // Part 5 divides by nestaadj and is for information; part 6 uses the divisor of the path utility
  // instead, and its exponential is UTIL. With u4 -1.4, NESTT 0.7 and divisor 0.5, part 6 is -4.
  const Q u5a = u4 / Q(p.NESTT), u5b = u5a / Q(nestaadj);
  // The lower bound of 0.05 affects one information line; the discount has no part in u6.
  const float disc = std::max(p.KFGDISCOUNTOTHER[si], 0.05f);
  const Q u6 = u4 / Q(p.NESTT) / Q(p.divisor[si][ai]);
  out.push_back(" Utility part 1   " + f(static_cast<double>(u1)));
  out.push_back(" Utility part 2   " + f(static_cast<double>(u2)));
  out.push_back("    part 1 +shortivttcost:" + f(static_cast<double>(u2a)));
  out.push_back("            +TranDenConst:" + f(static_cast<double>(u2b)));
  out.push_back("         +AdjTranDenConst:" + f(static_cast<double>(u2)));
  // No term joins between parts 2 and 3, so u2 appears again; the two district factors below enter
  // none of the sums.
  out.push_back(" Utility part 3   " + f(static_cast<double>(u2)));
  out.push_back("    info-DistGFactorP" + f(l.distP));
  out.push_back("    info-DistGFactorP" + f(l.distA));
  out.push_back(" Utility part 4   " + f(static_cast<double>(u4)));
  out.push_back("      part 3 +Kacc:" + f(static_cast<double>(u4a)));
  out.push_back("            +Kmode:" + f(static_cast<double>(u4b)));
  out.push_back("     +distconstant:" + f(static_cast<double>(u4)));
  // These are the constants as stored in the segment, before the PNR limits and the floor, so
  // their sum can differ from distcalib.
  out.push_back(" info distconstP  :" + f(seg.distconstP));
  out.push_back(" info distconstA  :" + f(seg.distconstA));
  out.push_back(" Utility part 5   " + f(static_cast<double>(u5b)));
  out.push_back("    part 4 / nestT:" + f(static_cast<double>(u5a)));
  out.push_back("        / nestAadj:" + f(static_cast<double>(u5b)));
  out.push_back("        * discount:" + f(static_cast<double>(u5b * Q(disc))) + f(disc));
  out.push_back(" Utility part 6   " + f(static_cast<double>(u6)));
}

// Prints n as given; counting and limiting the cases is left to the caller.
void backtrack_case_lines(TraceLines& out, int n, const TransitTraceLabels& l, const UtilitySegment& s,
                          const UtilityInputs& in, const AltMeasures& alt, const PnrCircuity& c, Path path,
                          Access acc) {
  // Coordinates and lot come straight from in.pnr. pnr_input sets scenario, purpose and path in a
  // copy, so those are printed from s and the arguments.
  const PnrDensityInput& p = in.pnr;
  auto g = [](double v) { return format_f(v, 13, 6); };
  out.push_back("  ");
  out.push_back("backtrack case (scenario/city/purpose/path/access)" + format_i(n, 3) + format_i(s.scenario, 3) +
                format_i(s.purpose, 3) + format_i(number(path), 3) + format_i(number(acc), 3));
  out.push_back("                  production " + l.pzone + g(p.PLON) + g(p.PLAT));
  out.push_back("                     PNR lot " + format_i(p.lot_stop, 10) + g(p.LLON) + g(p.LLAT));
  out.push_back("                  attraction " + l.azone + g(p.ALON) + g(p.ALAT));
  out.push_back("    PNR2Attr Slope/intercept " + std::string(13, ' ') + g(c.m1) + g(c.b1));
  out.push_back("  Prod Chord Slope/intercept " + std::string(13, ' ') + g(c.m2) + g(c.b2));
  out.push_back("            intercept coords " + std::string(13, ' ') + g(c.X) + g(c.Y));
  out.push_back("                PNR/IV times " + format_f(alt.pnr, 10, 2) + format_f(alt.fg_ivtt + alt.bus_ivtt, 10, 2));
  out.push_back("                Forward Dist " + format_f(c.forward, 10, 2));
  out.push_back("               Sideways Dist " + format_f(c.sideways, 10, 2));
  out.push_back("           BacktrackFactor " + format_f(c.B, 10, 2));
}

}  // namespace tarvo::model
