/*
 * Checks the level-of-service listing that goes to the utilities file. Trips are set for two
 * district pairs, one positive and one negative, and the file is read back to see which pair got
 * an index line and a page.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "model/model_common.h"
#include "model/report/los_listing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

using namespace tarvo::model;

TEST(LosListing, OnlyDistrictPairsWithProjectTripsAreIndexedAndListed) {
  TempFolder dir;
  MODELCOMMON mc;
  mc.control.NCITY = 3;
  ASSERT_TRUE(mc.files.RESULTSREPORT.open(dir / "report.txt"));
  ASSERT_TRUE(mc.files.UTILITIES.open(dir / "utilities.txt"));
  mc.inputs.zones.DISTRICTMAX = 3;
  mc.inputs.zones.city[0].DISTRICTNAME[0][1] = "Downtown";
  mc.inputs.zones.city[0].DISTRICTNAME[0][2] = "Inner";
  size_output_tables(mc.outputs, 3);
  // Half a trip is enough to list the pair from district 1 to 2. The negative value for 2 to 2 is
  // not, which is why no Table 3 may appear.
  mc.outputs.MODELTRIPDATAP(Purpose::All, Path::AllTransit, Access::All, Own::All, District{1}, District{2}) = 0.5f;
  mc.outputs.MODELTRIPDATAP(Purpose::All, Path::AllTransit, Access::All, Own::All, District{2}, District{2}) = -1.0f;
  EXPECT_EQ(write_los_listing(mc), 1);
  ASSERT_TRUE(mc.files.UTILITIES.close());
  const auto lines = tarvo_test::read_lines(dir / "utilities.txt");
  const auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("Table    1"));
  // The index is Table 1, so the first page is Table 2. District names are cut to five characters
  // here: "Downtown" becomes "Downt".
  EXPECT_TRUE(has("Table    2, From District: 001-Downt -to- 002-Inner"));
  EXPECT_TRUE(has("Table    2"));  // the page carries the number its index line showed
  EXPECT_TRUE(has("***** DISTRICT-DISTRICT L.O.S. AND SERVICE ANALYSIS (DISTRICTS WITH PROJECT TRIPS ONLY) ************"));
  EXPECT_FALSE(has("Table    3"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "  Transit Trips by Path       "), 4);  // one block per purpose
  // Three values of ten characters and a ten-character gap, repeated three times across the line.
  const std::string zeros = "      0.00      0.00      0.00" + std::string(10, ' ');
  EXPECT_TRUE(has("  RO-Access Time              " + zeros + zeros + zeros));
}
