// The zone equivalence file, the per-record measures and the levels of the
// benefit sums, and how a record pair is read and checked.
#include <gtest/gtest.h>

#include <cmath>

#include "common/fortran_format.h"
#include "model/benefits/benefit_report.h"
#include "model/benefits/benefit_sums.h"
#include "model/benefits/trip_pairs.h"
#include "tests/support/test_files.h"

using namespace tarvo::model::benefits;

// Each bad text must give its failure kind and the numbers of the failing line. A field that is no
// integer leaves both numbers 0, even when the other field is good, as with district 1 and zone
// 1.5. The district stands in columns 5 to 7 and the zone starts in column 11.
TEST(ZoneEquivalence, LinesAreReadInFixedColumnsAndCheckedZoneFirst) {
  struct Case {
    const char* what;
    std::string text;
    EquivalenceFailure failure;
    std::int64_t zone, district;  // of the failing line
  };
  const std::string name = std::string(80, ' ');  // the zone name from column 81
  const std::vector<Case> cases = {
      {"a letter in the district", "DIST  x = 1\n", EquivalenceFailure::NotInteger, 0, 0},
      {"a decimal point in the zone", "DIST  1 = 1.5\n", EquivalenceFailure::NotInteger, 0, 0},
      {"a blank line", "DIST  1 = 1\n\n", EquivalenceFailure::ZoneOutOfRange, 0, 0},
      {"a zone without a district", "DIST  0 = 5\n", EquivalenceFailure::DistrictOutOfRange, 5, 0},
      {"district 201", "DIST201 = 5\n", EquivalenceFailure::DistrictOutOfRange, 5, 201},
      // Read whole, not from its first four digits.
      {"a five-digit zone", "DIST  1 = 12345\n", EquivalenceFailure::ZoneOutOfRange, 12345, 1},
      {"zone and district both bad", "DIST  0 = 9001\n", EquivalenceFailure::ZoneOutOfRange, 9001, 0},
  };
  tarvo_test::TempDir dir("tarvo_benefits");
  for (const Case& c : cases) {
    tarvo_test::write_file(dir / "e.eqv", c.text);
    const EquivalenceRead r = read_zone_equivalence(dir / "e.eqv");
    EXPECT_EQ(r.failure, c.failure) << c.what;
    EXPECT_EQ(r.zone, c.zone) << c.what;
    EXPECT_EQ(r.district, c.district) << c.what;
  }

  // Accepted lines: text outside the fields is never looked at, a later
  // line overrides a zone's district, and the largest district counts
  // even when overridden.
  tarvo_test::write_file(dir / "e.eqv", "DIST  7 = 3" + std::string(69, ' ') + "BAS06001000003\r\n"
                                        "xxxx200yyy9000\n"
                                        "DIST 12 = 3\n");
  // Zone 3 is given district 7 and then 12, so 12 stands. The second line shows that only the
  // columns matter: 200 and 9000 are found between arbitrary letters. The first line ends in a
  // carriage return as well, which must do no harm.
  const EquivalenceRead r = read_zone_equivalence(dir / "e.eqv");
  ASSERT_EQ(r.failure, EquivalenceFailure::None);
  EXPECT_EQ(r.eq.UBMAXZONE, 9000);
  EXPECT_EQ(r.eq.UBMAXDIST, 200);
  EXPECT_EQ(r.eq.district(3), 12);
  EXPECT_EQ(r.eq.district(9000), 200);
  // Zone 4 has no line and 9001 lies past the highest zone; both answer 0, meaning no district.
  EXPECT_EQ(r.eq.district(4), 0);
  EXPECT_EQ(r.eq.district(9001), 0);

  // An empty file gives no districts, unlike a file that cannot be opened, which is a failure of
  // its own.
  tarvo_test::write_file(dir / "e.eqv", "");
  EXPECT_EQ(read_zone_equivalence(dir / "e.eqv").eq.UBMAXDIST, 0);
  const EquivalenceRead missing = read_zone_equivalence(dir / "none.eqv");
  EXPECT_EQ(missing.failure, EquivalenceFailure::CannotOpen);
  EXPECT_EQ(missing.report_line("x/none.eqv"),
            "USER BENEFIT ERROR--Zone equivalence file (argument 3) does not exist:x/none.eqv");
  // Filled in by hand, since the message depends only on the failure and its numbers. The blanks
  // padding the numbers are part of the expected text.
  EquivalenceRead zone;
  zone.failure = EquivalenceFailure::ZoneOutOfRange;
  zone.zone = 12345;
  EXPECT_EQ(zone.box_text(),
            "UB Equivalency Z\\zone number  12345 out of range from 1 to   9000 User benefit information will not be "
            "reported");
}

