/*
 * Turns pairs of no-build and build trip records into the sums behind the benefit tables.
 * read_zone_equivalence fills the zone-to-district table, and BenefitSums::create sizes and zeroes
 * the arrays. add_pair then has record_measures derive trips and person-minutes for both records
 * and adds them to the cells the pair belongs to. create must run before the first add_pair,
 * because the regional totals are written without a range check.
 */
#include "model/benefits/benefit_sums.h"

#include <cmath>
#include <fstream>

#include "common/fortran_format.h"
#include "platform/files.h"

namespace tarvo::model::benefits {

using common::format_i;

// ---- Zone equivalence ---------------------------------------------------

std::string EquivalenceRead::report_line(const std::string& path) const {
  // The NotInteger text quotes no number, because zone and district are stored only once both
  // fields have parsed.
  switch (failure) {
    case EquivalenceFailure::None: return "";
    case EquivalenceFailure::CannotOpen:
      return "USER BENEFIT ERROR--Zone equivalence file (argument 3) does not exist:" + path;
    case EquivalenceFailure::NotInteger:
      return "USER BENEFIT ERROR--Non integer zone or district in equilvalence file, please correct";
    case EquivalenceFailure::ZoneOutOfRange:
      return "USER BENEFIT ERROR--Zone number out of range from 1 to " + format_i(kUBMaxZone, 6) + ": " +
             format_i(zone, 6);
    case EquivalenceFailure::DistrictOutOfRange:
      return "USER BENEFIT ERROR--District number out of range from 1 to " + format_i(kUBMaxDistrict, 6) + ": " +
             format_i(district, 6);
  }
  return "";
}

std::string EquivalenceRead::box_text() const {
  switch (failure) {
    case EquivalenceFailure::None: return "";
    case EquivalenceFailure::CannotOpen:
      return "Unable to open user benefit equivalency file.  User benefit information will not be reported";
    case EquivalenceFailure::NotInteger:
      return "Non integer zone or district in user benefit equilvalence file.  User benefit information will not be "
             "reported";
    case EquivalenceFailure::ZoneOutOfRange:
      return "UB Equivalency Z\\zone number " + format_i(zone, 6) + " out of range from 1 to " +
             format_i(kUBMaxZone, 6) + " User benefit information will not be reported";
    case EquivalenceFailure::DistrictOutOfRange:
      return "UB Equivalency district number " + format_i(district, 6) + " out of range from 1 to " +
             format_i(kUBMaxDistrict, 6) + " User benefit information will not be reported";
  }
  return "";
}

namespace {

// Columns first..last (1-based) of a line, blank beyond its end.
std::string columns(const std::string& line, std::size_t first, std::size_t last) {
  // The size test keeps substr from throwing when the line ends before the first column; a line
  // that ends inside the range gives a shorter string.
  std::string s = line.size() >= first ? line.substr(first - 1, last - first + 1) : std::string();
  return s;
}

}  // namespace

EquivalenceRead read_zone_equivalence(const std::string& path) {
  EquivalenceRead r;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    r.failure = EquivalenceFailure::CannotOpen;
    return r;
  }
  std::string line;
  while (platform::read_line(in, line)) {
    // The zone is read whole, up to the zone name that starts in column 81.
    const auto district = common::read_i(columns(line, 5, 7));
    const auto zone = common::read_i(columns(line, 11, 80));
    if (!district || !zone) {
      r.failure = EquivalenceFailure::NotInteger;
      return r;
    }
    // Stored ahead of the range tests so that the failure texts can quote them. The zone is tested
    // first, so a line with both numbers out of range is reported as a zone failure.
    r.zone = *zone;
    r.district = *district;
    if (*zone < 1 || *zone > kUBMaxZone) {
      r.failure = EquivalenceFailure::ZoneOutOfRange;
      return r;
    }
    if (*district < 1 || *district > kUBMaxDistrict) {
      r.failure = EquivalenceFailure::DistrictOutOfRange;
      return r;
    }
    ZoneEquivalence& eq = r.eq;
    // The maxima cover every accepted line, including those overridden later. If zone 5 is listed
    // in district 12 and then in district 3, ZONEDIST[5] ends as 3 but UBMAXDIST stays at least
    // 12.
    eq.UBMAXDIST = std::max(eq.UBMAXDIST, static_cast<int>(*district));
    eq.ZONEDIST[static_cast<std::size_t>(*zone)] = static_cast<std::int32_t>(*district);
    eq.UBMAXZONE = std::max(eq.UBMAXZONE, static_cast<int>(*zone));
  }
  // On success the last line's numbers are cleared, since these fields describe a failing line.
  r.zone = r.district = 0;
  return r;
}

// ---- Record measures ------------------------------------------------------

RecordMeasures record_measures(const BenefitRecord& r, float c32) {
  RecordMeasures m;
  // The share is formed in single precision, as the records hold it.
  const float walk = r.FRACCW * r.TRANSHRCW;
  const float drive = r.FRACMD * r.TRANSHRMD;
  const float share = walk + drive;
  const double c = c32;
  const double E = r.EUTILA;
  const double mot = r.MOTTRIPS;
  m.S = share;
  m.T = mot * m.S;
  // The transit utility in minutes that gives this share beside the auto
  // utility; none for a share of 0 or 1 (or not a number). The logsum takes
  // it whenever it exists, also when it is exactly 0 (a share equal to the
  // auto alternative's): testing the utility for 0 instead would drop the
  // transit term there and count a share of 0.5 with E = 1 as no transit.
  const bool transit = m.S > 0.0 && m.S < 1.0;
  // The argument of the log equals E * S / (1 - S), so exp(c * U) + E below comes to E / (1 - S).
  // With E = 1 and S = 0.2 the log takes 0.25 and L is 1.25. c must not be 0, as both logs are
  // divided by it.
  if (transit) m.U = std::log(E / (1.0 - m.S) - E) / c;
  m.L = transit ? std::exp(c * m.U) + E : E;
  // With c = -0.02, an L of 1.25 gives M of about -11.2 minutes, and 10 trips give C of about
  // -112. An L of 0, as when E is 0, has no log and counts as 0 minutes.
  m.M = m.L > 0.0 ? std::log(m.L) / c : 0.0;
  m.C = mot * m.M;
  return m;
}

