/*
 * Turns a segment's path utilities into transit shares in two calls that share the SegmentChoice.
 * direct_indirect_splits must run first: it clears the nest values, groups the paths of each
 * access mode and leaves the group sums and splits that transit_nest reads. transit_nest then
 * works upward from path to access mode to transit against the non-transit exponential, and back
 * down to one share per path and access cell. Calibration factors adjust those cells, and in model
 * application the adjusted cells reset the path and access mix. The trace arguments only add text
 * and change no result.
 */
#include "model/choice/transit_nest.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/choice/quad_memo.h"

namespace tarvo::model {
namespace {

using platform::quad;
using platform::quad_add;
using platform::quad_div;
using platform::quad_is_zero;
using platform::quad_mul;
using platform::quad_positive;
using platform::quad_sub;
using platform::to_float;
using platform::to_quad;

constexpr Path kPaths[] = {Path::FGO, Path::FGB, Path::BUS};
constexpr Access kAccess[] = {Access::Walk, Access::KNR, Access::PNR};

std::string label(std::string_view s) { return common::pad(std::string(s), 20); }
std::string F(quad v, int w, int d) { return common::format_f(static_cast<double>(v), w, d); }

// Calibration factor bounds by station-group calibration type: for the
// adjusted share and the applied share, the district and the group factors.
struct Bounds {
  // The dist pair limits both the production and the attraction factor, the grp pair both
  // station-group factors. Equal limits of 1 switch a kind of factor off, whatever value the
  // caller supplies.
  float dist_hi, dist_lo, grp_hi, grp_lo;
};
// Types 6 and 9 let only the group factors act, types 7 and 8 only the district factors, and other
// types neither. The applied limits are never wider than the adjusted ones, so PCTTRAN3 can move
// less than PCTTRAN5 for the same factors.
void bounds(int type, Bounds& adj, Bounds& applied) {
  switch (type) {
    case 6:
    case 9: adj = {1.0f, 1.0f, 1000.0f, 0.0001f}; applied = {1.0f, 1.0f, 3.0f, 0.01f}; return;
    case 7: adj = {2.0f, 0.5f, 1.0f, 1.0f}; applied = {1.4f, 0.6f, 1.0f, 1.0f}; return;
    case 8: adj = {5.0f, 0.2f, 1.0f, 1.0f}; applied = {2.0f, 0.2f, 1.0f, 1.0f}; return;
    default: adj = applied = {1.0f, 1.0f, 1.0f, 1.0f}; return;
  }
}
// The argument order matters: a NaN fails the comparison inside std::min and yields hi, so the
// result is always a usable bound. Step 7 relies on this when it compares factor arrays for
// equality.
float clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

// A factor of 1 lies inside the limits of every calibration type, so a caller that sets no factors
// gets its cell shares back unadjusted from step 7.
NestInputs::NestInputs() {
  distP.fill(1.0f);
  distA.fill(1.0f);
  G1.fill(1.0f);
  G2.fill(1.0f);
}

float PCTCAP(int own) { return own == 1 ? 0.99f : 0.9f; }

// A path with both flags set counts in both groups, and one with neither stays at zero. The direct
// group sums utilities already raised to e, while the indirect group sums raw utilities because
// transit_nest raises their total instead. Pass the same e here and in NestInputs, or the two
// groups are combined on different scales.
void direct_indirect_splits(SegmentChoice& seg, float e, TraceLines* trace, std::string_view purpose_label) {
  seg.ADJK.fill(1.0f);
  seg.UTILACCESS.fill(0);
  seg.DIRECTUTIL.fill(0);
  seg.SUMDIRECTUTIL.fill(0);
  seg.DIRECTSPLIT.fill(0);
  seg.INDIRECTUTIL.fill(0);
  seg.SUMINDIRECTUTIL.fill(0);
  seg.INDIRECTSPLIT.fill(0);
  seg.RAWPCTPATH.fill(0);
  seg.UTILACCESSPATHS.fill(0);
  const quad qe = to_quad(e);
  // Being static and thread_local, the memo outlives the call and each thread fills its own, so no
  // lock is needed here.
  static thread_local QuadMemo memo_direct;
  for (Access a : kAccess)
    for (Path p : kPaths) {
      const quad u = seg.UTIL(p, a);
      if (seg.DIRECTFLAG(p, a) == 1) {
        // 0 raised to e > 0 is 0, and x to the power 1 is x: no power needed.
        seg.DIRECTUTIL(p, a) = quad_is_zero(u) || e == 1.0f ? u : memo_direct(u, qe, platform::quad_pow);
        seg.SUMDIRECTUTIL(a) = quad_add(seg.SUMDIRECTUTIL(a), seg.DIRECTUTIL(p, a));
      }
      if (seg.INDIRECTFLAG(p, a) == 1) {
        seg.INDIRECTUTIL(p, a) = u;
        seg.SUMINDIRECTUTIL(a) = quad_add(seg.SUMINDIRECTUTIL(a), u);
      }
    }
  for (Access a : kAccess)
    for (Path p : kPaths) {
      // An empty group has a zero sum and keeps the zero splits set above, which avoids a division
      // by zero. Otherwise the splits of a group add to 1: direct utilities of 3 and 1 give 0.75
      // and 0.25.
      if (!quad_is_zero(seg.SUMDIRECTUTIL(a)))
        seg.DIRECTSPLIT(p, a) = quad_div(seg.DIRECTUTIL(p, a), seg.SUMDIRECTUTIL(a));
      if (!quad_is_zero(seg.SUMINDIRECTUTIL(a)))
        seg.INDIRECTSPLIT(p, a) = quad_div(seg.INDIRECTUTIL(p, a), seg.SUMINDIRECTUTIL(a));
    }

  if (!trace) return;
  const char* note = "      Note: Indirect Utility is set for FG when some time is on partial FG routes";
  for (Path p : kPaths)
    for (Access a : kAccess) {
      trace->push_back("---------------------------------------");
      trace->push_back(" - - - - - - - - - - - - - - - - - - - " + label(purpose_label) + " " + label(PATHNAME(p)) + " " +
                       label(ACCNAME(a)));
      const std::string pa = label(PATHNAME(p)) + " " + label(ACCNAME(a)) + " ";
      trace->push_back(" initial pass  ipath/iacc  util() " + pa + F(seg.UTIL(p, a), 20, 10));
      trace->push_back(" initial pass  ipath/iacc  DirectUtil() " + pa + F(seg.DIRECTUTIL(p, a), 20, 10));
      trace->push_back(" initial pass  ipath/iacc  IndirectUtil() " + pa + F(seg.INDIRECTUTIL(p, a), 20, 10));
      trace->push_back(note);
    }
  for (Access a : kAccess) {
    trace->push_back(" initial pass  iacc  SumDirectUtil() " + label(ACCNAME(a)) + " " + F(seg.SUMDIRECTUTIL(a), 20, 10));
    trace->push_back(" initial pass  iacc  SubIndirectUtil() " + label(ACCNAME(a)) + " " +
                     F(seg.SUMINDIRECTUTIL(a), 20, 10));
    trace->push_back(note);
  }
  for (Path p : kPaths)
    for (Access a : kAccess) {
      const std::string pa = label(PATHNAME(p)) + " " + label(ACCNAME(a)) + " ";
      trace->push_back(" initial pass  ipath/iacc  DirectSplit " + pa + F(seg.DIRECTSPLIT(p, a), 20, 10));
      trace->push_back(" initial pass  ipath/iacc  IndirectSplit " + pa + F(seg.INDIRECTSPLIT(p, a), 20, 10));
    }
}

// Reads DIRECTUTIL, SUMINDIRECTUTIL, INDIRECTSPLIT and both utilities' flags as
// direct_indirect_splits left them, plus EXPNONTRANSIT, EXPAUTO and EXPAUTOWALK, which must
// already be set. ADJK is not reset here: a cell that step 7 skips keeps the 1 written by
// direct_indirect_splits, so run that again before reusing a segment.
bool transit_nest(SegmentChoice& seg, const NestInputs& in, TraceLines* trace) {
  const quad qe = to_quad(in.e);
  static thread_local QuadMemo memo_indirect, memo_access, memo_transit;
  auto pa = [](Path p, Access a) { return label(PATHNAME(p)) + " " + label(ACCNAME(a)) + " "; };

  // 1. Indirect utilities: the bus-only path carries its access mode's
  // indirect composite.
  for (Path p : kPaths)
    for (Access a : kAccess) {
      const quad s = seg.SUMINDIRECTUTIL(a);
      // Overwrites the per-path indirect utilities, whose shares survive only in INDIRECTSPLIT.
      // The power is taken of the sum: indirect utilities of 1 and 3 with e = 0.5 give a composite
      // of 2, not 1 + 1.73.
      seg.INDIRECTUTIL(p, a) =
          seg.INDIRECTTYPE(p, a) == 1 ? (quad_is_zero(s) || in.e == 1.0f ? s : memo_indirect(s, qe, platform::quad_pow))
                                      : quad(0);
      if (trace)
        trace->push_back(" initial pass  ipath/iacc  Updated Indirectutil " + pa(p, a) + F(seg.INDIRECTUTIL(p, a), 20, 10));
    }
  // 2. Path composites; 3. access composites.
  for (Path p : kPaths)
    for (Access a : kAccess) {
      seg.UTILACCESSPATHS(p, a) = quad_add(seg.DIRECTUTIL(p, a), seg.INDIRECTUTIL(p, a));
      if (trace)
        trace->push_back(" initial pass  ipath/iacc  UtillAccessPaths " + pa(p, a) + F(seg.UTILACCESSPATHS(p, a), 20, 10));
    }
  seg.UTILACCESS.fill(0);
  for (Path p : kPaths)
    for (Access a : kAccess) seg.UTILACCESS(a) = quad_add(seg.UTILACCESS(a), seg.UTILACCESSPATHS(p, a));
  seg.PCTPATH.fill(0);
  seg.RAWPCTPATH.fill(0);

  // 4. Path shares within each access mode, then the access nest.
  for (int ai = 0; ai < 3; ++ai) {
    const Access a = kAccess[ai];
    // An access mode without any utility is skipped, which keeps zero out of the division and the
    // logarithm. Its path shares and its UTILACCESS stay 0, so it gets no access share in step 5.
    if (quad_is_zero(seg.UTILACCESS(a))) continue;
    for (Path p : kPaths) seg.RAWPCTPATH(p, a) = quad_div(seg.UTILACCESSPATHS(p, a), seg.UTILACCESS(a));
    // A second loop is needed because each path uses the raw share of BUS, which the first loop
    // computes last. That share holds the indirect composite and is handed out by INDIRECTSPLIT.
    // With raw shares 0.4, 0.1 and 0.5, direct flags 1, 1 and 0, and indirect splits 0.2, 0 and
    // 0.8, the paths get 0.5, 0.1 and 0.4, which still add to 1.
    for (Path p : kPaths)
      seg.PCTPATH(p, a) = quad_add(quad_mul(seg.RAWPCTPATH(p, a), quad(seg.DIRECTFLAG(p, a))),
                                   quad_mul(seg.INDIRECTSPLIT(p, a), seg.RAWPCTPATH(Path::BUS, a)));
    if (trace)
      for (Path p : kPaths) {
        trace->push_back(" initial pass  ipath/iacc  DirectFlag    " + pa(p, a) + common::format_i(seg.DIRECTFLAG(p, a), 5));
        trace->push_back(" initial pass  ipath/iacc  IndirectSplit " + pa(p, a) + F(seg.INDIRECTSPLIT(p, a), 20, 10));
        trace->push_back(" initial pass  ipath/iacc  RawPctPath " + pa(p, a) + F(seg.RAWPCTPATH(p, a), 20, 10));
        trace->push_back(" initial pass  ipath/iacc  PctPath    " + pa(p, a) + F(seg.PCTPATH(p, a), 20, 10));
      }
    // Raises the composite to the access coefficient as exp(n log u), in place, so from here
    // UTILACCESS is on the scale of the access nest. The path shares above had to be taken from
    // the unraised value. The index ai ties NESTAADJ to the order of kAccess: walk, KNR, PNR.
    seg.UTILACCESS(a) = memo_access(seg.UTILACCESS(a), to_quad(in.NESTAADJ[static_cast<std::size_t>(ai)]),
                                    [](quad u, quad n) { return platform::quad_exp(quad_mul(n, platform::quad_log(u))); });
    if (trace) trace->push_back(" initial pass  iacc  UtilAccess(iacc) " + label(ACCNAME(a)) + F(seg.UTILACCESS(a), 20, 10));
  }

  // 5. Access shares.
  seg.PCTACCESS.fill(0);
  seg.UTILACCESSTOTAL =
      quad_add(quad_add(seg.UTILACCESS(Access::Walk), seg.UTILACCESS(Access::KNR)), seg.UTILACCESS(Access::PNR));
  if (!quad_is_zero(seg.UTILACCESSTOTAL))
    for (Access a : kAccess) seg.PCTACCESS(a) = quad_div(seg.UTILACCESS(a), seg.UTILACCESSTOTAL);

  // 6. Transit share, with the incremental cap of the future scenarios.
  const quad c = to_quad(in.NESTT);
  const quad ent = seg.EXPNONTRANSIT;
  seg.EXPTRANSIT = 0;
  seg.INCRCAP = 0;
  // The two extremes are settled before any logarithm or division: no transit utility means a
  // share of 0, even when the non-transit exponential is zero too, and transit without a
  // non-transit alternative takes everything. EXPTRANSIT stays 0 in both cases.
  if (quad_is_zero(seg.UTILACCESSTOTAL)) {
    seg.PCTTRANSIT = 0;
  } else if (quad_is_zero(ent)) {
    seg.PCTTRANSIT = 1;
  } else {
    seg.EXPTRANSIT = memo_transit(seg.UTILACCESSTOTAL, c,
                                  [](quad t, quad n) { return platform::quad_exp(quad_mul(n, platform::quad_log(t))); });
    // With a non-transit exponential of 3 and a transit exponential of 1 the share is 1 - 3/4 =
    // 0.25.
    seg.PCTTRANSIT = quad_sub(quad(1), quad_div(ent, quad_add(ent, seg.EXPTRANSIT)));
    if (in.incremental && (in.scenario == 2 || in.scenario == 3) && in.MAXINCRGROWTH > 0.0f) {
      // The cap is a multiple of the default share, so 0.2 with a growth limit of 1.5 allows 0.3.
      // The ceiling of 0.9 keeps 1 - INCRCAP well above zero in the division below.
      seg.INCRCAP = std::min(static_cast<double>(in.DEFAULTSHARE) * static_cast<double>(in.MAXINCRGROWTH), 0.9);
      if (seg.PCTTRANSIT > seg.INCRCAP) {
        // Solves the share formula backwards so that the stored utilities agree with the capped
        // share. For a non-transit exponential of 7 and a cap of 0.3, the transit exponential must
        // be 7/0.7 - 7 = 3, since 3/10 = 0.3; the power 1/c then gives the access total that
        // produces it.
        seg.UTILACCESSTOTAL = platform::quad_exp(platform::quad_log(ent / (1 - seg.INCRCAP) - ent) / c);
        seg.EXPTRANSIT = platform::quad_exp(c * platform::quad_log(seg.UTILACCESSTOTAL));
        seg.PCTTRANSIT = 1 - ent / (ent + seg.EXPTRANSIT);
      }
    }
  }

  // 7. Cell shares with the calibration factors.
  seg.PCTTRAN2.fill(0.0f);
  seg.PCTTRAN3.fill(0.0f);
  seg.PCTTRAN5.fill(0.0f);
  Bounds adj{}, applied{};
  bounds(in.group_type, adj, applied);
  const float cap = PCTCAP(in.own);
  if (quad_positive(seg.UTILACCESSTOTAL))
    for (Access a : kAccess) {
      // The transit share times the access share, the same for each path.
      const quad ta = quad_mul(seg.PCTTRANSIT, seg.PCTACCESS(a));
      for (Path p : kPaths) {
        const float p2 = to_float(quad_mul(ta, seg.PCTPATH(p, a)));
        seg.PCTTRAN2(p, a) = p2;
        // A +0 share stays +0 in both products: their factors are clamped
        // to positive bounds.
        if (std::bit_cast<std::uint32_t>(p2) == 0) continue;
        const float P = in.distP(p, a), A = in.distA(p, a), g1 = in.G1(p, a), g2 = in.G2(p, a);
        const std::array<float, 4> f5 = {clamp(P, adj.dist_lo, adj.dist_hi), clamp(A, adj.dist_lo, adj.dist_hi),
                                         clamp(g1, adj.grp_lo, adj.grp_hi), clamp(g2, adj.grp_lo, adj.grp_hi)};
        const std::array<float, 4> f3 = {
            clamp(P, applied.dist_lo, applied.dist_hi), clamp(A, applied.dist_lo, applied.dist_hi),
            clamp(g1, applied.grp_lo, applied.grp_hi), clamp(g2, applied.grp_lo, applied.grp_hi)};
        // Half the share times the sum of the group factors applies their average, while the two
        // district factors multiply. For type 7 with a share of 0.2, district factors 3 and 0.4
        // and group factors held at 1, the adjusted limits give 0.2 x 2 x 0.5 = 0.2 and the
        // applied limits 0.2 x 1.4 x 0.6 = 0.168.
        const auto product = [p2](const std::array<float, 4>& f) {
          return quad_mul(quad_mul(quad_mul(quad_mul(to_quad(p2), to_quad(0.5f)), to_quad(f[0])), to_quad(f[1])),
                          quad_add(to_quad(f[2]), to_quad(f[3])));
        };
        const quad x5 = product(f5);
        seg.PCTTRAN5(p, a) = to_float(x5);
        // Equal factors give the same product (no factor is a zero or NaN).
        float p3 = to_float(f3 == f5 ? x5 : product(f3));
        // The cap stops the factors from lifting a cell too high, but it never cuts a share that
        // was above the cap before calibration: with a cap of 0.9, a cell at 0.92 can stay at
        // 0.92.
        const float top = std::max(cap, p2);
        if (p3 > top) p3 = top;
        // ADJK is taken from p3 before step 8 rescales PCTTRAN3. It is the odds of the adjusted
        // share over the odds of the original: shares of 0.2 and 0.168 give (0.8 x 0.168) / (0.2 x
        // 0.832), about 0.81.
        seg.PCTTRAN3(p, a) = p3;
        // The odds ratio needs both shares strictly inside (0, 1).
        if (p2 > 0.0f && p2 < 1.0f && p3 < 1.0f)
          seg.ADJK(p, a) = to_float(quad_div(quad_mul(quad_sub(quad(1), to_quad(p2)), to_quad(p3)),
                                             quad_mul(to_quad(p2), quad_sub(quad(1), to_quad(p3)))));
      }
    }

  // 8. Renormalisation of the adjusted shares (model application only).
  if (in.APPLICATIONTYPE == 0) {
    // The adjusted cells and the untouched non-transit share need not add to 1, so the cells are
    // divided by their joint total. With a transit share of 0.3 and cells adjusted to a sum of
    // 0.5, S is 1.2 and the cells come to about 0.417.
    quad S = quad_sub(quad(1), seg.PCTTRANSIT);
    for (Path p : kPaths)
      for (Access a : kAccess) S = quad_add(S, to_quad(seg.PCTTRAN3(p, a)));
    if (quad_positive(S))
      for (Path p : kPaths)
        for (Access a : kAccess) seg.PCTTRAN3(p, a) = to_float(quad_div(to_quad(seg.PCTTRAN3(p, a)), S));
    quad T2 = 0, T3 = 0;
    seg.SUMPCTACC3.fill(0);
    for (Path p : kPaths)
      for (Access a : kAccess) {
        T2 = quad_add(T2, to_quad(seg.PCTTRAN2(p, a)));
        seg.SUMPCTACC3(a) = quad_add(seg.SUMPCTACC3(a), to_quad(seg.PCTTRAN3(p, a)));
      }
    for (Access a : kAccess) T3 = quad_add(T3, seg.SUMPCTACC3(a));
    // Every access mode takes its share of the adjusted cells, so the access
    // shares still sum to 1 when a mode's cells are too small for 32 bits.
    for (Access a : kAccess) {
      // A mode whose adjusted cells are all zero keeps its path shares from step 4, but its access
      // share becomes 0 as long as another mode has a positive sum.
      if (quad_positive(seg.SUMPCTACC3(a)))
        for (Path p : kPaths) seg.PCTPATH(p, a) = quad_div(to_quad(seg.PCTTRAN3(p, a)), seg.SUMPCTACC3(a));
      if (quad_positive(T3)) seg.PCTACCESS(a) = quad_div(seg.SUMPCTACC3(a), T3);
    }
    // Multiplies the access total by the change in transit odds between the original sum T2 and
    // the rescaled sum T3. For 0.3 and 0.417 that is about 1.67. The tests keep both denominators
    // above zero; T3 reaches 1 when there is no non-transit share.
    if (quad_positive(T2) && T3 < 1)
      seg.UTILACCESSTOTAL = quad_div(quad_mul(quad_mul(seg.UTILACCESSTOTAL, T3), quad_sub(quad(1), T2)),
                                     quad_mul(T2, quad_sub(quad(1), T3)));
    // The transit share keeps its value: the same non-transit and transit
    // exponentials as above give the same share.
  }

  // 9. Non-transit check; 10. final cell shares.
  const bool auto_error = !quad_is_zero(seg.EXPAUTOWALK) && quad_div(seg.EXPAUTO, seg.EXPAUTOWALK) > 1;
  seg.PCTTRAN4.fill(0.0f);
  if (quad_positive(seg.UTILACCESSTOTAL))
    for (Access a : kAccess) {
      // Combines the transit share of step 6 with the access and path mix that step 8 may have
      // replaced, so calibration shifts PCTTRAN4 between cells without changing the transit total
      // they are built from.
      const quad ta = quad_mul(seg.PCTTRANSIT, seg.PCTACCESS(a));
      for (Path p : kPaths) seg.PCTTRAN4(p, a) = to_float(quad_mul(ta, seg.PCTPATH(p, a)));
    }
  // The check has no effect on the shares, which are complete either way. A zero EXPAUTOWALK
  // counts as no error because the ratio is not formed.
  return auto_error;
}

// Prints a ratio of 0 when EXPAUTOWALK is zero, matching the guard in transit_nest.
std::string nest_auto_check_line(const SegmentChoice& seg) {
  const quad r = seg.EXPAUTOWALK != 0 ? seg.EXPAUTO / seg.EXPAUTOWALK : quad(0);
  return " auto ms error ratio/ transit util exists" + F(seg.EXPAUTO, 20, 6) + F(seg.EXPAUTOWALK, 20, 6) + F(r, 20, 6);
}

// The number printed is the transit share of the whole segment; path, access and period only label
// the line.
std::string nest_share_line(const SegmentChoice& seg, int purpose, int own, Path path, Access acc, int period) {
  return "PctTran  for  " + label(PURPNAME(static_cast<Purpose>(purpose))) + " " +
         label(OWNNAME(static_cast<Own>(own))) + " " + label(PATHNAME(path)) + " " + label(ACCNAME(acc)) + " " +
         common::format_i(period, 3) + F(seg.PCTTRANSIT, 10, 6);
}

}  // namespace tarvo::model