namespace {
// An access fraction is 1 when its share is above 0, otherwise 0, so a record with one share has
// mot times that share as its transit trips: 10 and 0.25 give 2.5.
BenefitRecord rec(int p, int a, int s, float mot, float walk_share, float drive_share = 0, float E = 1) {
  BenefitRecord r;
  r.PZONE = p;
  r.AZONE = a;
  r.SEGNO = s;
  r.PERTRIPS = r.MOTTRIPS = mot;
  r.EUTILA = E;
  r.FRACCW = walk_share > 0 ? 1.0f : 0.0f;
  r.TRANSHRCW = walk_share;
  r.FRACMD = drive_share > 0 ? 1.0f : 0.0f;
  r.TRANSHRMD = drive_share;
  return r;
}
}  // namespace

TEST(BenefitSums, RecordMeasuresFollowTheShareAndTheAutoUtility) {
  struct Case {
    const char* what;
    BenefitRecord r;
    double T, M;
  };
  const float c = -0.05f;
  // The float coefficient widened, not the decimal -0.05. The two differ by about 1.5 parts in 100
  // million, which would move a measure near -13.86 by some 2e-7, far beyond the 1e-9 tolerance.
  const double cd = c;
  // With a share strictly between 0 and 1, M is ln(E / (1 - share)) / c: a quarter by transit with
  // E = 1 gives ln(4/3) / -0.05. At share 1 that division is impossible, so M falls back to the
  // auto utility alone, as it does at share 0. With no auto utility M is 0.
  const std::vector<Case> cases = {
      {"no transit", rec(1, 1, 1, 10, 0, 0, 2.0f), 0.0, std::log(2.0) / cd},
      {"all transit", rec(1, 1, 1, 10, 1.0f, 0, 2.0f), 10.0, std::log(2.0) / cd},
      {"no auto utility", rec(1, 1, 1, 10, 0.5f, 0, 0.0f), 5.0, 0.0},
      {"a quarter by transit", rec(1, 1, 1, 10, 0, 0.25f), 2.5, std::log(4.0 / 3.0) / cd},  // about -5.7536
      // A transit utility of exactly 0 still enters the logsum.
      {"half by transit", rec(1, 1, 1, 10, 0.5f), 5.0, std::log(2.0) / cd},
  };
  for (const Case& k : cases) {
    const RecordMeasures m = record_measures(k.r, c);
    EXPECT_DOUBLE_EQ(m.T, k.T) << k.what;
    EXPECT_NEAR(m.M, k.M, 1e-9) << k.what;
    // C is M weighted by the record's 10 motorized trips, so its tolerance is ten times wider too.
    EXPECT_NEAR(m.C, 10.0 * k.M, 1e-8) << k.what;
  }
}

