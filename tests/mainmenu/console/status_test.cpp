// Status labels, the input-file and GTFS-file status, and the status pass.
#include <fcntl.h>
#include <sys/file.h>

#include "common/text.h"
#include "menu_fixture.h"

namespace {

using namespace menu_test;

// Compares whole lines, so an expected line needs its control number, caption and status exactly
// as shown.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(MenuStatus, ClearThenRefreshShowsEveryLabelNegative) {
  Menu t;
  // The flags are set by hand: STATUSREFRESH turns flags into labels and does not look for the
  // files itself. Import mode 3 without a found import file therefore gives "Files Not Found" on
  // 1062.
  t.m.PATHSOK = t.m.PARMFILEOK = true;
  t.m.IMPORTMODE = 3;
  // The parameter is held padded to 1000 characters; label 1057 must show it without the blanks.
  t.m.parms.PARMIMPORTTRIPFILENAME = common::pad("Trips2019", 1000);
  tarvomenu::STATUSREFRESH(t.m);
  EXPECT_EQ(t.text(1049), "COMPLETE!   ");
  EXPECT_EQ(t.text(1053), "FILES FOUND!   ");
  EXPECT_EQ(t.text(1062), "Files Not Found");
  tarvomenu::STATUSCLEAR(t.m);
  EXPECT_EQ(t.text(1049), "COMPLETE!   ");  // clearing alone shows nothing
  // STATUSCLEAR only resets the state, and this second pass brings it to the window. The import
  // mode is reset as well, which is why 1062 turns blank, but the import file's name is kept for
  // 1057.
  tarvomenu::STATUSREFRESH(t.m);
  for (int id : {1053, 1046, 1054, 1043, 1042, 1056, 1040, 1058, 1038, 1037}) EXPECT_EQ(t.text(id), "Files Not Found");
  for (int id : {1061, 1049, 1050, 1051, 1055, 1048}) EXPECT_EQ(t.text(id), "Not Complete");
  EXPECT_EQ(t.text(1052), "");
  EXPECT_EQ(t.text(1062), " ");  // synthetic mode needs no import file
  EXPECT_EQ(t.text(1057), "Trips2019");
}

