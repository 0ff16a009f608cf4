// Start-up: the single-instance log, the parameter file's name and read, the
// title, the message list.
#include <fcntl.h>
#include <sys/file.h>

#include "common/text.h"
#include "editor_fixture.h"

namespace {

using namespace editor_test;

TEST(EditorStartUp, OpensTheFileNamedWithQuestionMarksAndShowsItInTheTitle) {
  TempFolder dir;
  ScriptedUi ui("", "");
  ::setenv("TARVOLogfileDirectory", (dir.path + "/").c_str(), 1);
  write_file(dir / "my project.ctl", "RunTitle=Corridor\n");
  parmpad::PARMPADGLOBALS e;
  // A question mark in the argument stands for a blank in the file name, so a name with blanks can
  // be passed as one word.
  std::string arg = dir / "my?project.ctl";
  // The result -1 means that the editor may go on. Other results are exit statuses, such as the 1
  // and 3 in the tests further down.
  EXPECT_EQ(parmpad::start_up(e, arg), -1);
  ::unsetenv("TARVOLogfileDirectory");
  // PARMFILENAME is padded with blanks, which have to go before the comparison.
  EXPECT_EQ(common::rtrim(e.PARMFILENAME), dir / "my project.ctl");
  EXPECT_EQ(e.dialog->title(), "TARVO Control File Editor - " + (dir / "my project.ctl"));
  EXPECT_EQ(e.dialog->text(id::kRunTitle), "Corridor");
  EXPECT_TRUE(e.parm_lock.held());  // the file stays locked until the save
  EXPECT_EQ(e.SAVEFLAG, 1);
  EXPECT_EQ(ui.boxes(), "");
  EXPECT_TRUE(std::filesystem::exists(dir / "parmpad.log"));
}

// The program in a folder of its own, as the menu starts it.
struct Program : ::testing::Test {
  TempFolder dir;
  // Members are initialised before SetUp runs, so this holds the folder the tests were started
  // from.
  std::string cwd = std::filesystem::current_path().string();
  void SetUp() override {
    std::filesystem::current_path(dir.path);
    ::unsetenv("TARVOLogfileDirectory");
  }
  // Leaving the folder here comes before the destruction of dir, so the process is not left
  // standing in a folder that is about to go.
  void TearDown() override { std::filesystem::current_path(cwd); }
  // Builds an argv as main would get it. The pointers refer to the strings in args, which is
  // passed by value and so lives until run_editor returns.
  int run(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("PARMPAD")};
    for (auto& a : args) argv.push_back(a.data());
    return parmpad::run_editor(static_cast<int>(argv.size()), argv.data());
  }
};

TEST_F(Program, WithoutALogFolderTheLogIsInTheCurrentFolderAndExitEnds) {
  write_file(dir / "p.ctl", "RunTitle=x\n");
  ScriptedUi ui("click 2\n", "");
  EXPECT_EQ(run({"p.ctl"}), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "parmpad.log"));
  EXPECT_EQ(read_file(dir / "parmpad.log"), "");  // nothing is written at start-up
  // The line still ends with LF alone; a save would have written CR LF and the full set of lines.
  EXPECT_EQ(read_file(dir / "p.ctl"), "RunTitle=x\n");
}

TEST_F(Program, TheCloseBoxAndEndOfInputLeaveAsExitWithoutSaving) {
  write_file(dir / "p.ctl", "RunTitle=x\n");
  // Input that simply runs out must end the program too, or a script without a closing line would
  // wait forever.
  for (const char* input : {"close\n", ""}) {
    ScriptedUi ui(input, "");
    EXPECT_EQ(run({"p.ctl"}), 0) << input;
  }
}

TEST_F(Program, ASettingsDialogTakesTheInputWhileItIsOpenBesideTheMainPage) {
  write_file(dir / "p.ctl", "RunTitle=x\n");
  // 3 and 1100 exist only in the settings dialog (3 is disabled on the first main page).
  ScriptedUi ui("click 6\nclick 3\nclick 1100\nclick 1\n", "");
  EXPECT_EQ(run({"p.ctl"}), 0);
  EXPECT_EQ(ui.boxes(), "");
  // The logged message proves that the last click reached the main page and started a save, once
  // 1100 had closed the settings dialog.
  EXPECT_EQ(read_file(dir / "parmpad.log").substr(0, 43), " nmessage    1     1. Saving Control File: ");
  EXPECT_EQ(read_file(dir / "p.ctl").substr(0, 12), "RunTitle=x\r\n");
}

