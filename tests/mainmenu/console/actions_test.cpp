// The built-in step actions (preamble, status pass), a query before any of
// them, and the add-in interface copy.
#include "common/text.h"
#include "menu_fixture.h"

namespace {

using namespace menu_test;

// Label 1053 starts on the opposite text, so the final "Files Not Found" shows that REFRESH itself
// rewrote it, even though the pass ended in an error box.
TEST(MenuActions, AMissingParameterFileIsReportedAndTheLabelsCleared) {
  Menu t("", "");
  t.window->set_text(1053, "FILES FOUND!   ");
  tarvomenu::REFRESH(t.m);
  EXPECT_EQ(t.boxes(), "Main Menu Error: ERROR -- TARVO Control file must be specified.\n");
  EXPECT_EQ(t.text(1053), "Files Not Found");
  // A name that leads to no file takes a different path from a blank name: two boxes, the first
  // with the full path that was tried.
  t.window->set_text(1006, t / "none.ctl");
  tarvomenu::REFRESH(t.m);
  EXPECT_NE(t.boxes().find("Parmpad Error: TARVO parameter file: " + (t / "none.ctl") + " does not exist.\n"
                           "Parmpad Error: Hit OK to return to main menu and use the Select Parameter File button "
                           "to specify or create a TARVO parameter file.\n"),
            std::string::npos);
}

TEST(MenuActions, TheStatusPassReadsTheParameterFileAndSetsTheLabels) {
  Menu t("", "");
  std::filesystem::create_directories(t / "proj/Inputs");
  // The prefix ends in a backslash, which must survive into GTFFILENAME[0]; only the project
  // folder and "Inputs/" are put before it. Mode 3 is what label 1052 shows as INCREMENTAL.
  write_file(t / "proj/run.ctl", "TARVOOpMode=3\nImportTripFilename=Trips2019\nGTFFILEDATAPREFIX(1)=Metro\\\n");
  write_file(t / "proj/Inputs/TARVOYearDef.ctl", "YRFRYEAR1=2019\n");
  t.window->set_text(1006, t / "proj/run.ctl");
  t.window->set_text(1007, "/opt/gis/qgis");
  tarvomenu::REFRESH(t.m);
  EXPECT_EQ(t.boxes(), "");
  EXPECT_EQ(t.text(1053), "Files Not Found");  // exists, but not in the editor's layout
  EXPECT_EQ(t.text(1054), "FILES FOUND!   ");
  EXPECT_EQ(t.text(1052), "INCREMENTAL");
  EXPECT_EQ(t.text(1057), "Trips2019");
  EXPECT_EQ(t.text(1062), "Files Not Found");
  EXPECT_EQ(t.text(1056), "Files Not Found");  // set 1 names files that are not there
  EXPECT_EQ(t.m.YRDEFVAR[17], "2019");
  EXPECT_EQ(t.m.GTFFILENAME[0], (t / "proj/") + "Inputs/Metro\\");
  // The selections are saved on every call.
  EXPECT_EQ(read_file(t / "TARVOMENU.ctl").substr(0, 13), "/opt/gis/qgis");
}

// REFRESH would replace the text of label 1053 with a found or not-found text, so "unchanged"
// surviving the button proves that no status pass ran after the early return.
TEST(MenuActions, AStepThatGivesUpBeforeAnyWorkRunsNoStatusPass) {
  Menu t("", "ok");
  write_file(t / "run.ctl", "");
  t.window->set_text(1006, t / "run.ctl");
  t.window->set_text(1053, "unchanged");
  tarvomenu::run_step_button(t.m, tarvomenu::Step::Report);
  EXPECT_EQ(t.boxes(), "Error: Not ready to display report, Hit OK to return to main menu\n");
  EXPECT_EQ(t.text(1053), "unchanged");
  EXPECT_EQ(t.list(0), "     1. TARVO Returned to Main Menu");
}

// REFRESH is not called here, so Z2ZQUERYRUN has to load the parameter file named in field 1006 by
// itself before it can build the query's file names.
TEST(MenuActions, AQueryBeforeAnyOtherActionTakesTheNamesFromTheFileShown) {
  Menu t("", "");
  std::filesystem::create_directories(t / "proj/Inputs");
  write_file(t / "proj/run.ctl", "GTFFILEDATAPREFIX(1)=Metro\n");
  write_file(t / "proj/Inputs/TARVOYearDef.ctl", "YRFRYEAR1=2019\n");
  t.window->set_text(1006, t / "proj/run.ctl");
  t.window->set_text(1011, "12");
  t.window->set_text(1012, "34");
  tarvomenu::Z2ZQUERYRUN(t.m);
  EXPECT_EQ(t.boxes().find("Parameter File must be specified"), std::string::npos) << t.boxes();
  EXPECT_NE(t.boxes().find("Note...: Z2Z file not available: "), std::string::npos) << t.boxes();
  EXPECT_NE(t.m.TARVOOUTPUTQUERY.find("Query.prn"), std::string::npos);
}

TEST(MenuInterfaceCopy, CopiesTheSevenFilesAndStopsAtAMissingOne) {
  Menu t;
  for (const char* ext : {".1", ".2", ".4", ".5", ".6", ".dbd"}) write_file(t / (std::string("in") + ext), ext);
  // The empty in.1 must still produce an out.1, and the longer out.2 must be cut to the two
  // characters of its source, not just overwritten at the front.
  write_file(t / "in.1", "");
  write_file(t / "out.2", "a much longer earlier file");
  t.window->set_text(1053, "FILES FOUND!   ");
  tarvomenu::MAKETCUI(t.m, t / "in", t / "out");
  EXPECT_EQ(read_file(t / "out.1"), "");
  EXPECT_EQ(read_file(t / "out.2"), ".2");
  EXPECT_FALSE(std::filesystem::exists(t / "out.3"));
  // in.4 exists, so its absent copy shows that the work stops at in.3 and does not skip it. The
  // files copied before that point stay in place.
  EXPECT_FALSE(std::filesystem::exists(t / "out.4"));
  EXPECT_EQ(t.boxes(), "Main Menu Error: ERROR -- Cannot open input TC interface file: " + (t / "in.3") + "\n");
  EXPECT_EQ(t.text(1053), "Files Not Found");  // the labels were cleared and refreshed
  write_file(t / "in.3", ".3");
  tarvomenu::MAKETCUI(t.m, t / "in", t / "out");
  EXPECT_EQ(read_file(t / "out.dbd"), ".dbd");
}

TEST(MenuInterfaceCopy, SlashSwap) {
  EXPECT_EQ(tarvomenu::REVSLASH("C:\\Data\\Maps\\zones.shp"), common::pad("C:/Data/Maps/zones.shp", 1000));
  // The length 5 is given because a plain literal would end at the NUL. The NUL comes back as a
  // blank, and the result is padded to 1000 characters.
  EXPECT_EQ(tarvomenu::REVSLASH(std::string("a/b\0c", 5)), common::pad("a/b c", 1000));
}

}  // namespace
