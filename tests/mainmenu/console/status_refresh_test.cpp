// The status refresh: the parameter file's layout, and the batch steps'
// completion from file presence, dates and the skim merge's status text.
#include <filesystem>

#include "common/text.h"
#include "menu_fixture.h"
#include "platform/paths.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;

// A parameter file of `lines` lines in the editor's layout: RunTitle first,
// the given file-set prefixes, `last` on the last line.
std::string parameter_text(int lines, const std::vector<int>& sets, const std::string& last,
                           const std::string& first = "RunTitle=Test") {
  std::string text = first + "\n";
  int n = 1;
  for (int set : sets) {
    text += "GTFFileDataPrefix(" + std::to_string(set) + ")=Feed" + std::to_string(set) + "/\n";
    ++n;
  }
  // Set 2 has its key but no folder, so every text also holds a file set that names nothing.
  text += "GTFFileDataPrefix(2)=\n";
  ++n;
  for (; n < lines - 1; ++n) text += "Other=1\n";
  return text + last + "\n";
}

TEST(MenuParameterLayout, TheEditorsLayoutAndAFileSetForEveryScenario) {
  TempFolder dir;
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"older layout, line 128", parameter_text(128, {1, 5, 9}, "FGFACTOR=1.0"), true},
      {"line 560", parameter_text(560, {1, 17, 9}, "FGTYPE0FACTOR=0.0"), true},  // set 17: no-build, page 2
      {"line 560 with the old key", parameter_text(560, {13, 5, 60}, "FGFACTOR=0.0"), true},
      {"no build set", parameter_text(560, {1, 5}, "FGTYPE0FACTOR=0.0"), false},
      {"another key on line 560", parameter_text(560, {1, 5, 9}, "WALKCONTYPE=00"), false},
      {"cut short", parameter_text(400, {1, 5, 9}, "Other=1"), false},
      {"not the editor's first line", parameter_text(560, {1, 5, 9}, "FGTYPE0FACTOR=0.0", "GeographyType=TR"), false},
  };
  for (const Case& c : cases) {
    write_file(dir / "run.ctl", c.text);
    EXPECT_EQ(tarvomenu::parameter_file_ok(dir / "run.ctl"), c.ok) << c.what;
  }
  // A file that does not exist gives false like a bad layout; the check does not throw.
  EXPECT_FALSE(tarvomenu::parameter_file_ok(dir / "none.ctl"));

  // What the planner is told: the line, and the line that shifted the layout.
  std::string commented = parameter_text(560, {1, 5, 9}, "FGTYPE0FACTOR=0.0");
  commented.insert(commented.find('\n') + 1, "! checked by hand\n");
  write_file(dir / "run.ctl", commented);
  EXPECT_EQ(tarvomenu::parameter_file_problem(dir / "run.ctl"),
            "line 560 is \"Other=1\" where the editor writes FGTYPE0FACTOR; line 2 (\"! checked by hand\") is a "
            "comment; save the file in the editor to mend it");
  write_file(dir / "run.ctl", parameter_text(400, {1, 5, 9}, "Other=1"));
  EXPECT_EQ(tarvomenu::parameter_file_problem(dir / "run.ctl"),
            "the file ends at line 400, before line 560 where the editor writes FGTYPE0FACTOR; save the file in the "
            "editor to mend it");
  write_file(dir / "run.ctl", parameter_text(560, {1, 5}, "FGTYPE0FACTOR=0.0"));
  EXPECT_EQ(tarvomenu::parameter_file_problem(dir / "run.ctl"),
            "no GTFS file set of the Build scenario names a folder");
}

TEST(MenuRunYear, ChangingTheRunYearRefreshesTheNamesAndTheStatus) {
  Menu t("check 1102 on\n", "");
  fs::create_directories(t / "proj/Inputs");
  write_file(t / "proj/run.ctl", "GTFFileDataPrefix(1)=E/\n");
  write_file(t / "proj/Inputs/TARVOYearDef.ctl",
             "YRFRYEAR1=2019\nYRFRYEAR2=2025\nYRFRYEAR3=2035\nYRFRYEAR4=2045\n");
  t.window->set_text(1006, t / "proj/run.ctl");
  t.window->set_checked(1100, true);
  tarvomenu::REFRESH(t.m);
  const std::string before = t.m.TARVOOUTPUTREPORT;
  // 1100 is cleared before the script checks 1102, so that two run years are never checked
  // together.
  t.window->set_checked(1100, false);
  t.window->show_modeless();
  ui::backend().pump();  // the planner picks the 10-year forecast
  EXPECT_TRUE(t.window->checked(1102));
  // REFRESH is not called by hand after the pump, so the new report name can only come from what
  // checking 1102 sets off.
  EXPECT_NE(t.m.TARVOOUTPUTREPORT, before);
  EXPECT_NE(t.m.TARVOOUTPUTREPORT.find(t.m.YRDEFVAR[19].substr(0, 4)), std::string::npos) << t.m.TARVOOUTPUTREPORT;
}

