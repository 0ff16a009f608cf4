// Starting a program of the suite and judging it by its log: stand-in
// programs in the menu folder's TARVOCOMPONENTS that record what they were
// given and write (or do not write) their logs.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "common/text.h"
#include "menu_fixture.h"
#include "platform/env.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;

// The first box of each Station Buffers click; a test appends the boxes it expects after it, so
// comparing the whole text also proves that no other box appeared.
const std::string kQuestion = "Question: OK to run the Station Buffer step?\n";

// A log line with its text from column `column`.
std::string log_line(const std::string& text, int column = 23) { return std::string(column - 1, ' ') + text + "\n"; }

// start() comes first in each test: stand_in() dereferences menu, and logs() builds on project,
// which is empty until then.
struct Launching : ::testing::Test {
  std::unique_ptr<Menu> menu;
  // Ends with a slash, so file names are appended to it directly.
  std::string project;
  // The menu with its scripted answers, and a project for step 7.
  Menu& start(const std::string& answers) {
    // The second argument holds the answers to the boxes, separated by commas and used up in order
    // over all the clicks of a test.
    menu = std::make_unique<Menu>("", answers);
    Menu& t = *menu;
    project = t / "proj/";
    fs::create_directories(t / "TARVOCOMPONENTS");
    fs::create_directories(project + "Inputs");
    // GeographyType=TR and StateCode(1)=CA make the step look for Inputs/TR06_d00.shp, the first
    // of the two files below.
    write_file(project + "run.ctl",
               "GeographyType=TR\nStateCode(1)=CA\nGTFFileDataPrefix(1)=Exist/\nGTFFileDataPrefix(5)=NoBuild/\n"
               "GTFFileDataPrefix(9)=Build/\n");
    for (const char* f : {"Inputs/TR06_d00.shp", "Inputs/TARVOStations.shp"}) write_file(project + f, "x");
    t.window->set_text(1006, project + "run.ctl");
    return t;
  }
  // A stand-in for a program of the suite: a shell script.
  void stand_in(const std::string& name, const std::string& body) {
    const std::string path = *menu / ("TARVOCOMPONENTS/" + name);
    write_file(path, "#!/bin/sh\n" + body);
    // The script needs the execute permission to be started as a program.
    fs::permissions(path, fs::perms::owner_all);
  }
  std::string logs() const { return project + "Logfiles/"; }
};

TEST_F(Launching, AProgramStartsInTheMenuFolderWithTheProjectEnvironmentAndAFreshLog) {
  // Set in the test's own process, so a child that simply inherited the environment would show it
  // in env.txt. It is unset again after the step, so that later tests don't see it.
  platform::set_env("TARVO_UI_ANSWERS", "yes,yes,yes");  // the menu's own, never handed on
  Menu& t = start("yes");
  // The started program records its environment and folder, and writes its
  // log in another case than the menu names it.
  stand_in("CATCHMAP",
           "env > \"${TARVOScratchDirectory}env.txt\"\npwd > \"${TARVOScratchDirectory}cwd.txt\"\n"
           "echo \"$#\" > \"${TARVOScratchDirectory}argc.txt\"\n"
           "echo x > \"$TARVOZoneDataFile\"\n"
           "printf '%22s%s\\n' ' nmessage    2' 'Catchmap Successful' > \"${TARVOLogfileDirectory}CATCHMAP.LOG\"\n");
  fs::create_directories(logs());
  write_file(logs() + "catchmap.log", log_line("Catchmap Successful"));  // an earlier run's, another case
  tarvomenu::run_step_button(t.m, tarvomenu::Step::StationBuffers);
  // No error box follows the question, so CATCHMAP.LOG was found and accepted although the menu
  // spells the name differently.
  EXPECT_EQ(t.boxes(), kQuestion);
  platform::unset_env("TARVO_UI_ANSWERS");
  const std::string env = read_file(project + "Scratch/env.txt");
  EXPECT_EQ(env.find("TARVO_UI_ANSWERS="), std::string::npos);
  EXPECT_NE(env.find("TARVO_UI=console\n"), std::string::npos);
  EXPECT_NE(env.find("TARVOStationOnly=N\n"), std::string::npos);
  EXPECT_NE(env.find("TARVOLogfileDirectory=" + logs() + "\n"), std::string::npos);
  EXPECT_EQ(read_file(project + "Scratch/cwd.txt"), t.dir.path + "\n");
  EXPECT_EQ(read_file(project + "Scratch/argc.txt"), "0\n");  // the tools take no argument
  EXPECT_FALSE(fs::exists(logs() + "catchmap.log"));           // cleared before the start
  EXPECT_TRUE(fs::exists(project + "OutputData/TR_ZoneData.asc"));
}

