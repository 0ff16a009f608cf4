// The zone summary pass: ZoneSum dictionary and records, half-mile density,
// and the zone report's rows and totals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "censusflow/output/zone_summary.h"

namespace censusflow {
namespace {

ZONERECORD zone(const char* id, float lat, float lon, int employees, float area) {
  ZONERECORD z;
  z.COUNTYFIPS = 6037;
  z.CTPPZONE = "101100 ";
  z.ZONEID = id;
  z.CFN = 1;
  z.YCOORD = lat;
  z.XCOORD = lon;
  z.EMPLOYEES = employees;
  z.LANDAREA = area;
  z.ZONEEMPDEN = area > 0 ? employees / area : 0;
  z.NEARESTDISTANCE = {1000000.0f, 1000000.0f, 0, 0};
  return z;
}

struct Pass {
  SETUP s;
  std::vector<std::string> log, dct, asc;
  void run() {
    write_zone_summary(
        s, [&](std::string_view l) { log.emplace_back(l); },
        [&](std::string_view l) { dct.emplace_back(l); },
        [&](std::string_view l) { asc.emplace_back(l); });
  }
};

TEST(ZoneSum, DictionaryTilesTheRecord) {
  const std::vector<std::string> d = zonesum_dictionary_lines();
  ASSERT_EQ(d.size(), 30u);
  EXPECT_EQ(d[0], " ");
  EXPECT_EQ(d[1], "238");
  EXPECT_EQ(d[2], "\"ZoneIndex\",I,1,5,0,5,0,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(d[5], "\"ZoneBlank\",C,18,1,0,1,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(d[19], "\"ZonePCoverageFlowPNRALL\",R,129,10,0,8,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(d[29], "\"HalfMileArea\",R,229,10,0,8,2,,\"\",\"\",,\"Blank\",");
}

TEST(ZoneSum, EmptyZoneTableWritesDictionaryHeaderAndZeroTotals) {
  Pass p;
  p.run();
  EXPECT_EQ(p.dct.size(), 30u);
  EXPECT_TRUE(p.asc.empty());
  ASSERT_EQ(p.log.size(), 5u);
  EXPECT_EQ(p.log[1], "Zone Data with computed fields (for zones with the sum of coverages greater than zero)");
  EXPECT_EQ(p.log[2].size(), 310u);
  EXPECT_EQ(p.log[3], "    Totals  " + std::string(38, ' ') + "       0         0.0" + std::string(15, ' ') +
                          std::string(7, ' ') + "0" + std::string(7, ' ') + "0" + std::string(7, ' ') + "0" +
                          std::string(7, ' ') + "0" + std::string(7, ' ') + "0" + std::string(7, ' ') + "0");
  EXPECT_EQ(p.log[4], "");
}

TEST(ZoneSum, HalfMileSumsRecordsAndTotals) {
  Pass p;
  // Z1 and Z2 lie 0.3 miles apart; Z3 is far away; Z4 lacks coordinates and so
  // counts as near every zone.
  p.s.ZONE = {zone("Z1", 34.0f, -118.0f, 100, 1.0f), zone("Z2", 34.0f, -118.0052f, 300, 1.0f),
              zone("Z3", 35.0f, -119.0f, 50, 2.0f), zone("Z4", 0.0f, -119.0f, 10, 3.0f)};
  for (ZONERECORD& z : p.s.ZONE) {
    z.PRAWFLOW = 0.6f;
    z.PCOVERAGEFLOW[0] = 0.625f;
  }
  p.s.ZONE[3].NEARESTDISTANCE[1] = 2.0f;
  p.run();
  ASSERT_EQ(p.asc.size(), 4u);
  for (const std::string& r : p.asc) EXPECT_EQ(r.size(), 238u);
  auto col = [](const std::string& r, int from, int width) { return r.substr(from - 1, width); };
  // Z1: itself, Z2 and Z4 -> 410 employees over 5 square miles.
  EXPECT_EQ(col(p.asc[0], 1, 17), "    1 6037Z1     ");
  EXPECT_EQ(col(p.asc[0], 209, 30), "     82.00    410.00      5.00");
  // Z3: itself and Z4.
  EXPECT_EQ(col(p.asc[2], 209, 30), "     12.00     60.00      5.00");
  // Z4: every zone.
  EXPECT_EQ(col(p.asc[3], 219, 20), "    460.00      7.00");
  // The distance that just fits ten columns.
  EXPECT_EQ(col(p.asc[0], 189, 10), "1000000.00");
  // Report rows: nine asterisks where the distance does not fit nine columns.
  const std::string& row = p.log[3];
  EXPECT_EQ(row.size(), 292u);
  EXPECT_EQ(col(row, 263, 18), std::string(18, '*'));
  EXPECT_EQ(col(p.log[6], 272, 9), "     2.00");
  EXPECT_EQ(col(row, 291, 2), "  ");
  // Totals: raw flows of 0.6 lose their fraction zone by zone; 4 x 0.625 = 2.5 rounds to 3.
  const std::string& totals = p.log[7];
  EXPECT_EQ(col(totals, 51, 8), "     460");
  EXPECT_EQ(col(totals, 59, 12), "         7.0");
  EXPECT_EQ(col(totals, 86, 8), "       0");
  EXPECT_EQ(col(totals, 102, 8), "       3");
}

TEST(ZoneSum, RoundingHalvesAwayFromZero) {
  EXPECT_EQ(round_half_away(2.5), 3);
  EXPECT_EQ(round_half_away(-2.5), -3);
  EXPECT_EQ(round_half_away(2.49), 2);
  EXPECT_EQ(round_half_away(std::nan("")), 0);
}

}  // namespace
}  // namespace censusflow
