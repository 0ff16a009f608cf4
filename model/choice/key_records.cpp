/*
 * Stores what a transit alternative offers between two district key zones, and formats the same
 * alternative as a comma-separated line of minutes. Both routes read the measures and terms that
 * the segment's choice already holds, so those must be filled first. They share key_skim_measures
 * for the level of service and key_utility_minutes for turning a utility back into minutes, which
 * keeps table and line consistent.
 */
#include "model/choice/key_records.h"

#include "common/fortran_format.h"

namespace tarvo::model {

namespace {
quad q(double v) { return static_cast<quad>(v); }
}  // namespace

// The order is the record layout: position n - 1 becomes measure n of DISTRICTKEYSKIM and the nth
// measure column of the detail line. Access time is one measure whatever the mode, hence the sum
// of walk, knr and pnr.
std::array<float, 8> key_skim_measures(const AltMeasures& a, const AltTerms& t) {
  return {a.walk + a.knr + a.pnr,
          static_cast<float>(t.wait_term),
          static_cast<float>(t.xfer_wait_term),
          a.bus_ivtt,
          a.fg_ivtt,
          a.first_xfer + a.further_xfers,
          a.xfer_walk,
          a.egress_walk};
}

// With IVTT = -0.02, NESTT = 0.5 and Q = 0.5 the divisor is -0.08, so a UTIL whose logarithm is
// -2.4 gives 30 minutes. A zero UTIL returns early because it has no logarithm.
float key_utility_minutes(quad UTIL, float IVTT, float NESTT, float Q) {
  if (UTIL == 0) return 0.0f;
  return static_cast<float>(platform::quad_log(UTIL) / (q(IVTT) / q(NESTT) / q(Q)));
}

void write_key_records(DistrictKeyRecords& k, const KeyRecordInput& in, Path path, Access acc,
                       const SegmentChoice& s, const TransitParams& p) {
  // Only the upper end of the scenario is tested here; callers must pass at least 1, since it also
  // indexes the divisors from 0.
  if (k.empty() || in.PDIST < 1 || in.ADIST < 1 || in.scenario > k.DISTRICTKEYSKIM.hi(0)) return;
  const Scenario S{static_cast<std::int16_t>(in.scenario)};
  const Purpose P{static_cast<std::int16_t>(in.purpose)};
  const Own O{static_cast<std::int16_t>(in.own)};
  const District I{in.PDIST}, J{in.ADIST};
  const std::array<float, 8> m = key_skim_measures(s.ALT(path, acc), s.TERMS(path, acc));
  for (int n = 1; n <= 8; ++n) k.DISTRICTKEYSKIM(S, P, path, acc, I, J, n) = m[static_cast<std::size_t>(n - 1)];
  for (int leg = 1; leg <= 4; ++leg) {
    const auto l = static_cast<std::size_t>(leg - 1);
    k.DISTRICTKEYSTATON(leg, S, P, path, acc, I, J) = in.on[l];
    k.DISTRICTKEYSTATOFF(leg, S, P, path, acc, I, J) = in.off[l];
    k.DISTRICTKEYTRIP(leg, S, P, path, acc, I, J) = in.trip[l];
  }
  k.DISTRICTKEYTRIPSET(S, P, path, acc, I, J) = in.trip_set;
  const float Q = p.divisor[static_cast<std::size_t>(in.scenario - 1)][static_cast<std::size_t>(number(acc) - 1)];
  // Of the tables written here only this one is indexed by ownership. The others keep the values
  // of the last call for the same scenario, purpose, path, access and districts.
  k.DISTRICTKEYSUBMODEUTIL(S, P, path, O, acc, I, J) = key_utility_minutes(s.UTIL(path, acc), p.IVTT, p.NESTT, Q);
}

std::string utility_detail_line(const KeyRecordInput& in, Path path, Access acc, const SegmentChoice& s,
                                const TransitParams& p) {
  using common::format_f;
  using common::format_i;
  const AltMeasures& a = s.ALT(path, acc);
  const AltTerms& t = s.TERMS(path, acc);
  const quad I = q(p.IVTT);
  // Times enter with their perception weights relative to in-vehicle time, which itself counts
  // with weight 1, so the sum is in weighted minutes.
  const quad skim = q(p.ACCESSWEIGHT) * q(s.WALKFACTOR) * q(a.walk) + q(p.knr_weight) * q(a.knr) +
                    q(p.pnr_weight) * q(a.pnr) + q(p.xfer_walk_weight) * q(s.TRANSFERFACTOR) * q(a.xfer_walk) +
                    q(p.EGRESSWEIGHT) * q(s.EGRESSFACTOR) * q(a.egress_walk) + q(a.fg_ivtt) + q(a.bus_ivtt) +
                    q(t.xpen1) + q(t.xpen2) + q(t.wait_term) + q(t.xfer_wait_term);
  const quad wkcirc = q(p.xfer_walk_weight) * q(a.walk_circuity);
  const quad pnrcirc = q(p.pnr_circuity_coeff) * q(t.pnrcircuity);
  // These terms are in utility units; dividing by the in-vehicle time coefficient turns them into
  // minutes that can be added to skim. With I = -0.02, a cost of -0.1 is 5 minutes.
  const quad shortivtt = q(t.shortivttcost) / I;
  const quad density = (q(t.AdjTranDenConst) + q(t.TranDenConst)) / I;
  const quad kacc = q(t.Kacc) / I, kmode = q(t.KMode) / I, dist = q(t.distcalib) / I;
  const quad sum = skim + wkcirc + pnrcirc + shortivtt + density + kacc + kmode + dist;
  // The scenario indexes the divisors directly, so it must be from 1 up to their number of
  // scenarios.
  const float Q = p.divisor[static_cast<std::size_t>(in.scenario - 1)][static_cast<std::size_t>(number(acc) - 1)];
  const quad nest_level = sum / q(p.NESTT) / q(Q);
  const std::array<float, 8> m = key_skim_measures(a, t);
  std::string line = format_i(in.scenario, 1) + "," + format_i(in.purpose, 1) + "," + format_i(number(path), 1) + "," +
                     format_i(in.own, 1) + "," + format_i(number(acc), 1) + "," + format_i(in.PDIST, 2) + "," +
                     format_i(in.ADIST, 2);
  for (float v : m) line += "," + format_f(v, 8, 2);
  // The order of this list is the column order of the file, after seven identifiers and eight
  // measures.
  const double tail[] = {static_cast<double>(skim),       static_cast<double>(wkcirc),  static_cast<double>(pnrcirc),
                         static_cast<double>(shortivtt),  static_cast<double>(density), static_cast<double>(kacc),
                         static_cast<double>(kmode),      static_cast<double>(dist),    static_cast<double>(sum),
                         static_cast<double>(nest_level),
                         static_cast<double>(key_utility_minutes(s.UTIL(path, acc), p.IVTT, p.NESTT, Q)),
                         static_cast<double>(in.AUTODIST)};
  for (double v : tail) line += "," + format_f(v, 11, 2);
  // The layout has one more field than values: the line ends with its separator.
  return line + ",";
}

}  // namespace tarvo::model