TEST_F(Launching, AnOldSuccessLineIsNeverAcceptedAndTheOutputsGo) {
  // The program writes an output but no log: the log of the run before
  // ended with the success line.
  Menu& t = start("yes,ok");
  // Leaves a partial output and no log, so success could only be read from the log of the earlier
  // run.
  stand_in("CATCHMAP", "echo half > \"$TARVOZoneDataFile\"\n");
  fs::create_directories(logs());
  // The success line is last and in column 23, so it would pass the check if the log were still
  // there when the program ends.
  write_file(logs() + "Catchmap.log", "Started\n" + log_line("Catchmap Successful"));
  tarvomenu::run_step_button(t.m, tarvomenu::Step::StationBuffers);
  EXPECT_EQ(t.boxes(), kQuestion + "Error: Catchmap did not complete. Hit OK to return to main menu\n");
  EXPECT_FALSE(fs::exists(logs() + "Catchmap.log"));
  EXPECT_FALSE(fs::exists(project + "OutputData/TR_ZoneData.asc"));
  EXPECT_EQ(t.text(1038), "Files Not Found");  // the refresh ran after the failure
}

TEST_F(Launching, ASecondStartOfARunningProgramIsRefused) {
  // The first yes and ok serve the refused start, its question and its error box; the last yes
  // confirms the second click.
  Menu& t = start("yes,ok,yes");
  stand_in("CATCHMAP", "echo started > \"${TARVOScratchDirectory}started.txt\"\n");
  fs::create_directories(logs());
  // Another copy holds its log (in another case) under its lock.
  const std::string held = logs() + "CatchMap.LOG";
  write_file(held, log_line("Catchmap Successful"));
  // flock belongs to the open file, not to the process, so this lock also blocks an attempt made
  // through another open in the same process. If open fails, fd is -1, flock fails too and the
  // assertion ends the test.
  const int fd = ::open(held.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  tarvomenu::run_step_button(t.m, tarvomenu::Step::StationBuffers);
  EXPECT_EQ(t.boxes(), kQuestion + "Error: Catchmap is still running\n");
  EXPECT_FALSE(fs::exists(project + "Scratch/started.txt"));
  EXPECT_EQ(read_file(held), log_line("Catchmap Successful"));  // its log untouched
  ::close(fd);
  // Closing the only descriptor released the lock, so the same click now starts the program.
  tarvomenu::run_step_button(t.m, tarvomenu::Step::StationBuffers);
  EXPECT_TRUE(fs::exists(project + "Scratch/started.txt"));
}

TEST_F(Launching, TheCompletionLineIsReadFromItsColumn) {
  Menu& t = start("");
  tarvomenu::REFRESH(t.m);  // builds the folders
  // One log and the verdict expected for it; also_22 is handed on as the argument that admits
  // column 22 besides column 23.
  struct Case {
    const char* name;
    std::string log;  // nullopt-like: "-" for no log at all
    const char* expected;
    bool also_22;
    bool completed;
  };
  // The text has to start in the right column of the last line. An X straight after the expected
  // text spoils the match, yet "End  :" is accepted with a time behind it, and the CR of a CR LF
  // ending does no harm.
  const Case cases[] = {
      {"column 23", "Started\n" + log_line("Catchmap Successful"), "Catchmap Successful", false, true},
      {"column 22 for a zone tool", log_line("Catchmap Successful", 22), "Catchmap Successful", false, false},
      {"column 22 for the path builder", log_line("Skednet Successful", 22), "Skednet Successful", true, true},
      {"not the last line", log_line("Catchmap Successful") + "later\n", "Catchmap Successful", false, false},
      {"empty log", "", "Catchmap Successful", false, false},
      {"no log", "-", "Catchmap Successful", false, false},
      {"model", log_line("TARVO successfully completed"), "TARVO successfully completed", false, true},
      {"model, more text", log_line("TARVO successfully completedX"), "TARVO successfully completed", false, false},
      {"CR LF", std::string(22, ' ') + "End  :  12:00\r\n", "End  :", false, true},
  };
  for (const Case& c : cases) {
    // Clears the file of the row before; otherwise the "no log" row would read the log left by
    // "empty log".
    fs::remove(logs() + "x.log");
    if (c.log != "-") write_file(logs() + "x.log", c.log);
    // The file is x.log but X.LOG is asked for, so each row also depends on the name being found
    // in any case.
    EXPECT_EQ(tarvomenu::log_completed(t.m, "X.LOG", c.expected, c.also_22), c.completed) << c.name;
  }
  // A log copy keeps each line left-aligned.
  write_file(logs() + "x.log", " a\n" + log_line("Skednet Successful"));
  EXPECT_TRUE(tarvomenu::log_completed(t.m, "x.log", "Skednet Successful", true, "xc2.log"));
  // Leading blanks move to the end and the line keeps its length: " a" becomes "a ", and the 22
  // blanks before the success text follow it.
  EXPECT_EQ(read_file(logs() + "xc2.log"), "a \nSkednet Successful" + std::string(22, ' ') + "\n");
}

}  // namespace

