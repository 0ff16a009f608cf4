// Start-up, the message list, Exit and the step dispatch.
#include <fcntl.h>
#include <sys/file.h>

#include "common/text.h"
#include "menu_fixture.h"
#include "platform/env.h"
#include "resources/main_menu.h"

namespace {

using namespace menu_test;
using tarvomenu::TARVOMENUGLOBALS;

// Messages go to two places: the list box holds the current lines, while the log receives one line
// per call. A text starting with + keeps the number of the message before it and replaces its line
// in the list, so four messages leave three lines. CLEARMESSAGE empties the list and starts again
// at 1, but the log keeps its earlier lines.
TEST(MenuMessages, NumberedLinesContinuationsAndClearGoToListAndLog) {
  Menu t;
  ASSERT_TRUE(tarvomenu::open_menu_log(t.m));
  tarvomenu::WRITEMESSAGE(t.m, "one");
  tarvomenu::WRITEMESSAGE(t.m, "two");
  EXPECT_EQ(t.m.TEXTMESSAGE, common::pad("     2. two", 120));  // the caller gets the numbered line
  tarvomenu::WRITEMESSAGE(t.m, "+ half way");
  // The number takes 8 characters of the 120-character line, which leaves 112, so the last of
  // these 113 characters is cut.
  tarvomenu::WRITEMESSAGE(t.m, std::string(113, 'x'));
  ASSERT_EQ(t.list_count(), 3);
  EXPECT_EQ(t.list(1), "     2. + half way");
  EXPECT_EQ(t.list(2), "     3. " + std::string(112, 'x'));
  tarvomenu::CLEARMESSAGE(t.m, "TARVO Returned to Main Menu");
  ASSERT_EQ(t.list_count(), 1);
  EXPECT_EQ(t.list(0), "     1. TARVO Returned to Main Menu");

  // The menu still holds the log open, so its buffer has to be flushed before the file is read
  // through another handle.
  std::fflush(t.m.log);
  std::istringstream log(read_file(t / "TARVOMENU.log"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(log, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(0, 22), " nmessage    1     1. ");
  EXPECT_EQ(lines[0].substr(22, 3), "one");  // the text stands in column 23
  EXPECT_EQ(lines[2].substr(0, 14), " nmessage    2");
  // A log line is 14 characters of tag and message number followed by the 120-character message,
  // 134 in total.
  EXPECT_EQ(lines[4], common::pad(" nmessage    1     1. TARVO Returned to Main Menu", 134));
}

// The console names a step by the number its button shows, which is not
// the button's identifier: "click 3" is step 6's button, "click 3." step 3.
TEST(MenuConsole, AStepIsClickedByItsLabelAsWellAsByItsIdentifier) {
  ScriptedUi ui("click 3.\nclick 13a.\nclick 7.\nclick 3\nclick 99.\nclose\n", "");
  auto d = platform::ui::backend().create_dialog(resources::main_menu_window());
  std::vector<int> fired;
  for (int id : {3, 6, 8, 9, 18}) d->on(id, [&fired](int i) { fired.push_back(i); });
  d->show_modal();
  EXPECT_EQ(fired, (std::vector<int>{6, 18, 3}));  // "7." is refused, not guessed
  const std::string err = ui.boxes();
  EXPECT_NE(err.find("console: '7.' labels controls 8 and 9; name one by its number"), std::string::npos) << err;
  EXPECT_NE(err.find("console: no control is labelled '99.'"), std::string::npos) << err;
}

// The program in a folder of its own, its console input and answers scripted.
struct Program : ::testing::Test {
  TempFolder dir;
  // Taken when the fixture is constructed, before SetUp changes the folder, so that TearDown can
  // return to it.
  std::string cwd = std::filesystem::current_path().string();
  void SetUp() override {
    std::filesystem::current_path(dir.path);
    platform::set_env("TARVO_MENU_FOLDER", dir.path);
  }
  void TearDown() override {
    std::filesystem::current_path(cwd);
    platform::unset_env("TARVO_MENU_FOLDER");
  }
  // The arguments come by value because argv needs writable characters; the copies live until
  // run_menu returns. run({}) passes a count of 1, the program name alone.
  int run(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("TARVOMENU")};
    for (auto& a : args) argv.push_back(a.data());
    return tarvomenu::run_menu(static_cast<int>(argv.size()), argv.data());
  }
};

TEST_F(Program, ExitSavesTheSelectionsRestoredAtStart) {
  // Short unpadded lines go in. Since nothing is selected before Exit (control 2), what comes out
  // must be the values read at start.
  write_file(dir / "TARVOMENU.ctl", "/opt/gis/qgis\n/usr/bin/python.exe\n");
  ScriptedUi ui("click 2\n", "");
  EXPECT_EQ(run({}), 0);
  const std::string saved = read_file(dir / "TARVOMENU.ctl");
  // Each line is the path padded to 1000 characters.
  EXPECT_EQ(saved, common::pad("/opt/gis/qgis", 1000) + "\n" + common::pad("/usr/bin/python.exe", 1000) + "\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "TARVOMENU.log"));
  EXPECT_EQ(ui.boxes(), "");
}

TEST_F(Program, SettingsAndLogGoToThePlannersFolderWhenTheMenuFolderCannotBeWritten) {
  platform::set_env("TARVO_MENU_FOLDER", dir / "installed/read-only");  // a folder we cannot write into
  const std::string saved_xdg = platform::get_env("XDG_CONFIG_HOME");
  platform::set_env("XDG_CONFIG_HOME", dir / "config");
  {
    ScriptedUi ui("click 2\n", "");
    EXPECT_EQ(run({}), 0);
  }
  if (saved_xdg.empty()) platform::unset_env("XDG_CONFIG_HOME");
  else platform::set_env("XDG_CONFIG_HOME", saved_xdg);
  EXPECT_TRUE(std::filesystem::exists(dir / "config/tarvo/TARVOMENU.log"));
  EXPECT_TRUE(std::filesystem::exists(dir / "config/tarvo/TARVOMENU.ctl"));
  EXPECT_FALSE(std::filesystem::exists(dir / "TARVOMENU.ctl"));  // never the current folder
}

TEST_F(Program, ASecondMenuInTheSameFolderStopsWithItsBox) {
  write_file(dir / "TARVOMENU.log", "first menu's messages\n");
  // flock locks belong to the open file, not to the process, so this descriptor blocks the menu
  // even though both run in one process. Opening without O_TRUNC keeps the text that is compared
  // below.
  const int fd = ::open((dir / "TARVOMENU.log").c_str(), O_WRONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ScriptedUi ui("click 2\n", "");
  EXPECT_NE(run({}), 0);
  ::close(fd);
  EXPECT_EQ(ui.boxes(), "Error: ERROR: Another instance of TARVOMENU is running, Hit OK to exit.\n");
  // The lock has to be taken before the log is emptied; otherwise the first menu's lines would be
  // lost here.
  EXPECT_EQ(read_file(dir / "TARVOMENU.log"), "first menu's messages\n");  // untouched
  EXPECT_FALSE(std::filesystem::exists(dir / "TARVOMENU.ctl"));
}

TEST_F(Program, TheRunWordStartsWithAStatusPassOnlyWhenWrittenExactly) {
  {
    ScriptedUi ui("click 2\n", "");
    // The parameter file does not exist, so the box about it is the sign that a status pass ran;
    // without the pass no box appears.
    EXPECT_EQ(run({"missing.ctl", "RUN"}), 0);
    EXPECT_NE(ui.boxes().find("TARVO parameter file: missing.ctl does not exist."), std::string::npos);
  }
  for (const char* word : {"rUn", "RUN2", "R"}) {
    ScriptedUi ui("click 2\n", "");
    EXPECT_EQ(run({"missing.ctl", word}), 0);
    EXPECT_EQ(ui.boxes(), "") << word;  // a normal start runs no step
  }
  ScriptedUi ui("click 2\n", "");
  EXPECT_EQ(run({"RUN"}), 0);  // "RUN" alone is the parameter file
  EXPECT_EQ(ui.boxes(), "");
}

TEST(MenuPrograms, PythonIsRecognisedByItsWholeFileName) {
  // The last path part must match whole, in upper or lower case and after either kind of slash.
  // The near misses give 0: another extension, as in python.bat, or a version digit, as in
  // python3.exe.
  const std::pair<const char*, int> cases[] = {
      {"C:\\Python\\pythonw.exe", 1}, {"/opt/py/PYTHON.EXE", 2}, {"/arcgis/propy.bat", 3},
      {"/usr/bin/python3.exe", 0},    {"/arcgis/propy.exe", 0},  {"python.bat", 0},
      {"/usr/bin/python3", 0},        {"", 0},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(tarvomenu::python_kind(path), kind) << path;
}

TEST(MenuPrograms, ThePythonPickerKeepsThePathAsChosen) {
  Menu t("file /opt/py/python.exe\n");
  tarvomenu::OPENPYTHON(t.m);
  EXPECT_EQ(t.m.PYTHONTYPE, 2);
  EXPECT_EQ(t.text(1010), "/opt/py/python.exe");
  EXPECT_EQ(t.boxes().find("Warning:"), std::string::npos);
}

// An unrecognised program is warned about and then blanked, so that the
// field never shows a Python the steps would not run.
TEST(MenuPrograms, AnUnrecognisedPythonIsBlankedAfterTheWarning) {
  Menu t("file /usr/bin/python3\n");
  // A recognised program is set first, so that a blank field at the end proves it was cleared and
  // not empty from the start.
  t.m.PYTHONFILENAME = "/opt/py/python.exe";
  tarvomenu::OPENPYTHON(t.m);
  EXPECT_EQ(t.m.PYTHONTYPE, 0);
  EXPECT_NE(t.boxes().find("Warning: Warning: /usr/bin/python3 is not a recognized Python application. so no "
                           "Python steps will be run. Hit OK to continue\n"),
            std::string::npos);
  EXPECT_EQ(common::trim(t.m.PYTHONFILENAME), "");
  EXPECT_EQ(t.text(1010), "");
}

// Step actions that record their calls.
struct Recorder {
  std::vector<bool> doit;  // DOITFLAG of each call
  bool finish = true;      // the step runs to its end
  std::function<void(TARVOMENUGLOBALS&)> during;
  void attach(TARVOMENUGLOBALS& m) {
    // The action captures this recorder by address, so changes to finish and during after attach
    // take effect, and the recorder must outlive the steps that use it.
    m.step_actions = [this](TARVOMENUGLOBALS& g) {
      doit.push_back(g.DOITFLAG);
      if (during) during(g);
      // The status pass raises REFRESHFLAG whatever finish says; the working call raises it only
      // when finish is set. A working call that leaves it down gets no status pass after it.
      if (!g.DOITFLAG || finish) g.REFRESHFLAG = true;
    };
  }
};

TEST(MenuDispatch, AStepRunsThenTheStatusPassAndTheListRestarts) {
  Menu t("", "no,yes");
  Recorder r;
  r.attach(t.m);
  tarvomenu::WRITEMESSAGE(t.m, "earlier");
  tarvomenu::run_step_button(t.m, tarvomenu::Step::StationBuffers);  // No to its question
  EXPECT_TRUE(r.doit.empty());
  EXPECT_EQ(t.list_count(), 1);
  EXPECT_EQ(t.boxes(), "Question: OK to run the Station Buffer step?\n");

  // The starting values are the opposite of what is expected, so the checks fail if the callback
  // does not run.
  bool flag_seen = false, exit_enabled = false, others_enabled = true;
  r.during = [&](TARVOMENUGLOBALS& g) {
    if (!g.DOITFLAG) return;
    flag_seen = g.STATIONBUFFERSFLAG;
    exit_enabled = g.dialog->enabled(2);
    others_enabled = g.dialog->enabled(4) || g.dialog->enabled(1004) || g.dialog->enabled(1011);
  };
  tarvomenu::run_step_button(t.m, tarvomenu::Step::StationBuffers);  // Yes
  EXPECT_EQ(r.doit, (std::vector<bool>{true, false}));
  EXPECT_TRUE(flag_seen);
  EXPECT_TRUE(exit_enabled);
  EXPECT_FALSE(others_enabled);  // no step can start inside this one
  EXPECT_FALSE(t.m.STATIONBUFFERSFLAG);
  EXPECT_TRUE(t.window->enabled(4));
  ASSERT_EQ(t.list_count(), 1);
  EXPECT_EQ(t.list(0), "     1. TARVO Returned to Main Menu");

  r.doit.clear();
  r.finish = false;  // ended early: no status pass
  tarvomenu::run_step_button(t.m, tarvomenu::Step::EditParm);
  EXPECT_EQ(r.doit, (std::vector<bool>{true}));
  EXPECT_EQ(t.list(0), "     1. TARVO Returned to Main Menu");

  r.doit.clear();
  tarvomenu::WRITEMESSAGE(t.m, "kept");
  tarvomenu::REFRESH(t.m);
  EXPECT_EQ(r.doit, (std::vector<bool>{false}));
  EXPECT_EQ(t.list_count(), 2);
}

TEST(MenuDispatch, GtfsTestsSetTheirScenarioOnlyWhileTheyRun) {
  Menu t("", "yes");
  Recorder r;
  int scenario = -1;
  r.during = [&](TARVOMENUGLOBALS& g) {
    // -1 stands for a working call without BATCHFLAG, so the check for 2 covers the flag and the
    // scenario number together.
    if (g.DOITFLAG) scenario = g.BATCHFLAG ? g.BATCHTESTSCEN : -1;
  };
  r.attach(t.m);
  tarvomenu::run_step_button(t.m, tarvomenu::Step::GtfsTestNobl);
  EXPECT_EQ(scenario, 2);
  EXPECT_EQ(t.m.BATCHTESTSCEN, 0);
  EXPECT_FALSE(t.m.BATCHFLAG);
}

TEST(MenuDispatch, ExitWhileAStepRunsAsksFirstAndYesEndsTheMenu) {
  Menu t("", "no,yes");
  Recorder r;
  r.attach(t.m);
  r.during = [&](TARVOMENUGLOBALS& g) {
    if (g.DOITFLAG) tarvomenu::RUNCANCEL(g);  // Exit pressed while the step works
  };
  tarvomenu::run_step_button(t.m, tarvomenu::Step::EditParm);  // No: the step goes on
  EXPECT_EQ(r.doit.size(), 2u);
  // Yes leaves by a MenuEnd exception thrown from inside the step action, which passes through
  // run_step_button to its caller.
  EXPECT_THROW(tarvomenu::run_step_button(t.m, tarvomenu::Step::ListInputs), tarvomenu::MenuEnd);
  EXPECT_EQ(t.boxes(),
            "Question: A step is running; end the menu and leave its programs running?\n"
            "Question: A step is running; end the menu and leave its programs running?\n");
  EXPECT_TRUE(std::filesystem::exists(t / "TARVOMENU.ctl"));  // saved on the way out
}

TEST(MenuDispatch, OldTripFactorsAreCheckedInTheFileJustBeforeTheBatchRuns) {
  // The answers are used in order: two by the first run, two by the second and one by the third.
  Menu t("", "yes,yes,yes,no,yes");
  const std::string parm = t / "run.ctl";
  write_file(parm, "TARVOHBWGEN1=1.32\nTARVOHBOGEN1=1.776\nTARVONHBGEN1=0.54\n");
  t.m.CTLFILENAME = parm;
  Recorder r;
  std::string hbw2;
  r.during = [&](TARVOMENUGLOBALS& g) {
    if (g.DOITFLAG) hbw2 = g.parms.PARMTARVOHBWGEN2;
  };
  r.attach(t.m);
  tarvomenu::RUNRUNBATCHSTEPS2(t.m);  // Yes, Yes to the factors
  // The file sets no TARVOHBWGEN2, so this value comes from the program after the Yes,
  // blank-padded to 10 characters.
  EXPECT_EQ(hbw2, "1.4300    ");
  EXPECT_NE(t.boxes().find("Question: You are using a parameter file with person trip factors"), std::string::npos);
  EXPECT_EQ(r.doit.size(), 2u);

  r.doit.clear();
  tarvomenu::RUNRUNBATCHSTEPS2(t.m);  // Yes, then No to the factors: nothing runs
  EXPECT_TRUE(r.doit.empty());
  EXPECT_FALSE(t.m.BATCHFLAG);

  write_file(parm, "TARVOHBWGEN1=1.32\n");  // one old factor alone asks nothing
  const std::string before = t.boxes();
  tarvomenu::RUNRUNBATCHSTEPS2(t.m);
  // Nothing was recorded by the refused run, so the two calls counted here belong to the third run
  // alone.
  EXPECT_EQ(r.doit.size(), 2u);
  // boxes() grows over the menu's life, so the text from before this run is cut off first.
  EXPECT_EQ(t.boxes().substr(before.size()), "Question: OK to run selected Batch steps?\n");
}

}  // namespace
