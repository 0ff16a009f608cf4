// Worked cases of the separate steps: the clipping's rebalance and record,
// the county rows and their limits, the matrix capacity, nearest stations,
// and the timers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "censusflow/clipping/ctpp12_clip.h"
#include "censusflow/clipping/ctpp3_clip.h"
#include "censusflow/counties/county_table.h"
#include "censusflow/counties/fips_list.h"
#include "censusflow/matrix/flow_matrix.h"
#include "censusflow/run/setup.h"
#include "censusflow/stations/stations.h"
#include "censusflow/timers/stopwatch.h"
#include "censusflow/zones/zone_readers.h"
#include "censusflow/zones/zone_table.h"

namespace {

using namespace censusflow;

TEST(Part3Clipping, RebalanceUsesTravelTimesAndScalesTheClasses) {
  Part3Line l;
  l.VAL[0] = {999, 100, 20, 10, 30, 0, 10, 5};
  l.MTT1[2] = 20.0;  // drove alone: 2600 aggregate minutes / 20 = 130 workers
  l.ATT1[2] = 2600.0;
  l.VAL[1] = {0, 50, 10, 5, 15, 0, 5, 0};  // worked at home (column 8) has no class split
  l.VAL[2] = {0, 30, 6, 3, 9, 0, 3, 0};
  l.VAL[3] = {0, 20, 4, 2, 6, 0, 2, 0};
  rebalance(l);
  EXPECT_FLOAT_EQ(l.VAL[0][1], 130.0f);
  EXPECT_FLOAT_EQ(l.VAL[0][0], 130 + 20 + 10 + 30 + 0 + 10 + 5);
  EXPECT_FLOAT_EQ(l.VAL[1][1], 65.0f);  // 50 x 130 / 100
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(l.VAL[i][7], 5.0f / 3.0f);
  for (int i = 1; i <= 3; ++i) {
    float sum = 0;
    for (int j = 1; j < 8; ++j) sum += l.VAL[i][j];
    EXPECT_FLOAT_EQ(l.VAL[i][0], sum);
  }
}

TEST(Part3Clipping, RecordLayoutByGeography) {
  Part3Line l;
  l.residence_county = 6037;
  l.residence_zone = "1234567";
  l.workplace_county = 11001;
  l.workplace_zone = "12     ";
  l.VAL[0][0] = 1234.567f;
  const std::string tr = clip3_record(l, "TR", false);
  const std::string bg = clip3_record(l, "BG", true);
  EXPECT_EQ(tr.substr(0, 32), "  6037 TR123456  11001 TR12     ");
  EXPECT_EQ(bg.substr(0, 32), "  6037 BG1234567 11001 BG12     ");
  EXPECT_EQ(tr.size(), 416u);
  EXPECT_EQ(tr.substr(32, 24), "     1234.57        0.00");
  std::string wide;
  append_f12_2(wide, 1.0e12);
  EXPECT_EQ(wide, "************");
  std::string neg;
  append_f12_2(neg, -2.005);
  EXPECT_EQ(neg, "       -2.00");
}

TEST(Part12Clipping, SummaryLevelCountyAndZoneColumns) {
  SETUP s;
  s.NUMCTPP3 = 2;
  s.NUMFIPS[0] = 1;
  s.FIPS[0][0] = 6037;
  s.NUMFIPS[1] = 1;
  s.FIPS[1][0] = 6037;  // under two file numbers: still one clip line
  const auto counties = study_area_counties6(s);
  std::string line(700, ' ');
  line.replace(5, 3, "940");
  line.replace(8, 6, "006037");
  line.replace(51, 6, "004711");
  line.replace(440, 9, "      120");
  EXPECT_EQ(clip12_record(line, Ctpp12Part::Two, "940", counties, true),
            "006037  004711        120          ");
  EXPECT_EQ(clip12_record(line, Ctpp12Part::Two, "140", counties, true), "");  // other level
  line.replace(8, 6, "  6037");  // a county without its leading zeros does not match
  EXPECT_EQ(clip12_record(line, Ctpp12Part::Two, "940", counties, true), "");
}

TEST(Counties, RowsListAndNames) {
  SETUP s;
  ASSERT_EQ(fill_fips_rows(s, {{1, 6059}, {1, 6037}, {1, 6037}, {2, 6037}, {1, 6059}, {3, 12086}}), "");
  EXPECT_EQ(s.NUMFIPS[0], 2);
  EXPECT_EQ(s.FIPS[0][0], 6037);
  EXPECT_EQ(s.FIPS[0][1], 6059);
  ASSERT_TRUE(build_fips_list(s));
  EXPECT_EQ(s.NUMFIPSLIST, 4);
  EXPECT_EQ(s.FIPSLISTC[0], "Los Angeles, CA");
  EXPECT_EQ(s.FIPSLISTC[2], "Los Angeles, CA");  // listed again under file 2
  EXPECT_EQ(s.FIPSLISTC[3], "Miami-Dade, FL");
  EXPECT_EQ(fipslist_position(s, 6037, 50), 3);  // the last match wins
  EXPECT_EQ(county_name(11001), "District of Columbia");
  EXPECT_EQ(county_name(51760), "Richmond, VA");
  EXPECT_EQ(county_name(99999), "");
}

TEST(Counties, LimitsOfRowsAndList) {
  std::vector<ZoneCountyKey> fifty, fifty_one;
  for (int i = 0; i < 51; ++i) (i < 50 ? fifty : fifty_one).push_back({1, 1000 + i});
  fifty_one.insert(fifty_one.end(), fifty.begin(), fifty.end());
  SETUP s;
  EXPECT_EQ(fill_fips_rows(s, fifty), "");
  EXPECT_TRUE(build_fips_list(s));
  EXPECT_EQ(fill_fips_rows(s, fifty_one),
            "Error! Too many counties for CTPP Part 3 file 1 (Limit=50). Program abnormal stop.");
  // Fifty counties over two rows plus one more make a 51st list entry.
  std::vector<ZoneCountyKey> keys = fifty;
  keys.push_back({2, 9999});
  EXPECT_EQ(fill_fips_rows(s, keys), "");
  EXPECT_FALSE(build_fips_list(s));
}

TEST(ZoneIndex, PiecesAndShares) {
  SETUP s;
  auto zone = [](int county, std::string ctpp, float area, float pop, float emp) {
    ZONERECORD z;
    z.COUNTYFIPS = county;
    z.CTPPZONE = ctpp;
    z.LANDAREA = area;
    z.ZONEPOP = pop;
    z.ZONEEMP = emp;
    return z;
  };
  s.ZONE = {zone(6037, "0001   ", 1, 100, 0), zone(6037, "1      ", 1, 50, 0),
            zone(6037, "0001   ", 2, 300, 0), zone(6037, "0001   ", 1, 0, 0)};
  build_zone_index(s);
  EXPECT_EQ(find_zone_piece(s, zone_key(6037, "0001   ", 1)), 1);
  EXPECT_EQ(find_zone_piece(s, zone_key(6037, "0001   ", 3)), 4);
  EXPECT_EQ(find_zone_piece(s, zone_key(6037, "0001   ", 4)), 0);
  EXPECT_EQ(find_zone_piece(s, zone_key(6037, "1      ", 1)), 2);  // "1" is not "0001"
  EXPECT_FLOAT_EQ(s.ZONE[0].PRODSHARE, 0.25f);
  EXPECT_FLOAT_EQ(s.ZONE[2].PRODSHARE, 0.75f);
  EXPECT_FLOAT_EQ(s.ZONE[3].PRODSHARE, 0.0f);
  EXPECT_FLOAT_EQ(s.ZONE[0].ATTRSHARE, 0.25f);  // no employment: by land area
  EXPECT_FLOAT_EQ(s.ZONE[2].ATTRBASETOTAL, 4.0f);
}

TEST(Zones, CloneValuesAndCoordinates) {
  EXPECT_TRUE(is_clone_value("060371011001"));
  EXPECT_TRUE(is_clone_value("    60371011"));
  EXPECT_FALSE(is_clone_value("06037101100,"));
  EXPECT_FALSE(is_clone_value("            "));
  float lat = -1, lon = -1;
  EXPECT_TRUE(read_two_reals("  34.05 , -118.25   ", lat, lon));
  EXPECT_FLOAT_EQ(lat, 34.05f);
  EXPECT_FLOAT_EQ(lon, -118.25f);
  EXPECT_FALSE(read_two_reals(" 34.05 north", lat, lon));
}

TEST(FlowMatrix, CapacityIsALimitNotAnAllocation) {
  FlowMatrix m(3);
  m.reset(4);
  EXPECT_EQ(m.cell_for(1, 2), 1);
  EXPECT_EQ(m.cell_for(1, 2), 1);  // the same pair keeps its cell
  EXPECT_EQ(m.cell_for(4, 4), 2);
  EXPECT_EQ(m.cell_for(2, 1), 3);  // the N-th new pair is accepted
  EXPECT_EQ(m.cell_for(3, 3), 0);  // the next one is refused
  EXPECT_EQ(m.NCELLS, 3);
  EXPECT_EQ(m.MATRIXLOC(2, 1), 3);
  EXPECT_EQ(m.MATRIXLOC(3, 3), 0);
  for (int c = 1; c <= 16; ++c) EXPECT_EQ(m.MATRIX(3, c), 0.0f);
}

TEST(Stations, NearestByClassWithTiesAndZeros) {
  SETUP s;
  auto st = [](float lon, float lat, int use, int is_new) {
    STATIONRECORD r;
    r.XCOORD = lon;
    r.YCOORD = lat;
    r.USEFLG = use;
    r.NEWSTA = is_new;
    return r;
  };
  s.STATION = {st(-77.0f, 39.0f, 0, 0),   // not in use, at the zone itself
               st(-77.0f, 38.5f, 1, 0),   // 34.6 miles south
               st(-77.0f, 39.5f, 4, 1),   // as far north: the tie goes to the earlier one
               st(-76.0f, 39.0f, 2, 0)};
  ZONERECORD z;
  z.YCOORD = 39.0f;
  z.XCOORD = -77.0f;
  ZONERECORD at_zero;  // a zone without a location is at distance 0 from all
  s.ZONE = {z, at_zero};
  STATIONZONE(s);
  EXPECT_EQ(s.ZONE[0].NEARSTATION, (std::array<std::int32_t, 4>{2, 3, 2, 4}));
  EXPECT_NEAR(s.ZONE[0].NEARESTDISTANCE[0], 34.58f, 0.05f);
  EXPECT_EQ(s.ZONE[1].NEARSTATION, (std::array<std::int32_t, 4>{2, 3, 2, 4}));
  EXPECT_FLOAT_EQ(s.ZONE[1].NEARESTDISTANCE[1], 0.0f);

  s.STATION.clear();
  STATIONZONE(s);
  EXPECT_EQ(s.ZONE[0].NEARSTATION[0], 0);
  EXPECT_FLOAT_EQ(s.ZONE[0].NEARESTDISTANCE[0], 1000000.0f);
}

// A station without a location (a 0 or missing coordinate) is no zone's
// nearest station, though it would measure 0 miles from every zone.
TEST(Stations, StationsWithoutALocationAreSkipped) {
  SETUP s;
  auto st = [](float lon, float lat) {
    STATIONRECORD r;
    r.XCOORD = lon;
    r.YCOORD = lat;
    r.USEFLG = 2;
    return r;
  };
  s.STATION = {st(0.0f, 0.0f), st(-77.0f, 0.0f), st(std::numeric_limits<float>::quiet_NaN(), 39.0f),
               st(-77.0f, 38.5f)};
  ZONERECORD z;
  z.YCOORD = 39.0f;
  z.XCOORD = -77.0f;
  s.ZONE = {z};
  STATIONZONE(s);
  EXPECT_EQ(s.ZONE[0].NEARSTATION, (std::array<std::int32_t, 4>{4, 4, 4, 4}));
  EXPECT_NEAR(s.ZONE[0].NEARESTDISTANCE[0], 34.58f, 0.05f);
}

TEST(Stopwatch, SplitsAccumulateAndReport) {
  std::int32_t now = 0;
  set_clock_for_testing([&] { return now; });
  STOPWATCH sw;
  STOPWATCH_CONSTRUCT(sw, 2);
  STOPWATCH_SPLIT(sw, "Clip CTPP3");
  now = 10000;
  STOPWATCH_SPLIT(sw, "Clip CTPP3 ");  // trailing blanks: the same split
  STOPWATCH_SPLIT(sw, "Read CTPP3");
  now = 30000;
  STOPWATCH_SPLIT(sw, "Read CTPP3");
  STOPWATCH_SPLIT(sw, "Third");  // beyond the capacity: ignored
  STOPWATCH_SPLIT(sw, "Clip CTPP3");
  now = 40000;
  STOPWATCH_SPLIT(sw, "Clip CTPP3");
  EXPECT_EQ(sw.NSPLIT, 2);
  EXPECT_DOUBLE_EQ(TIMER_TIME(sw.SPLIT[1]), 2.0);
  std::vector<std::string> lines;
  STOPWATCH_REPORT(sw, [&](std::string_view l) { lines.emplace_back(l); });
  set_clock_for_testing(nullptr);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "       TIMER STATISTICS (sec)");
  EXPECT_EQ(lines[1].substr(0, 11), " Clip CTPP3");
  EXPECT_NE(lines[1].find("50.00000"), std::string::npos);
  EXPECT_EQ(lines[3].substr(0, 11), " total     ");
  EXPECT_EQ(lines[4], " timer resolution = 1 /       10000");
}

}  // namespace
