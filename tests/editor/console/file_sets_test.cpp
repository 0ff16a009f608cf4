// The GTFS file-set pages: headers, page turns, service days, identifier
// positions and the read-back of a page.
#include "common/text.h"
#include "editor_fixture.h"

namespace {

using namespace editor_test;

// A page covers twelve entries, four file sets in three scenarios, and GTFPAGESTART is the number
// of its first entry. The buttons at both ends must follow the page, since a turn past either end
// has nothing to show.
TEST(EditorFileSets, PagesTurnThroughFileSets1To20) {
  Editor t("RunTitle=x\n");
  ASSERT_EQ(t.status, -1);
  t.show();
  EXPECT_EQ(t.text(1099), "GTF File Set 1");
  EXPECT_EQ(t.text(1101), "Optional GTF File Set 4");
  EXPECT_FALSE(t.main().enabled(id::kPrevious));
  EXPECT_TRUE(t.main().enabled(id::kNext));
  // Four turns take the start through 13, 25 and 37 to 49, whose page ends at entry 60.
  for (int k = 0; k < 4; ++k) parmpad::RUNRIGHT(t.e);
  EXPECT_EQ(t.e.GTFPAGESTART, 49);
  EXPECT_EQ(t.text(1099), "Optional GTF File Set 17");
  EXPECT_EQ(t.text(1101), "Optional GTF File Set 20");
  EXPECT_FALSE(t.main().enabled(id::kNext));
  EXPECT_TRUE(t.main().enabled(id::kPrevious));
  parmpad::RUNRIGHT(t.e);  // held at the last page
  EXPECT_EQ(t.e.GTFPAGESTART, 49);
  for (int k = 0; k < 4; ++k) parmpad::RUNLEFT(t.e);
  EXPECT_EQ(t.e.GTFPAGESTART, 1);
  EXPECT_FALSE(t.main().enabled(id::kPrevious));
}

TEST(EditorFileSets, FoldersAndSuffixesOfTheThreeScenariosAreShownAndReadBack) {
  // Within a page the entries run by scenario: 1 to 4 existing, 5 to 8 no-build, 9 to 12 build.
  // The three entries of one set therefore lie 4 apart, and control 1010 + n shows the folder of
  // entry n.
  Editor t("GTFFileDataPrefix(1)=Exist/\nGTFFileDataPrefix(5)=NoBuild/\nGTFFileDataPrefix(10)=Project/\n"
           "GTFFileDataSuffix(1)=A\nGTFFileDataSuffix(5)=B\nGTFFileDataPrefix(13)=Page2/\n");
  ASSERT_EQ(t.status, -1);
  t.show();
  EXPECT_EQ(t.text(1011), "Exist/");
  EXPECT_EQ(t.text(1015), "NoBuild/");
  EXPECT_EQ(t.text(1020), "Project/");
  EXPECT_EQ(t.text(1023), "A");
  // The parameter is 40 characters wide, so 5 of these 45 are cut when the page is read back.
  t.main().set_text(1012, std::string(45, 'f'));
  // A page turn reads the page back before the next one is shown, which is how the typed folder
  // reaches the parameter set.
  parmpad::RUNRIGHT(t.e);
  EXPECT_EQ(t.text(1011), "Page2/");
  const auto& p = t.e.parm;
  // A column has one suffix field for its three scenarios: the A shown from entry 1 replaces the B
  // of entry 5 and fills entry 9.
  for (int n : {1, 5, 9}) EXPECT_EQ(p.PARMGTFFILEDATASUFFIX[static_cast<std::size_t>(n - 1)], "A") << n;
  EXPECT_EQ(p.PARMGTFFILEDATAPREFIX[1], std::string(40, 'f'));
  EXPECT_EQ(p.PARMGTFFILEDATAPREFIX[4], common::pad("NoBuild/", 40));
}

TEST(EditorFileSets, ServiceDaysGoToThePickersAndBackIntoEveryScenario) {
  Editor t("GTFCalendarDay(1)=20240105\nGTFCalendarDay(2)=20230231\nGTFCalendarDay(3)=00001201\n"
           "GTFCalendarDay(4)=2024AB01\n");
  ASSERT_EQ(t.status, -1);
  // Known dates go in first, so that a picker left alone by show() can be told from one that was
  // set.
  t.main().set_date(1063, 2020, 7, 4);
  t.main().set_date(1064, 2020, 7, 4);
  t.main().set_date(1083, 2020, 7, 4);
  t.show();
  int y, m, d;
  t.main().date(1058, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240105);
  EXPECT_FALSE(t.main().checked(1190));
  for (int picker : {1063, 1064, 1083}) {  // an impossible date, year 0, letters: unchanged, and blank
    t.main().date(picker, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20200704) << picker;
  }
  for (int none : {1191, 1192, 1193}) EXPECT_TRUE(t.main().checked(none)) << none;
  // Entry 13 has no day: the picker keeps entry 1's date, but the column is
  // blank and stays so; a date picked in column 2 is taken.
  t.main().set_checked(1191, false);
  parmpad::RUNRIGHT(t.e);
  t.main().date(1058, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240105);
  EXPECT_TRUE(t.main().checked(1190));
  parmpad::RUNLEFT(t.e);
  // The ticked box decides, not the picker's date: page 2 reads back eight blanks although
  // 20240105 is still displayed.
  for (int n : {13, 17, 21}) EXPECT_EQ(t.e.parm.PARMGTFCALENDARDAY[static_cast<std::size_t>(n - 1)], "        ") << n;
  for (int n : {1, 5, 9}) EXPECT_EQ(t.e.parm.PARMGTFCALENDARDAY[static_cast<std::size_t>(n - 1)], "20240105") << n;
  for (int n : {2, 6, 10}) EXPECT_EQ(t.e.parm.PARMGTFCALENDARDAY[static_cast<std::size_t>(n - 1)], "20200704") << n;
  // Reading page 1 back also blanks the unusable texts that the file gave entries 3 and 4.
  for (int n : {3, 4, 7, 12}) EXPECT_EQ(t.e.parm.PARMGTFCALENDARDAY[static_cast<std::size_t>(n - 1)], "        ") << n;
}

TEST(EditorFileSets, IdentifierPositionsAreNormalisedForTheExistingEntries) {
  struct Case {
    const char *begin, *end, *want_begin, *want_end;
  };
  // A start that is no positive number becomes 1, and a blank or zero end becomes 100. A given end
  // below its start is raised to it, so 12 and 5 give 12 and 12.
  const Case cases[] = {
      {"  1", "   ", "1  ", "100"}, {"12 ", "5  ", "12 ", "12 "},  {"500", "   ", "500", "100"},
      {"0  ", "0  ", "1  ", "100"}, {"ab ", "7  ", "1  ", "7  "},  {"-3 ", "999", "1  ", "999"},
      {"999", "998", "999", "999"},
  };
  for (const Case& c : cases) {
    std::string b = c.begin, e = c.end;
    parmpad::PREPARECOLUMNDATA(b, e);
    EXPECT_EQ(b, c.want_begin) << c.begin << "|" << c.end;
    EXPECT_EQ(e, c.want_end) << c.begin << "|" << c.end;
  }
  Editor t("RouteIDColumnsBeg(1)=12\nRouteIDColumnsEnd(1)=5\nStopIDColumnsBeg(5)=7\nTripIDColumnsBeg(49)=3\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.text(1065), "12");
  EXPECT_EQ(t.text(1066), "12");
  EXPECT_EQ(t.text(1069), "100");
  // Index 48 is entry 49, on the last page: start-up completes existing entries on pages that were
  // not shown.
  EXPECT_EQ(t.e.parm.PARMTRIPIDCOLUMNSBEG[48], "3  ");
  EXPECT_EQ(t.e.parm.PARMTRIPIDCOLUMNSEND[48], "100");
  // A no-build entry keeps its positions until its page is read back.
  EXPECT_EQ(t.e.parm.PARMSTOPIDCOLUMNSBEG[4], t.e.HOLDPARM.PARMSTOPIDCOLUMNSBEG[4]);
}

}  // namespace
