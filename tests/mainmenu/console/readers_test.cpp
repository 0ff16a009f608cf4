// The comma-field readers, the log status and the year-definition reader.
#include "common/text.h"
#include "menu_fixture.h"

namespace {

using namespace menu_test;

// Fields count from 1, and field 0 or one past the end gives an empty text or 0. Quotes matter
// only to the text reader: in "a,b",5 the 5 is its field 2 but field 3 for the numeric readers.
// The integer reader also ignores blanks inside a number, so "1 234" gives 1234.
TEST(MenuFields, TextReaderKeepsQuotedCommasAndNumbersSplitAtEveryComma) {
  Menu t;
  struct Case {
    std::string line;
    int n;
    std::string text;
    long integer;
    bool numeric = true;  // the numeric readers see a number or nothing there
  } cases[] = {
      {"12,34,56", 2, "34", 34},
      {"12,34,56", 4, "", 0},
      {"12,34,56", 0, "", 0},
      {"12,,56", 2, "", 0},
      {"12,   ,56", 2, "", 0},
      {"12,34,", 2, "34", 34},
      {"12,34,", 3, "", 0},
      {"  7,x", 1, "7", 7},
      {"1 234,x", 1, "1 234", 1234},
      {"\"a,b\",5", 2, "5", 0, false},  // the numeric readers see "a / b" / 5
      {"\"a,b\",5", 3, "", 5},
      {"\"say \"\"hi\"\" now\",1", 1, "say \"hi\" now", 0, false},
      {"\"open, never closed", 1, "open, never closed", 0, false},
      {"\"open, never closed", 2, "", 0, false},
      {"x,tail\"", 2, "tail", 0, false},
      {"\"\",x", 1, "", 0, false},
      {"\",x", 1, ",x", 0, false},
      {"\"", 1, "", 0, false},
      {"   ,x", 1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " #" + std::to_string(c.n));
    EXPECT_EQ(tarvomenu::READFIELDC(c.n, c.line), c.text);
    // Rows marked false would hand the numeric readers a piece of text and raise an error box,
    // which the check after the loop doesn't allow.
    if (c.numeric) {
      EXPECT_EQ(tarvomenu::READFIELDI(c.n, c.line, "File"), c.integer);
    }
  }
  // A text field is cut to 100 characters.
  EXPECT_EQ(tarvomenu::READFIELDC(1, std::string(120, 'z')), std::string(100, 'z'));
  EXPECT_EQ(t.boxes(), "");  // no field above was a bad number where read
}

TEST(MenuFields, NumbersConvertByTheirWidthsAndABadOneIsReportedAsZero) {
  Menu t;
  // The integer reader takes 10 characters and silently drops the remaining 2, while the double
  // reader below takes all 12.
  EXPECT_EQ(tarvomenu::READFIELDI(1, "123456789012", "F"), 1234567890);  // first 10 characters
  EXPECT_DOUBLE_EQ(tarvomenu::READFIELDR8(1, "123456789012", "F"), 123456789012.0);
  EXPECT_FLOAT_EQ(tarvomenu::READFIELDR(1, "2.5E2,x", "F"), 250.0f);
  // The Fortran exponent letter D is accepted like E.
  EXPECT_DOUBLE_EQ(tarvomenu::READFIELDR8(2, "x,-1.5D-1", "F"), -0.15);
  EXPECT_FLOAT_EQ(tarvomenu::READFIELDR(1, "42", "F"), 42.0f);
  EXPECT_EQ(t.boxes(), "");
  const std::string label = common::pad("Station Inputs File", 100);
  // An integer field with a decimal point is an error and gives 0, yet the same field reads well
  // as a real.
  EXPECT_EQ(tarvomenu::READFIELDI(2, "a,1.5", label), 0);
  EXPECT_FLOAT_EQ(tarvomenu::READFIELDR(2, "a,1.5", label), 1.5f);
  EXPECT_EQ(tarvomenu::READFIELDR8(1, "\xEF\xBB\xBF" "1,2", "F"), 0.0);  // the mark stays in field 1
  // The text reader drops the byte order mark that the numeric readers stumble over.
  EXPECT_EQ(tarvomenu::READFIELDC(1, "\xEF\xBB\xBF" "one,two"), "one");
  // The bad field is shown padded to 20 bytes: "1.5" with 17 blanks, and the 3-byte mark plus "1"
  // with 16. The label appears with the padding the caller gave it.
  EXPECT_EQ(t.boxes(), "Error: *** Error Reading " + label + ", Integer field1.5" + std::string(17, ' ') +
                           "*** Replacing with 0\n"
                           "Error: *** Error Reading F, Real field\xEF\xBB\xBF" "1" +
                           std::string(16, ' ') + "*** Replacing with 0\n");
}

TEST(MenuLogStatus, LastLineAndALeftAlignedCopy) {
  TempFolder dir;
  const std::string log = dir / "yearscale.log", copy = dir / "yearscale01c2.log";
  const std::string last = " nmessage    7     7. Yearscale Successful";
  write_file(log, "   abc  \nfirst\n" + last + "\n");
  // The status is the last line padded to 80 characters. On the way each line is copied without
  // its trailing blanks, and its leading blanks move to the end, so "   abc  " becomes "abc   ".
  const std::string got = tarvomenu::LOGSTATUS(log, copy);
  EXPECT_EQ(got, common::pad(last, 80));
  EXPECT_EQ(got.substr(22, 20), "Yearscale Successful");
  EXPECT_EQ(read_file(copy), "abc   \nfirst\nnmessage    7     7. Yearscale Successful \n");
  // In the copy the message starts one character earlier, at 21 instead of 22, because the leading
  // blank has moved. An empty copy name asks for no copy.
  EXPECT_EQ(tarvomenu::LOGSTATUS(copy, "").substr(21, 20), "Yearscale Successful");

  write_file(log, last + "\n   \n");
  // A last line of blanks still counts as the last line and hides the message before it.
  EXPECT_EQ(tarvomenu::LOGSTATUS(log, ""), std::string(80, ' '));
  write_file(log, std::string(150, 'q') + "\n");
  EXPECT_EQ(tarvomenu::LOGSTATUS(log, ""), std::string(80, 'q'));
  write_file(copy, "kept\n");
  EXPECT_EQ(tarvomenu::LOGSTATUS(dir / "none.log", copy), common::pad("No file found", 80));
  // A missing log leaves an existing copy as it was.
  EXPECT_EQ(read_file(copy), "kept\n");
  write_file(log, "");
  // An empty log is reported in the same way as a missing one.
  EXPECT_EQ(tarvomenu::LOGSTATUS(log, ""), common::pad("No file found", 80));
}

TEST(MenuYearDefinitions, KeysInAnyCaseAndOrderLastOneWinsAndOldTargetsBecomeZeroOnce) {
  Menu t("", "no");
  t.m.YEARDEFFILENAME = t / "Inputs/TARVOYearDef.ctl";
  // The answer goes in and comes out: 6 allows the question about a missing file, and the scripted
  // "no" turns it into 7. A call that starts with 7 doesn't ask.
  int answer = 6;
  tarvomenu::READYRDEFVAR(t.m, answer);  // missing: asked, No
  EXPECT_EQ(answer, 7);
  EXPECT_NE(t.boxes().find("Question: Year Definition File  " + t.m.YEARDEFFILENAME + " Not Found, OK to create?"),
            std::string::npos);
  answer = 7;
  tarvomenu::READYRDEFVAR(t.m, answer);  // missing, not asked
  EXPECT_EQ(answer, 7);

  std::filesystem::create_directories(t / "Inputs");
  write_file(t.m.YEARDEFFILENAME,
             "* note year00=ctpp year\n"
             " yr fr year1 = 2019\n"
             "=nothing\n"
             "no equals here\n"
             " !YRTAZ=commented?\n"
             "YRTAZ=TAZ_ID\n"
             "YRTAZ=TAZ_NO\n"
             "YRRIDERS=5000\n"
             "YRRIDERS2=5000\n"
             "YRZONE=\n");
  // The calls above left 7 here, so it is set back to 6; a file that is found leaves it unchanged.
  answer = 6;
  tarvomenu::READYRDEFVAR(t.m, answer);
  EXPECT_EQ(answer, 6);
  // Blanks and letter case are ignored in the key, so " yr fr year1 " is found as YRFRYEAR1.
  EXPECT_EQ(t.m.YRDEFVAR[17], " 2019");  // the blank after "=" stays
  EXPECT_EQ(t.m.YRDEFVAR[0], "TAZ_NO");
  EXPECT_EQ(t.m.YRDEFVAR[23], "5000");
  // YRRIDERS keeps its 5000, but the same figure under YRRIDERS2 is replaced by "0", and this is
  // what brings the notice.
  EXPECT_EQ(t.m.YRDEFVAR[24], "0");
  EXPECT_EQ(t.m.YRDEFVAR[21], "");
  EXPECT_TRUE(t.m.NOTICESHOWN);
  const std::string boxes = t.boxes();
  // NOTICESHOWN is already set, so reading the same file again adds no box.
  tarvomenu::READYRDEFVAR(t.m, answer);  // the notice comes once a run
  EXPECT_EQ(t.boxes(), boxes);
  EXPECT_NE(boxes.find("Notice!: Your TARVO application appears to use parameters"), std::string::npos);
}

}  // namespace
