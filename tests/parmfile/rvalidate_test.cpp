/*
 * Checks how one number, held as ten characters of text, is validated and rewritten.
 * ValidateByRule looks up the rule for a key, fits the input to ten characters, applies the rule
 * in place and compares the outcome, so each row covers parsing, bounds, default and formatting
 * together. The two plain tests then call the formatter and RVALIDATE directly, with no rule table
 * between.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/parmfile/parmfile.h"

namespace {

using parmfile::ValidationRule;

// The comparison is exact, without key normalisation, so a Case must spell its key just as the
// rule table does.
const ValidationRule& rule(const std::string& key) {
  for (const ValidationRule& r : parmfile::validation_rules())
    if (r.key == key) return r;
  // A mistyped key ends the test with an exception naming it, instead of passing quietly.
  throw std::runtime_error("no rule for " + key);
}

struct Case {
  const char* key;
  const char* text;      // as read from the file (cut or padded to 10)
  const char* expected;  // exactly 10 characters
};

// The angle brackets make leading blanks and empty input visible in a failure report.
void PrintTo(const Case& c, std::ostream* os) { *os << c.key << "=<" << c.text << ">"; }

class ValidateByRule : public ::testing::TestWithParam<Case> {};

TEST_P(ValidateByRule, NormalisesOrKeeps) {
  const Case& c = GetParam();
  // apply_rule gets the same ten-character text a file value would have, so an empty input arrives
  // as ten blanks.
  std::string text = parmfile::fit(c.text, 10);
  parmfile::apply_rule(rule(c.key), text);
  EXPECT_EQ(text, c.expected) << c.key << " <" << c.text << ">";
}

// In "1.5+1" and "150-1" the signed tail is a power of ten, so both give 15. 1E39 exceeds the
// single-precision range and falls to the default, while 1E-50 shrinks to zero and is accepted.
// Near 50 million, single-precision values lie 4 apart: 50000001 rounds down to the limit, but
// 50000004 is held exactly and exceeds it.
INSTANTIATE_TEST_SUITE_P(
    Rules, ValidateByRule,
    ::testing::Values(
        // Bounds are allowed; below the minimum or unreadable gives the default.
        Case{"TARVOHBWGEN1", "20", "   20.0000"}, Case{"TARVOHBWGEN1", "0", "    1.6400"},
        Case{"TARVOHBWGEN1", "", "    1.6400"}, Case{"TARVOHBWGEN1", "-99.", "    1.6400"},
        Case{"XFRBALANCE", "", "    0.0000"}, Case{"TARVOHBOGEN1", "1.5E1", "   15.0000"},
        Case{"TARVOHBOGEN1", "abc", "    6.5800"}, Case{"AUTOTIMECONSTANT", "-10", "  -10.0000"},
        Case{"AUTOTIMECONSTANT", "-10.5", "    0.0000"},
        Case{"251PNRSHORTPEN12", "-3", "   -3.0000"},
        Case{"251PNRSHORTPEN12", "-3.5", "   -2.0000"},
        // Linked-trip goals: blank stays blank; large values lose decimals.
        Case{"TARVOHBWLINK1", "123456", "123456.000"}, Case{"TARVOHBWLINK1", "abc", "    0.0000"},
        Case{"TARVOHBWLINK1", "", "          "}, Case{"TARVOHBWLINK2", "99999.99", "99999.9922"},
        Case{"TARVOHBWLINK3", "2500000", "2500000.00"},
        Case{"TARVOHBWLINK4", "50000000", "50000000.0"},
        // Single precision: 50000001 is held as 50000000 and passes; 50000004 does not.
        Case{"TARVOHBWLINK4", "50000001", "50000000.0"},
        Case{"TARVOHBWLINK4", "50000004", "    0.0000"},
        Case{"251PNRCircMatters", "99999.99", "    0.8000"},
        // The sentinel is only "-99.99" itself, left-aligned.
        Case{"251PNRMaxDen", "-99.99", "-99.99    "}, Case{"251PNRMaxDen", "-99.990", "20000.0000"},
        Case{"251PNRMaxDen", " -99.99", "20000.0000"},
        // Number forms: blanks anywhere, D exponents, a bare signed exponent.
        Case{"TARVOHBWGEN1", "1 5", "   15.0000"}, Case{"TARVOHBWGEN1", "1.5D1", "   15.0000"},
        Case{"TARVOHBWGEN1", "1.5+1", "   15.0000"}, Case{"TARVOHBWGEN1", "150-1", "   15.0000"},
        Case{"TARVOHBWGEN1", ".5", "    0.5000"}, Case{"TARVOHBWGEN1", "+2.", "    2.0000"},
        Case{"TARVOHBWGEN1", ".", "    1.6400"}, Case{"TARVOHBWGEN1", "-", "    1.6400"},
        Case{"TARVOHBWGEN1", "1E", "    1.6400"}, Case{"TARVOHBWGEN1", "1.2.3", "    1.6400"},
        Case{"TARVOHBWGEN1", "2,5", "    1.6400"}, Case{"TARVOHBWGEN1", "inf", "    1.6400"},
        Case{"TARVOHBWGEN1", "nan", "    1.6400"}, Case{"TARVOHBWGEN1", "1E39", "    1.6400"},
        Case{"XFRBALANCE", "1E-50", "    0.0000"}, Case{"XFRBALANCE", "-0", "    0.0000"},
        Case{"UNLLNKRATIO", "1.4", "    1.4000"}, Case{"UNLLNKRATIO", "    1.4000", "    1.4000"}));

TEST(FormatParameterNumber, WidthsAndOverflow) {
  EXPECT_EQ(parmfile::format_parameter_number(0.07f), "    0.0700");
  EXPECT_EQ(parmfile::format_parameter_number(-2.4f), "   -2.4000");
  EXPECT_EQ(parmfile::format_parameter_number(20000.0f), "20000.0000");
  // Nine digits and the point fill the field, so no decimals are left.
  EXPECT_EQ(parmfile::format_parameter_number(100000000.0f), "100000000.");
  // Ten digits plus the point would need eleven characters, so the field is filled with asterisks.
  EXPECT_EQ(parmfile::format_parameter_number(1.0e9f), "**********");
  // With four decimals this takes eleven characters, and the expected result is asterisks, not
  // fewer decimals.
  EXPECT_EQ(parmfile::format_parameter_number(-10000.0f), "**********");
}

TEST(RVALIDATE, TextIsMadeTenCharactersAndBoundsAreInclusive) {
  std::string text = "0.0001";  // shorter than 10
  // After the text come the default, the minimum and the maximum. The value equals the minimum
  // here and the maximum in the second call.
  parmfile::RVALIDATE(text, 1.64f, 0.0001f, 20.0f);
  EXPECT_EQ(text, "    0.0001");
  text = "5.00000000001";  // longer: only the first 10 characters count
  parmfile::RVALIDATE(text, 0.0f, 0.0f, 5.0f);
  EXPECT_EQ(text, "    5.0000");
}

}  // namespace
