// Start-up after the control file: output files, old binary outputs,
// section 1 and the utilities head.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame_fixture.h"
#include "model/control/control_file.h"
#include "model/market/census_flows.h"
#include "model/report/section1.h"
#include "model/run/startup.h"

namespace {

using namespace tarvo::model;

// Compares whole lines exactly, so leading blanks, column padding and trailing blanks in an
// expected text all count.
bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// A run taken through start-up by its constructor: it writes a control file with one scenario and
// the three output keys, then opens the outputs. The test's own settings in extra come after
// City1, so they belong to scenario 1 until extra names a City2. Anything that must exist before
// start-up cannot be prepared through this struct.
struct Started : frame_test::FrameRun {
  explicit Started(const std::string& extra) {
    tarvo_test::write_file(dir / "TARVOCtl.ctl", "City1=Y2020 EXISTING\nOutputReport=" + (dir / "Reports/run.prn") +
                                                     "\nOutputUtilities=" + (dir / "Reports/util.prn") +
                                                     "\nOutputData=" + (dir / "OutputData/Run") + "\n" + extra);
    // The output folders must be there before open_run_files, which does not create a missing one
    // but ends the run.
    std::filesystem::create_directories(dir / "Reports");
    std::filesystem::create_directories(dir / "OutputData");
    mc.PARMFILENAME = dir / "TARVOCtl.ctl";
    // An empty text means no step ended the run. The check is an EXPECT because gtest's ASSERT
    // macros return from the function and cannot be used in a constructor.
    EXPECT_EQ(ended_with([&] {
                start_run(mc);
                read_control_file(mc);
                open_run_files(mc);
              }),
              "");
  }
  // Closes the report before reading it back, so call this after the last write to the report. It
  // closes no other output.
  std::vector<std::string> report() {
    // Still staged: the run puts it in place when it completes.
    mc.files.RESULTSREPORT.close();
    return tarvo_test::read_lines(mc.files.staged.read_path(dir / "Reports/run.prn"));
  }
};

TEST(Startup, OutputFilesOpenAndOldBinaryOutputsGo) {
  Started s("");
  // The control file gives no ApplicationType, and the label is then the one application_label
  // gives for 0.
  EXPECT_EQ(s.mc.files.LABEL, "TARVO Model Application");
  const auto report = s.report();
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[4], "TABLE OF CONTENTS");
  s.mc.files.DETAIL.close();
  // OutputData is a name prefix and not a folder: OutputData/Run with UtilDetail.csv added gives
  // RunUtilDetail.csv.
  const auto detail = tarvo_test::read_lines(s.mc.files.staged.read_path(s.dir / "OutputData/RunUtilDetail.csv"));
  ASSERT_EQ(detail.size(), 1u);
  // The head is the only line at this point, and its 26 commas part 27 columns.
  EXPECT_EQ(std::count(detail[0].begin(), detail[0].end(), ','), 26);
  const auto m = s.messages();
  // Guards the indexing below, which reaches m[3].
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(m[0], "TARVO-v2.52 - 12/12/2022");
  // Only the start of this message is fixed, as the date and time change with each run.
  EXPECT_EQ(m[1].rfind("Starting date/time: ", 0), 0u);
  EXPECT_EQ(m[3], "Directory: " + s.dir.path() + "/");
}

// Sets the run up by hand instead of with Started, because the old outputs must be on disk before
// start-up runs.
TEST(Startup, OldBinaryOutputsStayUntilTheRunReplacesThem) {
  frame_test::FrameRun r;
  std::filesystem::create_directories(r.dir / "OutputData");
  tarvo_test::write_file(r.dir / "OutputData/RunHBWEXST.skr", "old");
  tarvo_test::write_file(r.dir / "OutputData/RunTOTBLD-factors.bin", "old");
  tarvo_test::write_file(r.dir / "TARVOCtl.ctl", "City1=A\nApplicationType=3\nOutputReport=" + (r.dir / "r.prn") +
                                                     "\nOutputUtilities=" + (r.dir / "u.prn") +
                                                     "\nOutputData=" + (r.dir / "OutputData/Run") + "\n");
  r.mc.PARMFILENAME = r.dir / "TARVOCtl.ctl";
  ASSERT_EQ(r.ended_with([&] {
              start_run(r.mc);
              read_control_file(r.mc);
              open_run_files(r.mc);
            }),
            "");
  // A run that fails or is killed must leave them; the run reads only its own.
  EXPECT_EQ(tarvo_test::read_file(r.dir / "OutputData/RunHBWEXST.skr"), "old");
  EXPECT_EQ(tarvo_test::read_file(r.dir / "OutputData/RunTOTBLD-factors.bin"), "old");
  // A calibration set-up has no table of contents.
  r.mc.files.RESULTSREPORT.close();
  EXPECT_TRUE(tarvo_test::read_lines(r.mc.files.staged.read_path(r.dir / "r.prn")).empty());
  EXPECT_EQ(r.mc.files.LABEL, "HBW Model Calibration");
}

