// The main page: its choice lists, its fields and the old trip-factor question.
#include "common/text.h"
#include "editor_fixture.h"

namespace {

using namespace editor_test;

// The lists come from built-in tables, so a file with nothing but a title must give the full
// counts.
TEST(EditorLists, EveryListIsFilledInTableOrderWhateverTheFileHolds) {
  Editor t("RunTitle=x\n");
  ASSERT_EQ(t.status, -1);
  struct Count {
    int control, entries;
  };
  for (Count c : {Count{id::kGeography, 5},
                  {id::kGroupCalib, 9},
                  {id::kCtppCalib, 3},
                  {id::kWalkCon, 5},
                  {id::kState1, 51},
                  {id::kState3, 51},
                  {id::kMpo, 358},
                  {id::kOpMode, 4},
                  {1065, 999},
                  {1089, 999}})
    EXPECT_EQ(t.main().list_count(c.control), c.entries) << c.control;
  // Entries keep the table's order; the sorted geography list only shows them sorted.
  EXPECT_EQ(t.main().list_item(id::kGeography, 0), "TZ (CTPP Zones)");
  // The code is padded to five columns before the bracket; the long name is compared only over its
  // first 27 characters.
  EXPECT_EQ(t.main().list_item(id::kMpo, 0).substr(0, 27), "0    (Not Located in an MPO");
  // Items count from 0 while the positions start at 1, so item 9 reads 10.
  EXPECT_EQ(t.main().list_item(1070, 9), "10");
}

TEST(EditorLists, CurrentTextsComeFromTheParameterSet) {
  struct Case {
    const char* lines;
    int control;
    const char* shown;
  };
  // A stored code must match a table code exactly: 2 is not 02, and a whole list text such as "TZ
  // (CTPP Zones)" is not the code TZ. Without a match the list shows its "none" text. The
  // operating mode is the exception, its text being shown as it stands in the file.
  const Case cases[] = {
      {"GROUPCALIBTYPE=11\n", id::kGroupCalib, "11 - OD Matrix Adj. (Route)"},
      {"GROUPCALIBTYPE=04\n", id::kGroupCalib, "00 (none selected)"},
      {"CTPPCALIBTYPE=2\n", id::kCtppCalib, "00 (none selected)"},
      {"CTPPCALIBTYPE=02\n", id::kCtppCalib, "02 Prod and Attraction Dist."},
      {"WALKCONTYPE=03\n", id::kWalkCon, "03 PNR and KNR (skims)"},
      {"GeographyType=A2\n", id::kGeography, "A2 (ACS 2016)"},
      {"GeographyType=TZ (CTPP Zones)\n", id::kGeography, "Not Defined"},
      {"StateCode(1)=CA\n", id::kState1, "CA (06-California)"},
      {"RunTitle=x\n", id::kState2, "Not Defined"},  // the reader's preset for a missing key
      {"StateCode(2)=\n", id::kState2, "Not Defined"},
      {"RunTitle=x\n", id::kOpMode, "1 (Synthetic)"},
      {"TARVOOpMode=9 (Anything at all)\n", id::kOpMode, "9 (Anything at all)"},
      {"MPOCODE=0\n", id::kMpo, "0    (Not Located in an MPO (Cannot use TZ or BG for Geography Type)"},
  };
  for (const Case& c : cases) {
    // The texts are checked without a call of show(), because start-up already fills the main
    // page.
    Editor t(c.lines);
    ASSERT_EQ(t.status, -1);
    EXPECT_EQ(t.text(c.control), c.shown) << c.lines;
  }
}

TEST(EditorFields, TextsNumbersAndTheCheckBoxAreShownAsTheReaderLeftThem) {
  // A title this long must come through the reader and the field without being cut.
  const std::string title(1000, 't');
  {
    Editor t("RunTitle=" + title +
             "\nSystemName=Metro Transit   \nImportTripFilename=Special\n"
             "TARVOHBWLINK4=1234\nXFRBALANCE=1.2\nProjectTripType=1\n");
    ASSERT_EQ(t.status, -1);
    EXPECT_EQ(t.text(id::kRunTitle), title);
    EXPECT_EQ(t.text(id::kSystemName), "Metro Transit");
    EXPECT_EQ(t.text(id::kImportFile), "Special");
    // Numbers are shown ten wide with four decimals, so 1234 gets one leading blank and 1.2 gets
    // four.
    EXPECT_EQ(t.text(1107), " 1234.0000");
    EXPECT_EQ(t.text(1106), "    1.2000");
    EXPECT_EQ(t.text(1091), "    1.6400");  // the reader's default
    EXPECT_TRUE(t.main().checked(id::kProjectTripType));
    // Untouched fields read back exactly as they were given.
    parmpad::read_main_page(t.e);
    // HOLDPARM is the set as it stood after start-up. Reading an untouched page back must give
    // equal values, or opening a file would already count as an edit.
    EXPECT_EQ(t.e.parm.PARMTARVOHBWLINK4, t.e.HOLDPARM.PARMTARVOHBWLINK4);
    EXPECT_EQ(t.e.parm.PARMRUNTITLE, t.e.HOLDPARM.PARMRUNTITLE);
    EXPECT_EQ(t.e.parm.PARMSTATECODE, t.e.HOLDPARM.PARMSTATECODE);
    EXPECT_EQ(t.e.parm.PARMPROJECTTRIPTYPE, 1);
  }
  // One editor at a time: each installs the process's user interface.
  for (const char* value : {"0", "2", "", "T"}) {
    // The box is ticked for 1, as above; another digit, an empty value or a letter leaves it
    // clear.
    Editor u(std::string("ProjectTripType=") + value + "\n");
    EXPECT_FALSE(u.main().checked(id::kProjectTripType)) << value;
  }
}

TEST(EditorOldFactors, TheEarlierFactorsOfferTheCurrentDefaults) {
  // The blanks around the first two numbers show that the factors are recognised by value and not
  // by their text. The 9 is not among the three that are tested, so it shows what each answer does
  // to the other factors.
  const std::string old = "TARVOHBWGEN1= 1.32\nTARVOHBOGEN1=1.776 \nTARVONHBGEN1=0.54\nTARVOHBWGEN2=9\n";
  {
    Editor yes(old, "", "yes");
    ASSERT_EQ(yes.status, -1);
    EXPECT_EQ(yes.boxes().rfind("Question: This parameter file has person trip factors from an earlier version", 0),
              0u);
    EXPECT_NE(yes.boxes().find("(3.45, 3.26 & 3.68 trips/JTW record)?  *** Note that if you say \"yes\", you must "
                               "still save the edits for this change to take effect. ***"),
              std::string::npos);
    const int ids[9] = {1091, 1092, 1093, 1103, 1104, 1108, 1114, 1115, 1116};
    // The defaults loaded by Yes carry no leading blanks, unlike numbers that come from the
    // reader: "1.6400" here, but "    1.3200" after No.
    const char* shown[9] = {"1.6400", "1.4300", "1.5400", "6.5800", "5.6500", "6.0400", "3.4500", "3.2600", "3.6800"};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(yes.text(ids[k]), shown[k]) << ids[k];
    EXPECT_FALSE(yes.e.parm == yes.e.HOLDPARM);  // counts as a change
  }
  {
    Editor no(old, "", "no");
    // No keeps what the file gave, the 9 of the second factor included.
    EXPECT_EQ(no.text(1091), "    1.3200");
    EXPECT_EQ(no.text(1092), "    9.0000");
  }
  {
    // The default answer is No.
    Editor none(old);
    EXPECT_EQ(none.text(1091), "    1.3200");
  }
  // All three factors have to match: 0.55 in place of 0.54 is enough to stop the question, and so
  // is a file without the keys. The scripted "yes" would change the fields if it were asked.
  for (const char* lines : {"TARVOHBWGEN1=1.32\nTARVOHBOGEN1=1.776\nTARVONHBGEN1=0.55\n", "RunTitle=x\n"}) {
    Editor t(lines, "", "yes");
    EXPECT_EQ(t.boxes(), "") << lines;
  }
}

TEST(EditorImport, BrowseTakesTheChosenFilesNameAlone) {
  struct Case {
    const char* answer;
    const char* shown;
  };
  // The folder and the last extension are dropped, so my.trips.csv gives my.trips, and a name
  // without a dot stays whole. Cancel leaves the field as it was.
  for (Case c : {Case{"file /proj/inputs/Special.csv\n", "Special"},
                 {"file /other/trips.csv\n", "trips"},
                 {"file /proj/inputs/my.trips.csv\n", "my.trips"},
                 {"file /proj/inputs/README\n", "README"},
                 {"cancel\n", "typed"}}) {
    Editor t("RunTitle=x\n", c.answer);
    ASSERT_EQ(t.status, -1);
    // Text typed beforehand makes a cancelled choice visible, since an empty field would look the
    // same either way.
    t.main().set_text(id::kImportFile, "typed");
    parmpad::OPENIMPORT(t.e);
    EXPECT_EQ(t.text(id::kImportFile), c.shown) << c.answer;
    // The file box with its filter is recorded for each answer, cancel included.
    EXPECT_NE(t.boxes().find("Open file: Comma Separated Value Files (*.csv)|*.csv|All files (*.*)|*.*||"),
              std::string::npos);
  }
}

}  // namespace
