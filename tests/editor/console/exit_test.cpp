// "Exit Without Saving": the pages gathered back, the change check against
// the hold copy with its message codes, and the question before changes are lost.
#include <functional>

#include "common/fortran_format.h"
#include "common/text.h"
#include "editor_fixture.h"

namespace {

using namespace editor_test;

// A parameter file as the editor itself writes it, so that nothing differs
// from the hold copy until the planner changes something. (A file without a
// planning area differs at once: the reader holds it as "Not Defined", the
// pages give it back blank.)
std::string editor_written(const std::string& lines) {
  Editor t(lines);
  EXPECT_EQ(t.status, -1);
  t.show();
  EXPECT_THROW(parmpad::RUNIT(t.e), parmpad::EditorEnd);
  return read_file(t.dir / "project.ctl");
}

// Leaves without saving; true when the program ended.
bool leave(Editor& t) {
  try {
    parmpad::RUNCANCEL(t.e);
  } catch (const parmpad::EditorEnd& end) {
    EXPECT_EQ(end.exit_code, 0);
    return true;
  }
  return false;
}

const std::string kQuestion =
    ": Some parameters have changed from the original file. Are you sure you want to exit without saving the "
    "parameter file? Answer \"No\" to return to the main parameter screen. From there, additional changes can be "
    "made and the revised parameters can be saved. Answer \"Yes\" to exit and lose the coded changes to the "
    "parameter file.";

TEST(EditorExit, TheChangeCheckNamesTheLastChangedParameterInItsOrder) {
  const std::string base =
      editor_written("RunTitle=x\nMPOCODE=0\nGTFFileDataPrefix(1)=Exist/\nGTFCalendarDay(1)=20240515\n");
  std::string suburb = base;
  suburb.replace(suburb.find("SuburbCBDFlag=0"), 15, "SuburbCBDFlag=1");
  struct Case {
    const char* what;
    const std::string* file;
    std::function<void(Editor&)> edit;
    int code;
  };
  auto text = [](int control, const char* value) { return [=](Editor& t) { t.main().set_text(control, value); }; };
  const Case cases[] = {
      {"nothing", &base, [](Editor&) {}, 0},
      {"a state only", &base, text(1059, "CA"), 0},
      {"trailing blanks only", &base, text(1007, "x   "), 0},
      {"a leading blank", &base, text(1007, " x"), 1},
      {"a number retyped in another form", &base, text(1117, "1.4"), 23},
      {"run title and trip factor", &base,
       [](Editor& t) {
         t.main().set_text(1007, "y");
         t.main().set_text(1091, "2");
       },
       37},
      {"strict frequency", &base, [](Editor& t) { t.e.dialog109->set_checked(1104, true); }, 106},
      {"strict frequency and auto time rule", &base,
       [](Editor& t) {
         t.e.dialog109->set_checked(1104, true);
         t.e.dialog108->set_checked(1119, true);
       },
       48},
      {"strict frequency and path type", &base,
       [](Editor& t) {
         t.e.dialog109->set_checked(1104, true);
         t.e.dialog109->set_checked(1103, true);
       },
       106},
      {"import file and full-guideway rule", &base,
       [](Editor& t) {
         t.main().set_text(1009, "trips");
         t.e.dialog109->set_checked(1101, true);
       },
       46},
      {"operating mode and project trips", &base,
       [](Editor& t) {
         t.main().set_text(1105, "2 (Special Markets)");
         t.main().set_checked(1000, true);
       },
       44},
      {"a suburb flag the save clears", &suburb, [](Editor&) {}, 8},
      {"planning area and suburb flag", &suburb, text(1062, "381"), 8},
      {"set 60's folder and set 1's day", &base,
       [](Editor& t) {
         t.main().set_date(1058, 2023, 1, 2);
         for (int k = 0; k < 4; ++k) parmpad::RUNRIGHT(t.e);
         t.main().set_text(1022, "Last/");
       },
       // The pages read back give their no-build and build entries the
       // column's positions where the file had none: the last change found.
       16},
      {"a calibration setting", &base, [](Editor& t) { t.e.dialog109->set_text(1166, "2"); }, 105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Editor t(*c.file, "", "no");
    ASSERT_EQ(t.status, -1);
    t.show();
    c.edit(t);
    const bool ended = leave(t);
    EXPECT_EQ(t.e.MESSAGECODE, c.code);
    EXPECT_EQ(ended, c.code == 0);
    EXPECT_EQ(t.boxes(), c.code == 0 ? "" : "Question: Message code " + common::format_i(c.code, 3) + kQuestion + "\n");
    EXPECT_EQ(t.e.SAVEFLAG, 1);
  }
}

TEST(EditorExit, NoReturnsToThePagesAndYesLeavesTheFileAsItWas) {
  const std::string base = editor_written("RunTitle=x\nMPOCODE=0\n");
  {
    Editor t(base, "", "no,no");
    ASSERT_EQ(t.status, -1);
    t.show();
    t.main().set_text(1007, "changed");
    EXPECT_FALSE(leave(t));
    EXPECT_EQ(kQuestion.size(), 326u);
    EXPECT_EQ(t.boxes(), "Question: Message code   1" + kQuestion + "\n");
    // Nothing written, nothing logged, the file still held.
    EXPECT_EQ(read_file(t.dir / "project.ctl"), base);
    EXPECT_EQ(read_file(t.dir / "parmpad.log"), "");
    EXPECT_TRUE(t.e.parm_lock.held());
    EXPECT_FALSE(leave(t));  // asked again while the change remains
    t.main().set_text(1007, "x");
    EXPECT_TRUE(leave(t));  // set back: no question
  }
  {
    Editor t(base, "", "no");
    ASSERT_EQ(t.status, -1);
    t.show();
    t.main().set_text(1007, "changed");
    EXPECT_FALSE(leave(t));
    EXPECT_THROW(parmpad::RUNIT(t.e), parmpad::EditorEnd);  // a save after No saves
    EXPECT_EQ(read_file(t.dir / "project.ctl").substr(0, 18), "RunTitle=changed\r\n");
  }
  {
    Editor t(base, "", "yes");
    ASSERT_EQ(t.status, -1);
    t.show();
    t.e.dialog108->set_text(1102, "20000");
    EXPECT_TRUE(leave(t));
    EXPECT_EQ(read_file(t.dir / "project.ctl"), base);
  }
}

TEST(EditorExit, TheOldFactorDefaultsCountAsChanges) {
  const std::string old =
      editor_written("RunTitle=x\nMPOCODE=0\nTARVOHBWGEN1=1.32\nTARVOHBOGEN1=1.776\nTARVONHBGEN1=0.54\n");
  Editor t(old, "", "yes,no");
  ASSERT_EQ(t.status, -1);
  t.show();
  EXPECT_FALSE(leave(t));
  EXPECT_EQ(t.e.MESSAGECODE, 39);
}

}  // namespace
