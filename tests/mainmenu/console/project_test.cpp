// The project as every action rebuilds it: folders, file names, scenario
// labels, run year and the zone tools' environment.
#include <filesystem>

#include "common/text.h"
#include "menu_fixture.h"
#include "platform/env.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;

// The member order matters: P is built from t, so the menu has to be constructed first. P keeps
// its trailing slash because the tests append file names to it directly.
struct Project : ::testing::Test {
  Menu t{"", ""};
  std::string P = t / "proj/";
  // Each call overwrites the same run.ctl and points control 1006 at it. The tests then call
  // REFRESH, which rebuilds the names from the new text.
  void write_parms(const std::string& text) {
    fs::create_directories(P);
    write_file(P + "run.ctl", text);
    t.window->set_text(1006, P + "run.ctl");
  }
};

// The cases run one after another on a single menu, so a name left over from an earlier case shows
// up as a failure. The third case, for instance, expects a blank second CTPP3 name right after the
// second case filled it with the Nevada file.
TEST_F(Project, NamesFollowTheGeographyStatesAgencyAndFileSets) {
  struct Case {
    const char* parms;
    std::vector<std::pair<std::string, std::string>> names;  // member text, expected path under P ("" blank)
  };
  auto& m = t.m;
  // The labels count from 1 and the arrays from 0, so "CTPP3,2" reads CTPPFILENAME[2][1]. The
  // lambda holds m by reference and therefore sees the values of the latest REFRESH. A label it
  // doesn't know comes back with a leading "?", which matches no expected path, so a slip in the
  // table fails instead of passing unnoticed.
  const auto name = [&m](const std::string& which) -> std::string {
    if (which == "TAZ1") return m.TAZFILENAME[0];
    if (which == "TAZ2") return m.TAZFILENAME[1];
    if (which == "BLOCK2") return m.CENBLKFILENAME1[1];
    if (which == "CTPP1,1") return m.CTPPFILENAME[0][0];
    if (which == "CTPP3,1") return m.CTPPFILENAME[2][0];
    if (which == "CTPP3,2") return m.CTPPFILENAME[2][1];
    if (which == "MPOTAZ") return m.MPOTAZFILENAME1;
    if (which == "DISTRICT") return m.DISTRICTFILENAME;
    if (which == "DISTRICTZONE") return m.DISTRICTZONENAME;
    if (which == "Z2Z1") return m.ZONE2ZONEFILENAME[0];
    if (which == "Z2Z2") return m.ZONE2ZONEFILENAME[1];
    if (which == "Z2Z3") return m.ZONE2ZONEFILENAME[2];
    if (which == "PART8") return m.SKEDNETOUTPUTFILENAME[7];
    if (which == "RESULTS") return m.TARVOOUTPUTDATANAME;
    if (which == "GROWN1") return m.GROWNZ2ZFILENAME[0];
    if (which == "GROWN2") return m.GROWNZ2ZFILENAME[1];
    return "?" + which;
  };
  // The first case traces the label rules. Sets 1 and 2 both belong to the existing scenario and
  // join as "X-Y", set 9 belongs to the build scenario, and slashes and blanks drop out, so "Build
  // Line/" becomes "BuildLine". The results name joins the three scenario labels with "#", and the
  // empty no-build label leaves "##". MPO code 381 is filled to 0381, and a missing code gives
  // 0000. The geography type also picks the CTPP extension: .dat for TR, .ACS for AC and .AC2 for
  // A2.
  const Case cases[] = {
      {"GeographyType=TR\nStateCode(1)=CA\nStateCode(2)=\nMPOCode=381\n"
       "GTFFileDataPrefix(1)=X\\\nGTFFileDataPrefix(2)=\\Y\\\nGTFFileDataPrefix(9)=Build Line/\n",
       {{"TAZ1", "Inputs/TR06_d00.shp"},
        {"TAZ2", ""},
        {"BLOCK2", ""},
        {"CTPP1,1", "Inputs/CA_ctpp1_t030_t046.dat"},
        {"CTPP3,1", "Inputs/CA_ctpp3_sumlv140.dat"},
        {"MPOTAZ", "Inputs/MPO0381TAZPopEmp.shp"},
        {"DISTRICT", "Inputs/TR_District.asc"},
        {"DISTRICTZONE", "Districts/TR_DistrictZone.shp"},
        {"Z2Z1", "OutputData/TR_X-Y_Zone2ZoneEXST.asc"},
        {"Z2Z2", "OutputData/TR__Zone2ZoneNOBL.asc"},  // no file set: nothing between the underscores
        {"Z2Z3", "OutputData/TR_BuildLine_Zone2ZoneBLD-.asc"},
        {"PART8", "Skims/TR__TARVO_Path_OP_TR_NOBL"},
        {"RESULTS", "OutputData/TR_X-Y##BuildLine_TARVOYCURRResults"},
        {"GROWN2", "OutputData/TR__Zone2ZoneYCURRNOBL.asc"}}},
      {"GeographyType=AC\nStateCode(1)=CA\nStateCode(2)=NV\nDistrictName=Zones\nMPOCode=6921\n"
       "GTFFileDataPrefix(13)=A/\nGTFFileDataPrefix(5)=B/\nGTFFileDataPrefix(24)=C/\n",
       {{"TAZ2", "Inputs/AC32_d00.shp"},
        {"BLOCK2", "Inputs/CensusBlocks_NV.shp"},
        {"CTPP1,1", "Inputs/CA_ctpp1_t030_t046.ACS"},
        {"CTPP3,2", "Inputs/NV_ctpp3_sumlv140.ACS"},
        {"DISTRICT", "Inputs/AC_Zones.asc"},
        {"Z2Z1", "OutputData/AC_A_Zone2ZoneEXST.asc"},  // set 13: existing scenario, page 2
        {"Z2Z3", "OutputData/AC_C_Zone2ZoneBLD-.asc"}}},  // set 24: build scenario, page 2
      {"GeographyType=TZ\nStateCode(1)=CA\nStateCode(2)=NV\nMPOCode=381\n",
       {{"CTPP3,1", "Inputs/MPO0381_ctpp3_sumlv944.dat"}, {"CTPP3,2", ""}}},
      {"GeographyType=A2\nStateCode(1)=CA\n", {{"CTPP1,1", "Inputs/CA_ctpp1_t030_t046.AC2"}, {"MPOTAZ", "Inputs/MPO0000TAZPopEmp.shp"}}},
  };
  for (const Case& c : cases) {
    write_parms(c.parms);
    tarvomenu::REFRESH(t.m);
    // A blank expectation stands for a wholly empty name, without even the project folder, so P is
    // put in front of the others only.
    for (const auto& [which, expected] : c.names)
      EXPECT_EQ(name(which), expected.empty() ? "" : P + expected) << c.parms << which;
  }
  // The text of the boxes accumulates over the loop, so this one check covers all four cases.
  EXPECT_EQ(t.boxes(), "");
  // The last case names no file set: page 1 of each scenario still counts as used.
  EXPECT_EQ(t.m.PAGEUSED, (std::array<std::array<int, 5>, 3>{{{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}}));
  // Environment variables outlive a REFRESH, and earlier cases named a second state. The blank
  // file and the "0" show that the values for state 2 are written again even when there is no such
  // state.
  EXPECT_EQ(platform::get_env("TARVOZoneFile2"), "");  // the last case has one state
  EXPECT_EQ(platform::get_env("TARVOStateID2"), "0");
  EXPECT_EQ(platform::get_env("TARVOStateID1"), "06");
}

// The checks on "Inputs" and "Logfiles" need a file system that tells upper from lower case. On
// one that doesn't, the folders made here would answer to both spellings.
TEST_F(Project, FoldersAreMadeOnceInTheirOwnSpellingAndFoundInAnyCase) {
  // A project whose Inputs and Logfiles folders are spelt otherwise on disk.
  fs::create_directories(P + "inputs");
  fs::create_directories(P + "LOGFILES");
  write_parms("GeographyType=TR\nStateCode(1)=CA\n");
  write_file(P + "inputs/tarvoyeardef.CTL", "YRFRYEAR1=2019\n");
  tarvomenu::REFRESH(t.m);
  // These folders don't exist before the refresh. The GTFOutput subfolders carry the period, the
  // geography type and the scenario, as in PK_TR_EXST.
  for (const char* f : {"GTFOutput/PK_TR_EXST", "GTFOutput/OP_TR_BLD-", "Districts", "OutputData", "Stops", "Skims",
                        "Scratch", "Reports"})
    EXPECT_TRUE(fs::is_directory(P + f)) << f;
  EXPECT_FALSE(fs::exists(P + "Inputs"));
  EXPECT_FALSE(fs::exists(P + "Logfiles"));
  // File names and environment variables take over the spelling found on disk, so later steps open
  // the folder that is really there.
  EXPECT_EQ(t.m.TAZFILENAME[0], P + "inputs/TR06_d00.shp");
  EXPECT_EQ(platform::get_env("TARVOLogfileDirectory"), P + "LOGFILES/");
  EXPECT_EQ(platform::get_env("TARVOInputDataDirectory"), P + "inputs/");
  // The three trailing blanks bring the text to 15 characters, the length of "Files Not Found",
  // and are part of the comparison.
  EXPECT_EQ(t.text(1054), "FILES FOUND!   ");  // the year file in another case
  EXPECT_EQ(t.m.BASEYEARNAME, "2019");
  // The line file comes from the menu folder's templates, once.
  EXPECT_FALSE(fs::exists(P + "Scratch/TARVOLineData.asc"));  // no template in this menu folder
  // The templates appear only after the first refresh, so the second one has to look for them
  // again and not rely on its earlier finding.
  fs::create_directories(t / "DataTemplates");
  write_file(t / "DataTemplates/TARVOLineData.asc", "template");
  write_file(t / "DataTemplates/TARVOLineData.dct", "dictionary");
  tarvomenu::REFRESH(t.m);
  EXPECT_EQ(read_file(P + "Scratch/TARVOLineData.asc"), "template");
  EXPECT_EQ(t.text(1042), "FILES FOUND!   ");
}

TEST_F(Project, RunYearLabelsAndUnsafeNames) {
  write_parms("GeographyType=TZ\nStateCode(1)=CA\nGTFFileDataPrefix(1)=A\\\nGTFFileDataPrefix(5)=B\\\n"
              "GTFFileDataPrefix(9)=C\\\n");
  // The year file must be in place before REFRESH runs, so the test makes the Inputs folder
  // itself.
  fs::create_directories(P + "Inputs");
  write_file(P + "Inputs/TARVOYearDef.ctl",
             "YRTAZ=TAZ\nYR00POP=P00\nYR00EMPLOY=E00\nYRFRPOP1=P19\nYRFREMPLOY1=E19\nYRFRPOP2=P30\nYRFREMPLOY2=E30\n"
             "YRFRPOP3=P40\nYRFRYEAR1=2019\nYRFRYEAR2=20 30\nYRFRYEAR3=2040\n");
  // This choice gives RUNYEAROPTION 2, which takes the run year from YRFRYEAR2. The grown table of
  // the existing scenario still carries YRFRYEAR1, hence Y2019 beside Y2030 below.
  t.window->set_checked(1101, true);  // opening year
  tarvomenu::REFRESH(t.m);
  EXPECT_EQ(t.boxes(), "");
  EXPECT_EQ(t.m.GROWNZ2ZFILENAME[0], P + "OutputData/TZ_A_Zone2ZoneY2019EXST.asc");
  EXPECT_EQ(t.m.GROWNZ2ZFILENAME[1], P + "OutputData/TZ_B_Zone2ZoneY2030NOBL.asc");  // the blank taken out
  EXPECT_EQ(t.m.TARVOOUTPUTDATANAME, P + "OutputData/TZ_A#B#C_TARVOY2030Results");
  // The environment gets the name with "xxxx" in place of the year, while the menu's own member
  // holds the real year.
  EXPECT_EQ(platform::get_env("TARVOOutputDataFile"), P + "OutputData/TZ_A#B#C_TARVOYxxxxResults");
  EXPECT_EQ(t.m.RUNYEAROPTION, 2);
  EXPECT_EQ(t.text(1104), "2019");
  // The label shows the year as the file spells it, blank included; only the file names lose the
  // blank.
  EXPECT_EQ(t.text(1105), "20 30");
  EXPECT_EQ(t.text(1106), "Not Defined");  // the 10-year employment field is missing
  // The year definitions are also exported under their own keys.
  EXPECT_EQ(platform::get_env("YRFRPOP2"), "P30");
  // Both buttons are set explicitly, so the test doesn't depend on the window clearing one when
  // the other is checked.
  t.window->set_checked(1101, false);
  t.window->set_checked(1102, true);
  // The year becomes part of file names, so one holding ".." is refused with an error box.
  write_file(P + "Inputs/TARVOYearDef.ctl", "YRFRYEAR1=2019\nYRFRYEAR3=../x\n");
  tarvomenu::REFRESH(t.m);
  EXPECT_NE(t.boxes().find("Error: Year \"../x\" of the 10-Year Forecast holds \"..\""), std::string::npos);
  EXPECT_EQ(t.text(1054), "Files Not Found");  // the call stopped with the labels cleared

  // A file-set prefix that would put a ':' into every scenario name.
  write_file(P + "Inputs/TARVOYearDef.ctl", "YRFRYEAR1=2019\n");
  write_parms("GeographyType=TZ\nStateCode(1)=CA\nGTFFileDataPrefix(5)=B:1\\\n");
  // The earlier error is still in the box text, so its length is noted and only what follows is
  // compared.
  const std::size_t seen = t.boxes().size();
  tarvomenu::REFRESH(t.m);
  // 66 is the length of the expected opening. The rest of the message is left out of the
  // comparison.
  EXPECT_EQ(t.boxes().substr(seen, 66), "Error: The No-Build scenario's file label \"B:1\", made of its GTFS ");
  EXPECT_EQ(t.text(1054), "Files Not Found");
}

// The limit is inclusive: a name of 240 characters passes silently and one of 241 brings the
// warning.
TEST_F(Project, TheLongestNameIsWarnedAboveTwoHundredFortyCharacters) {
  // The long folder uses up most of the length, so the file-set label stays short. Nothing has
  // been created under the old P at this point, so it can simply be replaced.
  P = t / (std::string(150, 'd') + "/");
  // P + "OutputData/TR_" + label + "##_TARVOYxxxxResults"
  const std::size_t fixed = P.size() + 14 + 2 + 18;
  for (const std::size_t length : {240u, 241u}) {
    // The subtraction below is unsigned. If the temporary folder's path were too long, length -
    // fixed would wrap round to a huge count, so the test stops here instead.
    ASSERT_LT(fixed, length);
    // Only the existing scenario has a file set. The other two labels are empty and add nothing
    // but the "##" already counted in fixed.
    write_parms("GeographyType=TR\nGTFFileDataPrefix(1)=" + std::string(length - fixed, 'x') + "\n");
    const std::size_t seen = t.boxes().size();
    tarvomenu::REFRESH(t.m);
    EXPECT_EQ(t.boxes().substr(seen),
              length == 240 ? ""
                            : "Warning: Maximum file length is   241 (limit is 240). Shorten name of TARVO directory and "
                              "GTFS subdirectories\n");
  }
}

// The walk cost is 1.5 times WALKPENFACTOR with two decimals, so 0.5 gives "0.75". The walk limit
// depends on WALKCONTYPE: 1.4 for 02 and 04, 1.0 for 03. The boarding factor is XFRBALANCE
// unchanged.
TEST_F(Project, DerivedRunValues) {
  struct Case {
    const char* parms;
    const char* walk_cost;
    const char* walk_limit;
    double board;
  };
  const Case cases[] = {
      {"WALKPENFACTOR=1.0\nWALKCONTYPE=02\nXFRBALANCE=1.2\n", "1.50", "1.4", 1.2},
      {"WALKPENFACTOR=2.0\nWALKCONTYPE=04\nXFRBALANCE=0.8\n", "3.00", "1.4", 0.8},
      {"WALKPENFACTOR=0.5\nWALKCONTYPE=03\nXFRBALANCE=1\n", "0.75", "1.0", 1.0},
  };
  for (const Case& c : cases) {
    write_parms(std::string("GeographyType=TR\n") + c.parms);
    tarvomenu::REFRESH(t.m);
    // The cost text is trimmed before the comparison, so its padding isn't tested; the limit text
    // below has to match exactly.
    EXPECT_EQ(common::trim(t.m.WALKCOSTTEXT), c.walk_cost) << c.parms;
    EXPECT_EQ(t.m.WALKLIMITTEXT, c.walk_limit) << c.parms;
    EXPECT_DOUBLE_EQ(t.m.BOARDCOSTFACTOR, c.board) << c.parms;
  }
}

TEST_F(Project, AFolderWithAQuestionMarkOrABackslashIsRefused) {
  // Both characters are ordinary in a POSIX file name, so write_parms can really create these
  // folders and the refusal has to come from REFRESH.
  for (const char* folder : {"what?/", "a\\b/"}) {
    P = t / folder;
    write_parms("GeographyType=TZ\n");
    const std::size_t seen = t.boxes().size();
    tarvomenu::REFRESH(t.m);
    // The 30 characters besides P are the 26 of "Error: The project folder " and the 4 of " hol".
    EXPECT_EQ(t.boxes().substr(seen, 30 + P.size()), "Error: The project folder " + P + " hol") << folder;
    // The refusal comes before any folder is made, so a rejected project gains no Logfiles folder.
    EXPECT_FALSE(fs::exists(P + "Logfiles")) << folder;
  }
}

// no_blank_form drops trailing blanks and turns each inner one into "?", which keeps the length of
// the path up to its last character. clean_name_part removes blanks and both kinds of slash
// altogether.
TEST(MenuNames, NoBlankForm) {
  EXPECT_EQ(tarvomenu::no_blank_form("/a b/c d.ctl  "), "/a?b/c?d.ctl");
  EXPECT_EQ(tarvomenu::clean_name_part(" A\\B/ C "), "ABC");
}

}  // namespace