namespace {

TEST(MenuLineFile, AMissingLineFileIsTakenFromTheTemplatesAfterTwoYesesAndOpensInTheViewer) {
  // The no answers the first click's copy question; the two yeses answer the copy and the clear
  // question of the second click.
  Menu t("", "no,yes,yes");
  const std::string P = t / "proj/";
  fs::create_directories(P + "Scratch");
  write_file(P + "run.ctl", "GeographyType=TR\n");
  write_file(P + "Scratch/tarvolinedata.old", "an earlier file");
  t.window->set_text(1006, P + "run.ctl");
  tarvomenu::run_step_button(t.m, tarvomenu::Step::GenServPlan);  // no template in this menu folder
  EXPECT_TRUE(fs::exists(P + "Scratch/tarvolinedata.old"));      // No: nothing cleared
  tarvomenu::run_step_button(t.m, tarvomenu::Step::GenServPlan);
  EXPECT_EQ(t.boxes(),
            "Question: LineFile " + P + "Scratch/TARVOLineData.asc Not Found, OK to copy from TARVO data template?\n"
            "Question: LineFile " + P + "Scratch/TARVOLineData.asc Not Found, OK to copy from TARVO data template?\n"
            "Question: About to clear line file " + P + "Scratch/TARVOLineData.*, OK?\n");
  EXPECT_FALSE(fs::exists(P + "Scratch/tarvolinedata.old"));  // the wildcard in any case
  // The view request is read from the scripted interface's output, as it opens no box and so
  // doesn't show in boxes().
  EXPECT_NE(ScriptedUi::text(t.ui_.out).find("VIEW " + P + "Scratch/TARVOLineData.asc\n"), std::string::npos);
}

}  // namespace

