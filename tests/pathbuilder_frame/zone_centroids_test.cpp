/*
 * Checks how zone centroids are read and prepared. The first tests call the line parser, the walk
 * factor interpolation and the latitude band builder directly; the later ones run
 * read_zone_centroids whole, on small files in a scratch folder. ZoneRun carries the folder,
 * harness, settings and output of one such read, so settings must be filled in before the read
 * starts. Failures show up as a RunError together with a message the harness has kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "frame_harness.h"
#include "pathbuilder/control/zone_centroids.h"

namespace {

using frame_test::Harness;
using frame_test::TempDir;

// One ZoneData.asc line in its fixed columns.
std::string zone_line(const char* key, double area, double lat, double lon, int cfn = 1) {
  char buf[200];
  // The key is spread over three columns: its first 8 characters, the text from its sixth
  // character on, and the whole key at the end. "060370001234" gives "06037000", "0001234" and the
  // full 12 characters. The key must have at least 5 characters, or key + 5 points past its end.
  std::snprintf(buf, sizeof buf, "%-8.8s%-7.7s%3d%8.1f%10.0f%8.0f%8.0f%20.6f%20.6f%-12s", key, key + 5, cfn, area,
                0.0, 0.0, 0.0, lat, lon, key);
  return buf;
}

TEST(ZoneCentroids, ZoneDataLine) {
  pathbuilder::CENTROIDRECORD c;
  ASSERT_TRUE(pathbuilder::parse_zone_data_line(zone_line("060370001234", 2.5, 34052235, -118243683), c));
  EXPECT_NEAR(c.lat, 34.052235, 1e-5);  // millionths of a degree
  EXPECT_NEAR(c.lon, -118.243683, 1e-5);
  EXPECT_EQ(c.area, 2.5f);
  EXPECT_EQ(c.zonekey, "060370001234");
  // FIPS holds the first 8 characters of the key, not just the five digits of state and county.
  EXPECT_EQ(c.FIPS, "06037000");
  ASSERT_TRUE(pathbuilder::parse_zone_data_line(zone_line("060370001234", 1, 999.9, -118.2), c));
  EXPECT_NEAR(c.lat, 999.9, 1e-3);  // below the threshold: left as is
  std::string bad = zone_line("060370001234", 1, 34, -118);
  // Offsets 18 to 25 hold the area, so "     1.0" becomes "  abcd.0" and the line must be refused.
  bad.replace(20, 4, "abcd");
  EXPECT_FALSE(pathbuilder::parse_zone_data_line(bad, c));
}

TEST(ZoneCentroids, WalkFactorFromBreaks) {
  pathbuilder::RUNSETTINGS s;
  s.NPEF = 3;
  s.PEFBREAK = {100, 130, 160};
  s.PEFFACTOR = {1.0f, 1.2f, 1.5f};
  struct Case {
    float pef, factor;
  };
  // Below the first break and above the last the end factors hold. Between breaks the factor is
  // linear: 115 is halfway from 100 to 130, so 1.0 + 0.5 * 0.2 = 1.1.
  for (const Case c : {Case{50, 1.0f}, Case{100, 1.0f}, Case{115, 1.1f}, Case{130, 1.2f}, Case{160, 1.5f},
                       Case{500, 1.5f}})
    EXPECT_NEAR(pathbuilder::walk_factor(s, c.pef), c.factor, 1e-6) << c.pef;
}

TEST(ZoneCentroids, BandsCoverEveryPointAndStayFinite) {
  auto pt = [](float lat, float lon) {
    pathbuilder::CENTROIDRECORD c;
    c.lat = lat;
    c.lon = lon;
    return c;
  };
  // Spread points: each lies in the band of its latitude, within its longitudes.
  std::vector<pathbuilder::CENTROIDRECORD> spread = {pt(34.0f, -118.5f), pt(34.2f, -118.0f), pt(34.9f, -117.5f)};
  const auto b = pathbuilder::latitude_bands(spread, 1.0f);
  for (const auto& p : spread) {
    // Counts the bands holding the point. Latitude is half-open, so a point on a shared edge
    // belongs to the upper band only; 0 would mean a gap and 2 an overlap.
    int in = 0;
    for (const auto& band : b)
      if (p.lat >= band.lat_min && p.lat < band.lat_max && p.lon >= band.lon_min && p.lon <= band.lon_max) ++in;
    EXPECT_EQ(in, 1) << p.lat;
  }
  EXPECT_LT(b[0].lat_min, 34.0f);
  // Bands with no point borrow a neighbour's longitudes rather than keeping the empty marker.
  for (const auto& band : b) EXPECT_LT(band.lon_max, 0.0f);

  // All on one latitude: no division by a zero distance; the 0.02-degree rule widens the range.
  const auto flat = pathbuilder::latitude_bands({pt(34.0f, -118.5f), pt(34.0f, -118.0f)}, 1.0f);
  for (const auto& band : flat) {
    EXPECT_TRUE(std::isfinite(band.lat_min) && std::isfinite(band.lat_max) && std::isfinite(band.lon_min));
    EXPECT_LT(band.lon_min, -118.5f);
    EXPECT_GT(band.lon_max, -118.0f);
  }
  // The eight bands together span 33.98 to 34.02, so the outer edges are those of the first and
  // last band.
  EXPECT_NEAR(flat[0].lat_min, 34.0f - 0.02f, 1e-4);
  EXPECT_NEAR(flat[7].lat_max, 34.0f + 0.02f, 1e-4);
}

struct ZoneRun {
  TempDir dir;
  Harness h;
  pathbuilder::RUNSETTINGS s;
  pathbuilder::CentroidPhase out;

  // With no blocks text the census file is not written at all, which is how a test runs without
  // one. TAZPREFIX is a plain text prefix, folder and "TZ_" together, and must match the names
  // written here.
  void run(const std::string& zones, const std::string& blocks = "") {
    frame_test::write_file(dir / "TZ_ZoneData.asc", zones);
    if (!blocks.empty()) frame_test::write_file(dir / "TZ_CensusBlocksinTAZ.asc", blocks);
    s.TAZPREFIX = dir.path() + "/TZ_";
    pathbuilder::read_zone_centroids(h.io, s, out);
  }
};

TEST(ZoneCentroids, CensusBlocksGoToTheFirstZoneWithAnArea) {
  ZoneRun z;
  z.s.NPEF = 2;
  z.s.PEFBREAK = {10, 20};
  z.s.PEFFACTOR = {1.0f, 2.0f};
  // The first two zones share a key, and the first of them has no area to divide a block count by.
  z.run(zone_line("060370000001", 0, 34.0, -118.0) + "\r\n" + zone_line("060370000001", 2, 34.1, -118.1) + "\r\n" +
            zone_line("060370000002", 1, 34.2, -118.2) + "\r\n\r\n",
        "060370000001        30\n060370000002       bad\n");
  ASSERT_EQ(z.out.CENTROID.size(), 3u);  // the trailing blank line is no zone
  EXPECT_EQ(z.out.CENTROID[0].blocks, 0.0f);
  // 30 blocks over an area of 2 give 15, halfway between the breaks 10 and 20, hence the factor
  // 1.5 on the next line.
  EXPECT_EQ(z.out.CENTROID[1].PEF, 15.0f);
  EXPECT_EQ(z.out.CENTROID[1].walkfactor, 1.5f);
  EXPECT_EQ(z.out.CENTROID[2].walkfactor, 1.0f);  // unreadable count: left alone
  EXPECT_TRUE(z.h.report_has(" PEF Calculation"));
  EXPECT_TRUE(z.h.report_has(" Number of centroids:      3"));

  // Without a blocks file the walk factor stays at 1 and the report has no PEF section.
  ZoneRun none;
  none.run(zone_line("060370000001", 1, 34.0, -118.0) + "\n");
  EXPECT_EQ(none.out.CENTROID[0].walkfactor, 1.0f);
  EXPECT_FALSE(none.h.report_has(" PEF Calculation"));
}

TEST(ZoneCentroids, PrintZones) {
  std::string zones;
  char key[16];
  for (int i = 1; i <= 101; ++i) {
    std::snprintf(key, sizeof key, "0603700%05d", i);
    zones += zone_line(key, 1, 34.0 + i * 0.001, -118.0) + "\n";
  }
  ZoneRun z;
  z.s.PRINTICENTROID = {"060370000002", "060370000101"};
  z.s.PRINTJCENTROID = {"060370000101"};
  z.run(zones);
  // The mark is the zone's 1-based place in the print list, with 0 for a zone not listed. Zone 101
  // is second among the origins but first among the destinations, so its two marks differ.
  EXPECT_EQ(z.out.CENTROID[1].printorigin, 1);
  EXPECT_EQ(z.out.CENTROID[100].printorigin, 2);
  EXPECT_EQ(z.out.CENTROID[100].printdest, 1);
  EXPECT_EQ(z.out.CENTROID[0].printorigin, 0);

  ZoneRun all;
  // The wildcard selects all 101 zones, which is more than may be printed, so the run ends.
  all.s.PRINTICENTROID = {"*"};
  EXPECT_THROW(all.run(zones), pathbuilder::gtfs::RunError);
  EXPECT_EQ(all.h.messages().back().rfind("***Error: Too many zones in the district file", 0), 0u);
}

TEST(ZoneCentroids, FailuresEndTheRun) {
  ZoneRun empty;
  EXPECT_THROW(empty.run("\n"), pathbuilder::gtfs::RunError);
  EXPECT_TRUE(empty.h.has_message("***Error: Number of centroids equals zero--no paths to process"));

  ZoneRun missing;
  missing.s.TAZPREFIX = "/nonexistent/TZ_";
  // Called directly because run() would replace the prefix with a valid one.
  EXPECT_THROW(pathbuilder::read_zone_centroids(missing.h.io, missing.s, missing.out), pathbuilder::gtfs::RunError);
  EXPECT_TRUE(missing.h.has_message("Unable to open centroid file:/nonexistent/TZ_ZoneData.asc"));
}

TEST(ZoneCentroids, PersonTrips) {
  ZoneRun z;
  z.s.PERSON_TRIPS = true;
  z.s.PERIODSTART = 450;
  z.s.PERIODEND = 630;
  z.s.MAXTRIPMIN = 180;
  // With PERSON_TRIPS set the centroids come from this file, and no ZoneData file is needed. Each
  // row makes two centroids, one for each end of the trip, both keyed by the trip id.
  frame_test::write_file(z.dir / "TZ_person_trips.txt",
                         "id,time,t1,lat1,lon1,t2,lat2,lon2\n"
                         "P1,07:00:30,TAZA,34.0,-118.0,TAZB,34.1,-118.1\n"
                         "P2,08:15:00,TAZC,34.2,-118.2,TAZD,34.3,-118.3\n");
  z.s.TAZPREFIX = z.dir.path() + "/TZ_";
  pathbuilder::read_zone_centroids(z.h.io, z.s, z.out);
  ASSERT_EQ(z.out.CENTROID.size(), 4u);
  EXPECT_EQ(z.out.CENTROID[1].CFN, 2);
  EXPECT_EQ(z.out.CENTROID[1].zonekey, "P1");
  EXPECT_NEAR(z.out.CENTROID[0].time, 420.5f, 1e-4);
  // The period is widened to fit the trips: 07:00:30 is minute 420.5, cut to 420, and the last
  // trip at 08:15 is minute 495, plus MAXTRIPMIN 180 makes 675.
  EXPECT_EQ(z.s.PERIODSTART, 420);
  EXPECT_EQ(z.s.PERIODEND, 675);
  EXPECT_EQ(z.out.person.last, 495.0f);

  ZoneRun bad;
  bad.s.PERSON_TRIPS = true;
  // A time without seconds is refused, and the message repeats the text as it was given.
  frame_test::write_file(bad.dir / "TZ_person_trips.txt", "h\nP1,7:00,T,34,-118,T,34,-118\n");
  bad.s.TAZPREFIX = bad.dir.path() + "/TZ_";
  EXPECT_THROW(pathbuilder::read_zone_centroids(bad.h.io, bad.s, bad.out), pathbuilder::gtfs::RunError);
  EXPECT_TRUE(bad.h.has_message("           Time in person_trips.txt was formatted as: 7:00"));
}

}  // namespace
