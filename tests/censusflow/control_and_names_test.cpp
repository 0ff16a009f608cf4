// The control file's groups as the menu writes them, its faults, and the
// names the run gives its project files.
#include <gtest/gtest.h>

#include "censusflow/control/control_file.h"
#include "censusflow/control/namelist.h"
#include "censusflow/control/project_files.h"
#include "censusflow/files/fileop.h"
#include "project_fixture.h"

namespace {

using namespace censusflow;

TEST(ControlFile, MenuFileIsReadWithDefaultsKept) {
  ControlValues c;
  const std::string text = fixture::menu_control_file("tz", {"a1.txt"}, {"a2.txt", "b2.txt"},
                                                      {"p3.txt"});
  NamelistResult r = read_namelist(text, 0, "INPUTFILES", inputfiles_items(c));
  ASSERT_EQ(r.status, 0) << r.message;
  // Reading goes on at r.next, where the first group ended, and fills the same ControlValues, so
  // both groups are checked together below.
  r = read_namelist(text, r.next, "PARMS", parms_items(c));
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(c.SPECIALMKTSTYPE, "None");
  EXPECT_EQ(c.CTPP2FILE[1], "b2.txt");
  EXPECT_EQ(c.CTPP3FILE[0], "p3.txt");
  EXPECT_EQ(c.GEOGRAPHYTYPE, "tz");  // upper-cased by the run after the read
  EXPECT_EQ(c.RUNTITLE, "Test run, small area");
  EXPECT_EQ(c.SCENARIOLABELN, "NoBuild");
  EXPECT_FLOAT_EQ(c.HBWGEN[1], 1.43f);
  EXPECT_FLOAT_EQ(c.TARGHBWTRNTRP[0], 100.0f);
  EXPECT_FLOAT_EQ(c.TARGHBWTRNTRP[3], 0.0f);
  EXPECT_EQ(c.EXTRACTCURRENT, 1);
  EXPECT_EQ(c.DENSITYTHRESHOLD, 50000);  // not written by the menu
  EXPECT_FALSE(c.JUMPSTARTFLAG);
}

TEST(ControlFile, ValueForms) {
  ControlValues c;
  // One text mixes the accepted forms: either quote mark, a doubled apostrophe for a single one,
  // names in any case, and blanks, commas or line ends between items. ScenarioLabelx has nothing
  // after its equals sign, so the next name must not be taken as its value.
  const std::string text =
      "&parms GEOGRAPHYTYPE=\"BG\", RunTitle='It''s a title' JumpStartFlag=T\n"
      " HBWGEN=1.5, 2.5 ScenarioLabelx=\n ScenarioLabelb=B1 ! comment\n/";
  NamelistResult r = read_namelist(text, 0, "PARMS", parms_items(c));
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(c.GEOGRAPHYTYPE, "BG");
  EXPECT_EQ(c.RUNTITLE, "It's a title");
  EXPECT_TRUE(c.JUMPSTARTFLAG);
  EXPECT_FLOAT_EQ(c.HBWGEN[0], 1.5f);
  EXPECT_FLOAT_EQ(c.HBWGEN[1], 2.5f);
  EXPECT_EQ(c.SCENARIOLABELX, "");
  EXPECT_EQ(c.SCENARIOLABELB, "B1");
}

TEST(ControlFile, FaultsGiveAPositiveStatus) {
  struct Case {
    std::string text;
    int status;
  };
  // Each text carries one fault. CTPP3FILE(20) is itself a valid start, but its second value falls
  // past the end; 5O000 has a letter O among the digits; and a quoted '1.0' is refused for a
  // numeric item.
  const std::vector<Case> cases = {
      {"&INPUTFILES CTPP1FILE(11)='x' /", kNamelistBadIndex},
      {"&INPUTFILES NOSUCHITEM='x' /", kNamelistBadName},
      {"&INPUTFILES CTPP3FILE(20)='x','y' /", kNamelistTooManyValues},
      {"&INPUTFILES CTPP1FILE(1)='x'", kNamelistNotClosed},
      {"&PARMS DENSITYTHRESHOLD=5O000 /", kNamelistBadValue},
      {"&PARMS SCALEFAC='1.0' /", kNamelistBadValue},
      {"&OTHER X=1 /", kNamelistEnd},  // the group is missing: defaults stay
  };
  for (const Case& k : cases) {
    // Fresh values for each case, so nothing a faulty text managed to set reaches the next one.
    ControlValues c;
    // The &OTHER text does not contain PARMS, so it is searched for INPUTFILES, which it lacks.
    const std::string group = k.text.find("PARMS") != std::string::npos ? "PARMS" : "INPUTFILES";
    auto items = group == "PARMS" ? parms_items(c) : inputfiles_items(c);
    EXPECT_EQ(read_namelist(k.text, 0, group, items).status, k.status) << k.text;
  }
}

TEST(ProjectFiles, NamesFromFolderPrefixGeographyAndLabels) {
  ControlValues c;
  c.GEOGRAPHYTYPE = "TZ";
  c.SCENARIOLABELX = "L";
  c.EXTRACTCURRENT = 1;
  ProjectFiles f;
  f.PATH = project_folder("/P?Q/proj");
  // A question mark in the folder name becomes a blank, and the closing slash is added.
  EXPECT_EQ(f.PATH, "/P Q/proj/");
  name_project_files(c, f);
  EXPECT_EQ(f.log, "/P Q/proj/Reports/Cenflow.log");
  EXPECT_EQ(f.zone_data, "/P Q/proj/OutputData/TZ_ZoneData.asc");
  // File numbers are the index plus one in two digits: index 2 gives 03, and index 9 below gives
  // 10.
  EXPECT_EQ(f.CLIP3FILE[2], "/P Q/proj/Reports/Clip3f03.clp");
  EXPECT_EQ(f.ZONEZONEFILEDATA[1], "/P Q/proj/OutputData/TZ_L_Zone2ZoneEXST.bin");
  // The label for this entry is empty, yet both underscores around it stay.
  EXPECT_EQ(f.ZONEZONEFILEDATA[0], "/P Q/proj/OutputData/TZ__Zone2ZoneBLD-.bin");
  // With EXTRACTCURRENT at 1 only the middle entry is 0, the one whose file name ends in EXST.
  EXPECT_EQ(f.SKIPFILE, (std::array<std::int32_t, 3>{1, 0, 1}));

  // Naming again with the same ProjectFiles must replace the earlier names. The scenario name goes
  // in front of the control file's and the input file's names, but not the clip file's.
  f.SCEN = "A1";
  name_project_files(c, f);
  EXPECT_EQ(control_file_name(f.PATH, f.SCEN), "/P Q/proj/Scratch/A1Cenflow.ctl");
  EXPECT_EQ(f.district, "/P Q/proj/Inputs/A1TZ_District.asc");
  EXPECT_EQ(f.scratch_flow, "/P Q/proj/Scratch/CenflowTemp.dat");  // never prefixed
  EXPECT_EQ(f.CLIP1FILE[9], "/P Q/proj/Reports/Clip1f10.clp");

  ProjectFiles here;
  // A blank folder drops the Reports part along with the path.
  here.PATH = project_folder("   ");
  name_project_files(c, here);
  EXPECT_EQ(here.log, "Cenflow.log");  // relative to the current folder
}

TEST(FileErrors, MessagesByCode) {
  struct Case {
    int code;
    std::string box, log;
  };
  const std::vector<Case> cases = {
      {29, "File: /x/a.txt does not exist. Abnormal Stop!", "File: /x/a.txt does not exist. Abnormal Stop!"},
      // The system's cause follows the text of a failed open.
      {30, "Problem opening file: /x/a.txt. Abnormal Stop!: Permission denied",
       "Problem opening file: /x/a.txt. Abnormal Stop!: Permission denied"},
      {43, "Error   43: Permission denied: /x/a.txt Abnormal Stop!", "Error   43: Permission denied.Abnormal Stop!"},
      {100001, "Incorrect number of command-line arguments. Abnormal Stop!",
       "Incorrect number of command-line arguments. Abnormal Stop!"},
  };
  for (const Case& k : cases) {
    // The path comes with trailing blanks, which must be gone from the texts. Code 43 has no text
    // of its own here, so its number is set in five columns, and only the box names the file.
    const DerrText t = derr_text(k.code, "/x/a.txt   ", "Permission denied");
    EXPECT_EQ(t.box, k.box);
    EXPECT_EQ(t.log, k.log);
    EXPECT_EQ(t.box_first, k.code == 29);
  }
}

}  // namespace
