// The user-benefit analysis's zone equivalence and its sums: transit trips
// and the change in person-minutes between the no-build and the build
// alternative, by purpose and car-ownership segment (4 = all), for the
// region, district pairs, production and attraction districts and
// production and attraction zones.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvo::model::benefits {

inline constexpr int kUBMaxZone = 9000;
inline constexpr int kUBMaxDistrict = 200;

// ---- Zone equivalence ---------------------------------------------------

struct ZoneEquivalence {
  std::vector<std::int32_t> ZONEDIST = std::vector<std::int32_t>(kUBMaxZone + 1, 0);  // zone z at z; 0 unlisted
  int UBMAXZONE = 0;  // largest zone number accepted
  int UBMAXDIST = 0;  // largest district number accepted

  // District of a zone number; 0 when unlisted or outside 1..9000.
  int district(std::int64_t zone) const {
    return zone >= 1 && zone <= kUBMaxZone ? ZONEDIST[static_cast<std::size_t>(zone)] : 0;
  }
};

enum class EquivalenceFailure { None, CannotOpen, NotInteger, ZoneOutOfRange, DistrictOutOfRange };

struct EquivalenceRead {
  EquivalenceFailure failure = EquivalenceFailure::None;
  std::int64_t zone = 0, district = 0;  // of the failing line
  ZoneEquivalence eq;
  // The results-report line and the box text of a failure.
  std::string report_line(const std::string& path) const;
  std::string box_text() const;
};

// Reads the equivalence file: the district from columns 5-7 and the zone
// number whole from column 11 up to the zone name at column 81 (optionally
// signed, blanks ignored, all blank = 0). Zones must lie in 1..9000 and
// districts in 1..200; a later line for a zone overrides an earlier one.
EquivalenceRead read_zone_equivalence(const std::string& path);

// ---- One alternative's record as the sums take it ------------------------

struct BenefitRecord {
  std::int32_t PZONE = 0, AZONE = 0, SEGNO = 0;
  float PERTRIPS = 0, MOTTRIPS = 0, EUTILA = 0;
  float FRACCW = 0, TRANSHRCW = 0, FRACMD = 0, TRANSHRMD = 0;
  // INTRANTRIPS(j, k) at 3 * (j - 1) + (k - 1): j 1 any transit, 2 the
  // project; k 1 walk, 2 kiss-and-ride, 3 park-and-ride access.
  std::array<float, 6> INTRANTRIPS{};
};

// Transit trips T, logsum in minutes M and person-minutes C of one record
// with transit coefficient c.
struct RecordMeasures {
  double S = 0, T = 0, U = 0, L = 0, M = 0, C = 0;
};
RecordMeasures record_measures(const BenefitRecord& r, float c);

// ---- Sums -----------------------------------------------------------------

class BenefitSums {
 public:
  // Every array sized to the equivalence file's districts and zones, zeroed.
  void create(int ndist, int nzone);
  int ndist() const { return nd_; }
  int nzone() const { return nz_; }

  // Adds one record pair of purpose p (1..3); the pair's zones and segment
  // (1..3) are those of the no-build record, checked by the reader.
  void add_pair(int p, const ZoneEquivalence& eq, const BenefitRecord& nob, float c_nob, const BenefitRecord& bld,
                float c_bld);

  // Read access: p and s 1..4, a 1..2, districts 1..ndist, zones 1..nzone.
  double TOTTRANTRIPS(int p, int s, int a) const { return tot_trips_[t_at(p, s) * 2 + alt(a)]; }
  double TOTDELTATRANCOST(int p, int s) const { return tot_cost_[t_at(p, s)]; }
  double DISTRANTRIPS(int p, int s, int i, int j, int a) const { return dis_trips_[dd_at(p, s, i, j) * 2 + alt(a)]; }
  double DISDELTATRANCOST(int p, int s, int i, int j) const { return dis_cost_[dd_at(p, s, i, j)]; }
  double DIPTRANTRIPS(int p, int s, int d, int a) const { return dip_trips_[d_at(p, s, d) * 2 + alt(a)]; }
  double DIPDELTATRANCOST(int p, int s, int d) const { return dip_cost_[d_at(p, s, d)]; }
  double DIATRANTRIPS(int p, int s, int d, int a) const { return dia_trips_[d_at(p, s, d) * 2 + alt(a)]; }
  double DIADELTATRANCOST(int p, int s, int d) const { return dia_cost_[d_at(p, s, d)]; }
  double ZOPTRANTRIPS(int p, int s, int z, int a) const { return zop_trips_[z_at(p, s, z) * 2 + alt(a)]; }
  double ZOPDELTATRANTRIPS(int p, int s, int z) const { return zop_dtrips_[z_at(p, s, z)]; }
  double ZOPDELTATRANCOST(int p, int s, int z) const { return zop_cost_[z_at(p, s, z)]; }
  double ZOATRANTRIPS(int p, int s, int z, int a) const { return zoa_trips_[z_at(p, s, z) * 2 + alt(a)]; }
  double ZOADELTATRANTRIPS(int p, int s, int z) const { return zoa_dtrips_[z_at(p, s, z)]; }
  double ZOADELTATRANCOST(int p, int s, int z) const { return zoa_cost_[z_at(p, s, z)]; }
  // SUMINTRANTRIPS(a, t, m): transit trips of all pairs by alternative,
  // project status (1 any transit, 2 project) and access mode 1..3.
  float SUMINTRANTRIPS(int a, int t, int m) const {
    return sum_in_[static_cast<std::size_t>(((a - 1) * 2 + (t - 1)) * 3 + (m - 1))];
  }

 private:
  int nd_ = 0, nz_ = 0;
  std::vector<double> tot_trips_, tot_cost_, dis_trips_, dis_cost_, dip_trips_, dip_cost_, dia_trips_, dia_cost_,
      zop_trips_, zop_dtrips_, zop_cost_, zoa_trips_, zoa_dtrips_, zoa_cost_;
  std::array<float, 12> sum_in_{};

  static std::size_t alt(int a) { return static_cast<std::size_t>(a - 1); }
  static std::size_t t_at(int p, int s) { return static_cast<std::size_t>((p - 1) * 4 + (s - 1)); }
  std::size_t dd_at(int p, int s, int i, int j) const {
    const auto n = static_cast<std::size_t>(nd_);
    return (t_at(p, s) * n + static_cast<std::size_t>(i - 1)) * n + static_cast<std::size_t>(j - 1);
  }
  std::size_t d_at(int p, int s, int d) const {
    return t_at(p, s) * static_cast<std::size_t>(nd_) + static_cast<std::size_t>(d - 1);
  }
  std::size_t z_at(int p, int s, int z) const {
    return t_at(p, s) * static_cast<std::size_t>(nz_) + static_cast<std::size_t>(z - 1);
  }
};

}  // namespace tarvo::model::benefits