namespace {

TEST(MenuSetUpChecks, AStepWhoseInputsAreMissingStartsNothing) {
  struct Case {
    tarvomenu::Step step;
    const char* parms;
    std::vector<const char*> files;
    std::string box;  // after "Error: ", with P for the project folder
  };
  // In each expected box the P after a blank stands for the project folder, which is known only
  // once the row's Menu exists. The rows with a bad setting still supply both input files, so
  // their box is about the setting.
  const Case cases[] = {
      {tarvomenu::Step::StationBuffers, "GeographyType=TR\nStateCode(1)=CA\n", {"Inputs/TARVOStations.shp"},
       "Census TAZ File P" "Inputs/TR06_d00.shp Not Found, Hit OK to return to main menu"},
      {tarvomenu::Step::StationBuffers, "GeographyType=TR\nStateCode(1)=CA\n", {"Inputs/TR06_d00.shp"},
       "Station File P" "Inputs/TARVOStations.shp Not Found, Hit OK to return to main menu"},
      {tarvomenu::Step::StationBuffers, "GeographyType=XX\nStateCode(1)=CA\n",
       {"Inputs/No06_d00.shp", "Inputs/TARVOStations.shp"},
       "Geography Type must equal TZ, TR, BG, AC, or A2. Hit OK to return to main menu"},
      {tarvomenu::Step::StationBuffers, "GeographyType=TR\nStateCode(1)=ZZ\n",
       {"Inputs/TRDe_d00.shp", "Inputs/TARVOStations.shp"},
       "State Code 1 must be set to a state, Hit OK to return to main menu"},
      {tarvomenu::Step::ZoneMatch, "GeographyType=TR\nStateCode(1)=CA\nDistrictName=Area\nMPOCode=381\n",
       {"Districts/TR_AreaZone.shp", "Inputs/MPO0381TAZPopEmp.shp"},
       "Year Definition File P" "Inputs/TARVOYearDef.ctl Not Found, Hit OK to return to main menu"},
      {tarvomenu::Step::PrepareBlock, "GeographyType=TR\nStateCode(1)=CA\nStateCode(2)=NV\n",
       {"Districts/TR_DistrictZone.shp", "Inputs/CensusBlocks_CA.shp"},
       "Census Block File P" "Inputs/CensusBlocks_NV.shp Not Found, Hit OK to return to main menu"},
  };
  for (const Case& c : cases) {
    // A fresh menu for each row, so files, boxes and answers of one row can't affect the next.
    Menu t("", "yes,ok");
    const std::string P = t / "proj/";
    fs::create_directories(t / "TARVOCOMPONENTS");
    // Whichever of these is started leaves Scratch/ran, so one check at the end covers all three.
    for (const char* program : {"CATCHMAP", "ZONEMATCH", "WALKFIELD"}) {
      write_file(t / (std::string("TARVOCOMPONENTS/") + program), "#!/bin/sh\ntouch \"${TARVOScratchDirectory}ran\"\n");
      fs::permissions(t / (std::string("TARVOCOMPONENTS/") + program), fs::perms::owner_all);
    }
    fs::create_directories(P + "Inputs");
    fs::create_directories(P + "Districts");
    write_file(P + "run.ctl", c.parms);
    for (const char* f : c.files) write_file(P + f, "x");
    t.window->set_text(1006, P + "run.ctl");
    // Removes a value left by an earlier test, so that the last check sees only what this step
    // set.
    platform::unset_env("TARVOStationOnly");
    tarvomenu::run_step_button(t.m, c.step);
    std::string box = c.box;
    // Replaces the P and keeps the blank: "Station File PInputs/" becomes "Station File ", the
    // folder and "Inputs/". Boxes without " P" stay as they are.
    if (const auto at = box.find(" P"); at != std::string::npos) box.replace(at + 1, 1, P);
    const std::string boxes = t.boxes();
    // Drops the question, whose text depends on the step, and compares the rest. Without a line
    // break, npos + 1 wraps to 0 and the whole text is compared.
    EXPECT_EQ(boxes.substr(boxes.find('\n') + 1), "Error: " + box + "\n") << c.parms;
    EXPECT_FALSE(fs::exists(P + "Scratch/ran")) << c.parms;
    EXPECT_EQ(platform::get_env("TARVOStationOnly"), "") << c.parms;
  }
}

}  // namespace

namespace {

TEST(MenuDistricts, AreatabRunsOnlyAfterOkToTheManualEditing) {
  // The cancel ends the first click; the answers after it serve the second.
  Menu t("", "yes,ok,cancel,yes,ok,ok");
  const std::string P = t / "proj/";
  fs::create_directories(t / "TARVOCOMPONENTS");
  // Writes its argument count, so the file proves both that it ran and that it was given no
  // arguments.
  write_file(t / "TARVOCOMPONENTS/AREATAB", "#!/bin/sh\necho $# > \"${TARVOScratchDirectory}areatab\"\n");
  fs::permissions(t / "TARVOCOMPONENTS/AREATAB", fs::perms::owner_all);
  fs::create_directories(P + "Districts");
  fs::create_directories(P + "Inputs");
  write_file(P + "run.ctl", "GeographyType=TR\nStateCode(1)=CA\nDistrictName=Corridor\n");
  write_file(P + "Districts/tr_corridorzone.SHP", "x");  // any case
  write_file(P + "Inputs/TARVOStations.shp", "x");
  t.window->set_text(1006, P + "run.ctl");
  tarvomenu::run_step_button(t.m, tarvomenu::Step::DefineDistricts);
  EXPECT_FALSE(fs::exists(P + "Scratch/areatab"));  // Cancel: the shapefile stays unconverted
  tarvomenu::run_step_button(t.m, tarvomenu::Step::DefineDistricts);
  EXPECT_EQ(read_file(P + "Scratch/areatab"), "0\n");
  // The box names the file in the menu's own spelling, not as it stands on disk.
  EXPECT_NE(t.boxes().find("Manual User Step: Use Your GIS to edit " + P +
                           "Districts/TR_CorridorZone.shp. Hit OK to continue\n"),
            std::string::npos);
}

}  // namespace