// Two pairs are added. The first, purpose 1 and segment 2, goes from zone 2 to zone 3 with 8 *
// 0.25 = 2 transit trips in the no-build and 8 * 0.5 = 4 in the build. The second, purpose 3 and
// segment 1, goes from zone 1 to zone 3 with 2 trips in both.
TEST(BenefitSums, EachLevelCountsThePairsItHasAPlaceFor) {
  ZoneEquivalence eq;
  eq.ZONEDIST[1] = 1;
  eq.ZONEDIST[3] = 2;
  eq.UBMAXDIST = 2;
  eq.UBMAXZONE = 3;  // zone 2 has no district
  BenefitSums s;
  s.create(2, 3);
  s.add_pair(1, eq, rec(2, 3, 2, 8, 0.25f), -0.05f, rec(2, 3, 2, 8, 0.5f), -0.05f);
  s.add_pair(3, eq, rec(1, 3, 1, 4, 0.5f), -0.05f, rec(1, 3, 1, 4, 0.5f), -0.05f);
  // The pair from zone 2: totals, attraction district 2, both zones; no
  // district pair, no production district.
  EXPECT_DOUBLE_EQ(s.TOTTRANTRIPS(1, 2, 2), 4.0);
  // The last index picks the alternative, 1 for no-build and 2 for build, so this is 2 where the
  // build total above is 4.
  EXPECT_DOUBLE_EQ(s.DIATRANTRIPS(1, 2, 2, 1), 2.0);
  EXPECT_DOUBLE_EQ(s.ZOPTRANTRIPS(1, 2, 2, 2), 4.0);
  // Build less no-build at attraction zone 3: 4 - 2.
  EXPECT_DOUBLE_EQ(s.ZOADELTATRANTRIPS(1, 2, 3), 2.0);
  // Both possible production districts are summed, so a pair wrongly filed under either one would
  // show.
  EXPECT_DOUBLE_EQ(s.DISTRANTRIPS(1, 2, 1, 2, 1) + s.DISTRANTRIPS(1, 2, 2, 2, 1), 0.0);
  EXPECT_DOUBLE_EQ(s.DIPTRANTRIPS(1, 2, 1, 1) + s.DIPTRANTRIPS(1, 2, 2, 1), 0.0);
  // Each value reaches its own cell, the all-purposes and all-segments cells
  // and the grand cell, added as it comes.
  EXPECT_DOUBLE_EQ(s.TOTTRANTRIPS(4, 4, 1), 2.0 + 2.0);
  // Index 4 stands for all purposes or all segments; only the second pair has purpose 3, and only
  // it has segment 1.
  EXPECT_DOUBLE_EQ(s.TOTTRANTRIPS(3, 4, 2), 2.0);
  EXPECT_DOUBLE_EQ(s.TOTTRANTRIPS(4, 1, 2), 2.0);
  EXPECT_DOUBLE_EQ(s.DISTRANTRIPS(4, 4, 1, 2, 1), 2.0);
  // Both pairs end in district 2, so the build trips of the two add up: 4 + 2. Only the second has
  // a production district, hence the 2 in the line above.
  EXPECT_DOUBLE_EQ(s.DIATRANTRIPS(4, 4, 2, 2), 6.0);
  EXPECT_DOUBLE_EQ(s.TOTDELTATRANCOST(4, 4), s.TOTDELTATRANCOST(1, 2) + s.TOTDELTATRANCOST(3, 1));
  // Identical records on both sides must cancel exactly.
  EXPECT_DOUBLE_EQ(s.TOTDELTATRANCOST(3, 1), 0.0);
  EXPECT_LT(s.ZOPDELTATRANCOST(4, 4, 2), 0.0);  // a higher share is a benefit

  // Empty equivalence: nothing but the totals.
  ZoneEquivalence none;
  // Sized for no districts and no zones, so zones 5 and 6 have no cell and must be passed over
  // rather than stored.
  BenefitSums e;
  e.create(0, 0);
  e.add_pair(2, none, rec(5, 6, 3, 4, 0.5f), -0.05f, rec(5, 6, 3, 4, 0.5f), -0.05f);
  EXPECT_DOUBLE_EQ(e.TOTTRANTRIPS(2, 3, 1), 2.0);
}

