// Values the editor must never change without a word: numbers typed with
// thousands separators, codes in another letter case, files with any line
// ends, identifier positions the file does not give, and the temporary file
// of a save that was killed.
#include <algorithm>
#include <filesystem>

#include "editor_fixture.h"
#include "tests/support/test_files.h"

namespace {

using namespace editor_test;
namespace fs = std::filesystem;

// Runs "Save and Exit"; true when it ended the program with the file saved.
bool saved(Editor& t) {
  try {
    parmpad::RUNIT(t.e);
  } catch (const parmpad::EditorEnd& end) {
    return end.exit_code == 0;
  }
  return false;
}

std::vector<std::string> save_lines(Editor& t) {
  EXPECT_TRUE(saved(t)) << t.boxes();
  return tarvo_test::read_crlf_lines(t.dir / "project.ctl");
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(EditorValues, NumbersWithThousandsSeparatorsAreReadAsTheirValue) {
  Editor t("RunTitle=Goals\n");
  ASSERT_EQ(t.status, -1);
  t.show();
  t.main().set_text(1094, "36,000");      // TARVOHBWLINK1
  t.main().set_text(1110, " 1,234,567.5");  // TARVOHBOLINK1
  t.main().set_text(1118, "-0,5");        // not a grouping: named, nothing saved
  EXPECT_FALSE(saved(t));
  EXPECT_EQ(t.boxes(),
            "Error: ERROR -- TARVONHBLINK1 = \"-0,5\" is not a number. Write it with digits and a decimal point only "
            "(36000 or 36000.5) and save again.\n");
  EXPECT_EQ(read_file(t.dir / "project.ctl"), "RunTitle=Goals\n");
  t.main().set_text(1118, "");
  ASSERT_NE(t.e.dialog109, nullptr);
  t.e.dialog109->set_text(1162, "1,0");  // a settings dialog's field is named too
  EXPECT_FALSE(saved(t));
  EXPECT_NE(t.boxes().find("ERROR -- 2510CarLeastCalTrips = \"1,0\" is not a number."), std::string::npos);
  t.e.dialog109->set_text(1162, "20");
  const std::vector<std::string> lines = save_lines(t);
  EXPECT_TRUE(has_line(lines, "TARVOHBWLINK1=36000.0000"));
  EXPECT_TRUE(has_line(lines, "TARVOHBOLINK1=1234567.50"));
  EXPECT_TRUE(has_line(lines, "TARVONHBLINK1="));
  EXPECT_TRUE(has_line(lines, "2510CarLeastCalTrips=   20.0000"));

  struct Typed {
    const char* typed;
    const char* read;
  };
  for (const Typed& c : {Typed{"1,000", "1000"}, Typed{"+12,345.25", "+12345.25"}, Typed{"1,00", "1,00"},
                         Typed{"1234,567", "1234,567"}, Typed{",123", ",123"}, Typed{"1,234,", "1,234,"},
                         Typed{"1.5", "1.5"}, Typed{"1,234.5,6", "1,234.5,6"}})
    EXPECT_EQ(parmpad::number_text(c.typed), c.read) << c.typed;
}

// A number its field cannot hold, beyond single precision or with more
// digits before its decimals than the field's 10 characters, is named and
// nothing is saved; cut decimals, as rounding, are still taken.
TEST(EditorValues, NumbersTheirFieldCannotHoldAreNamedNotChanged) {
  struct Case {
    bool calib;  // in the calibration settings dialog
    int control;
    const char* typed;
    const char* box;  // "" : saved, as `line`
    const char* line;
  };
  const Case cases[] = {
      {false, 1117, "1e40", "UNLLNKRATIO = \"1e40\" does not fit its field of 10 characters. Type a value from "
                            "1.0000 to 2.0000 and save again.", ""},
      {false, 1094, "12345678901234567890", "TARVOHBWLINK1 = \"12345678901234567890\" does not fit its field", ""},
      {false, 1094, "12,345,678,901,234", "TARVOHBWLINK1 = \"12345678901234\" does not fit its field", ""},
      {false, 1129, "-1.0e+39", "AUTOTIMECONSTANT = \"-1.0e+39\" does not fit its field", ""},
      {false, 1117, "1.2345678E5", "UNLLNKRATIO = \"1.2345678E5\" does not fit its field", ""},
      {false, 1094, "    12345678", "TARVOHBWLINK1 = \"12345678\" does not fit its field", ""},
      {true, 1162, "123456789012", "2510CarLeastCalTrips = \"123456789012\" does not fit its field", ""},
      {false, 1117, "1.23456789012", "", "UNLLNKRATIO=    1.2346"},
      {false, 1117, "    1.4000000", "", "UNLLNKRATIO=    1.4000"},
      {false, 1117, "abcdefghijkl", "", "UNLLNKRATIO=    1.4000"},  // no number: the default
      {false, 1117, "1e38", "", "UNLLNKRATIO=    1.4000"},  // held, out of range: the default
      {false, 1094, "50000000.00", "", "TARVOHBWLINK1=50000000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed));
    Editor t("RunTitle=Fit\n");
    ASSERT_EQ(t.status, -1);
    t.show();
    ui::Dialog* d = c.calib ? t.e.dialog109 : t.e.dialog;
    ASSERT_NE(d, nullptr);
    d->set_text(c.control, c.typed);
    if (*c.box) {
      EXPECT_FALSE(saved(t));
      EXPECT_NE(t.boxes().find(std::string("Error: ERROR -- ") + c.box), std::string::npos) << t.boxes();
      EXPECT_TRUE(read_file(t.dir / "project.ctl") == "RunTitle=Fit\n") << "the file was written";
    } else {
      EXPECT_TRUE(has_line(save_lines(t), c.line));
    }
  }
}

TEST(EditorValues, ListCodesInAnotherCaseAreShownAndSavedAsTheirEntry) {
  Editor t("GeographyType=tr\nStateCode(1)=dc\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.text(id::kGeography), "TR (Tracts)");
  EXPECT_EQ(t.text(id::kState1), "DC (11-District of Columbia)");
  t.show();
  const std::vector<std::string> lines = save_lines(t);
  EXPECT_TRUE(has_line(lines, "GeographyType=TR"));
  EXPECT_TRUE(has_line(lines, "StateCode(1)=DC"));
}

TEST(EditorValues, AFileWithCrCrLfLineEndsSavesEveryValueItHolds) {
  // The same lines with CR LF and with CR CR LF ends save to the same file.
  const std::string body[] = {"GeographyType=TR", "StateCode(1)=DC", "MPOCODE=0561", "TARVOHBWGEN1=2.5",
                              "GTFFileDataPrefix(1)=Feed/", "GTFCalendarDay(1)=20240515", "251StrictFreq=1",
                              "GROUPCALIBTYPE=06"};
  std::vector<std::string> results[2];
  for (int k = 0; k < 2; ++k) {
    std::string text;
    for (const std::string& line : body) text += line + (k == 0 ? "\r\n" : "\r\r\n");
    Editor t(text);
    ASSERT_EQ(t.status, -1);
    t.show();
    results[k] = save_lines(t);
    EXPECT_EQ(t.boxes(), "");  // no schedule-day warning: the day was read
  }
  EXPECT_EQ(results[1], results[0]);
  EXPECT_TRUE(has_line(results[1], "MPOCODE=0561"));
  EXPECT_TRUE(has_line(results[1], "GROUPCALIBTYPE=06"));
}

TEST(EditorValues, IdentifierPositionsTheFileDoesNotGive) {
  Editor t("TripIDColumnsBeg(1)=500\n");
  ASSERT_EQ(t.status, -1);
  // At start-up the missing end is the whole identifier, below the begin.
  EXPECT_EQ(t.text(id::kTripFrom[0]), "500");
  EXPECT_EQ(t.text(id::kTripTo[0]), "100");
  t.show();
  const std::vector<std::string> lines = save_lines(t);
  // The save makes the first page's pairs canonical once more, and an end
  // below its begin becomes the begin.
  EXPECT_TRUE(has_line(lines, "TripIDColumnsBeg(1)=500"));
  EXPECT_TRUE(has_line(lines, "TripIDColumnsEnd(1)=500"));
  // Pages never shown: their existing entries get the whole identifier, their
  // no-build and build entries stay as the file had them, blank.
  for (int n : {13, 25, 37, 49}) {
    const std::string i = "(" + std::to_string(n) + ")=";
    EXPECT_TRUE(has_line(lines, "RouteIDColumnsBeg" + i + "1")) << n;
    EXPECT_TRUE(has_line(lines, "StopIDColumnsEnd" + i + "100")) << n;
  }
  for (int n : {17, 21, 29, 60}) {
    const std::string i = "(" + std::to_string(n) + ")=";
    EXPECT_TRUE(has_line(lines, "RouteIDColumnsBeg" + i)) << n;
    EXPECT_TRUE(has_line(lines, "TripIDColumnsEnd" + i)) << n;
  }
}

TEST(EditorValues, TheTemporaryFileOfAKilledSaveIsRemovedAtStart) {
  TempFolder dir;
  ScriptedUi ui("", "");
  ::setenv("TARVOLogfileDirectory", (dir.path + "/").c_str(), 1);
  write_file(dir / "project.ctl", "RunTitle=X\r\n");
  write_file(dir / "project.ctl.tmp-Ab12Cd", "");  // a save killed before it wrote
  write_file(dir / "other.ctl.tmp-Ab12Cd", "");    // another file's
  write_file(dir / "project.ctl.tmp-kept", "");    // not a name a save makes
  parmpad::PARMPADGLOBALS e;
  ASSERT_EQ(parmpad::start_up(e, dir / "project.ctl"), -1);
  ::unsetenv("TARVOLogfileDirectory");
  EXPECT_FALSE(fs::exists(dir / "project.ctl.tmp-Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir / "other.ctl.tmp-Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir / "project.ctl.tmp-kept"));
}

}  // namespace