TEST(MenuStatus, GrownTablesCountPerScenario) {
  Menu t;
  for (int s = 0; s < 3; ++s) t.m.GROWNZ2ZFILENAME[s] = t / ("grown" + std::to_string(s) + ".asc");
  write_file(t.m.GROWNZ2ZFILENAME[0], "x");
  write_file(t.m.GROWNZ2ZFILENAME[2], "x");
  // CHECKSTATUSGROW sets its label itself, so no STATUSREFRESH follows. GROWOK needs the tables of
  // all three scenarios, while SCENGROWOK keeps one flag for each.
  tarvomenu::CHECKSTATUSGROW(t.m);
  EXPECT_FALSE(t.m.GROWOK);
  EXPECT_EQ(t.m.SCENGROWOK, (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(t.text(1055), "Not Complete");
  write_file(t.m.GROWNZ2ZFILENAME[1], "x");
  tarvomenu::CHECKSTATUSGROW(t.m);
  EXPECT_EQ(t.text(1055), "COMPLETE!   ");
}

TEST(MenuStatus, AFileHeldByAnotherProgramCountsAsMissing) {
  TempFolder dir;
  const std::string f = dir / "held.asc";
  write_file(f, "x");
  EXPECT_TRUE(tarvomenu::file_present(f));
  EXPECT_TRUE(tarvomenu::file_present(dir / "HELD.ASC"));  // names from control files in any case
  // An flock lock belongs to the open file and not to the process, so a second open of the same
  // file within this test meets it as another program's would. Closing `fd` lets the lock go.
  const int fd = ::open(f.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_FALSE(tarvomenu::file_present(f));
  ::close(fd);
  // Neither a folder nor a blank name counts as a file.
  EXPECT_FALSE(tarvomenu::file_present(dir.path));
  EXPECT_FALSE(tarvomenu::file_present("   "));
}

struct InputFiles : ::testing::Test {
  // One click is enough, since only one call in these tests shows the dialog; the others pass
  // false.
  Menu t{"click 1065\n"};
  void SetUp() override {
    auto& m = t.m;
    m.TAZFILENAME[0] = t / "Inputs/TZ34_d00.shp";
    m.CENBLKFILENAME1[0] = t / "Inputs/CensusBlocks_34.shp";
    m.MPOTAZFILENAME1 = t / "Inputs/MPO0561TAZPopEmp.shp";
    m.AUTOSKIMFILENAME = t / "Inputs/TARVO_PATH_Auto_Skim.csv";
    m.ROUTERIDERFILENAME = t / "Inputs/Route_Counts.txt";
    m.WALKCONSHAPEFILENAME = t / "Inputs/WalkLinks.shp";
    m.FARESTRUCTUREFILENAME = t / "Inputs/TARVO_fare_structure.ctl";
    for (int p = 0; p < 3; ++p) m.CTPPFILENAME[p][0] = t / ("Inputs/TZ34_CTPP" + std::to_string(p + 1) + ".dat");
    std::filesystem::create_directories(t / "Inputs");
    // The route count and fare structure files are named above but not written, so they are the
    // two that do not exist.
    for (const std::string* f : {&m.TAZFILENAME[0], &m.CENBLKFILENAME1[0], &m.MPOTAZFILENAME1, &m.AUTOSKIMFILENAME,
                                 &m.WALKCONSHAPEFILENAME, &m.CTPPFILENAME[0][0], &m.CTPPFILENAME[1][0],
                                 &m.CTPPFILENAME[2][0]})
      write_file(*f, "x");
    m.parms.PARMGROUPCALIBTYPE = "05";
    m.parms.PARMWALKCONTYPE = "00";
  }
};

TEST_F(InputFiles, OptionalFilesCountOnlyForTheTypesThatNeedThem) {
  std::vector<std::string> shown;
  // TAZCTPPOK holds although two files are lacking, because calibration type "05" does not need
  // the route counts. The walk shape file exists, yet walk connection type "00" has it shown as
  // "not used".
  tarvomenu::SHOWFILESTATUS(t.m, true, &shown);
  EXPECT_TRUE(t.m.TAZCTPPOK);
  EXPECT_FALSE(t.m.ROUTECOUNTOK);
  EXPECT_TRUE(t.m.WALKSHAPEOK);
  EXPECT_TRUE(has(shown, "1080 Route Count File: " + t.m.ROUTERIDERFILENAME + "...Does NOT Exist"));
  EXPECT_TRUE(has(shown, "1082 Walk Shape File: " + t.m.WALKCONSHAPEFILENAME + "...not used"));
  EXPECT_TRUE(has(shown, "1083 Fare Structure File: " + t.m.FARESTRUCTUREFILENAME + "...Does NOT Exist"));
  EXPECT_TRUE(has(shown, "1060 CTPP TAZ File: " + t.m.TAZFILENAME[0] + "...Exists"));
  EXPECT_TRUE(has(shown, "1066 CTPP Part 2: " + t.m.CTPPFILENAME[1][0] + "...Exists"));
  // Seven single files and the three CTPP parts make the ten lines.
  EXPECT_EQ(shown.size(), 10u);  // states 2 and 3 keep their captions

  // Type "11" needs the route counts, so the same files on disk no longer suffice.
  t.m.parms.PARMGROUPCALIBTYPE = "11";
  tarvomenu::SHOWFILESTATUS(t.m, false);
  EXPECT_FALSE(t.m.TAZCTPPOK);
  // Back to "05", so that the walk shape file, which type "02" needs and the next lines remove, is
  // the one cause of the failure.
  t.m.parms.PARMGROUPCALIBTYPE = "05";
  t.m.parms.PARMWALKCONTYPE = "02";
  std::filesystem::remove(t.m.WALKCONSHAPEFILENAME);
  tarvomenu::SHOWFILESTATUS(t.m, false);
  EXPECT_FALSE(t.m.TAZCTPPOK);
  EXPECT_FALSE(t.m.WALKSHAPEOK);
}

TEST(MenuGtfsStatus, PagesInUseAndTheRequiredFilesOfEverySet) {
  // One click for each of the three pages marked in use below.
  Menu t("click 1\nclick 1\nclick 1\n");
  // A project deep in a planner's folders: well over 120 characters.
  const std::string feed = "inputs/" + std::string(100, 'p') + "/Metro/";
  std::filesystem::create_directories(t / feed);
  // The feed has calendar_dates.txt but no calendar.txt, and no frequencies.txt; GTFSOK must hold
  // all the same.
  for (const char* f : {"agency.txt", "calendar_dates.txt", "routes.txt", "trips.txt", "stops.txt", "stop_times.txt"})
    write_file(t / (feed + f), "x");
  const std::string metro = t / feed;
  t.m.GTFFILENAME[12] = metro;  // set 13: existing scenario, page 2, group 1
  // The first index is the scenario and the second the page: existing page 1, build page 1 and
  // existing page 2.
  t.m.PAGEUSED[0][0] = t.m.PAGEUSED[2][0] = t.m.PAGEUSED[0][1] = 1;
  std::vector<std::string> shown;
  tarvomenu::SHOWGTFSSTATUS(t.m, true, &shown);
  EXPECT_TRUE(t.m.GTFSOK);
  EXPECT_TRUE(has(shown, "caption GTFS Files and Status - **Existing Scenario**, Page2"));
  EXPECT_TRUE(has(shown, "caption GTFS Files and Status - **Build Scenario**, Page1"));
  // The number counts within the scenario. With four sets to a page, set 13 is the existing
  // scenario's fifth.
  EXPECT_TRUE(has(shown, "1121 GTFS Fileset 5"));
  EXPECT_TRUE(has(shown, "1121 GTFS Fileset 1"));
  // The folder is cut in its middle: the row begins as the path does and
  // keeps the file name and its status, within what its control shows.
  auto row = [&](const std::string& control) {
    std::string found;  // set 13's row: the one that names a file
    // A set without a folder leaves only the control number and two blanks, which the size check
    // skips.
    for (const std::string& s : shown)
      if (s.rfind(control + " ", 0) == 0 && s.size() > control.size() + 2) found = s.substr(control.size() + 1);
    return found;
  };
  for (const auto& [control, end] : {std::pair<std::string, std::string>{"1076", "/calendar_dates.txt ...Exists"},
                                     {"1081", "/frequencies.txt ...Does NOT Exist"}}) {
    const std::string r = row(control);
    EXPECT_EQ(r.substr(0, 5), metro.substr(0, 5)) << r;
    EXPECT_NE(r.find("..."), std::string::npos) << r;
    // std::min keeps a row shorter than `end` from wrapping the unsigned difference, which would
    // make substr throw instead of letting the check fail with the row printed.
    EXPECT_EQ(r.substr(r.size() - std::min(r.size(), end.size())), end) << r;
    // Whole-number division gives a limit of 65 characters.
    EXPECT_LE(r.size(), 262u / 4) << r;
  }
  EXPECT_TRUE(has(shown, "1084  "));  // a set not named: a single blank

  // stop_times.txt is a required file, so its loss alone turns the result.
  std::filesystem::remove(metro + "stop_times.txt");
  tarvomenu::SHOWGTFSSTATUS(t.m, false);
  EXPECT_FALSE(t.m.GTFSOK);
}

}  // namespace
