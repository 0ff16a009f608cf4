// The special-market table's column map and zone-key completion.
#include <gtest/gtest.h>

#include "censusflow/output/special_market_input.h"

namespace censusflow {
namespace {

TEST(SpecialMarketColumns, NamesMatchWhateverTheirCaseQuotesOrTail) {
  const auto& names = special_market_field_names();
  EXPECT_EQ(names[2], "CURR-0CAR-HBW-TRN");
  EXPECT_EQ(names[9], "OPYR-0CAR-HBW-TOT");
  EXPECT_EQ(names[73], "20YR-2CAR-NHB-TOT");
  // Leading blank and lower case; quoted; a longer name cut to 17; a name
  // given twice counts at its last column.
  const auto col = special_market_columns(
      " prodzone,\"ATTRZONE\",x,CURR-0CAR-HBW-TRN2,curr-1car-hbw-trn,,,,curr-1car-hbw-trn");
  EXPECT_EQ(col[0], 1);
  EXPECT_EQ(col[1], 2);
  EXPECT_EQ(col[2], 4);
  EXPECT_EQ(col[4], 9);
  EXPECT_EQ(col[3], 0);
  // Only the first 100 columns are looked at.
  std::string header = "PRODZONE";
  for (int j = 2; j <= 100; ++j) header += ",x";
  EXPECT_EQ(special_market_columns(header + ",ATTRZONE")[1], 0);
}

TEST(SpecialMarketIndex, CompletesDollarKeysFromTheStudyAreaCounties) {
  SETUP s;
  s.control.GEOGRAPHYTYPE = "TR";
  s.NUMFIPSLIST = 2;
  s.FIPSLIST[0] = 42101;
  s.FIPSLIST[1] = 42045;
  ZONERECORD z;
  z.COUNTYFIPS = 42045;
  z.ZONEID = "$1234  ";
  s.ZONE.push_back(z);
  z.COUNTYFIPS = 6037;
  z.ZONEID = "1011001";
  s.ZONE.push_back(z);
  const SpecialMarketIndex index(s);
  std::string key = "$1234";
  EXPECT_EQ(index.FULLSPECTAZ(key), "42045$1234  ");
  EXPECT_EQ(index.find("42045$1234"), 1);
  EXPECT_EQ(index.find("060371011001"), 2);
  EXPECT_EQ(index.find("060371011002"), 0);
  // A key with its county code stays as it is; an unknown "$" key too.
  key = "060371011001";
  EXPECT_EQ(index.FULLSPECTAZ(key), "060371011001");
  key = "~999";
  EXPECT_EQ(index.FULLSPECTAZ(key), "~999        ");
  // The first county of the list wins when both have the zone.
  z.COUNTYFIPS = 42101;
  z.ZONEID = "$1234";
  s.ZONE.push_back(z);
  const SpecialMarketIndex both(s);
  key = "$1234";
  EXPECT_EQ(both.FULLSPECTAZ(key), "42101$1234  ");
}

TEST(SpecialMarketIndex, BlockGroupKeysTakeTheirGroupDigit) {
  SETUP s;
  s.control.GEOGRAPHYTYPE = "BG";
  s.NUMFIPSLIST = 1;
  s.FIPSLIST[0] = 42045;
  ZONERECORD z;
  z.COUNTYFIPS = 42045;
  z.ZONEID = "~1234 1";
  s.ZONE.push_back(z);
  const SpecialMarketIndex index(s);
  std::string key = "~1234";
  EXPECT_EQ(index.FULLSPECTAZ(key), "42045~1234 1");
  key = "$77";
  EXPECT_EQ(index.FULLSPECTAZ(key), "$77         ");
}

}  // namespace
}  // namespace censusflow