TEST_F(Program, SaveWritesTheFileNamedWithBlanksAndItsMessageShowsSeventyCharacters) {
  // With 75 letters the name is longer than the message shows: 70 of them are expected, followed
  // by a blank.
  const std::string stem(75, 'n');
  write_file(dir / (stem + " x.ctl"), "! notes\nRunTitle=x\n");
  ScriptedUi ui("click 1\n", "");
  EXPECT_EQ(run({stem + "?x.ctl"}), 0);
  // The comment line is not carried over, so the title comes first in the saved file.
  EXPECT_EQ(read_file(dir / (stem + " x.ctl")).substr(0, 12), "RunTitle=x\r\n");
  const std::string log = read_file(dir / "parmpad.log");
  EXPECT_NE(log.find("Saving Control File: " + std::string(70, 'n') + " "), std::string::npos) << log;
  EXPECT_EQ(ui.boxes(), "");
}

TEST_F(Program, ASecondEditorWithTheSameLogStopsWithItsBox) {
  write_file(dir / "p.ctl", "RunTitle=x\n");
  write_file(dir / "parmpad.log", "first editor\n");
  const int fd = ::open((dir / "parmpad.log").c_str(), O_WRONLY);
  // A flock belongs to the open file description, so the lock taken here blocks the editor
  // although both run in one process.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ScriptedUi ui("click 2\n", "");
  EXPECT_EQ(run({"p.ctl"}), 3);
  ::close(fd);
  EXPECT_EQ(ui.boxes(), "Error: ERROR: Another instance of Parmpad is running, Hit OK to exit.\n");
  // The log may be emptied only after its lock is held; otherwise the second editor would wipe the
  // messages of the first.
  EXPECT_EQ(read_file(dir / "parmpad.log"), "first editor\n");
}

TEST_F(Program, AMissingOrOneCharacterArgumentEndsWithTheReadersBox) {
  // No argument, a single character and a name without a file all end alike, with the reader's box
  // and status 1.
  for (std::vector<std::string> args : {std::vector<std::string>{}, std::vector<std::string>{"x"},
                                        std::vector<std::string>{"missing.ctl"}}) {
    ScriptedUi ui("", "");
    EXPECT_EQ(run(args), 1);
    const std::string boxes = ui.boxes();
    // With position 0, rfind matches only at the very start of the text, so no other box may come
    // first.
    EXPECT_EQ(boxes.rfind("CTLFileRead Error: ERROR -- TARVO Control file: ", 0), 0u) << boxes;
    EXPECT_NE(boxes.find("does not exist, Hit OK to exit."), std::string::npos) << boxes;
  }
}

TEST_F(Program, AFileHeldByAnotherProgramEndsWithTheReadersBox) {
  write_file(dir / "p.ctl", "RunTitle=x\n");
  // A descriptor opened for reading is enough, as flock does not depend on the open mode.
  const int fd = ::open((dir / "p.ctl").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ScriptedUi ui("", "");
  // A locked parameter file gives status 1, which tells it apart from the 3 of a second editor.
  EXPECT_EQ(run({"p.ctl"}), 1);
  ::close(fd);
  EXPECT_NE(ui.boxes().find("appears to be open in another process"), std::string::npos) << ui.boxes();
}

TEST(EditorMessages, NumberedLinesLongTextsAndContinuationsGoToListAndLog) {
  Editor t("RunTitle=x\n");
  ASSERT_EQ(t.status, -1);
  parmpad::WRITEMESSAGE(t.e, "one");
  parmpad::WRITEMESSAGE(t.e, "two");
  parmpad::WRITEMESSAGE(t.e, std::string(150, 'x'));
  // The number and its point take 8 of the 120 columns, so 112 of the 150 letters fit.
  EXPECT_EQ(t.main().list_item(id::kMessageList, 2), "     3. " + std::string(112, 'x'));
  // A text that begins with a plus sign continues the last message: it keeps number 3 and replaces
  // that line in the list, while the log gets a further line. That makes three items in the list
  // and four lines in the log.
  parmpad::WRITEMESSAGE(t.e, "+ again");
  ASSERT_EQ(t.main().list_count(id::kMessageList), 3);
  EXPECT_EQ(t.main().list_item(id::kMessageList, 2), "     3. + again");
  EXPECT_EQ(t.e.TEXTMESSAGE, common::pad("     3. + again", 120));

  // The log is written through a buffered stream that is still open, so it must be flushed before
  // the file is read.
  std::fflush(t.e.log);
  std::istringstream log(read_file(t.dir / "parmpad.log"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(log, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u);
  // A log line is 134 wide: 14 columns for the label and number, then the 120 of the message.
  EXPECT_EQ(lines[0], common::pad(" nmessage    1     1. one", 134));
  EXPECT_EQ(lines[3].substr(0, 22), " nmessage    3     3. ");
}

}  // namespace