// SetUp builds a project whose batch steps all count as complete; a test then spoils one file at a
// time and watches which labels and scenario flags turn.
struct BatchStatus : ::testing::Test {
  Menu t{"", ""};
  std::string P = t / "proj/";
  void SetUp() override {
    fs::create_directories(P);
    write_file(P + "run.ctl", "GeographyType=TR\nStateCode(1)=CA\nGTFFileDataPrefix(1)=E/\nGTFFileDataPrefix(5)=N/\n"
                              "GTFFileDataPrefix(9)=B/\n");
    t.window->set_text(1006, P + "run.ctl");
    // This pass must come before the files are written, because the names used below are filled in
    // by it.
    tarvomenu::REFRESH(t.m);  // the folders and names
    auto& m = t.m;
    // Two hours back leaves room for the merge status one hour later, and for a skim a minute
    // after that, without any date in the future.
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(2);
    // Six skims belong to each scenario: 0 to 5 existing, 6 to 11 no-build, 12 to 17 build.
    for (int q = 0; q < 18; ++q) put(m.SKEDNETOUTPUTFILENAME[q] + "skim.csv", "s", when);
    for (int s = 0; s < 3; ++s) {
      put(m.ZONE2ZONEFILENAME[s], "z", when);
      put(m.LOSMERGESTATUSFILENAME[s], "Complete                         3\r\n", when + std::chrono::hours(1));
    }
    put(m.ZONESUMFILENAME, "sum", when);
    put(m.TARVOOUTPUTREPORT, "report", when);
    for (const char* purpose : {"HBW", "HBO", "NHB", "TOT"})
      for (const char* ending : {"EXST.asc", "NOBL.asc", "BLD-.asc"}) put(m.TARVOOUTPUTDATANAME + purpose + ending, "t", when);
  }
  // The date is set after the text, since writing the file stamps it with the present time.
  static void put(const std::string& path, const std::string& text, fs::file_time_type when) {
    write_file(path, text);
    fs::last_write_time(path, when);
  }
  // Runs a new status pass before reading the label. Plain t.text(id) reads without one, so the
  // checks that follow a label() call see the results of that same pass.
  std::string label(int id) {
    tarvomenu::REFRESH(t.m);
    return t.text(id);
  }
};

TEST_F(BatchStatus, CompleteStepsFromPresenceDatesAndTheMergeStatus) {
  EXPECT_EQ(label(1061), "COMPLETE!   ");
  EXPECT_EQ(t.text(1049), "COMPLETE!   ");
  EXPECT_EQ(t.text(1050), "COMPLETE!   ");
  EXPECT_EQ(t.text(1051), "COMPLETE!   ");
  EXPECT_EQ(t.text(1048), "COMPLETE!   ");
  EXPECT_EQ(t.m.SCENSKIMMERGEOK, (std::array<bool, 3>{true, true, true}));

  // A merge that did not finish.
  const std::string status = t.m.LOSMERGESTATUSFILENAME[1];
  // The status file keeps its date through both rewrites, so only its text can change the outcome.
  const auto merged = fs::last_write_time(status);
  put(status, "Losmerge Started\r\n", merged);
  EXPECT_EQ(label(1050), "Not Complete");
  EXPECT_EQ(t.m.SCENSKIMMERGEOK, (std::array<bool, 3>{true, false, true}));
  // The word alone is enough; the number that SetUp writes after it is not needed.
  put(status, "Complete\r\n", merged);
  EXPECT_EQ(label(1050), "COMPLETE!   ");

  // A skim written again after the merge (a later path-builder run).
  const std::string skim = t.m.SKEDNETOUTPUTFILENAME[14] + "skim.csv";
  // Skim 14 belongs to the third scenario (14 / 6 = 2), so only the last flag falls. One minute
  // past the merge status is enough to make that merge out of date.
  put(skim, "s", merged + std::chrono::minutes(1));
  EXPECT_EQ(label(1050), "Not Complete");
  EXPECT_EQ(t.m.SCENSKIMMERGEOK, (std::array<bool, 3>{true, true, false}));
  // The paths step looks for the skims' presence, not their age against the merge, so it stays
  // complete until the file is removed.
  EXPECT_EQ(t.text(1049), "COMPLETE!   ");
  fs::remove(skim);
  EXPECT_EQ(label(1049), "Not Complete");
  EXPECT_EQ(t.m.SCENPATHSOK, (std::array<bool, 3>{true, true, false}));

  // Each model table counts.
  fs::remove(t.m.TARVOOUTPUTDATANAME + "NHBNOBL.asc");
  EXPECT_EQ(label(1051), "Not Complete");
  // The report file is still there, but its step is not complete while a model table is lacking.
  EXPECT_EQ(t.text(1048), "Not Complete");
  fs::remove(t.m.ZONESUMFILENAME);
  EXPECT_EQ(label(1061), "Not Complete");
}

TEST(MenuImportStatus, TheImportFileCountsOnlyInTheSpecialMarketModes) {
  Menu t("", "");
  const std::string P = t / "proj/";
  fs::create_directories(P + "Inputs");
  t.window->set_text(1006, P + "run.ctl");
  struct Case {
    const char* parms;
    const char* file;  // present in Inputs, or nullptr
    const char* label;
  };
  // The file name in the parameters has no extension and may follow a blank: "= Trips" finds
  // Trips.csv. Mode 1 shows a single blank, as it needs no import file.
  const Case cases[] = {
      {"TARVOOpMode=1\n", nullptr, " "},
      {"TARVOOpMode=2\nImportTripFilename=Trips\n", nullptr, "Files Not Found"},
      {"TARVOOpMode=2\nImportTripFilename= Trips\n", "Trips.csv", "FILES FOUND!   "},
      {"TARVOOpMode=3\n", "TARVO_Imported_Trip_Tables.csv", "FILES FOUND!   "},  // blank: the standard name
  };
  for (const Case& c : cases) {
    // Inputs is emptied first, or Trips.csv of one case would still lie there in the next.
    for (const auto& e : fs::directory_iterator(P + "Inputs")) fs::remove(e.path());
    if (c.file) write_file(P + "Inputs/" + c.file, "x");
    write_file(P + "run.ctl", c.parms);
    tarvomenu::REFRESH(t.m);
    EXPECT_EQ(t.text(1062), c.label) << c.parms;
  }
}

}  // namespace