// ---- Sums -----------------------------------------------------------------

void BenefitSums::create(int ndist, int nzone) {
  // Negative counts become 0 here, because the conversion to size_t would otherwise ask for a huge
  // array.
  nd_ = std::max(ndist, 0);
  nz_ = std::max(nzone, 0);
  // The 16 is four purposes by four segments, with index 4 holding the total in both. Trip arrays
  // are doubled to keep the no-build value at an even index and the build value right after it.
  const std::size_t ps = 16, nd = static_cast<std::size_t>(nd_), nz = static_cast<std::size_t>(nz_);
  dis_trips_.assign(ps * nd * nd * 2, 0.0);
  dis_cost_.assign(ps * nd * nd, 0.0);
  dip_trips_.assign(ps * nd * 2, 0.0);
  dip_cost_.assign(ps * nd, 0.0);
  dia_trips_.assign(ps * nd * 2, 0.0);
  dia_cost_.assign(ps * nd, 0.0);
  zop_trips_.assign(ps * nz * 2, 0.0);
  zop_dtrips_.assign(ps * nz, 0.0);
  zop_cost_.assign(ps * nz, 0.0);
  zoa_trips_.assign(ps * nz * 2, 0.0);
  zoa_dtrips_.assign(ps * nz, 0.0);
  zoa_cost_.assign(ps * nz, 0.0);
  tot_trips_.assign(ps * 2, 0.0);
  tot_cost_.assign(ps, 0.0);
  sum_in_.fill(0.0f);
}

void BenefitSums::add_pair(int p, const ZoneEquivalence& eq, const BenefitRecord& nob, float c_nob,
                           const BenefitRecord& bld, float c_bld) {
  if (nob.SEGNO < 1 || nob.SEGNO > 3) return;  // the reader refuses such records before they come here
  for (int i = 0; i < 6; ++i) {
    // Added once per pair, outside the cell loop, so nothing is counted four times. Places 0 to 5
    // are no-build and 6 to 11 build, the order SUMINTRANTRIPS reads: a = 2, t = 1, m = 1 gives
    // place 6.
    sum_in_[static_cast<std::size_t>(i)] += nob.INTRANTRIPS[static_cast<std::size_t>(i)];
    sum_in_[static_cast<std::size_t>(6 + i)] += bld.INTRANTRIPS[static_cast<std::size_t>(i)];
  }
  const RecordMeasures m1 = record_measures(nob, c_nob);
  const RecordMeasures m2 = record_measures(bld, c_bld);
  // Differences are build less no-build. With a negative c a higher transit share lowers M, so a
  // gain for travellers shows as a negative dC.
  const double T1 = m1.T, T2 = m2.T, dT = m2.T - m1.T, dC = m2.C - m1.C;

  const int s = nob.SEGNO;
  const int pz = nob.PZONE, az = nob.AZONE;
  const int PD = eq.district(pz), AD = eq.district(az);
  // An unlisted zone has district 0 and fails these tests. Its trips still reach the regional
  // totals and any zone or district sum whose own test passes, so district sums can fall short of
  // the region.
  const bool pairs = PD >= 1 && PD <= nd_ && AD >= 1 && AD <= nd_;
  const bool prod = PD >= 1 && PD <= nd_;
  const bool attr = AD >= 1 && AD <= nd_;
  const bool pzone = pz >= 1 && pz <= nz_;
  const bool azone = az >= 1 && az <= nz_;
  // Each value reaches its own cell, the all-purposes and all-segments
  // cells and the grand cell.
  const std::array<std::array<int, 2>, 4> cells{{{p, s}, {p, 4}, {4, s}, {4, 4}}};
  for (const auto& [i, j] : cells) {
    std::size_t at = t_at(i, j);
    tot_trips_[at * 2] += T1;
    tot_trips_[at * 2 + 1] += T2;
    tot_cost_[at] += dC;
    if (pairs) {
      at = dd_at(i, j, PD, AD);
      dis_trips_[at * 2] += T1;
      dis_trips_[at * 2 + 1] += T2;
      dis_cost_[at] += dC;
    }
    if (prod) {
      at = d_at(i, j, PD);
      dip_trips_[at * 2] += T1;
      dip_trips_[at * 2 + 1] += T2;
      dip_cost_[at] += dC;
    }
    if (attr) {
      at = d_at(i, j, AD);
      dia_trips_[at * 2] += T1;
      dia_trips_[at * 2 + 1] += T2;
      dia_cost_[at] += dC;
    }
    if (pzone) {
      at = z_at(i, j, pz);
      zop_trips_[at * 2] += T1;
      zop_trips_[at * 2 + 1] += T2;
      zop_dtrips_[at] += dT;
      zop_cost_[at] += dC;
    }
    if (azone) {
      at = z_at(i, j, az);
      zoa_trips_[at * 2] += T1;
      zoa_trips_[at * 2 + 1] += T2;
      zoa_dtrips_[at] += dT;
      zoa_cost_[at] += dC;
    }
  }
}

}  // namespace tarvo::model::benefits
