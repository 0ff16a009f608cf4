/*
 * Checks the comma-separated field readers, the blank and case helpers and the great-circle
 * distance, largely as tables of cases walked by a loop. The field tests build on each other:
 * where a field lies in the line, how its text is cut and trimmed, how it converts to a number,
 * and what a failed conversion does to the result, the flag, the report and the log. That last
 * step runs on a bare shell state whose log is a temporary file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "common/distance.h"
#include "common/fields.h"
#include "common/text.h"

namespace {

using common::locate_field;

// Fields count from 1, and field 0 finds nothing. Blanks before the first field stay, as in "  7",
// while the blank after a comma goes. Blanks at the end of the line go too, but those before a
// comma stay, so field 2 of "A, B ,C" is "B ".
TEST(Fields, LocationFollowsTheBlankAndCommaRules) {
  struct Case {
    const char* line;
    int n;
    const char* field;  // nullptr: absent
  } cases[] = {
      {"A, B ,C", 1, "A"},     {"A, B ,C", 2, "B "},   {"A, B ,C", 3, "C"},    {"A, B ,C", 4, nullptr},
      {"  7,8", 1, "  7"},     {"1,,3", 2, nullptr},    {"1,,3", 3, "3"},       {"1, ,3", 2, nullptr},
      {"1,2,", 2, "2"},        {"1,2,", 3, nullptr},    {"", 1, nullptr},       {"     ", 1, nullptr},
      {"x   ", 1, "x"},        {"a,b   ", 2, "b"},      {",a", 1, nullptr},     {",a", 2, "a"},
      {"a", 0, nullptr},       {"a,\"b,c\"", 3, "c\""},  // no quoting: every comma separates
  };
  for (const auto& c : cases) {
    auto f = locate_field(c.line, c.n);
    if (c.field == nullptr) {
      EXPECT_FALSE(f) << "'" << c.line << "' field " << c.n;
    } else {
      // Ends the test on an absent field, because the next line dereferences the optional.
      ASSERT_TRUE(f) << "'" << c.line << "' field " << c.n;
      EXPECT_EQ(*f, c.field) << "'" << c.line << "' field " << c.n;
    }
  }
}

TEST(Fields, TextFieldsAreCutTo100AndTrimmed) {
  EXPECT_EQ(common::READFIELDC(2, "A, B ,C"), "B");
  EXPECT_EQ(common::READFIELDC(5, "A, B ,C"), "");
  EXPECT_EQ(common::READFIELDC(1, std::string(150, 'x') + ",y").size(), 100u);
}

// An empty optional means a conversion error, so an absent field, which gives a present 0, stays
// distinct from it. The two readings can differ: "1.5+3" is 1.5 times 10 to the power 3 as a real,
// 1500, but an error as an integer.
TEST(Fields, NumbersConvertWithFixedWidthRules) {
  struct Case {
    const char* line;
    int n;
    std::optional<float> real;
    std::optional<std::int32_t> integer;
  } cases[] = {
      {"3", 1, 3.0f, 3},
      {".5", 1, 0.5f, std::nullopt},
      {"2E3,1.5", 1, 2000.0f, std::nullopt},
      {"2E3,1.5", 2, 1.5f, std::nullopt},
      {"  7,8", 1, 7.0f, 7},
      {"1 2,x", 1, 12.0f, 12},  // blanks inside a field are ignored
      {"-4,", 1, -4.0f, -4},
      {"1,,3", 2, 0.0f, 0},  // absent: 0 without an error
      {"x1,2", 1, std::nullopt, std::nullopt},
      {"123456789012", 1, 123456789012.0f, 1234567890},  // the integer reads its first 10 digits
      {"9999999999", 1, 9999999999.0f, std::nullopt},   // beyond 32 bits
      {"1e39", 1, std::nullopt, std::nullopt},          // beyond single precision
      {"nan", 1, std::nullopt, std::nullopt},
      {"1.5+3", 1, 1500.0f, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::field_real(c.n, c.line), c.real) << c.line << " field " << c.n;
    EXPECT_EQ(common::field_integer(c.n, c.line), c.integer) << c.line << " field " << c.n;
  }
}

TEST(Fields, ConversionErrorIsReportedLoggedAndReplacedByZero) {
  common::SHELLGLOBALS g;
  g.settings.message_length = 120;
  g.log.file = std::tmpfile();
  // Starts at 1 because a good read leaves the flag alone; a failed one sets it to 0.
  std::int16_t readok = 1;
  std::vector<std::string> report;
  auto sink = [&](const std::string& line) { report.push_back(line); };

  EXPECT_EQ(common::READFIELDI(g, 1, "x1,2", "stations.csv", readok, sink), 0);
  EXPECT_EQ(readok, 0);
  EXPECT_EQ(g.MESSAGECOUNT, 1);
  const std::string expected =
      "     1. *** Error Reading stations.csv        , Integer fieldx1                  *** Replacing with 0";
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0], common::pad(expected, 120));  // the numbered, padded message

  readok = 1;
  EXPECT_EQ(common::READFIELDR(g, 2, "1,2.5", "f", readok, sink), 2.5f);
  // Field 3 of a two-field line is absent: the result is 0, but the flag stays 1 and no message is
  // counted.
  EXPECT_EQ(common::READFIELDR(g, 3, "1,2.5", "f", readok, sink), 0.0f);
  EXPECT_EQ(readok, 1);
  EXPECT_EQ(g.MESSAGECOUNT, 1);

  // A path longer than the 20 characters is named whole in the log, not cut
  // inside its folders.
  const std::string path = "/srv/projects/a long folder/run6_/Scratch/TARVO.ctl";
  EXPECT_EQ(common::READFIELDR(g, 2, "1,26.1x", path, readok, sink), 0.0f);
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(common::field_error_text(path, true, "26.1x"),
            "*** Error Reading " + path + ", Real field26.1x               *** Replacing with 0");
  std::fflush(g.log.file);
  // A stream that was written must be flushed and repositioned before it is read.
  std::rewind(g.log.file);
  std::string logged(4096, '\0');
  logged.resize(std::fread(logged.data(), 1, logged.size(), g.log.file));
  EXPECT_NE(logged.find("*** Error Reading " + path + ", Real field26.1x"), std::string::npos) << logged;
  g.log.close();
}

TEST(Text, NoblankAndUpper) {
  EXPECT_EQ(common::NOBLANK("Walk Speed "), "WalkSpeed");
  // The explicit length keeps the NUL inside the string; a plain literal would end at it. NULs are
  // dropped like blanks.
  EXPECT_EQ(common::NOBLANK(std::string(" a\0b c", 6)), "abc");
  EXPECT_EQ(common::NOBLANK(std::string("\0  ", 3)), "");
  EXPECT_EQ(common::UPPER("ab1c"), "AB1C");
  EXPECT_EQ(common::UPPER("z{a`\xe9"), "Z{A`\xe9");  // only a-z change
  EXPECT_EQ(common::UPPER(common::NOBLANK(" band Buffer Distance")), "BANDBUFFERDISTANCE");
}

// With the default radius of 3963, one degree of latitude is 3963 * pi / 180 = 69.167 miles, and
// one degree of longitude at 38 north is that times cos 38, or 54.504.
TEST(Distance, SameAndGreatCircle) {
  struct Case {
    float a1, o1, a2, o2;
    double miles;
  } cases[] = {
      {38, -77, 39, -77, 69.167},
      {38, -77, 38, -76, 54.504},
      {38, -77, 38, 0, 0.0},                    // a missing coordinate
      {38, -77, 38.0000005f, -77.0000005f, 0.0},  // within the same-point tolerance
  };
  for (const auto& c : cases)
    EXPECT_NEAR(common::LL2D(c.a1, c.o1, c.a2, c.o2), c.miles, 0.0005) << c.a1 << "," << c.o1;
  EXPECT_TRUE(common::LLSAME(1e-30f, 1e-30f, 1e-30f, 2e-30f));
  EXPECT_TRUE(common::LLSAME(10, 20, 10, 0));
  EXPECT_FALSE(common::LLSAME(10, 20, 10, 20.001f));
  // Nearly equal and opposite points give numbers, never NaN.
  const float lat = 47.6062f, lon = -122.3321f;
  // Floats near 47.6 lie about 3.8e-6 apart, so these steps move the latitude by one to three
  // units. A cosine rounded just past 1 would make acos return NaN.
  for (float d : {2e-6f, 4e-6f, 1e-5f}) {
    const double m = common::LL2D(lat, lon, lat + d, lon);
    EXPECT_FALSE(std::isnan(m)) << d;
    EXPECT_LT(m, 0.01) << d;
  }
  const double half = common::LL2D(45, 10, -45, -170);
  EXPECT_FALSE(std::isnan(half));
  EXPECT_NEAR(half, 3.14159 * 3963, 0.5);
  // The fifth argument replaces the earth radius, and the distance scales with it.
  EXPECT_NEAR(common::LL2D(38, -77, 39, -77, 3958.76), 69.167 * 3958.76 / 3963, 0.001);
}

}  // namespace