// In version 2 the share is the sum of the three access trips over the motorized trips: (2 + 1 +
// 1) / 8 and (0 + 1 + 3) / 8 both give 0.5. Any walk trips put the whole record in the walk
// market, otherwise it goes to the drive market. Zero motorized trips must give share 0, not a
// division by zero.
TEST(BenefitTripRecords, VersionTwoSharesComeFromTheAccessTrips) {
  struct Case {
    const char* what;
    float walk, knr, pnr, mot;
    float fraccw, trnshrcw, fracmd, trnshrmd;
  };
  const std::vector<Case> cases = {
      {"walk trips: the walk market", 2, 1, 1, 8, 1, 0.5f, 0, 0},
      {"no walk trips: the drive market", 0, 1, 3, 8, 0, 0, 1, 0.5f},
      {"no motorized trips", 0, 1, 0, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    UBRECORD u;
    u.VALUES[uv::MotorizedTrips] = c.mot;
    u.VALUES[uv::PctCW] = 0.3f;  // not read in version 2
    u.VALUES[uv::WalkTransit] = c.walk;
    u.VALUES[uv::KnrTransit] = c.knr;
    u.VALUES[uv::PnrTransit] = c.pnr;
    u.VALUES[uv::PnrProject] = 0.5f;
    const BenefitRecord r = as_benefit_record(u, 2);
    EXPECT_EQ(r.FRACCW, c.fraccw) << c.what;
    EXPECT_EQ(r.TRANSHRCW, c.trnshrcw) << c.what;
    EXPECT_EQ(r.FRACMD, c.fracmd) << c.what;
    EXPECT_EQ(r.TRANSHRMD, c.trnshrmd) << c.what;
    // The project's park-and-ride trips are carried over separately and take no part in the share.
    EXPECT_EQ(r.INTRANTRIPS[5], 0.5f) << c.what;
    // Version 1 keeps the record's own shares and counts no access trips.
    const BenefitRecord v1 = as_benefit_record(u, 1);
    EXPECT_EQ(v1.FRACCW, 0.3f);
    EXPECT_EQ(v1.INTRANTRIPS[5], 0.0f);
  }
}

TEST(BenefitTripRecords, HeadersAndPairsAreComparedInOrder) {
  UBHEADER a;
  a.NFILEZONE = 10;
  a.RFILECOEFT = a.RFILECOEFA = -0.025f;
  a.CFILEPURP = "HBW   ";
  a.CFILETOD = "Allday";
  a.CFILEALT = "No Build";
  UBHEADER b = a;
  b.CFILEALT = "Build";
  // The alternative's name is expected to differ between the two files, so it is no mismatch.
  EXPECT_EQ(header_mismatch(a, b), "");
  // Time of day and segment count now both differ; the segment count is the one reported, which
  // fixes the order of the checks.
  b.CFILETOD = "AM    ";
  b.NFILESEG = 2;
  EXPECT_EQ(header_mismatch(a, b),
            "USER BENEFIT ERROR--Mismatched number of market segments in Quorix files.");

  BenefitRecord n = rec(3, 4, 1, 1.0f, 0.1f), m = n;
  EXPECT_EQ(pair_mismatch(n, m, 4), "");
  // The smallest step a float can take. The comparison is therefore exact, though the message
  // prints both values as 1.00.
  m.MOTTRIPS = std::nextafter(1.0f, 2.0f);
  EXPECT_EQ(pair_mismatch(n, m, 4),
            " USER BENEFIT ERROR--Motorized trip mismatch.      1.00      1.00");
  // The motorized trips still differ from the step before, so this shows that segments are
  // compared first.
  m.SEGNO = 2;
  EXPECT_EQ(pair_mismatch(n, m, 4), " USER BENEFIT ERROR--Segment mismatch.    1    2");
  // The records agree, but the highest zone is now 3: production zone 3 just fits and attraction
  // zone 4 does not.
  EXPECT_EQ(pair_mismatch(n, n, 3),
            " USER BENEFIT ERROR--Attraction zone out of range from 1 to     3 of the zone equivalence file.    4");
}

TEST(BenefitReport, DistrictTablesWrapPastNinetyNineColumnsAndHoldNoRowsWithoutDistricts) {
  struct Case {
    int districts;
    std::vector<std::size_t> widths;  // lengths of the first table's lines from the column header on
  };
  // Lines have a 5-character label and 14-character columns. The header breaks after 99 districts,
  // the rows after 100 values, so the two do not wrap at the same place.
  const std::size_t head = 5 + 99 * 14, row = 5 + 100 * 14;
  // With 120 districts the header's second line holds districts 100 to 120, which is 21 columns. A
  // row has 121 values with its total, so 21 are left after the first 100.
  const std::vector<Case> cases = {
      {0, {5, 5, 5 + 14}},  // "Pdist", "=====", "Total" and the grand total
      // District 100 alone on the header's second line, the row total alone on each row's.
      {100, {head, 14, head, 14, row, 14}},
      {120, {head, 21 * 14, head, 21 * 14, row, 21 * 14}},
  };
  for (const Case& c : cases) {
    tarvo_test::TempDir dir("tarvo_benefits");
    BenefitSums s;
    s.create(c.districts, 0);
    tarvo::model::TextFile out;
    tarvo::model::ReportHead head_numbers;
    ASSERT_TRUE(out.open(dir / "r.prn"));
    write_benefit_report(out, head_numbers, s, {1, 1});
    out.close();
    const auto lines = tarvo_test::read_lines(dir / "r.prn");
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("Pdist", 0) != 0) ++at;
    // Fails when no "Pdist" line was found and keeps the width loop inside the vector.
    ASSERT_LT(at + c.widths.size(), lines.size());
    for (std::size_t i = 0; i < c.widths.size(); ++i)
      EXPECT_EQ(lines[at + i].size(), c.widths[i]) << c.districts << " districts, line " << i;
    if (c.districts == 0) {
      EXPECT_EQ(lines[at + 2], "Total          0.00");
    } else {
      EXPECT_EQ(lines[at + 1].substr(0, 14), "           100");
      // Every district has its row, numbered from 1.
      const std::size_t rows = at + 4;
      EXPECT_EQ(lines[rows].substr(0, 5), "    1");
      // A wrapped row takes two lines, so district d starts at rows + 2 * (d - 1), and the total
      // row follows the last district.
      EXPECT_EQ(lines[rows + 2 * (c.districts - 1)].substr(0, 5), common::format_i(c.districts, 5));
      EXPECT_EQ(lines[rows + 2 * c.districts].substr(0, 5), "Total");
    }
  }
}
