// The map option dialogs.
#include "menu_fixture.h"

namespace {

using namespace menu_test;

TEST(MenuMapOptions, UserBenefitEndIsSetOnlyByOk) {
  // The first argument scripts the dialogs, and each click closes one: OK untouched, OK with 1134
  // on, then Cancel with 1134 on.
  Menu t("click 1\ncheck 1134 on\nclick 1\ncheck 1134 on\nclick 2\n");
  // Starts as false, so the true after an untouched OK comes from the dialog and not from the old
  // value.
  t.m.UBMAPPA = false;
  EXPECT_TRUE(tarvomenu::SELECTMAPOPTIONSUB(t.m));
  EXPECT_TRUE(t.m.UBMAPPA);
  EXPECT_TRUE(tarvomenu::SELECTMAPOPTIONSUB(t.m));
  EXPECT_FALSE(t.m.UBMAPPA);
  // With 1134 on, OK would store false; true has to survive the Cancel.
  t.m.UBMAPPA = true;
  EXPECT_FALSE(tarvomenu::SELECTMAPOPTIONSUB(t.m));
  EXPECT_TRUE(t.m.UBMAPPA);
}

struct MapOptions : ::testing::Test {
  // Each row has 18 characters of description, 12 of zone and 3 of district number. District 9
  // appears twice, first without a description, and "Short" has neither zone nor number.
  std::string districts(const Menu& t) {
    const std::string path = t / "Inputs_TZ_District.asc";
    write_file(path,
               "Downtown          340010001001 12\n"
               "Airport           340010002002  7\n"
               "                  340010003003  9\n"
               "\n"
               "Mall              340010004004  9\n"
               "Short\n");
    return path;
  }
};

TEST_F(MapOptions, ConfirmedWithoutChangesGivesTheDefaults) {
  Menu t("click 1\n");
  t.m.DISTRICTFILENAME = districts(t);
  ASSERT_TRUE(tarvomenu::SELECTMAPOPTIONS(t.m));
  EXPECT_EQ(t.m.MAPSUBMODE, 4);
  EXPECT_EQ(t.m.MAPACCESSMODE, 4);
  EXPECT_EQ(t.m.MAPPURPOSE, 4);
  EXPECT_EQ(t.m.MAPCAR, 3);
  EXPECT_EQ(t.m.MAPALT, "PROJ");
  EXPECT_EQ(t.m.MAPSKIMALT, "BLD-");
  EXPECT_EQ(t.m.MAPALTINDEX, 3);
  EXPECT_EQ(t.m.MAPPRODATTR, 1);
  EXPECT_EQ(t.m.MAPTIMETYPE, 1);
  EXPECT_EQ(t.m.MAPTIMEINCR, 0);
  // "000" with "All Districts" is the result when no entry is chosen.
  EXPECT_EQ(t.m.MAPDISTRICT, "000");
  EXPECT_EQ(t.m.MAPDISTRICTDESC, "All Districts");
  EXPECT_EQ(t.m.MAPZONE, "none");
  EXPECT_EQ(t.m.MAPOPTIONSSET, 1);
}

TEST_F(MapOptions, ADistrictWithOneAccessModeKeepsItsZoneAndTheOtherChoicesAreRead) {
  // Entries are listed by district number: Short (blank), 7, 9, 12.
  Menu t("select 1088 2\ncheck 1080 on\ncheck 1093 on\ncheck 1108 on\ncheck 1106 on\ncheck 1100 on\ncheck 1090 on\n"
         "click 1\n"
         "select 1088 2\nclick 1\n"
         "set 1088 District:  9-Mall\nclick 1\n"
         "click 2\n");
  t.m.DISTRICTFILENAME = districts(t);
  ASSERT_TRUE(tarvomenu::SELECTMAPOPTIONS(t.m));
  // Index 2 counts from zero: Short, 7, 9. The number keeps its three-character width and the
  // description its 18.
  EXPECT_EQ(t.m.MAPDISTRICT, "  9");
  EXPECT_EQ(t.m.MAPDISTRICTDESC, "Mall              ");
  // The zone comes from the Mall row, not from the earlier row of district 9 that has no
  // description.
  EXPECT_EQ(t.m.MAPZONE, "340010004004");
  EXPECT_EQ(t.m.MAPACCESSMODE, 1);
  EXPECT_EQ(t.m.MAPALT, "EXST");
  EXPECT_EQ(t.m.MAPSKIMALT, "EXST");
  EXPECT_EQ(t.m.MAPALTINDEX, 1);
  EXPECT_EQ(t.m.MAPTIMETYPE, 5);
  EXPECT_EQ(t.m.MAPTIMEINCR, 1);
  EXPECT_EQ(t.m.MAPPRODATTR, 2);
  EXPECT_EQ(t.m.MAPCAR, 1);

  // Only the district is selected this time; the access mode is back at its default 4, so choices
  // don't carry over between dialogs.
  ASSERT_TRUE(tarvomenu::SELECTMAPOPTIONS(t.m));  // all access modes: no zone
  EXPECT_EQ(t.m.MAPDISTRICT, "  9");
  EXPECT_EQ(t.m.MAPZONE, "none");

  ASSERT_TRUE(tarvomenu::SELECTMAPOPTIONS(t.m));  // a typed text that is no entry
  EXPECT_EQ(t.m.MAPDISTRICT, "000");

  EXPECT_FALSE(tarvomenu::SELECTMAPOPTIONS(t.m));  // Cancel
  EXPECT_EQ(t.m.MAPOPTIONSSET, 0);
  EXPECT_EQ(t.m.MAPDISTRICT, "000");  // the last confirmed choice stays
}

TEST_F(MapOptions, AMissingOrEmptyDistrictTableEndsTheStepWithItsBox) {
  Menu t;
  // Preset to 1, so the 0 below shows that the failed call cleared it.
  t.m.MAPOPTIONSSET = 1;
  t.m.DISTRICTFILENAME = t / "none.asc";
  EXPECT_FALSE(tarvomenu::SELECTMAPOPTIONS(t.m));
  EXPECT_EQ(t.m.MAPOPTIONSSET, 0);
  // Zone and number are complete, but a row without a description gives no entry, so the table
  // counts as empty.
  write_file(t / "blank.asc", "                  340010003003  9\n");
  t.m.DISTRICTFILENAME = t / "blank.asc";
  EXPECT_FALSE(tarvomenu::SELECTMAPOPTIONS(t.m));
  EXPECT_EQ(t.boxes(), "Error: District file does not exist: " + (t / "none.asc") +
                           ". Hit OK to return to menu\n"
                           "Error: No District descriptions (for key destinations) entered in district file. Hit OK "
                           "to return to menu\n");
}

}  // namespace
