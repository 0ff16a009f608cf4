// The user-benefit analysis end to end: trip files and the equivalence file
// written by the model's own writer, read back into section 18 and the zone
// map; and the ways the analysis or the program ends early.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "model/benefits/user_benefits.h"
#include "model/loads/load_tables.h"
#include "model/loads/segment_loads.h"
#include "model/output/pair_output.h"
#include "model/pair/pair_steps.h"
#include "model/model_error.h"
#include "tests/model_benefits/benefit_fixture.h"

using namespace benefit_test;
using tarvo::model::ModelRunEnded;
namespace fs = std::filesystem;

namespace {

// Zones 1 and 2 in district 1, zone 3 in district 2.
struct TwoDistricts : BenefitRun {
  TwoDistricts() : BenefitRun({1, 1, 2}) {}
  // Home-based work, 0-car households: no-build shares 0.25, build 0.5.
  void write_all() {
    // Person trips times share gives the transit trips: no-build 50 x 0.25 = 12.5, 12 x 0.25 = 3
    // and 5 x 0.25 = 1.25, and twice that in the build. The last record runs from zone 3 to zone
    // 2, so it falls in district row 2, column 1.
    write_pair(1, {walk(1, 1, 1, 50, 0.25f), walk(1, 3, 1, 12, 0.25f), walk(3, 2, 1, 5, 0.25f)},
               {walk(1, 1, 1, 50, 0.5f), walk(1, 3, 1, 12, 0.5f), walk(3, 2, 1, 5, 0.5f)});
    // The other purposes have no trips, but their files must exist, since a purpose without its
    // file ends the analysis.
    write_pair(2, {}, {});
    write_pair(3, {}, {});
  }
};

// Returns `n` lines counting the one that holds `first`, or the rest of the text if it is shorter.
// When `first` is absent the result says so, which makes a failed comparison readable.
std::string lines_after(const std::string& text, const std::string& first, int n) {
  std::size_t at = text.find(first);
  if (at == std::string::npos) return "<" + first + " not found>";
  std::size_t end = at;
  for (int i = 0; i < n && end != std::string::npos; ++i) end = text.find('\n', end + 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search moves on by one character, so overlapping matches would count too.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(UserBenefits, TwoDistrictExampleInBinaryAndTextForms) {
  // The same trips go through the binary form 1 and the text form 3, and the report must come out
  // alike.
  for (int form : {1, 3}) {
    TwoDistricts run;
    run.mc.control.QUORIXFORM = form;
    run.write_all();
    benefits::QMVQUORIX(run.mc);
    const std::string report = run.report();
    EXPECT_EQ(lines_after(report, "Part 1. D2DTransit Trips Base (Home-Based Work-0 car HH)", 8),
              "Part 1. D2DTransit Trips Base (Home-Based Work-0 car HH)\n"
              " \n"
              "      ---------------- Attraction District ---------------\n"
              "Pdist             1             2\n"
              "===== ============= =============\n"
              "    1         12.50          3.00         15.50\n"
              "    2          1.25          0.00          1.25\n"
              "Total         13.75          3.00         16.75\n")
        << "form " << form;
    // Only home-based work with 0 cars has trips, so the block over all purposes and car classes
    // shows the same sums: 50 x 0.5 = 25 and 12 x 0.5 = 6.
    EXPECT_NE(lines_after(report, "Part 2. D2DTransit Trips Build (All Purposes-All car HH)", 8)
                  .find("    1         25.00          6.00         31.00\n"
                        "    2          2.50          0.00          2.50\n"
                        "Total         27.50          6.00         33.50\n"),
              std::string::npos);
    // 16 blocks, one table number with sub-numbers 1 to 16; no access block
    // without a version-2 file.
    EXPECT_EQ(count(report, "User Benefit Analysis for "), 16);
    // Three purposes and their total, each by three car classes and their total, make 16 blocks,
    // so 1.16 is the last number.
    EXPECT_NE(report.find("Table     1.16"), std::string::npos);
    EXPECT_EQ(report.find("Computed Trips by Access Mode"), std::string::npos);
    EXPECT_TRUE(run.mc.messages.empty());
  }
}

// The application pass of scenario k for the one zone pair 1 -> 3, as the
// segment steps carry it to the user-benefit records: person trips from the
// census flows (100, 200, 300 by class), carried with the factors of the
// cell before, and 20 % of them on transit, loaded with the cell's factors.
void model_pair(BenefitRun& run, int k, const CellFactors& cell) {
  // The order matters: the pass and the pair's loads are begun first, the three car classes are
  // loaded, and only then is the pair finished and the pass ended.
  MODELCOMMON& mc = run.mc;
  benefits::begin_user_benefit_pass(mc, k, 1);
  begin_pair_loads(mc.loads);
  mc.market.p_record = 1;
  mc.market.a_record = 3;
  for (int o = 1; o <= 3; ++o) {
    // The flows of the three classes stand at positions 28 to 30 of the record: 100, 200 and 300,
    // 600 together.
    mc.market.record.INFLOAT1[static_cast<std::size_t>(28 + o - 1)] = 100.0f * static_cast<float>(o);
    mc.totals.PERSONTRIPFACTOR(Purpose::HBW, static_cast<Own>(o)) = 1.0f;
    mc.market.PT = segment_person_trips(pair_inputs(mc), mc.market, mc.stations, &mc.market.census, k, 1, o, 1);
    // The cell's factors are set after the person trips are computed and before person_trips_out,
    // so the trips are carried out under the factors of this scenario.
    mc.loads.cell = cell;
    person_trips_out(load_steps(mc), segment_context(load_pass(mc.control, mc.calib, mc.choice, mc.loads.sizes),
                                                     load_pair(mc.control, mc.market, mc.stations), k, 1, o, 1));
    // The transit trips are 20 % of the person trips, times G and the mean of F1 and F2. This is
    // how the cell factors reach the alternative's trips.
    mc.loads.DATAOUT(Access::Walk, static_cast<Own>(o), Path{1}) +=
        0.2f * mc.market.PT * cell.G * (cell.F1 + cell.F2) * 0.5f;
    mc.outputs.EXPNONTRANSIT[static_cast<std::size_t>(o - 1)] = 1.0f;
  }
  finish_pair(pair_outputs(mc), k, 1);
  benefits::end_user_benefit_pass(mc, k);
}

// The two alternatives use different factors but must still report the same person trips, since
// the analysis ends on a mismatch.
TEST(UserBenefits, ScenariosWhoseCalibrationFactorsDifferShareOneMarket) {
  struct Case {
    const char* what;
    int type;                    // station-group calibration type
    float group[2];              // group-for-group factor of no-build and build
    CellFactors cell[2];         // factors of the cell before each segment
    const char *nob, *bld;       // transit trips of the pair
  };
  // Expected trips start from 600 x 0.2 = 120. In the first case the means of the cell factors are
  // (1.3 + 0.9) / 2 = 1.1 and (0.6 + 1.4) / 2 = 1, giving 132 and 120. In the second the group
  // factors 1.5 and 0.8 give 180 and 96.
  const std::vector<Case> cases = {
      {"station-group factors of the cells", 6, {1, 1}, {{1.3f, 0.9f, 1}, {0.6f, 1.4f, 1}}, "132.00", "120.00"},
      {"group-for-group factors of the trips", 10, {1.5f, 0.8f}, {{1, 1, 1}, {1, 1, 1}}, "180.00", "96.00"},
  };
  for (const Case& c : cases) {
    TwoDistricts run;
    run.mc.control.G4GTYPE = c.type;
    run.mc.loads.DATAOUT.resize(axis<Access>(4), axis<Own>(4), axis<Path>(5));
    // The reset comes before the case's own factors are stored, or it would wipe them out.
    run.mc.stations.reset_group_factors();
    // Scenario 2 is the no-build and 3 the build, so k - 2 picks the case's factor.
    for (int k = 2; k <= 3; ++k)
      for (int o = 1; o <= 3; ++o) run.mc.stations.STATIONGROUPFACTOR(1, k, 1, 1, o, 1) = c.group[k - 2];
    run.write_trips(1, 1, {});  // the zone equivalence file
    model_pair(run, 2, c.cell[0]);
    model_pair(run, 3, c.cell[1]);
    run.write_pair(2, {}, {});
    run.write_pair(3, {}, {});
    benefits::QMVQUORIX(run.mc);
    const std::string report = run.report();
    // In the second case the carried person trips are 900 and 480. No error here means the records
    // gave both alternatives the same market all the same.
    EXPECT_EQ(report.find("USER BENEFIT ERROR"), std::string::npos) << c.what << "\n" << report;
    EXPECT_TRUE(run.mc.messages.empty()) << c.what;
    // Each alternative keeps its own modelled transit trips.
    const std::string names = "(Home-Based Work-All car HH)";
    EXPECT_NE(lines_after(report, "Part 1. D2DTransit Trips Base " + names, 8).find(c.nob), std::string::npos)
        << c.what;
    EXPECT_NE(lines_after(report, "Part 2. D2DTransit Trips Build " + names, 8).find(c.bld), std::string::npos)
        << c.what;
  }
}

TEST(UserBenefits, PersonMinutesFollowTheLogsumOfEachAlternative) {
  TwoDistricts run;
  run.write_all();
  benefits::QMVQUORIX(run.mc);
  const std::string report = run.report();
  // Per motorized trip: ln(2) / -0.025 with share 0.5 less ln(4/3) / -0.025
  // with share 0.25.
  const double per_trip = (std::log(2.0) - std::log(4.0 / 3.0)) / -0.025;
  char want[80];
  // Only the row of district 1 is compared; its trips end in zones 1 and 3, one in each district.
  std::snprintf(want, sizeof want, "    1%14.2f%14.2f%14.2f", 50 * per_trip, 12 * per_trip, 62 * per_trip);
  EXPECT_NE(lines_after(report, "Part 3. D2DTransit Change in Person Minutes (Home-Based Work-0 car HH)", 8)
                .find(want),
            std::string::npos)
      << want;
}

TEST(UserBenefits, AVersionTwoFileAddsTheAccessBlockToEveryBlock) {
  // The no-build file is untagged: its records carry no access trips.
  TwoDistricts run;
  // The share of 0 leaves the walk part without transit trips, so whatever the build shows must
  // come from the access trips set next.
  Rec knr = walk(1, 1, 1, 40, 0.0f);
  knr.v[10] = 8.0f;  // kiss-and-ride trips only: the drive-access market
  knr.v[13] = 2.0f;
  run.write_pair(1, {walk(1, 1, 1, 40, 0.25f)}, {});
  // The form is switched just for the writing: this build file replaces the empty one from
  // write_pair and carries the version tag, while the no-build file keeps form 1.
  run.mc.control.QUORIXFORM = 2;
  run.write_trips(3, 1, {knr});
  // Both other purposes get the same mix, an untagged no-build file and a tagged build file.
  for (int p : {2, 3}) {
    run.mc.control.QUORIXFORM = 1;
    run.write_trips(2, p, {});
    run.mc.control.QUORIXFORM = 2;
    run.write_trips(3, p, {});
  }
  // The switch is back at 1 for the analysis, so the access block below depends on the tag found
  // in the file and not on the form requested.
  run.mc.control.QUORIXFORM = 1;
  benefits::QMVQUORIX(run.mc);
  const std::string report = run.report();
  EXPECT_EQ(count(report, "Computed Trips by Access Mode and Project Status"), 16);
  // The base lines are all zero because the no-build records have no access trips to give. The
  // build shows 8 kiss-and-ride trips, 2 of them on the project.
  EXPECT_EQ(lines_after(report, "Computed Trips by Access Mode", 14),
            "Computed Trips by Access Mode and Project Status\n"
            "Base Alternative, Walk-to-Any Transit:             0.00\n"
            "Base Alternative, KNR-to-Any Transit:              0.00\n"
            "Base Alternative, PNR-to-Any Transit:              0.00\n"
            "Base Alternative, Walk-to-Project Transit:         0.00\n"
            "Base Alternative, KNR-to-Project Transit:          0.00\n"
            "Base Alternative, PNR-to-Project Transit:          0.00\n"
            " \n"
            "Build Alternative, Walk-to-Any Transit:             0.00\n"
            "Build Alternative, KNR-to-Any Transit:              8.00\n"
            "Build Alternative, PNR-to-Any Transit:              0.00\n"
            "Build Alternative, Walk-to-Project Transit:         0.00\n"
            "Build Alternative, KNR-to-Project Transit:          2.00\n"
            "Build Alternative, PNR-to-Project Transit:          0.00\n");
  // The build record's share comes from its access trips: 8 of 40.
  EXPECT_NE(lines_after(report, "Part 2. D2DTransit Trips Build (Home-Based Work-0 car HH)", 8)
                .find("    1          8.00          0.00          8.00"),
            std::string::npos);
}

TEST(UserBenefits, WithoutTheOutputSwitchTheSectionSaysSoAndReadsNothing) {
  TwoDistricts run;
  run.write_all();  // an earlier run's files
  // The switch is turned off after the files are written, so they are there to be read and the
  // section must still leave them alone.
  run.mc.control.QUORIXFORM = 0;
  benefits::QMVQUORIX(run.mc);
  EXPECT_EQ(run.report(),
            "User benefit output was not requested in this run (Quorix_OUTPUT, Quorix_V2OUTPUT or Quorix_ASCII not "
            "TRUE): no user benefits are reported.\n");
  EXPECT_FALSE(fs::exists(run.stem() + "ZONEMAP.dbf"));
}

TEST(UserBenefits, MissingOrUnusableFilesEndOnlyTheAnalysis) {
  struct Case {
    const char* what;
    // Damages one file of a complete set.
    std::function<void(TwoDistricts&)> spoil;
    std::vector<std::string> lines;  // the section's lines, in order
  };
  const std::vector<Case> cases = {
      {"no equivalence file", [](TwoDistricts& r) { fs::remove(r.stem() + "Quorix.eqv"); },
       {"USER BENEFIT ERROR--Zone equivalence file (argument 3) does not exist:run_Quorix.eqv"}},
      {"a bad equivalence line",
       [](TwoDistricts& r) { tarvo_test::write_file(r.stem() + "Quorix.eqv", "DIST  1 = 9001\n"); },
       {"USER BENEFIT ERROR--Zone number out of range from 1 to   9000:   9001"}},
      {"no build file of one purpose", [](TwoDistricts& r) { fs::remove(r.stem() + "HBOBLD-Quorix.bin"); },
       {"USER BENEFIT ERROR--Build quorix file (argument 2) does not exist:run_HBOBLD-Quorix.bin",
        "USER BENEFIT ERROR--Errors found on command line.  Please see KVO for guidance"}},
      {"a file shorter than its header", [](TwoDistricts& r) { fs::resize_file(r.stem() + "NHBNOBLQuorix.bin", 60); },
       {"USER BENEFIT ERROR--Base quorix file (argument 1) ends before its header is complete or its header cannot be "
        "read:run_NHBNOBLQuorix.bin",
        "USER BENEFIT ERROR--Errors found on command line.  Please see KVO for guidance"}},
  };
  for (const Case& c : cases) {
    TwoDistricts run;
    run.write_all();
    // The trip files are staged until committed; they must be under their final names before a
    // case can remove, shorten or overwrite one.
    ASSERT_TRUE(run.mc.files.staged.commit_all().empty());  // an earlier run's complete files, spoilt
    c.spoil(run);
    // The district shapes are supplied, so the zone map's absence at the end is due to the error
    // and not to a lack of shapes.
    run.mc.control.INPUTDISTRICTSHAPEFILENAME(Scenario::NoBuild) = run.dir / "dz";
    write_squares(run.dir / "dz", 3);
    benefits::QMVQUORIX(run.mc);  // returns: the run goes on
    std::string report = run.report();
    // Paths are shown relative to the test folder.
    for (std::size_t at; (at = report.find(run.dir.path() + "/")) != std::string::npos;)
      report.erase(at, run.dir.path().size() + 1);
    std::string want;
    for (const std::string& l : c.lines) want += l + "\n";
    EXPECT_EQ(report, want) << c.what;
    // Each line of the section is also passed on as a message of the run.
    EXPECT_EQ(run.mc.messages.size(), c.lines.size()) << c.what;
    EXPECT_FALSE(fs::exists(run.stem() + "ZONEMAP.dbf")) << c.what;
  }
}

TEST(UserBenefits, TripFilesThatDisagreeEndOnlyTheAnalysisAfterTheirLine) {
  struct Case {
    const char* what;
    std::vector<Rec> nob, bld;
    std::string line;
  };
  // Both files get this same record, so they agree and only the segment check can fail.
  Rec seg4 = walk(1, 1, 4, 5, 0.1f);
  // In the second case the build file runs out one record early. The file that has ended counts as
  // production zone 0, which gives the "1    0" in the line.
  const std::vector<Case> cases = {
      {"person trips", {walk(1, 1, 1, 50, 0.25f)}, {walk(1, 1, 1, 51, 0.25f)},
       " USER BENEFIT ERROR--Person trip mismatch.     50.00     51.00"},
      {"one record more", {walk(1, 1, 1, 5, 0.25f), walk(1, 2, 1, 5, 0.25f)}, {walk(1, 1, 1, 5, 0.25f)},
       " USER BENEFIT ERROR--Production zone mismatch.    1    0"},
      {"a segment outside 1..3", {seg4}, {seg4}, " USER BENEFIT ERROR--Segment out of range from 1 to 3.    4"},
      {"a zone past the equivalence file", {walk(1, 4, 1, 5, 0.25f)}, {walk(1, 4, 1, 5, 0.25f)},
       " USER BENEFIT ERROR--Attraction zone out of range from 1 to     3 of the zone equivalence file.    4"},
  };
  const std::string end =
      "USER BENEFIT ERROR--The no-build and build trip files disagree. User benefit information will not be reported";
  for (const Case& c : cases) {
    TwoDistricts run;
    run.write_pair(1, c.nob, c.bld);
    run.write_pair(2, {}, {});
    run.write_pair(3, {}, {});
    benefits::QMVQUORIX(run.mc);  // returns: the run goes on
    EXPECT_EQ(run.report(), c.line + "\n" + end + "\n") << c.what;
    // The message is the report line without its leading blank.
    EXPECT_EQ(run.mc.messages, (std::vector<std::string>{common::trim(c.line), end})) << c.what;
    EXPECT_FALSE(fs::exists(run.stem() + "ZONEMAP.dbf")) << c.what;
  }

  // Headers: the first check that fails names it; the alternative names differ anyway.
  TwoDistricts run;
  run.write_trips(1, 1, {});
  run.write_trips(2, 1, {});
  // The coefficient is changed between the two writes, so the build header alone holds -0.03.
  run.mc.control.IVTTCOEFFICIENT = -0.03;
  run.write_trips(3, 1, {});
  benefits::QMVQUORIX(run.mc);
  EXPECT_EQ(run.report(), "USER BENEFIT ERROR--Mismatched transit coefficients in Quorix files.\n" + end + "\n");
}

TEST(UserBenefits, ARecordCutShortEndsTheProgram) {
  TwoDistricts run;
  run.write_all();
  ASSERT_TRUE(run.mc.files.staged.commit_all().empty());
  const std::string name = run.stem() + "HBWBLD-Quorix.bin";
  // The file holds three records, so the 10 bytes cut from its end leave the third incomplete, and
  // the report must name record 3.
  fs::resize_file(name, fs::file_size(name) - 10);
  // Unlike the errors above, a damaged record does not return to the caller: it ends the run by
  // throwing.
  EXPECT_THROW(benefits::QMVQUORIX(run.mc), ModelRunEnded);
  const std::string report = benefit_test::slurp(run.report_path());
  EXPECT_EQ(report, " USER BENEFIT ERROR--Record 3 of the Build quorix file is cut short or cannot be read: " + name +
                        ". Program stopping.\n");
}

TEST(UserBenefits, AnUnsupportedVersionTagIsReportedAndTheFileReadAfterIt) {
  TwoDistricts run;
  run.write_all();
  ASSERT_TRUE(run.mc.files.staged.commit_all().empty());
  const std::string name = run.stem() + "NHBNOBLQuorix.bin";
  // The old contents are read before write_file is called, so the file can be rewritten in place.
  // The tag moves everything after it by four bytes, and the reader must step over it to find the
  // header.
  tarvo_test::write_file(name, "v009" + slurp(name));
  benefits::QMVQUORIX(run.mc);
  const std::string report = run.report();
  // rfind from position 0 can match only at the start, so this asks that the notice be the first
  // line.
  EXPECT_EQ(report.rfind("USER BENEFIT ERROR-- TARVO detected unsupported version number in file 1: v009\n", 0), 0u);
  // All 16 blocks follow, so the unknown tag does not stop the analysis.
  EXPECT_EQ(count(report, "User Benefit Analysis for "), 16);
}
