// The car-class redistribution of census flows and the small-flow carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "censusflow/output/ctpp_adjust.h"

namespace censusflow {
namespace {

// Factors and report lines of one CTPPADJUSTFACTORS call, kept together so that a test can check
// the numbers and the printed table from the same run. The factor tests fill CtppAdjustInputs and
// get this back from factors_of. The pair tests hand the factors, or default-constructed ones, to
// CTPPADJUSTPAIR with a row of 16 values and a carry that the caller holds between calls.
struct Adjusted {
  CtppAdjustFactors f;
  std::vector<std::string> report;
};

// The sink is given string views, so each line is copied into a string that outlives the call.
Adjusted factors_of(const CtppAdjustInputs& in) {
  Adjusted a;
  CTPPADJUSTFACTORS(in, a.f, [&](std::string_view l) { a.report.emplace_back(l); });
  return a;
}

// Trips are flows times HBWGEN: 100 x 2, 200 x 1.5 and 300 x 1.5 give 200, 300 and 450, together
// 950. The fourth target stays 0, yet the target row of the report shows 1000, the sum of the
// three classes.
CtppAdjustInputs worked_example() {
  CtppAdjustInputs in;
  in.CTPPJTWTRN = {100, 200, 300};
  in.HBWGEN = {2.0f, 1.5f, 1.5f};
  in.TARGHBWTRNTRP = {400, 300, 300, 0};
  return in;
}

TEST(CtppAdjust, WorkedExampleFactorsAndReport) {
  const Adjusted a = factors_of(worked_example());
  ASSERT_TRUE(a.f.redistributed);
  // Scaling brings 950 trips to the 1000 targeted: 200 x 1000 / 950 = 210.53. Class 0 is then
  // 189.47 short of 400, and the other two lend the 15.79 and 173.68 they hold above 300.
  EXPECT_NEAR(a.f.CTPPSCALTRP[0], 210.53, 0.01);
  EXPECT_NEAR(a.f.CTPPSCALTRP[2], 473.68, 0.01);
  EXPECT_FLOAT_EQ(a.f.BORROWALLOC[0], 1.0f);
  EXPECT_FLOAT_EQ(a.f.BORROWALLOC[1], 0.0f);
  // The kept share is target over scaled trips: 300 / 315.79 = 0.95 and 300 / 473.68 = 0.6333.
  EXPECT_NEAR(a.f.KEEPFRAC[1], 0.95, 1e-5);
  EXPECT_NEAR(a.f.KEEPFRAC[2], 0.6333, 1e-4);
  // The lenders give up 15 + 165 unscaled trips, which become 180 / 2 = 90 flows at the borrower's
  // factor. Class 0 ends at 190 and the total falls from 600 to 570.
  EXPECT_NEAR(a.f.NEWCTPP[3], 570, 0.01);
  // Cells are rounded one by one, so 211, 316 and 474 stand beside a total of 1000.
  const std::vector<std::string> expected = {
      "",
      "COMPARISON AND ADJUSTMENT OF CTPP TO TRANSIT LINKED TRIP BY AUTO-OWNERSHIP CONTROL TOTALS",
      "                         0-car      1-car     2+ car      Total",
      "===================== ========== ========== ========== ==========",
      "CTPP JTW                    100.       200.       300.       600.",
      "CTPP Initial Trips          200.       300.       450.       950.",
      "Initial Target Trips        400.       300.       300.         0.",
      "  - External Trips            0.         0.         0.         0.",
      "CTPP Target Trips           400.       300.       300.      1000.",
      "CTPP Scaled Trips           211.       316.       474.      1000.",
      "Borrow Target               189.         0.         0.       189.",
      "Borrow Allocation         1.0000     0.0000     0.0000     1.0000",
      "Lend   Target                 0.        16.       174.       189.",
      "CTPP fraction to keep     1.0000     0.9500     0.6333",
      "Adjusted CTPP               190.       190.       190.       570.",
  };
  EXPECT_EQ(a.report, expected);

  // A pair whose transit group holds 1, 2, 3 flows.
  float row[16] = {};
  // Values 8 to 10 are the classes and 11 their total. The lent trips, 2 x 1.5 x 0.05 + 3 x 1.5 x
  // 0.3667 = 1.8, add 1.8 / 2 = 0.9 to the first class.
  row[8] = 1, row[9] = 2, row[10] = 3, row[11] = 6;
  double carry = 0;
  std::array<float, 16> post{};
  CTPPADJUSTPAIR(worked_example().HBWGEN, a.f, row, carry, post);
  EXPECT_NEAR(post[8], 1.9, 1e-5);
  EXPECT_NEAR(post[9], 1.9, 1e-5);
  EXPECT_NEAR(post[10], 1.9, 1e-5);
  EXPECT_NEAR(post[11], 5.7, 1e-5);
}

TEST(CtppAdjust, RedistributionSkippedWritesNineLinesAndNeutralFactors) {
  struct Case {
    const char* name;
    void (*spoil)(CtppAdjustInputs&);
  };
  const Case cases[] = {
      {"targets all zero", [](CtppAdjustInputs& in) { in.TARGHBWTRNTRP = {}; }},
      {"HBWGEN(1) exactly one", [](CtppAdjustInputs& in) { in.HBWGEN[0] = 1.0f; }},
      {"target not above external", [](CtppAdjustInputs& in) {
         // 300 external trips use up the whole target of class 1.
         in.SPECMKTHBWTRN = {0, 300, 0};
       }},
      {"external half of targets", [](CtppAdjustInputs& in) {
         // 900 external of 1800 targeted: exactly half already stops the redistribution, though
         // each class has 300 left.
         in.TARGHBWTRNTRP = {600, 600, 600, 0};
         in.SPECMKTHBWTRN = {300, 300, 300};
       }},
      {"no transit flows (0/0)", [](CtppAdjustInputs& in) { in.CTPPJTWTRN = {}; }},
  };
  for (const Case& c : cases) {
    CtppAdjustInputs in = worked_example();
    c.spoil(in);
    const Adjusted a = factors_of(in);
    SCOPED_TRACE(c.name);
    if (a.f.redistributed) {
      // Only the 0/0 case reaches the scaled row: NaN leaves everything neutral.
      EXPECT_EQ(a.report.size(), 15u);
      EXPECT_NE(a.report[9].find("NaN"), std::string::npos);
    } else {
      // The ninth line is the CTPP Target Trips row; the scaled row would be the tenth.
      EXPECT_EQ(a.report.size(), 9u);
    }
    for (int c3 = 0; c3 < 3; ++c3) {
      EXPECT_EQ(a.f.KEEPFRAC[c3], 1.0f);
      EXPECT_EQ(a.f.BORROWALLOC[c3], 0.0f);
    }
  }
}

TEST(CtppAdjust, PairValuesWithoutRedistribution) {
  CtppAdjustFactors neutral;
  float row[16];
  // Stored totals differ from the class sums (group 0 holds 4, but 1 + 2 + 3 = 6), which tells the
  // two calls below apart.
  for (int k = 0; k < 16; ++k) row[k] = static_cast<float>(k + 1);
  std::array<float, 16> post{};
  double carry = 0;
  // A class factor at or below 0: the row as it stands, census totals included.
  CTPPADJUSTPAIR({1.5f, 0.0f, 1.2f}, neutral, row, carry, post);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(post[k], row[k]);
  // All factors positive: each group total becomes the sum of its classes.
  CTPPADJUSTPAIR({1.5f, 1.3f, 1.2f}, neutral, row, carry, post);
  for (int g = 0; g < 4; ++g) {
    EXPECT_NEAR(post[4 * g], row[4 * g], 1e-5);
    EXPECT_NEAR(post[4 * g + 3], row[4 * g] + row[4 * g + 1] + row[4 * g + 2], 1e-4);
  }
}

TEST(CtppAdjust, SmallFlowCarry) {
  CtppAdjustFactors neutral;
  const std::array<float, 3> off{0, 0, 0};
  // Zero factors keep the row as it stands, so only the small-flow rule acts. Index 3 holds half
  // the total, to show that the rest of the row is scaled along.
  auto run = [&](float total, double& carry) {
    float row[16] = {};
    row[3] = total / 2, row[15] = total;
    std::array<float, 16> post{};
    CTPPADJUSTPAIR(off, neutral, row, carry, post);
    return post;
  };
  double carry = 0;
  // The carry grows to 0.04, 0.08 and 0.12. The third call hands out all of it and scales its row
  // by 0.12 / 0.04 = 3, so index 3 goes from 0.02 to 0.06.
  EXPECT_EQ(run(0.04f, carry)[15], 0.0f);
  EXPECT_EQ(run(0.04f, carry)[15], 0.0f);
  const auto third = run(0.04f, carry);
  EXPECT_NEAR(third[15], 0.12, 1e-6);
  EXPECT_NEAR(third[3], 0.06, 1e-6);
  EXPECT_EQ(carry, 0.0);
  // Exactly 0.1 joins the carry (and does not yet lift it above 0.1);
  // exactly 0.0001 and anything above 0.1 pass unchanged.
  EXPECT_EQ(run(0.1f, carry)[15], 0.0f);
  EXPECT_NEAR(carry, 0.1, 1e-7);
  EXPECT_EQ(run(0.0001f, carry)[15], 0.0001f);
  EXPECT_EQ(run(0.5f, carry)[15], 0.5f);
  // The two flows passed unchanged left the carry at 0.1, so 0.01 comes out as 0.11.
  EXPECT_NEAR(run(0.01f, carry)[15], 0.11, 1e-6);
}

}  // namespace
}  // namespace censusflow
