// Which zone pairs get a zone-to-zone record and what the record holds, at
// the byte positions other programs read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "censusflow/output/zone_pair_records.h"
#include "common/zonepair/zone2zone_record.h"

namespace censusflow {
namespace {

namespace zp = common::zonepair;

ZONERECORD zone(const char* id, float lat, float lon, int employees = 0) {
  ZONERECORD z;
  z.COUNTYFIPS = 6037;
  z.ZONEID = id;
  z.YCOORD = lat;
  z.XCOORD = lon;
  z.EMPLOYEES = employees;
  z.LANDAREA = 2.5f;
  z.NEARESTDISTANCE = {0.75f, 3.5f, 0, 0};
  z.WORKERS = {10, 20, 30, 60};
  return z;
}

struct Loop {
  SETUP s;
  OutputState st;
  std::vector<std::string> pairs;  // "P>A" of each record, in order
  std::vector<zp::ZONE2ZONERECORD> records;
  std::vector<std::string> progress;

  void zones(std::vector<ZONERECORD> z) {
    s.ZONE = std::move(z);
    s.matrix.reset(s.NZONE());
  }
  // Sets the pair's flow row: value 16 = total, the rest proportional.
  void flows(int p, int a, float total) {
    float* row = s.matrix.cell(s.matrix.cell_for(p, a));
    for (int k = 0; k < 16; ++k) row[k] = total * static_cast<float>(k + 1) / 16.0f;
  }
  long long run() {
    st.pass = PassState{};
    PairLoopSinks sinks;
    sinks.record = [&](const zp::ZONE2ZONERECORD& r) {
      records.push_back(r);
      pairs.push_back(std::string(r.p_zone().substr(5, 2)) + ">" + std::string(r.a_zone().substr(5, 2)));
      return true;
    };
    sinks.progress = [&](std::string_view t) { progress.emplace_back(t); };
    return zone_pair_loop(s, st, sinks);
  }
};

TEST(ZonePairLoop, SelectsPairsInAttractionMajorOrder) {
  Loop l;
  // Z1 and Z2 are both "YY"; Z3 has employees; Z4 is a clone, far away.
  std::vector<ZONERECORD> z = {zone("Z1", 34.0f, -118.0f), zone("Z2", 34.1f, -118.1f),
                               zone("Z3", 34.2f, -118.2f, 5), zone("Z4", 35.0f, -119.0f)};
  z[0].ZONETYPE = z[1].ZONETYPE = "YY";
  z[3].CLONEFLAG = true;
  z[2].HALFMILEEMPDEN = 100.0f;
  l.zones(z);
  l.flows(1, 2, 50.0f);   // both YY: never written
  l.flows(1, 3, 40.0f);   // YY with an ordinary zone: written
  l.flows(2, 1, 0.2f);    // above 0.1: written... but both YY
  l.flows(3, 1, 0.1f);    // exactly 0.1 after the carry? it joins the carry: no record
  l.run();
  const std::vector<std::string> expected = {
      // attraction Z1: only the clone Z4 reaches it (no employees at Z1)
      "Z4>Z1",
      // attraction Z2 likewise
      "Z4>Z2",
      // attraction Z3 (employees): pairs with flows always written; without
      // flows only the intrazonal pair (density > 0) and the clone
      "Z1>Z3", "Z3>Z3", "Z4>Z3",
      // attraction Z4 (clone): every production zone
      "Z1>Z4", "Z2>Z4", "Z3>Z4", "Z4>Z4"};
  EXPECT_EQ(l.pairs, expected);
  EXPECT_EQ(l.st.pass.FLOWPAIRCOUNT, 2);  // 1>3 and 3>1; the YY pair is not visited
  EXPECT_DOUBLE_EQ(l.st.pass.CTPPFLOWTOTAL, 40.0);
}

TEST(ZonePairLoop, PairsWithoutFlowsNeedCoincidingCentroidsOrAReason) {
  Loop l;
  // Z2 has employees and half-mile density; Z1 lies elsewhere, Z3 on top of
  // Z2, Z4 has no coordinates.
  std::vector<ZONERECORD> z = {zone("Z1", 34.0f, -118.0f), zone("Z2", 34.5f, -118.5f, 9),
                               zone("Z3", 34.5f, -118.5f), zone("Z4", 0.0f, -118.0f)};
  z[1].HALFMILEEMPDEN = 12.0f;
  l.zones(z);
  l.st.SPECIALMARKETSFLAG.assign(16, 0);
  l.st.SPECIALMARKETSFLAG[(1 - 1) * 4 + (3 - 1)] = 1;  // Z1 > Z3 holds special-market trips
  l.run();
  EXPECT_EQ(l.pairs, (std::vector<std::string>{"Z2>Z2", "Z3>Z2", "Z4>Z2", "Z1>Z3"}));
}

TEST(ZonePairLoop, RecordFieldsAtTheirBytes) {
  Loop l;
  std::vector<ZONERECORD> z = {zone("1011001", 34.0f, -118.0f), zone("1011002", 34.3f, -118.3f, 7)};
  z[0].COUNTYFIPS = 1001;
  z[1].HALFMILEEMPDEN = 321.5f;
  z[1].NEARESTDISTANCE = {1.25f, 1000000.0f, 0, 0};
  l.zones(z);
  l.flows(1, 2, 16.0f);
  l.s.control.HBWGEN = {0, 0, 0};  // no class adjustment: the row as it stands
  ASSERT_EQ(l.run(), 2);            // 1>2 (flows) and 2>2 (intrazonal with employees)
  zp::BinaryRecordBytes b;
  zp::pack_binary(l.records[0], b);
  auto text = [&](int from, int width) { return std::string(reinterpret_cast<const char*>(&b[from - 1]), width); };
  auto f32 = [&](int byte) {
    float v;
    std::memcpy(&v, &b[byte - 1], 4);
    return v;
  };
  EXPECT_EQ(text(1, 8), "        ");
  EXPECT_EQ(text(9, 12), "010011011001");
  EXPECT_EQ(text(25, 12), "060371011002");
  EXPECT_EQ(f32(21), 0.0f);  // P_DISTRICT bytes are zero whatever the type
  EXPECT_EQ(f32(37), 0.0f);
  EXPECT_EQ(f32(41), 0.75f);        // P_ANY_STA_DIST
  EXPECT_EQ(f32(45), 3.5f);         // P_PNR_STA_DIST
  EXPECT_EQ(f32(49), 1.25f);        // A_ANY_STA_DIST
  EXPECT_EQ(f32(53), 1000000.0f);   // A_PNR_STA_DIST
  EXPECT_EQ(f32(57), 2.5f);         // P_ZONE_AREA
  EXPECT_EQ(f32(81), 321.5f);       // A_EMP_SQ_MILE
  EXPECT_EQ(f32(85), 10.0f);        // CTPP_RES_WRKRS_0
  EXPECT_EQ(f32(97), 60.0f);        // CTPP_RES_WRKRS_All
  EXPECT_EQ(f32(101), 7.0f);        // CTPP_EMPLOYMENT (attraction zone)
  EXPECT_EQ(f32(105), 1.0f);        // JTW_NM_0
  EXPECT_EQ(f32(165), 16.0f);       // JTW_All_ALL
  for (std::size_t i = 168; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << "byte " << i + 1;
  // The intrazonal record without flows carries zero flows.
  zp::pack_binary(l.records[1], b);
  for (int byte = 105; byte <= 165; byte += 4) EXPECT_EQ(f32(byte), 0.0f);
}

TEST(ZonePairLoop, ProgressEveryTenThousandFlowPairs) {
  Loop l;
  std::vector<ZONERECORD> z;
  for (int i = 0; i < 101; ++i) z.push_back(zone("Z", 34.0f + i * 0.1f, -118.0f));
  l.zones(z);
  // 10100 pairs with flows too small to be written.
  for (int a = 1; a <= 101; ++a)
    for (int p = 1; p <= 100; ++p) l.flows(p, a, 0.00005f);
  EXPECT_EQ(l.run(), 0);
  EXPECT_EQ(l.progress, (std::vector<std::string>{"+writing line number    10000"}));
  EXPECT_EQ(l.st.pass.FLOWPAIRCOUNT, 10100);
}

}  // namespace
}  // namespace censusflow
