// Choosing or creating the parameter file, and copying a project.
#include "menu_fixture.h"

namespace {

using namespace menu_test;
using tarvomenu::TARVOMENUGLOBALS;

// Counts the refresh calls that end the selection.
struct Refreshes {
  int count = 0;
  // The callback keeps a pointer to this object, so the counter must stay where it is for as long
  // as the menu may refresh. Each refresh must also find DOITFLAG off.
  explicit Refreshes(TARVOMENUGLOBALS& m) {
    m.step_actions = [this](TARVOMENUGLOBALS& g) {
      EXPECT_FALSE(g.DOITFLAG);
      ++count;
    };
  }
};

// Only the last four characters count, in either case of letters, and something must stand before
// them: ".ctl" alone is taken as a name and becomes ".ctl.ctl". A name shorter than the extension,
// such as "ab", simply gets it added.
TEST(MenuParmFile, ExtensionRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\p\\run", "C:\\p\\run.ctl"}, {"/p/RUN.CTL", "/p/RUN.CTL"},         {"/p/run.Ctl", "/p/run.Ctl"},
      {"/p/run.ctl.bak", "/p/run.ctl.bak.ctl"}, {".ctl", ".ctl.ctl"},     {"ab", "ab.ctl"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(tarvomenu::with_ctl_extension(in), out) << in;
}

TEST(MenuParmFile, CancelChangesNothingAndAnExistingFileIsTakenAndRefreshed) {
  TempFolder dir;
  const std::string existing = dir / "proj.ctl";
  write_file(existing, "GEOGRAPHYTYPE=TZ\n");
  // One input line is used per call: the first dialog is cancelled, the second names the file
  // without its extension, which the menu adds before it looks for the file.
  Menu t("cancel\nfile " + (dir / "proj") + "\n");
  Refreshes r(t.m);
  t.m.CTLFILENAME = "/old.ctl";
  t.window->set_text(1006, "/old.ctl");
  tarvomenu::OPENPARM(t.m);
  EXPECT_EQ(t.m.CTLFILENAME, "/old.ctl");
  EXPECT_EQ(r.count, 0);
  tarvomenu::OPENPARM(t.m);
  EXPECT_EQ(t.m.CTLFILENAME, existing);
  EXPECT_EQ(t.text(1006), existing);
  EXPECT_EQ(r.count, 1);
  // An existing file is taken without asking, so neither the create nor the copy question may
  // appear.
  EXPECT_EQ(t.boxes().find("Question"), std::string::npos);
}

TEST(MenuParmFile, ANewNameIsCreatedBlankOrLeftAsTheAnswersSay) {
  TempFolder dir;
  const std::string fresh = dir / "new.ctl";
  // The answers fall to the three calls as "no", then "yes,cancel", then "yes,no".
  Menu t("file " + fresh + "\nfile " + fresh + "\nfile " + fresh + "\n", "no,yes,cancel,yes,no");
  Refreshes r(t.m);
  tarvomenu::OPENPARM(t.m);  // No to "OK to create?": refreshed, nothing created
  EXPECT_EQ(r.count, 1);
  EXPECT_FALSE(std::filesystem::exists(fresh));
  tarvomenu::OPENPARM(t.m);  // Yes, then Cancel to the copy question: no refresh
  EXPECT_EQ(r.count, 1);
  // The new name is already in the window although the copy question was cancelled and no refresh
  // followed.
  EXPECT_EQ(t.text(1006), fresh);
  tarvomenu::OPENPARM(t.m);  // Yes, No: created from scratch
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(read_file(fresh), " blank control file\n");
  EXPECT_NE(t.boxes().find("Question: TARVO Control file : " + fresh + " does not exist, OK to create?\n"),
            std::string::npos);
  EXPECT_NE(t.boxes().find("Question: Do you want to copy an existing TARVO model set? (\"No\" means create a "
                           "control file from scratch)\n"),
            std::string::npos);
}

TEST(MenuParmFile, LongNamesAreWarnedAboutAndAFileThatCannotBeCreatedEndsTheMenu) {
  TempFolder dir;
  std::string name = dir.path + "/";
  // Fills the name up to exactly 81 characters, one over the recommended 80. The folder's path
  // must leave room for this, since the subtraction is unsigned and would wrap round below zero.
  name += std::string(81 - name.size() - 4, 'p') + ".ctl";
  ASSERT_EQ(name.size(), 81u);
  write_file(name, "");
  const std::string cannot = dir / "no/such/folder/x.ctl";
  Menu t("file " + name + "\nfile " + cannot + "\n", "ok,yes,no");  // every box takes the next answer
  Refreshes r(t.m);
  tarvomenu::OPENPARM(t.m);
  EXPECT_NE(t.boxes().find("Warning: WARNING*** Parameter file name (including drive and directories) has   81 "
                           "characters. (recommended limit is 80)\n"),
            std::string::npos);
  // The folder does not exist, so the file cannot be created. The menu ends by exception before
  // any refresh, and the count stays at the 1 of the first call.
  EXPECT_THROW(tarvomenu::OPENPARM(t.m), tarvomenu::MenuEnd);
  EXPECT_NE(t.boxes().find("Main Menu Error: ERROR -- TARVO Control file: " + cannot +
                           " Could not be created, Hit OK to continue.\n"),
            std::string::npos);
  EXPECT_EQ(r.count, 1);
}

// Builds a project to copy from and an empty target folder beside it. Files that must be copied
// stand next to near misses that must not.
struct CopyFixture : ::testing::Test {
  TempFolder dir;
  std::string from = dir / "from", to = dir / "to";
  void SetUp() override {
    // The last entry climbs out of the source folder and creates the target.
    for (const char* d : {"Inputs/Metro/nested", "Inputs/Skip", "Districts", "../to"})
      std::filesystem::create_directories(from + "/" + d);
    // The parameter file names Trips2019, so Trips2019.csv belongs to the project and
    // Trips2018.csv does not.
    write_file(from + "/from.ctl", "GEOGRAPHYTYPE=TZ\nImportTripFilename=Trips2019\n");
    // Each file contains its own name.
    for (const char* f : {"TARVOStations.shp", "TZ34_d00.dbf", "NJ_CTPP1.dat", "MPO0561TAZPopEmp.shp", "other.ctl",
                          "notcopied.txt", "Metro/agency.txt", "Metro/nested/deep.txt", "Skip/agency.txt",
                          "Route_Counts.txt", "Trips2019.csv", "Trips2018.csv"})
      write_file(from + "/Inputs/" + f, f);
    // The same name in two folders with different text shows which copy ends up in the target's
    // Inputs.
    write_file(from + "/Districts/TZ_District.asc", "from districts");
    write_file(from + "/Inputs/TZ_District.asc", "from inputs");
  }
};

TEST_F(CopyFixture, CopiesThePatternsAndTheConfirmedSubfolders) {
  // The first file line is the new project, the second the one to copy from, both without
  // extension. The closing "no" keeps the Skip folder out, while Metro is confirmed; its own
  // subfolder is still left behind.
  Menu t("file " + to + "/new\nfile " + from + "/from\n", "yes,yes,yes,yes,yes,no");
  Refreshes r(t.m);
  tarvomenu::OPENPARM(t.m);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(read_file(to + "/new.ctl"), "GEOGRAPHYTYPE=TZ\nImportTripFilename=Trips2019\n");
  // The patterns' files, and those the parameter file names (route counts, import trips).
  for (const char* f : {"TARVOStations.shp", "TZ34_d00.dbf", "NJ_CTPP1.dat", "MPO0561TAZPopEmp.shp", "other.ctl",
                        "Metro/agency.txt", "Route_Counts.txt", "Trips2019.csv"})
    EXPECT_TRUE(std::filesystem::exists(to + "/Inputs/" + f)) << f;
  for (const char* f : {"notcopied.txt", "Metro/nested", "Skip", "Trips2018.csv"})
    EXPECT_FALSE(std::filesystem::exists(to + "/Inputs/" + f)) << f;
  EXPECT_EQ(read_file(to + "/Inputs/TZ_District.asc"), "from inputs");  // the later step wins
  EXPECT_NE(t.boxes().find("Question: Scenario " + from + "/from.ctl will be copied to " + to + "/new.ctl OK?\n"),
            std::string::npos);
  EXPECT_NE(t.boxes().find("Question: : OK to copy potential GTFS subdirectory: " + from + "/Inputs/Metro?\n"),
            std::string::npos);
  EXPECT_EQ(t.boxes().find("Error"), std::string::npos);
  ASSERT_EQ(t.list_count(), 1);
  EXPECT_EQ(t.list(0), "     1. TARVO Returned to Main Menu");
}

TEST_F(CopyFixture, FilesThatCannotBeCopiedAreCountedInOneBox) {
  // Links to a file that does not exist match the copied names but cannot be read, which makes
  // exactly two failures. The other files must still arrive, and the menu must still refresh.
  std::filesystem::create_symlink(from + "/Inputs/gone.txt", from + "/Inputs/TARVOStations.dbf");
  std::filesystem::create_symlink(from + "/Inputs/gone.txt", from + "/Inputs/TZ_CTPP9.dat");
  Menu t("file " + to + "/new\nfile " + from + "/from\n", "yes,yes,yes,yes,no,no,ok");
  Refreshes r(t.m);
  tarvomenu::OPENPARM(t.m);
  EXPECT_TRUE(std::filesystem::exists(to + "/Inputs/TARVOStations.shp"));
  EXPECT_NE(t.boxes().find("Error: 2 files could not be copied to the new project. Hit OK to continue.\n"),
            std::string::npos);
  EXPECT_EQ(r.count, 1);
}

TEST_F(CopyFixture, RefusesATargetThatHoldsAProjectFolderInAnyCase) {
  // The target has no "Inputs" spelled that way, so only a comparison that ignores case finds the
  // folder on a file system that tells cases apart.
  std::filesystem::create_directories(to + "/INPUTS");
  Menu t("file " + to + "/new\n", "yes,yes");
  Refreshes r(t.m);
  tarvomenu::OPENPARM(t.m);
  EXPECT_EQ(r.count, 1);
  EXPECT_FALSE(std::filesystem::exists(to + "/new.ctl"));
  EXPECT_NE(t.boxes().find("Error: To copy a model run, the new model run directory must be blank"), std::string::npos);
  EXPECT_NE(t.boxes().find("Error: Try again with a different model run directory"), std::string::npos);
}

TEST_F(CopyFixture, NeedsACopyFromFileThatExistsAndKeepsTheLastChoice) {
  // Each of the three calls takes two input lines, the target and the file to copy from, and three
  // answers.
  Menu t("file " + to + "/a\ncancel\nfile " + to + "/b\nfile " + from + "/none\nfile " + to + "/c\ncancel\n",
         "yes,yes,ok,yes,yes,ok,yes,yes,no");
  Refreshes r(t.m);
  tarvomenu::OPENPARM(t.m);
  EXPECT_NE(t.boxes().find("Error: No control file was specified to copy.  Hit OK to return to main menu.\n"),
            std::string::npos);
  tarvomenu::OPENPARM(t.m);
  // A choice that does not exist is not kept: the name goes back to "?", and a later cancel cannot
  // bring it up again.
  EXPECT_EQ(t.m.COPYFROMFILENAME, "?");
  EXPECT_NE(t.boxes().find("Error: An existing control file must be specified.  Hit OK to return to main menu and "
                           "try again.\n"),
            std::string::npos);
  t.m.COPYFROMFILENAME = from + "/from.ctl";
  tarvomenu::OPENPARM(t.m);  // cancelled dialog: the earlier choice is named
  EXPECT_NE(t.boxes().find("Question: Scenario " + from + "/from.ctl will be copied to " + to + "/c.ctl OK?\n"),
            std::string::npos);
  // Each of the three calls ends in a refresh, the two refused and the one declined at the last
  // question.
  EXPECT_EQ(r.count, 3);
}

}  // namespace