// The report is opened before the other outputs, so its message is the one that ends the run
// although the control file names no utilities file. The message carries the path as given and
// then the system's cause.
TEST(Startup, AReportThatCannotBeCreatedEndsTheRun) {
  frame_test::FrameRun r;
  tarvo_test::write_file(r.dir / "TARVOCtl.ctl", "City1=A\nOutputReport=" + (r.dir / "no/such/folder/r.prn") + "\n");
  r.mc.PARMFILENAME = r.dir / "TARVOCtl.ctl";
  EXPECT_EQ(r.ended_with([&] {
              start_run(r.mc);
              read_control_file(r.mc);
              open_run_files(r.mc);
            }),
            "Unable to open output report file: " + (r.dir / "no/such/folder/r.prn") + ": no such file or directory");
}

// What a killed run left beside its outputs goes when the next run starts;
// files that only look alike stay.
TEST(Startup, AKilledRunsTemporaryOutputsGoWhenTheNextRunStarts) {
  frame_test::FrameRun r;
  const std::string out = r.dir / "OutputData/";
  // Both forms of temporary name: the output's name with .tmp- and six characters, and a leading
  // dot with the output's name and six characters. Each name starts with Run, the prefix
  // OutputData sets below.
  const std::vector<std::string> left = {"RunHBWEXSTQuorix.bin.tmp-Ab12Cd", ".RunZONEMAP.shp.Xy34Zw",
                                         "RunUtilDetail.csv.tmp-000000"};
  // One near miss for each rule: an ending of eight characters instead of six, a name outside the
  // Run prefix, and two finished outputs without a temporary ending.
  const std::vector<std::string> kept = {"RunHBWEXSTQuorix.bin.tmp-toolong1", "Other.skr.tmp-Ab12Cd",
                                         "RunHBWEXSTQuorix.bin", "RunZONEMAP.shp"};
  for (const auto& n : left) tarvo_test::write_file(out + n, "partial");
  for (const auto& n : kept) tarvo_test::write_file(out + n, "kept");
  tarvo_test::write_file(r.dir / "TARVOCtl.ctl", "City1=Y2020 EXISTING\nOutputReport=" + (r.dir / "run.prn") +
                                                    "\nOutputUtilities=" + (r.dir / "util.prn") +
                                                    "\nOutputData=" + out + "Run\n");
  r.mc.PARMFILENAME = r.dir / "TARVOCtl.ctl";
  ASSERT_EQ(r.ended_with([&] {
              start_run(r.mc);
              read_control_file(r.mc);
              open_run_files(r.mc);
            }),
            "");
  for (const auto& n : left) EXPECT_FALSE(std::filesystem::exists(out + n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(std::filesystem::exists(out + n)) << n;
}

TEST(Section1, SettingsAsReadAndTheBuiltInValues) {
  // Each key is traced to its printed line: the factor 0.8 for district 12 to the attraction list,
  // the 4 of KPNRADDMINADJ23 to the third column of the Home-Othr row, and the unknown key to a
  // line of its own in capitals. No production factor is given, which leaves that list empty.
  Started s("SpecialMktsType=\nTRANSITTRIPFACTORADIST(12)=0.8\nRunTitle=Sample\nKPNRADDMINADJ23=4\n"
            "Frobnicate=1\n");
  write_section1_settings(s.mc);
  write_utilities_head(s.mc);
  write_section1_calibration(s.mc);
  const auto l = s.report();
  EXPECT_TRUE(has_line(l, "SECTION    1: SUMMARY OF KEY INPUTS"));
  EXPECT_TRUE(has_line(l, "TARVO Mode: TBD"));
  // A district list without entries shows its heading and its closing line.
  const auto head = std::find(l.begin(), l.end(), "District Production Transit Trip Adjustments not equal to 1. ");
  // Must stop the test here, since the next line reads past head.
  ASSERT_NE(head, l.end());
  EXPECT_EQ(*(head + 1), "  -- end of Production Transit Trip District Adjustments");
  EXPECT_TRUE(has_line(l, "  District 12, Transit Attraction Factor=      0.80"));
  EXPECT_TRUE(has_line(l, "Home-Othr      0.000     0.000     4.000"));
  EXPECT_TRUE(has_line(l, "Station group calibration OFF (option 1)"));
  EXPECT_TRUE(has_line(l, "  FROBNICATE"));
  EXPECT_TRUE(has_line(l, "Scenario   1 Name: A") || has_line(l, "Scenario   1 Name: Y2020 EXISTING"));
  // report() closed only the report, so the utilities file needs its own close before its staged
  // copy is read.
  s.mc.files.UTILITIES.close();
  const auto u = tarvo_test::read_lines(s.mc.files.staged.read_path(s.dir / "Reports/util.prn"));
  ASSERT_GE(u.size(), 10u);
  EXPECT_EQ(u[0], "Program TARVO - KVO Corvane Software");
  EXPECT_EQ(u[7], "Run:    Sample");
  // No key above sets this ratio, so 1.400 is the built-in value.
  EXPECT_EQ(u.back(), "Unlinked/Linked Trip Ratio for CTPP Calibration:      1.400");
}

TEST(Section1, ShowsTheValuesInForceAndTheSettingsThisModelDoesNotUse) {
  // HBO:HBW-0Car is given twice on purpose: 3.0 stands before City2 and counts for scenario 1,
  // 1.098 stands after it and counts for scenario 2.
  Started s("TargetRidership=96000\nHBO:HBW-0Car=3.0\nHBWGen-0Car=1.64\nHBWGen-1Car=1.43\nHBWGen-2Car=1.54\n"
            "HBOGen-0Car=6.58\nAutoOVTTFact=1.0000\nCity2=Y2040 NO-BUILD\nHBO:HBW-0Car=1.098\n"
            "StationCalibration=true\nHBW-to-TOTRatio=0.9\nAUTOTOOVTTTIMEFACT=2.5\nTargetHBWLinkedTrips=36000\n");
  write_section1_settings(s.mc);
  write_utilities_head(s.mc);
  write_section1_calibration(s.mc);
  // The targets adjust the work trip rates after section 1 is written.
  init_trip_factors(s.mc);
  // The given work rates 1.64, 1.43 and 1.54, each times about 0.4964, as one common adjustment to
  // a target would leave them.
  const float adjusted[3] = {0.814127f, 0.709879f, 0.764485f};
  // Has to follow init_trip_factors, which would otherwise set the rates again. Only the HBW rates
  // change, so the HBO line below shows the same values before and after.
  for (int o = 1; o <= 3; ++o) s.mc.totals.PERSONTRIPFACTOR(Purpose::HBW, static_cast<Own>(o)) = adjusted[o - 1];
  report_rates_in_force(s.mc);
  // Shows that adding the rates in force to section 1 leaves the report ready for further lines at
  // its end.
  s.mc.files.RESULTSREPORT.line("after");
  const auto l = s.report();
  // Neighbouring literals without a comma between them form one expected line. The rates are
  // rounded to three decimals, so 0.709879 prints as 0.710, and the HBO rates not given print as
  // 1.000.
  for (const char* line : {
           "HBW Trips/JTW flow (0,1,2+ Car HH):        1.640     1.430     1.540   in force after targets:     0.814"
           "     0.710     0.764",
           "HBO Trips/JTW flow (0,1,2+ Car HH):        6.580     1.000     1.000   in force after targets:     6.580"
           "     1.000     1.000",
           "Auto OVTT boundary&factor:     45.000     2.500",
           "Settings the menu writes that this model does not use (changing them changes no result):",
           "  HBO:HBW-0Car        scenario 1: 3.0  scenario 2: 1.098",
           "  HBW-to-TOTRatio     0.9",
           "  Transit boarding target=            96000",
           "    HBW        0.00        0.00        0.00    36000.00",
       })
    EXPECT_TRUE(has_line(l, line)) << line;
  EXPECT_EQ(l.back(), "after");
}

// Section 1 prints the values the run uses: the built-in list names only the
// settings the control file left out, and a curve point not given is the
// built-in point the utilities take.
TEST(Section1, BuiltInValuesAndCurvePointsAreThoseInForce) {
  // The value -99.99 marks a curve point as not given, so row 99 below must show the built-in
  // 30.00 for PNR and not -99.99.
  Started s("FGType0Discount=1.0\nGTFBoardCost=5.0\nNestCoefficient-Walk-Transit=0.5\nHBWGen-0Car=1.64\n"
            "PNRTransitShortIVTT(99,1)=-99.99\nPCTdensityconstantpnracc(99,1)=-99.99\n");
  write_section1_settings(s.mc);
  write_section1_calibration(s.mc);
  const auto l = s.report();
  // The blank after the key keeps a key from matching a longer one that begins with it.
  const auto listed = [&](const std::string& key) {
    return std::any_of(l.begin(), l.end(), [&](const std::string& x) { return x.rfind("  " + key + " ", 0) == 0; });
  };
  // The trip rates share one entry in the list, and giving HBWGen-0Car alone is enough to remove
  // it.
  for (const char* key :
       {"FGTYPE0DISCOUNT", "GTFBOARDCOST", "NESTCOEFFICIENT-WALK-TRANSIT", "HBWGEN-0CAR .. NHBGEN-2CAR"})
    EXPECT_FALSE(listed(key)) << key;
  // The KNR nest coefficient is listed while the walk one above is not, because only the walk one
  // was given.
  for (const char* line : {
           "  NESTCOEFFICIENT-KNR-TRANSIT               1.0000  nest coefficient: 1.0 leaves the KNR-access nest "
           "unscaled",
           "  PURPOSERATIOA(3)                          1.0000  as for home-based work; 0 would give non-home-based "
           "segments no trips",
           // Short-time thresholds: walk, KNR and PNR each 30 minutes at row 99.
           " 99      30.00      0.00     30.00      0.00     30.00      0.00  ",
           // KNR density row 3, no unused PNR point given, PNR density 3600 at -80 x IVTT.
           "  3     50000.00        0.00                         3600.00        2.00",
           " 99    250000.00        0.00                        25000.00        2.50",
       })
    EXPECT_TRUE(has_line(l, line)) << line;
}

}  // namespace
