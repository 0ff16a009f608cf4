/*
 * Checks the fixed-width number and text edits, their readers, and the control file, table
 * dictionary and binary record formats built for exact layouts. Expected results are mostly
 * literal texts or bytes, so a change of one blank fails a case. The fixed-point edit is also
 * compared over many random values with a slow decimal rounding done here on digit strings. The
 * file formats are written to a temporary folder and read back, including missing and malformed
 * files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <random>
#include <vector>
#include <fstream>
#include <limits>

#include "common/binary_record.h"
#include "common/control_line.h"
#include "common/fortran_format.h"
#include "common/table_dictionary.h"
#include "common/text.h"
#include "tests/support/temp_folder.h"

namespace {

// A name longer than its column is cut at the last whole UTF-8 character.
TEST(FixedFormat, TextCutAtWholeCharacters) {
  // The width counts bytes, not characters. Two 3-byte characters in 5 bytes leave room for one,
  // and the 2 bytes left over become blanks.
  struct Case {
    const char* in;
    std::size_t width;
    const char* out;
  } cases[] = {
      {"Plaza", 8, "Plaza   "},
      {"Plaza Mayor", 5, "Plaza"},
      {"Caf\xC3\xA9", 4, "Caf "},                   // e-acute (2 bytes) does not fit: left out whole
      {"Caf\xC3\xA9", 5, "Caf\xC3\xA9"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", 5, "\xE6\x9D\xB1  "},  // two 3-byte characters in 5
      {"A\xF0\x9F\x9A\x86", 4, "A   "},               // a 4-byte character
      {"Caf\xE9 Latin-1", 5, "Caf\xE9 "},             // not UTF-8: one byte, one character
      {"\xC3", 1, "\xC3"},                           // a broken sequence is a byte
  };
  for (const Case& c : cases) EXPECT_EQ(common::pad_utf8(c.in, c.width), c.out) << c.in << " in " << c.width;
}

// The value w is the field width and m the least number of digits. The sign takes a column, so -5
// with two digits needs "-05", three columns, and fills a width of 2 with asterisks. Width 0 takes
// as many columns as needed. The smallest 64-bit value is a case of its own because its magnitude
// does not fit the signed type.
TEST(FixedFormat, IntegerEdit) {
  struct Case {
    std::int64_t v;
    int w, m;
    const char* out;
  } cases[] = {
      {5, 6, 0, "     5"},     {-42, 5, 0, "  -42"},  {99999, 5, 0, "99999"},
      {100000, 5, 0, "*****"}, {-9999, 4, 0, "****"}, {7, 4, 3, " 007"},
      {0, 3, 0, "  0"},        {std::numeric_limits<std::int64_t>::min(), 25, 0, "     -9223372036854775808"},
      {-7, 5, 3, " -007"},     {0, 4, 2, "  00"},     {-5, 2, 2, "**"},      {12, 2, 2, "12"},
      {std::numeric_limits<std::int64_t>::min(), 0, 0, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(common::format_i(c.v, c.w, c.m), c.out) << c.v;
}

// A result too wide for its field becomes all asterisks, after the optional leading zero has been
// given up: 1234.5 as E9.4 fits as ".1235E+04", but width 8 does not. A value that rounds to zero
// loses its minus sign. A three-digit exponent takes the place of the letter E, as in "0.150+124".
TEST(FixedFormat, RealEdits) {
  struct Case {
    double v;
    char kind;
    int w, d;
    const char* out;
  } cases[] = {
      {3.14159, 'F', 8, 2, "    3.14"}, {2.675, 'F', 6, 2, "  2.67"},  // binary value below .675
      {0.125, 'F', 6, 2, "  0.13"},     {-0.125, 'F', 6, 2, " -0.13"},  // exact ties away from zero
      {0.375, 'F', 4, 1, " 0.4"},     {-0.5, 'F', 5, 1, " -0.5"},
      {0.5, 'F', 3, 2, ".50"},          {-0.5, 'F', 4, 2, "-.50"},     // the leading zero gives way
      {-0.001, 'F', 6, 2, "  0.00"},    {123456.0, 'F', 8, 2, "********"},
      {1e300, 'F', 10, 2, "**********"}, {12.5, 'F', 0, 1, "12.5"},
      {12.4, 'F', 5, 0, "  12."}, {-0.4, 'F', 4, 0, "  0."}, {99999.0, 'F', 5, 0, "*****"},
      {1234.5, 'E', 12, 4, "  0.1235E+04"}, {-0.000123, 'E', 11, 3, " -0.123E-03"},
      {0.0, 'E', 10, 3, " 0.000E+00"},     {1.5e123, 'E', 10, 3, " 0.150+124"},
      {1234.5, 'E', 8, 4, "********"},      {1234.5, 'E', 9, 4, ".1235E+04"},
  };
  for (const auto& c : cases) {
    const std::string got = c.kind == 'F' ? common::format_f(c.v, c.w, c.d) : common::format_e(c.v, c.w, c.d);
    EXPECT_EQ(got, c.out) << c.kind << c.w << "." << c.d << " of " << c.v;
  }
}

// The fixed edit against the value's exact decimal expansion (a double's ends
// within 400 decimals above 1e-100), rounded by hand with ties away from zero:
// random values of every magnitude the tables and skims write, values a
// rounding unit apart around ties, and float values as the records hold them.
std::string exact_fixed(double v, int d) {
  // The largest double has 309 digits before the point; with the point, 400 decimals and the end
  // mark that is 711 bytes.
  static char buf[800];
  std::snprintf(buf, sizeof buf, "%.400f", std::fabs(v));
  std::string s = buf;
  const std::size_t point = s.find('.');
  std::string digits = s.substr(0, point) + s.substr(point + 1, static_cast<std::size_t>(d));
  const char next = s[point + 1 + static_cast<std::size_t>(d)];
  // The printed expansion is exact, so this one digit decides: 5 or more means at or above the
  // half. For 0.125 with two decimals the digits are "012" and the next is 5, giving "013" and
  // then "0.13".
  if (next >= '5') {
    // Carries through trailing nines. For 9.5 with no decimals, "9" turns to "0", i reaches 0 and
    // a "1" goes in front, giving "10.".
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) digits.insert(0, "1");
    else ++digits[i - 1];
  }
  std::string out = digits.substr(0, digits.size() - static_cast<std::size_t>(d));
  if (d > 0) out += "." + digits.substr(digits.size() - static_cast<std::size_t>(d));
  if (d == 0) out += '.';
  // The sign was removed by fabs and returns only when a nonzero digit is left, so -0.001 with two
  // decimals is "0.00".
  if (v < 0 && out.find_first_of("123456789") != std::string::npos) out.insert(0, "-");
  return out;
}

TEST(FixedFormat, FixedEditMatchesExactRoundingAwayFromZero) {
  // The fixed seed makes a failing run repeatable with the same library.
  std::mt19937_64 rng(20261217);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The last value is 2^52 - 0.5, the largest double that still has a fraction.
  std::vector<double> values = {0.0, -0.0, 0.005, 0.015, 0.025, 1.005, 2.5, 1e-9, 123.455, 99.995, 4503599627370495.5};
  for (int i = 0; i < 40000; ++i) {
    // Magnitudes run evenly by exponent from 1e-8 to 1e8; a plain uniform draw would hardly ever
    // give small values.
    const double mag = std::pow(10.0, -8.0 + 16.0 * unit(rng));
    double v = (rng() & 1 ? -1.0 : 1.0) * mag * unit(rng);
    if (i % 3 == 0) v = static_cast<float>(v);
    if (i % 5 == 0) v = std::round(v * 64.0) / 64.0;  // exact binary ties at every decimal count
    values.push_back(v);
  }
  for (const double v : values)
    for (int d : {0, 1, 2, 4, 6, 9}) {
      // Width 0 adds no padding, so both texts compare directly.
      const std::string got = common::format_f(v, 0, d);
      // Stops at the first mismatch instead of listing thousands; 17 digits are enough to identify
      // the double.
      ASSERT_EQ(got, exact_fixed(v, d)) << std::setprecision(17) << v << " with " << d << " decimals";
    }
}

// Both edits keep the leftmost characters of a long text. They differ on a short one: format_a
// puts the blanks in front, format_text behind.
TEST(FixedFormat, TextEdits) {
  EXPECT_EQ(common::format_a("ABCDEF", 3), "ABC");
  EXPECT_EQ(common::format_a("AB", 4), "  AB");
  EXPECT_EQ(common::format_text("AB", 4), "AB  ");
  EXPECT_EQ(common::format_text("ABCDEF", 4), "ABCD");
}

// Only trailing blanks go: leading blanks, tabs and inner blanks stay, and
// a blank or empty text gives an empty view.
TEST(Text, RightTrimDropsTrailingBlanksOnly) {
  const struct {
    std::string_view in, out;
  } cases[] = {{"", ""},         {"    ", ""},       {"a", "a"},     {"a    ", "a"},
               {"  a b  ", "  a b"}, {"a\t ", "a\t"}, {" \t", " \t"}, {"1234567890123456789012345", "1234567890123456789012345"}};
  for (const auto& c : cases) {
    EXPECT_EQ(common::rtrim_view(c.in), c.out) << "[" << c.in << "]";
    EXPECT_EQ(common::rtrim(c.in), c.out);
  }
  const std::string padded = common::pad("S1", 25);
  // The same data pointer shows that the view looks into the caller's string without a copy, so
  // that string must outlive the view.
  EXPECT_EQ(common::rtrim_view(padded).data(), padded.data());
}

// A blank field reads as 0, while text that is no number or is out of range gives an empty
// optional. Without a point the last d digits are decimals: "150" with 2 is 150 / 100 = 1.5. The
// letter D marks an exponent just as E does.
TEST(FixedFormat, ReadingIgnoresBlanks) {
  EXPECT_EQ(common::read_i("   12"), 12);
  EXPECT_EQ(common::read_i(" 1 2 "), 12);
  EXPECT_EQ(common::read_i("     "), 0);
  EXPECT_EQ(common::read_i("-7"), -7);
  EXPECT_EQ(common::read_i("1.0"), std::nullopt);
  EXPECT_EQ(common::read_i("99999999999999999999"), std::nullopt);
  EXPECT_EQ(common::read_f("  1.50"), 1.5);
  EXPECT_EQ(common::read_f("150", 2), 1.5);    // implied decimals without a point
  EXPECT_EQ(common::read_f("1.5", 2), 1.5);    // an explicit point wins
  EXPECT_EQ(common::read_f("1.5D2"), 150.0);
  EXPECT_EQ(common::read_f("-2.5e-1"), -0.25);
  EXPECT_EQ(common::read_f(""), 0.0);
  for (const char* bad : {"1.2.3", "E5", "-", ".", "1e", "1e+", "inf", "1x", "1e999"})
    EXPECT_EQ(common::read_f(bad), std::nullopt) << bad;
}

// The first '=' splits the line, so later ones belong to the value. The key loses its blanks and
// goes to upper case; the value keeps its leading blank but not the carriage return.
TEST(ControlLines, KeysAreNormalisedAndOddLinesSkipped) {
  struct Case {
    const char* line;
    const char* key;  // nullptr: skipped
    const char* value;
  } cases[] = {
      {"Walk Speed = 3.0\r", "WALKSPEED", " 3.0"},
      {"OutputData=C:\\p\\out=x", "OUTPUTDATA", "C:\\p\\out=x"},
      {"! WalkSpeed=3", nullptr, nullptr},
      {"*WalkSpeed=3", nullptr, nullptr},
      {"=value", nullptr, nullptr},  // the '=' must come after the first character
      {"no equals sign", nullptr, nullptr},
      {"", nullptr, nullptr},
      {" k=", "K", ""},
  };
  for (const auto& c : cases) {
    auto got = common::parse_control_line(c.line);
    if (!c.key) {
      EXPECT_FALSE(got) << c.line;
      continue;
    }
    ASSERT_TRUE(got) << c.line;
    EXPECT_EQ(got->key, c.key);
    EXPECT_EQ(got->value, c.value);
  }
  TempFolder t;
  // The temporary stream closes at the end of this statement, so the text is in the file before it
  // is read.
  std::ofstream(t / "a.ctl") << "! head\r\nCity1=Y\r\nWalkSpeed=2\r\nwalkspeed=3\r\n";
  auto lines = common::read_control_file(t / "a.ctl");
  ASSERT_TRUE(lines);
  // The comment line gives no entry, but it still counts in line_number, so the last entry is
  // number 4. The repeated key stays as a second entry in file order.
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[2].key, "WALKSPEED");
  EXPECT_EQ((*lines)[2].value, "3");
  EXPECT_EQ((*lines)[2].line_number, 4);
  EXPECT_FALSE(common::read_control_file(t / "none.ctl"));
}

TEST(TableDictionary, WritesTheFixedFormAndReadsEveryVariantBack) {
  common::TableDictionary d;
  d.add("CITYCODE", 'C', 3, 12);
  d.add("AutoDist", 'R', 8, 8, 2);
  d.add("Growth", 'F', 4, 10, 4, "Sum");
  d.add("Blocks", 'I', 2, 6, 0, "");
  // Fields follow each other from byte 1: 3 bytes, then 8 from 4, 4 from 12 and 2 from 16, so the
  // last byte and the record length are 17.
  d.record_length = d.end();
  EXPECT_EQ(d.record_length, 17);
  EXPECT_EQ(common::format_table_dictionary(d),
            " \r\n17\r\n"
            "\"CITYCODE\",C,1,3,0,12,0,,\"\",\"\",,\"Blank\",\r\n"
            "\"AutoDist\",R,4,8,0,8,2,,\"\",\"\",,\"Blank\",\r\n"
            "\"Growth\",F,12,4,0,10,4,,\"\",\"\",,\"Sum\",\r\n"
            "\"Blocks\",I,16,2,0,6,0,,\"\",\"\",,,\r\n");

  TempFolder t;
  ASSERT_TRUE(common::write_table_dictionary(t / "x.dct", d));
  auto back = common::read_table_dictionary(t / "x.dct");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->record_length, 17);
  ASSERT_EQ(back->fields.size(), 4u);
  EXPECT_EQ(back->fields[1].name, "AutoDist");
  EXPECT_EQ(back->fields[1].start, 4);
  EXPECT_EQ(back->fields[2].tail, "Sum");
  EXPECT_EQ(back->fields[3].tail, "");

  // A right-aligned length is read the same; a field past the record is refused.
  std::ofstream(t / "y.dcb") << "  \r\n       120\r\n\"A\",S,1,2,0,6,0,,\"\",\"\",,\"Blank\",\r\n";
  auto y = common::read_table_dictionary(t / "y.dcb");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->record_length, 120);
  std::ofstream(t / "z.dcb") << " \r\n4\r\n\"A\",I,3,4,0,6,0,,\"\",\"\",,\"Blank\",\r\n";
  std::string why;
  EXPECT_FALSE(common::read_table_dictionary(t / "z.dcb", &why));
  EXPECT_NE(why.find("field line 3"), std::string::npos);
  EXPECT_FALSE(common::read_table_dictionary(t / "none.dcb"));
}

TEST(BinaryRecord, FieldsAreLittleEndianAtTheirOffsets) {
  // The fields take 1 + 2 + 4 + 4 + 4 + 4 = 19 bytes with no gaps, so the wider ones lie at odd
  // offsets.
  std::vector<std::uint8_t> rec(19, 0);
  common::put_i8(rec, 0, -2);
  common::put_i16(rec, 1, 0x1234);
  common::put_i32(rec, 3, -123456789);
  common::put_f32(rec, 7, 1.5f);
  common::put_text(rec, 11, 4, "AB");
  common::put_text(rec, 15, 4, "TOOLONG");
  EXPECT_EQ(rec[0], 0xFE);
  EXPECT_EQ(rec[1], 0x34);
  EXPECT_EQ(rec[2], 0x12);
  EXPECT_EQ(rec[7], 0x00);
  EXPECT_EQ(rec[10], 0x3F);  // 1.5f = 0x3FC00000
  EXPECT_EQ(common::get_i8(rec, 0), -2);
  EXPECT_EQ(common::get_i16(rec, 1), 0x1234);
  EXPECT_EQ(common::get_i32(rec, 3), -123456789);
  EXPECT_EQ(common::get_f32(rec, 7), 1.5f);
  EXPECT_EQ(common::get_text(rec, 11, 4), "AB  ");
  EXPECT_EQ(common::get_text(rec, 15, 4), "TOOL");

  std::vector<std::uint8_t> wide(8);
  common::put_f64(wide, 0, -0.1);
  EXPECT_EQ(common::get_f64(wide, 0), -0.1);
  // Four bytes from offset 16 would reach offset 19, one past the last byte.
  EXPECT_THROW(common::put_i32(rec, 16, 1), std::out_of_range);
  EXPECT_THROW(common::get_text(rec, 18, 5), std::out_of_range);
  // Offset plus size wraps round to 1 here, so a range check made on the plain sum would let it
  // through.
  EXPECT_THROW(common::get_i16(rec, std::size_t(-1)), std::out_of_range);
}

}  // namespace
