// The quoted-CSV field readers: locating fields, text results, numbers and
// the error report of each program's copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/csv/csvfields.h"

namespace {

using csvfields::field_text;

// The three bytes of the UTF-8 byte order mark. The cases put it before the first field, where it
// must not show up in the text, even when the line holds nothing else.
const std::string kBom = "\xEF\xBB\xBF";
// Works on its own copy of the string, so the argument is left as it was. A case passed through
// here cannot hold a literal capital Q: Q("QQ") is an empty quoted field.
std::string Q(std::string s) {  // Q stands for a double quote in the cases below
  for (char& c : s)
    if (c == 'Q') c = '"';
  return s;
}

// Field numbers count from 1. Zero, a negative number and a number past the last field are valid
// requests that give empty text.
struct TextCase {
  std::string line;
  int n;
  std::string expected;
};

// Blanks around a field are dropped, and a comma inside quotes does not end it. In the QHe said
// QQhiQQQ case the outer quotes go and each doubled one becomes a single quote, so the three at
// the end are one doubled quote followed by the closing one.
TEST(FieldText, TableOfCases) {
  const std::vector<TextCase> cases = {
      {"", 1, ""},
      {kBom, 1, ""},
      {kBom + "stop_id,stop_name", 1, "stop_id"},
      {kBom + "stop_id,stop_name", 2, "stop_name"},
      {"a,b,", 1, "a"},
      {"a,b,", 2, "b"},
      {"a,b,", 3, ""},
      {"a,b,", 4, ""},
      {"  12 , 3", 1, "12"},
      {"  12 , 3", 2, "3"},
      {Q("Qx,yQ,z"), 1, "x,y"},
      {Q("Qx,yQ,z"), 2, "z"},
      {Q("QHe said QQhiQQQ"), 1, Q("He said QhiQ")},
      {Q("QQ"), 1, ""},
      {Q("a,Qb,"), 2, "b"},
      {"   ,x", 1, ""},
      {"   ,x", 2, "x"},
      {"a, ,c", 2, ""},
      {"a, ,c", 3, "c"},
      {"a,b", 0, ""},
      {"a,b", -1, ""},
      {"a\tb,c", 1, "a\tb"},                  // a tab is an ordinary character
      {Q("Qa,b"), 1, "a,b"},                   // an unbalanced quote takes the rest
      {Q("x,QaQQbQ"), 2, Q("aQb")},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(field_text(c.line, c.n).view(), c.expected) << "line «" << c.line << "» field " << c.n;
}

TEST(FieldText, CutTo100BeforeQuotesAreHandled) {
  const std::string long_field(150, 'x');
  EXPECT_EQ(field_text(long_field + ",y", 1).view(), std::string(100, 'x'));
  // The cut applies to the returned text, not to the search: the comma after 150 characters is
  // still found.
  EXPECT_EQ(field_text(long_field + ",y", 2).view(), "y");
  // A closing quote past the 100th character is cut off before it can be removed.
  const std::string quoted = "\"" + std::string(120, 'a') + "\"";
  // The first 100 characters are the opening quote and 99 letters, so removing that quote leaves
  // 99.
  EXPECT_EQ(field_text(quoted, 1).view(), std::string(99, 'a'));
  // A doubled quote at positions 98-99 still becomes one.
  const std::string edge = std::string(97, 'b') + "\"\"x";
  // This field is exactly 100 characters (97, two quotes and x), so nothing is cut and the pair
  // shrinks to one quote, leaving 99.
  EXPECT_EQ(field_text(edge, 1).view(), std::string(97, 'b') + "\"x");
  // The padded form keeps the full width of 100 however short the text is, while view() gives the
  // text without the filling blanks.
  EXPECT_EQ(field_text("abc", 1).padded().size(), 100u);
}

TEST(FieldText, FieldsPastPosition2000AreFound) {
  // Lines are scanned whole, however long.
  std::string line;
  for (int i = 0; i < 500; ++i) line += "field" + std::to_string(i) + ",";
  // The loop writes fields 1 to 500, so this one is number 501.
  line += "last";
  EXPECT_GT(line.size(), 2000u);
  EXPECT_EQ(field_text(line, 501).view(), "last");
}

TEST(NumberConversion, Integers) {
  struct Case {
    std::string text;
    bool ok;
    std::int32_t value;
  };
  // Blanks are ignored even between digits, and a blank field is a good zero. The limit is the
  // 32-bit range, not the digit count: of the two eleven-digit cases the one with leading zeros
  // gives 12 and the other is refused.
  const std::vector<Case> cases = {
      {"12", true, 12},        {" 1 2 ", true, 12},    {"-7", true, -7},
      {"+7", true, 7},         {"", true, 0},          {"   ", true, 0},
      {"12.5", false, 0},      {"1e3", false, 0},      {"abc", false, 0},
      {"-", false, 0},         {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},          {"2147483648", false, 0},
      {"00000000012", true, 12},  // eleven digits: the whole field counts
      {"12345678901", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a conversion that reports success without storing a value fails the
    // comparison.
    std::int32_t v = -1;
    EXPECT_EQ(csvfields::convert_integer(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(NumberConversion, Reals) {
  struct Case {
    std::string text;
    bool ok;
    float value;
  };
  // The exponent may follow E, e or D, or a bare sign: 1.5+3 is 1.5 times 1000, and 2.5-1 is 0.25.
  // A value too small for a float becomes zero, but one too large is refused. A point needs a
  // digit on at least one side.
  const std::vector<Case> cases = {
      {"3", true, 3.0f},        {"2.5E1", true, 25.0f},  {"2.5e1", true, 25.0f},
      {"2.5D1", true, 25.0f},   {"1.5+3", true, 1500.0f}, {"2.5-1", true, 0.25f},
      {"-.5", true, -0.5f},     {"5.", true, 5.0f},      {" - 1 . 5 ", true, -1.5f},
      {"", true, 0.0f},         {"1e-60", true, 0.0f},   {"1e60", false, 0.0f},
      {"1.2.3", false, 0.0f},   {"abc", false, 0.0f},    {".", false, 0.0f},
      {"1e", false, 0.0f},      {"nan", false, 0.0f},    {"-122.4194155", true, -122.4194155f},
  };
  for (const Case& c : cases) {
    float v = -1.0f;
    EXPECT_EQ(csvfields::convert_real(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
  }
}

// Each test gets a fresh fixture, so message counts and the ok flag start over. The sink works on
// g and appends its lines to report; both are declared before it because members are initialized
// in declaration order.
class Readers : public ::testing::Test {
 protected:
  Readers() {
    g.settings.message_length = 120;
    g.TEXTMESSAGE.assign(120, ' ');
  }
  common::SHELLGLOBALS g;
  std::vector<std::string> report;
  csvfields::FieldSink sink{g, [this](std::string_view l) { report.emplace_back(l); }};
  // Readers set this to 0 on a failed conversion and do not raise it again, so one flag can cover
  // a series of reads.
  std::int16_t ok = 1;
};

TEST_F(Readers, PathBuilderNumbersAndQuotes) {
  using namespace csvfields::skednet;
  EXPECT_EQ(READFIELDI(sink, 1, "\"12\",x", "Stop File", ok), 12);
  EXPECT_FLOAT_EQ(READFIELDR(sink, 2, "a,3", "Stop File", ok), 3.0f);
  EXPECT_FLOAT_EQ(READFIELDR(sink, 1, "2.5E1", "Stop File", ok), 25.0f);
  EXPECT_EQ(READFIELDI(sink, 1, "\"\"", "Stop File", ok), 0);  // empty quoted field
  EXPECT_EQ(READFIELDI(sink, 3, "a,b,", "Stop File", ok), 0);  // absent field
  EXPECT_EQ(READFIELDC(sink, 2, "a,\"b c\"", "Stop File", ok).view(), "b c");
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(g.MESSAGECOUNT, 0);
}

TEST_F(Readers, ConversionErrorIsReportedReplacedAndRemembered) {
  using namespace csvfields::skednet;
  EXPECT_EQ(READFIELDI(sink, 2, "x,12.5,7", "Stop Time File", ok), 0);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(g.MESSAGECOUNT, 1);
  ASSERT_EQ(report.size(), 1u);
  const std::string expected_text = "*** Error Reading Stop Time File      , Integer field12.5                *** Replacing with 0";
  // The message number takes six columns, followed by a point and a blank, so the text starts at
  // offset 8.
  EXPECT_EQ(report[0].substr(0, 8), "     1. ");
  EXPECT_EQ(report[0].substr(8, expected_text.size()), expected_text);
  EXPECT_EQ(report[0].size(), 120u);  // the whole message buffer, as one line
  // A good field afterwards reads, and the flag stays down.
  EXPECT_EQ(READFIELDI(sink, 3, "x,12.5,7", "Stop Time File", ok), 7);
  EXPECT_EQ(ok, 0);
  // The real reader names its kind.
  READFIELDR(sink, 1, "abc", "Route File", ok);
  ASSERT_EQ(report.size(), 2u);
  EXPECT_NE(report[1].find(", Real fieldabc"), std::string::npos);
}

// A label of 20 characters or fewer keeps its 20 columns; a path longer than
// that is named whole, in every program's copy.
TEST_F(Readers, ALongPathIsNamedWhole) {
  const std::string path = "/srv/projects/run6_/OutputData/TR_Stations.csv";
  for (const auto* variant : {&csvfields::kPathBuilderReaders, &csvfields::kCensusReaders,
                              &csvfields::kZoneMatchReaders, &csvfields::kModelReaders}) {
    // The label's trailing blanks are dropped, but the value keeps its leading blank and is filled
    // to 20 columns.
    EXPECT_EQ(csvfields::conversion_message(*variant, path + "   ", "Real", " 26,110"),
              "*** Error Reading " + path + ", Real field 26,110             *** Replacing with 0");
    EXPECT_EQ(csvfields::conversion_message(*variant, "stations.csv", "Real", "x"),
              "*** Error Reading stations.csv        , Real fieldx                   *** Replacing with 0");
  }
}

TEST_F(Readers, SkimMergeLabelIsTrimmedAndErrorEndsTheProgram) {
  // The skim merge shows its label without trailing blanks and stops with code 9.
  const std::string msg = csvfields::conversion_message(csvfields::kSkimMergeReaders,
                                                        "skims.csv   ", "Real", "\"x\"");
  // The quotes around the value do not appear in the message; a blank stands before the x.
  EXPECT_EQ(msg, "*** Error Reading skims.csv, Real field x                  *** Replacing with 0");
  ::setenv("TARVO_UI", "console", 1);
  // The end of the program arrives as an exception carrying the exit code, which lets the test go
  // on and check g afterwards.
  try {
    csvfields::losmerge::READFIELDR(g, 1, "bad", "skims.csv");
    FAIL() << "the program should end";
  } catch (const common::ProgramEnd& e) {
    EXPECT_EQ(e.exit_code, 9);
  }
  EXPECT_EQ(g.RUNSTATUS, 9);
  EXPECT_FLOAT_EQ(csvfields::losmerge::READFIELDR(g, 1, "1.5", "skims.csv"), 1.5f);
}

TEST_F(Readers, CensusCopyReportsToStandardOutput) {
  // This reader takes no sink, so its message can only be seen by capturing the output around the
  // call.
  testing::internal::CaptureStdout();
  EXPECT_FLOAT_EQ(csvfields::cenflow::READFIELDR(g, 1, "x1", "Special Markets", ok), 0.0f);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok, 0);
  EXPECT_NE(out.find("*** Error Reading Special Markets     , Real fieldx1"), std::string::npos);
}

}  // namespace
