/*
 * Feeds short lists of key=value lines through read_lines and compares the resulting PARAMETERSET
 * with exact text. LineCase rows drive LinesToMembers: each row carries its own input, a getter
 * for one member and the expected value. FamilyCase rows drive FamilyIndexErrors, which also
 * collects the reader's messages and expects one warning and an otherwise untouched set. The last
 * test reads input without 251 keys and checks that validation leaves the sentinel in place
 * instead of filling in defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "parm_test_support.h"

namespace {

using parmfile::PARAMETERSET;
using parmfile_test::read_lines;
using parmfile_test::w;

// State entries are 28 characters wide. "DC (11-District of Columbia)" fills that width exactly,
// which is why the cases below write it without w, while shorter entries need the padding.
const std::string kNotDefinedState = w("Not Defined", 28);

struct LineCase {
  const char* name;
  // Order matters: lines are applied from first to last, so {"RunTitle=One", "RunTitle=Two"} ends
  // as "Two".
  std::vector<std::string> lines;
  // Returning text for every member lets padded strings and integer flags share one table; integer
  // getters go through num.
  std::function<std::string(const PARAMETERSET&)> member;
  // Compared character for character, trailing blanks included, so a member of fixed width needs
  // its full padding here.
  std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name for a
// failing row; without it the row would be shown as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Widening to 64 bits first makes a flag of a narrow integer type come out as digits, never as a
// character.
std::string num(std::int64_t v) { return std::to_string(v); }

class LinesToMembers : public ::testing::TestWithParam<LineCase> {};

TEST_P(LinesToMembers, FillsTheMember) {
  const LineCase& c = GetParam();
  const PARAMETERSET p = read_lines(c.lines);
  // The getter runs after read_lines has returned, so it sees the values as they stand after
  // validation, not as they were typed.
  EXPECT_EQ(c.member(p), c.expected);
}

const auto title = [](const PARAMETERSET& p) { return p.PARMRUNTITLE; };
const auto geography = [](const PARAMETERSET& p) { return p.PARMGEOGRAPHYTYPE; };
const auto mpo = [](const PARAMETERSET& p) { return p.PARMMPOCODE; };
// Indices in the file count from 1: StateCode(1) is element 0 and StateCode(2) is element 1.
const auto state1 = [](const PARAMETERSET& p) { return p.PARMSTATECODE[0]; };
const auto state2 = [](const PARAMETERSET& p) { return p.PARMSTATECODE[1]; };
const auto trip_type = [](const PARAMETERSET& p) { return num(p.PARMPROJECTTRIPTYPE); };

// Several rows pin down cuts and indices. "1.00000000E1" is cut to ten characters, "1.00000000",
// so the exponent is lost and the value is 1, not 10. The operating mode keeps 19 characters,
// hence "3 (Incremental) ext". 251PNRDensity42 means row 4, column 2, which is cell [3][1];
// 251PNRDensity123 uses only the 12 and lands in [0][1]. MPO codes are compared as text, so 0561
// is found but 561 is not. The value 300 is dropped to 0 for 251FGPathType, yet kept for
// SuburbCBDFlag.
INSTANTIATE_TEST_SUITE_P(
    Keys, LinesToMembers,
    ::testing::Values(
        // Keys in any case and spacing; values keep case and inner and leading blanks.
        LineCase{"TitleWithBlanks", {"Run Title = My  Run  "}, title, w(" My  Run", 1000)},
        LineCase{"TitleUpperKey", {"RUNTITLE=First"}, title, w("First", 1000)},
        LineCase{"TitleEmpty", {"RunTitle=First", "runtitle="}, title, w("", 1000)},
        LineCase{"ValueWithEquals",
                 {"SystemName=A=B"},
                 [](const PARAMETERSET& p) { return p.PARMSYSTEMNAME; },
                 w("A=B", 1000)},
        LineCase{"TabAfterValueKept", {"RunTitle=X\t"}, title, w("X\t", 1000)},
        LineCase{"TabInKeyMatchesNothing", {"Run\tTitle=X"}, title, w("", 1000)},
        LineCase{"CommentBang", {"!RunTitle=X"}, title, w("", 1000)},
        LineCase{"CommentStar", {"*RunTitle=X"}, title, w("", 1000)},
        LineCase{"BlankThenBangIsAnUnknownKey", {" !RunTitle=X"}, title, w("", 1000)},
        LineCase{"NoEquals", {"RunTitle X"}, title, w("", 1000)},
        LineCase{"LastLineWins", {"RunTitle=One", "RunTitle=Two"}, title, w("Two", 1000)},
        LineCase{"CalibCodeCut",
                 {"GROUPCALIBTYPE=05 (by district)"},
                 [](const PARAMETERSET& p) { return p.PARMGROUPCALIBTYPE; },
                 "05"},
        LineCase{"ComparisonFileKept",
                 {"ComparisonFileControl=C:\\old\\run.ctl"},
                 [](const PARAMETERSET& p) { return p.PARMCOMPARISONFILECONTROL; },
                 w("C:\\old\\run.ctl", 1000)},
        // Code lists: the whole value against the code; leading blanks count, letter case does not.
        LineCase{"GeographyTZ", {"GeographyType=TZ"}, geography, "TZ (CTPP Zones)"},
        LineCase{"GeographyA2", {"GeographyType=A2"}, geography, w("A2 (ACS 2016)", 15)},
        LineCase{"GeographyLowerCase", {"GeographyType=tr"}, geography, w("TR (Tracts)", 15)},
        LineCase{"StateLowerCase", {"StateCode(1)=Dc"}, state1, "DC (11-District of Columbia)"},
        LineCase{"GeographyLeadingBlank", {"GeographyType= TZ"}, geography, w("Not Defined", 15)},
        LineCase{"GeographyEmpty", {"GeographyType="}, geography, w("Not Defined", 15)},
        LineCase{"GeographyAbsent", {"RunTitle=X"}, geography, w("Not Defined", 15)},
        LineCase{"Mpo381", {"MPOCODE=381"}, mpo, parmfile::OPTIONALMPOCODES()[1]},
        LineCase{"MpoWithoutLeadingZero", {"MPOCODE=561"}, mpo, w("Not Defined", 94)},
        LineCase{"MpoWithLeadingZero", {"MPOCODE=0561"}, mpo, parmfile::OPTIONALMPOCODES()[216]},
        LineCase{"MpoZero", {"MPOCODE=0"}, mpo, parmfile::OPTIONALMPOCODES()[0]},
        LineCase{"StateCA", {"StateCode(1)=CA"}, state1, w("CA (06-California)", 28)},
        LineCase{"StateKeySpacing", {"state code ( 1 )=DC"}, state1, "DC (11-District of Columbia)"},
        LineCase{"StateEmpty", {"StateCode(2)="}, state2, kNotDefinedState},
        LineCase{"StateLaterBadCode", {"StateCode(1)=CA", "StateCode(1)=XX"}, state1,
                 kNotDefinedState},
        LineCase{"StateNumberIgnored", {"StateNumber(1)=06"}, state1, kNotDefinedState},
        // Operating mode: stored as given, preset to the first mode.
        LineCase{"OpModeAbsent", {"RunTitle=X"}, [](const PARAMETERSET& p) { return p.PARMOPMODE; },
                 w("1 (Synthetic)", 19)},
        LineCase{"OpModeAsGiven", {"TARVOOpMode=3 (Incremental) extra"},
                 [](const PARAMETERSET& p) { return p.PARMOPMODE; }, "3 (Incremental) ext"},
        // Switches: whole numbers only, and only what fits the flag.
        LineCase{"SwitchOne", {"ProjectTripType=1"}, trip_type, "1"},
        LineCase{"SwitchT", {"ProjectTripType=T"}, trip_type, "0"},
        LineCase{"SwitchTrue", {"ProjectTripType=TRUE"}, trip_type, "0"},
        LineCase{"SwitchDecimal", {"ProjectTripType=1.0"}, trip_type, "0"},
        LineCase{"SwitchEmpty", {"ProjectTripType=1", "ProjectTripType="}, trip_type, "0"},
        LineCase{"TripTypeTwoEndsAsZero", {"ProjectTripType=2"}, trip_type, "0"},
        LineCase{"FlagLeadingBlank", {"251StrictFreq= 1"},
                 [](const PARAMETERSET& p) { return num(p.PARM251STRICTFREQ); }, "1"},
        LineCase{"FlagTooLarge", {"251FGPathType=300"},
                 [](const PARAMETERSET& p) { return num(p.PARM251FGPATHTYPE); }, "0"},
        LineCase{"SuburbFlagWide", {"SuburbCBDFlag=300"},
                 [](const PARAMETERSET& p) { return num(p.PARMSUBURBCBDFLAG); }, "300"},
        // Numbers: the first ten characters, validated after the last line.
        LineCase{"NumberFirstTenCharacters", {"TARVOHBWGEN1=1.00000000E1"},
                 [](const PARAMETERSET& p) { return p.PARMTARVOHBWGEN1; }, "    1.0000"},
        LineCase{"NumberAbsentTakesDefault", {"RunTitle=X"},
                 [](const PARAMETERSET& p) { return p.PARMTARVONHBGEN3; }, "    3.6800"},
        LineCase{"GoalAbsentStaysBlank", {"RunTitle=X"},
                 [](const PARAMETERSET& p) { return p.PARMTARVONHBLINK4; }, w("", 10)},
        LineCase{"EditorFormRoundTrips", {"UNLLNKRATIO=    1.4000"},
                 [](const PARAMETERSET& p) { return p.PARMUNLLNKRATIO; }, "    1.4000"},
        LineCase{"Series251Absent", {"RunTitle=X"},
                 [](const PARAMETERSET& p) { return p.PARM251LONGAUTOTIMEFAC; }, w("-99.99", 10)},
        LineCase{"Series251MixedCaseKey", {"251hbw0CARMAXCONST=4.2"},
                 [](const PARAMETERSET& p) { return p.PARM251HBW0CARMAXCONST; }, "    4.2000"},
        // The old single factor sets both factors; a later line of either wins.
        LineCase{"FgFactorType0", {"FGFACTOR=0.5"},
                 [](const PARAMETERSET& p) { return p.PARMFGTYPE0FACTOR; }, "    0.5000"},
        LineCase{"FgFactorOther", {"FGFACTOR=0.5"},
                 [](const PARAMETERSET& p) { return p.PARMFGOTHERFACTOR; }, "    1.0000"},
        LineCase{"FgFactorThenOther", {"FGFACTOR=0.5", "FGOTHERFACTOR=2"},
                 [](const PARAMETERSET& p) { return p.PARMFGOTHERFACTOR; }, "    2.0000"},
        LineCase{"FgOtherThenFactor", {"FGOTHERFACTOR=2", "FGFACTOR=0.5"},
                 [](const PARAMETERSET& p) { return p.PARMFGOTHERFACTOR; }, "    1.0000"},
        // Indexed park-and-ride tables.
        LineCase{"DensityCell", {"251PNRDensity42=3"},
                 [](const PARAMETERSET& p) { return p.PARM251PNRDENSITY[3][1]; }, "    3.0000"},
        LineCase{"DensityExtraCharactersIgnored", {"251PNRDensity123=1.5"},
                 [](const PARAMETERSET& p) { return p.PARM251PNRDENSITY[0][1]; }, "    1.5000"},
        LineCase{"DensityLastBreakpointFixed", {"251PNRDensity71=12"},
                 [](const PARAMETERSET& p) { return p.PARM251PNRDENSITY[6][0]; }, w("99.00", 10)},
        LineCase{"ShortPenLastBreakpointFixed", {"RunTitle=X"},
                 [](const PARAMETERSET& p) { return p.PARM251PNRSHORTIVTT[3][0]; }, w("99.00", 10)},
        LineCase{"ShortPenCell", {"251PNRShortPen12=-3"},
                 [](const PARAMETERSET& p) { return p.PARM251PNRSHORTIVTT[0][1]; }, "   -3.0000"}));

struct FamilyCase {
  const char* line;
  // The whole message text, including the blanks that pad the indices and the two-character index
  // field between > and <.
  const char* message;
};

// Overloads are chosen per type, so this table needs its own; the input line itself serves as the
// label.
void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.line; }

class FamilyIndexErrors : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FamilyIndexErrors, WarnAndDropTheLine) {
  // Handing read_lines a vector is what makes the messages visible to the test; the other tests
  // leave that argument out.
  std::vector<parmfile::ReaderMessage> messages;
  const PARAMETERSET p = read_lines({GetParam().line}, &messages);
  // Must be an ASSERT: the checks below index messages[0], which does not exist if the reader
  // stayed silent.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Status");
  // A bad index is only a warning, so reading goes on and still returns a usable set.
  EXPECT_FALSE(messages[0].fatal);
  EXPECT_EQ(messages[0].text, GetParam().message);
  // Nothing was filled: every cell is still the sentinel or a fixed breakpoint.
  EXPECT_EQ(p, read_lines({}));
}

// Density rows run from 1 to 7 and short-trip rows from 1 to 4, both with columns 1 and 2, so 83
// and 52 fall outside. An absent digit counts as 0: "251PNRDensity1" reports 1 and 0 and is out of
// range, not unreadable. A letter or a minus sign makes the pair unreadable. The message shows the
// index in upper case, so 1x appears as 1X.
INSTANTIATE_TEST_SUITE_P(
    Families, FamilyIndexErrors,
    ::testing::Values(
        FamilyCase{"251PNRDensity83=1", "PNR density indices out of range   8  3>83<"},
        FamilyCase{"251PNRDensity1x=1", "PNR density indices not readable as integers >1X<"},
        FamilyCase{"251PNRDensity=1", "PNR density indices out of range   0  0>  <"},
        FamilyCase{"251PNRDensity1=1", "PNR density indices out of range   1  0>1 <"},
        FamilyCase{"251PNRSHORTPEN52=1", "PNR short trip indices out of range   5  2>52<"},
        FamilyCase{"251PNRSHORTPEN1x=1", "PNR short trip indices not readable as integers >1X<"},
        FamilyCase{"251PNRSHORTPEN-1=1",
                   "PNR short trip indices not readable as integers >-1<"}));

TEST(ReadLines, FileWithoutSeries251KeysLeavesSentinels) {
  PARAMETERSET p = read_lines({"RunTitle=X"});
  // Cell [6][0] is the one exception among the density cells: it holds the fixed breakpoint 99.00,
  // and no line can change it.
  for (int i = 0; i < parmfile::kPnrDensityRows; ++i)
    for (int j = 0; j < 2; ++j)
      EXPECT_EQ(p.PARM251PNRDENSITY[i][j], w(i == 6 && j == 0 ? "99.00" : "-99.99", 10));
  for (const parmfile::ValidationRule& r : parmfile::validation_rules()) {
    // Only rules of this kind let the sentinel through. Other rules replace an absent number, as
    // TARVONHBGEN3 does with its default of 3.6800.
    if (r.applies == parmfile::Applies::UnlessSentinel) {
      // Dereferencing the pointer relies on every rule key having a member, which the
      // ValidationTable tests check.
      EXPECT_EQ(*parmfile::numeric_text(p, r.key), w("-99.99", 10)) << r.key;
    }
  }
}

}  // namespace
