/*
 * Checks the control-file keys that carry an index in parentheses and fill one element of an array
 * member. Each parameterised case reads a single line into a fresh set and compares the one
 * element it names. The plain tests then cover indices that must be refused and the step from
 * one-digit to two-digit indices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parm_test_support.h"

namespace {

using parmfile::PARAMETERSET;
using parmfile_test::read_lines;
using parmfile_test::w;

struct FeedCase {
  std::string line;
  int entry;  // 1 to 60
  // A pointer to member lets one test body check whichever array the case's key fills.
  parmfile::FeedTexts PARAMETERSET::*member;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FeedCase; a failing case then shows its input line.
void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.line; }

class FeedLines : public ::testing::TestWithParam<FeedCase> {};

TEST_P(FeedLines, FillTheirElement) {
  const FeedCase& c = GetParam();
  const PARAMETERSET p = read_lines({c.line});
  // Indices in the file start at 1 and the array at 0, so entry 60 is element 59.
  EXPECT_EQ((p.*(c.member))[static_cast<std::size_t>(c.entry - 1)], c.expected);
}

constexpr auto kPrefix = &PARAMETERSET::PARMGTFFILEDATAPREFIX;
constexpr auto kRouteBeg = &PARAMETERSET::PARMROUTEIDCOLUMNSBEG;
constexpr auto kStopEnd = &PARAMETERSET::PARMSTOPIDCOLUMNSEND;

// Text is cut or padded to the member's width: 45 letters keep 40, and "ab" keeps "a". Positions
// drop inner blanks, so "1 2" is 12. The RouteIDColumnsBeg case of 1000 gives the default "  1",
// which shows that the number is refused and not cut to "100".
INSTANTIATE_TEST_SUITE_P(
    Keys, FeedLines,
    ::testing::Values(
        FeedCase{"GTFFileDataPrefix(1)=Feed A", 1, kPrefix, w("Feed A", 40)},
        FeedCase{"GTFFileDataPrefix(60)=" + std::string(45, 'x'), 60, kPrefix,
                 std::string(40, 'x')},
        FeedCase{"gtffiledataprefix( 12 )=Bus\\", 12, kPrefix, w("Bus\\", 40)},
        FeedCase{"GTFFileDataSuffix(2)=ab", 2, &PARAMETERSET::PARMGTFFILEDATASUFFIX, "a"},
        FeedCase{"GTFFileDataSuffix(2)=", 2, &PARAMETERSET::PARMGTFFILEDATASUFFIX, " "},
        FeedCase{"GTFCalendarDay(5)=2023-10-04", 5, &PARAMETERSET::PARMGTFCALENDARDAY, "2023-10-"},
        FeedCase{"TripIDColumnsEnd(7)=12", 7, &PARAMETERSET::PARMTRIPIDCOLUMNSEND, "12 "},
        // Identifier positions: 1 to 999 left-aligned, anything else the default.
        FeedCase{"RouteIDColumnsBeg(3)=5", 3, kRouteBeg, "5  "},
        FeedCase{"RouteIDColumnsBeg(3)=1 2", 3, kRouteBeg, "12 "},
        FeedCase{"RouteIDColumnsBeg(3)=0", 3, kRouteBeg, "  1"},
        FeedCase{"RouteIDColumnsBeg(3)=1000", 3, kRouteBeg, "  1"},
        FeedCase{"RouteIDColumnsBeg(3)=-4", 3, kRouteBeg, "  1"},
        FeedCase{"RouteIDColumnsBeg(3)=5.0", 3, kRouteBeg, "  1"},
        FeedCase{"RouteIDColumnsBeg(3)=abc", 3, kRouteBeg, "  1"},
        FeedCase{"RouteIDColumnsBeg(3)=", 3, kRouteBeg, "  1"},
        FeedCase{"StopIDColumnsEnd(3)=999", 3, kStopEnd, "999"},
        FeedCase{"StopIDColumnsEnd(3)=1000", 3, kStopEnd, "100"},
        FeedCase{"StopIDColumnsEnd(3)=x", 3, kStopEnd, "100"}));

TEST(FeedKeys, MalformedOrOutOfRangeIndicesChangeNothing) {
  const PARAMETERSET untouched = read_lines({});
  for (const char* line : {"GTFFileDataPrefix(07)=X", "GTFFileDataPrefix(0)=X", "GTFFileDataPrefix(61)=X",
                           "GTFFileDataPrefix7=X", "GTFFileDataPrefix[7]=X", "GTFFileDataPrefix(7)X=X",
                           "GTFFileDataPrefix(7=X", "GTFFileDataPrefix()=X", "GTFFileDataPrefix(+7)=X",
                           "GTFFileDataPrefix(100)=X"}) {
    // Comparing the whole set also catches a value that lands in a different element or member.
    EXPECT_EQ(read_lines({line}), untouched) << line;
  }
}

TEST(FeedKeys, IndexWithoutLeadingZeroMatchesInBothRanges) {
  const PARAMETERSET p = read_lines({"GTFFileDataPrefix(9)=Nine", "GTFFileDataPrefix(10)=Ten"});
  EXPECT_EQ(p.PARMGTFFILEDATAPREFIX[8], w("Nine", 40));
  EXPECT_EQ(p.PARMGTFFILEDATAPREFIX[9], w("Ten", 40));
  // Entry 11 stays blank, so neither line spills into the next element.
  EXPECT_EQ(p.PARMGTFFILEDATAPREFIX[10], w("", 40));
}

}  // namespace
