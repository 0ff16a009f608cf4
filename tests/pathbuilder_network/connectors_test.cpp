// Access and transfer connectors.
#include <gtest/gtest.h>

#include <cstring>

#include "network_harness.h"
#include "region_network.h"
#include "pathbuilder/network/connectors.h"
#include "pathbuilder/network/nearest_centroid.h"
#include "pathbuilder/network/stop_pairs.h"

namespace {

using namespace network_test;

// Ends the stop pairs (the movement step) and builds the connectors.
void build(Net& n) {
  // The table in n.net.s2s is built from the trips already in n.t, so each test adds its trips
  // before calling build.
  network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
  network::build_connectors(n.io, n.s, n.t, n.cent, n.net);
}

// Each stop in its own trip towards a far stop, so every pair of stops is a
// useful transfer.
void serve_each(Net& n, const std::vector<int>& stops) {
  // At 40 miles FAR lies well beyond the limits these tests set, so it takes part in the trips
  // without gaining connectors that would disturb the counts.
  const int far = n.stop("FAR", 40.0f);
  n.route("R", "1");
  // Stop numbers differ, so the trip names do too. No trip passes two of the listed stops; a
  // shared trip would suppress the transfer between them.
  for (int s : stops) n.trip("T" + std::to_string(s), 1, {s, far}, {480.0f, 500.0f});
}

TEST(TransferConnectors, WithinTheTransferLimitOnly) {
  // The gaps straddle the 0.5 mile limit, one on each side, so the outcome does not hinge on
  // rounding at the limit itself.
  for (float gap : {0.4f, 0.6f}) {
    Net n;
    n.s.XFERLIMIT = 0.5f;
    const int a = n.stop("A", 0.0f), b = n.stop("B", gap);
    serve_each(n, {a, b});
    build(n);
    if (gap < 0.5f) {
      ASSERT_EQ(n.links(a, b).size(), 1u);
      ASSERT_EQ(n.links(b, a).size(), 1u);
      // Walking at 3 miles an hour, 0.4 miles takes 60 * 0.4 / 3 = 8 minutes.
      EXPECT_NEAR(n.links(a, b)[0].dep_nxt, 60.0f * 0.4f / 3.0f, 0.01f);
      EXPECT_EQ(n.links(a, b)[0].trip_no, -1);
      EXPECT_EQ(n.links(a, b)[0].status1, 0);
    } else {
      EXPECT_TRUE(n.links(a, b).empty());
      EXPECT_TRUE(n.links(b, a).empty());
    }
  }
}

TEST(TransferConnectors, NoTransferToAStopOnlyServedByTripsThatPassTheFirst) {
  Net n;
  const int a = n.stop("A", 0.0f), b = n.stop("B", 0.1f), far = n.stop("FAR", 30.0f);
  n.route("R", "1");
  // The only trip at B has already called at A, so a change from A to B, or back, reaches nothing
  // the rider could not board where they stand.
  n.trip("T", 1, {a, b, far}, {480, 481, 500});
  build(n);
  EXPECT_TRUE(n.links(a, b).empty());
  EXPECT_TRUE(n.links(b, a).empty());
}

TEST(WalkConnectors, ToleranceKeepsTheStopsNearTheTripsNearestStop) {
  Net n;
  // The trip's nearest stop to the centroid is S1 at 0.1 miles, so the tolerance reaches to 0.35:
  // S2 at 0.2 is kept and S5 at 0.5 is not.
  n.s.WALKTOLERANCE = 0.25f;
  const int c = n.centroid(0.0f);
  const int s1 = n.stop("S1", 0.1f), s2 = n.stop("S2", 0.2f), s5 = n.stop("S5", 0.5f);
  n.route("R", "1");
  n.trip("T", 1, {s1, s2, s5}, {480, 481, 482});
  // This is below the 0.1 miles to the nearest stop, so no drive link arises. The check on S5
  // counts links of every kind and would fail on one.
  n.s.KNRLIMIT = 0.05f;
  // A factor of 2 halves the 3 miles an hour to 1.5, so the 0.1 miles to S1 take 4 minutes instead
  // of 2.
  n.cent[0].walkfactor = 2.0f;
  build(n);
  EXPECT_EQ(n.links(c, s1, -1).size(), 1u);
  EXPECT_EQ(n.links(s1, c, -1).size(), 1u);
  EXPECT_EQ(n.links(c, s2, -1).size(), 1u);
  EXPECT_TRUE(n.links(c, s5).empty());
  EXPECT_EQ(n.net.centroids_with_walk, 1);
  // Walk speed is divided by the centroid's walk factor.
  EXPECT_NEAR(n.links(c, s1)[0].dep_nxt, 60.0f * 0.1f / 1.5f, 0.01f);
}

TEST(ParkAndRide, FacilitiesGetNoCentroidOrInboundWalkLinksButCarryDriveLinks) {
  Net n;
  n.s.PNRCONSTANT = 1.0f;
  const int c = n.centroid(0.0f);
  // The third argument makes P a park-and-ride facility. No trip serves it, so the links found at
  // P come from the connector step alone.
  const int p = n.stop("P", 0.05f, 1);
  const int s = n.stop("S", 0.1f);
  // Stop numbers count from 1 and STOP from 0, hence the subtraction. This cost is added to the
  // drive time on top of PNRCONSTANT.
  n.t.STOP[static_cast<std::size_t>(p - 1)].stop_pnrcost = 2.0f;
  serve_each(n, {s});
  build(n);
  EXPECT_TRUE(n.links(c, p).empty());
  EXPECT_TRUE(n.links(p, c).empty());
  EXPECT_EQ(n.links(p, s).size(), 1u);  // facility to the stop it serves
  EXPECT_TRUE(n.links(s, p).empty());
  ASSERT_TRUE(network::report_network_counts(n.io, n.t, n.net));
  // Connectors are appended to the same stop-time table, yet this count covers only the two calls
  // of the single trip from S to FAR.
  EXPECT_TRUE(n.reported(" Number of transit stop times:        2"));
  // One drive link from the centroid to S and one back make two, whereas the facility's link to S
  // is counted separately and runs one way.
  EXPECT_TRUE(n.reported(" Number of centroid pnr connectors:        2"));
  EXPECT_TRUE(n.reported(" Number of pnr-stop connectors:        1"));
  // Drive from the centroid to the facility, then to the stop: trip -3 both ways.
  auto access = n.links(c, s), egress = n.links(s, c);
  // S is only 0.1 miles from the centroid, so links of other kinds may join the same pair;
  // counting trip -3 picks out the park-and-ride ones.
  auto pnr = [](const std::vector<StopTime>& v) {
    return std::count_if(v.begin(), v.end(), [](const StopTime& x) { return x.trip_no == -3; });
  };
  EXPECT_EQ(pnr(access), 1);
  EXPECT_EQ(pnr(egress), 1);
  for (const auto& x : access) {
    if (x.trip_no == -3) {
      // Constant 1, facility cost 2 and 0.05 miles at 25 miles an hour (0.12) give 3.12 minutes.
      // The walk from P to S, a minute at 3 miles an hour, is not in this figure.
      EXPECT_NEAR(x.dep_nxt, 1.0f + 2.0f + 60.0f * 0.05f / 25.0f, 0.01f);
    }
  }
}

TEST(CodedTransfers, TypesTwoAndThreeOverrideTheWalkTimeAndAddMissingLinks) {
  Net n;
  const int a = n.stop("A", 0.0f), b = n.stop("B", 0.3f), d = n.stop("D", 5.0f);
  serve_each(n, {a, b, d});
  auto add = [&](int from, int to, int type, float seconds) {
    gtfs::TransferRecord x;
    x.from_code = n.t.STOP[static_cast<std::size_t>(from - 1)].stop_id;
    x.to_code = n.t.STOP[static_cast<std::size_t>(to - 1)].stop_id;
    x.from_stop = from;
    x.to_stop = to;
    x.transfer_type = type;
    // Coded times are in seconds while dep_nxt is in minutes, so 120 comes out as 2 and 600 as 10.
    x.min_time = seconds;
    n.t.XFER.push_back(x);
  };
  add(a, b, 2, 120.0f);
  // Type 3 ignores the coded 0 seconds: the link stays in the network but gets 180 minutes,
  // against 6 for walking the 0.3 miles.
  add(b, a, 3, 0.0f);
  add(a, d, 2, 600.0f);  // beyond the transfer limit: added as its own link
  build(n);
  ASSERT_EQ(n.links(a, b).size(), 1u);
  EXPECT_FLOAT_EQ(n.links(a, b)[0].dep_nxt, 2.0f);
  ASSERT_EQ(n.links(b, a).size(), 1u);
  EXPECT_FLOAT_EQ(n.links(b, a)[0].dep_nxt, 180.0f);
  ASSERT_EQ(n.links(a, d).size(), 1u);
  EXPECT_FLOAT_EQ(n.links(a, d)[0].dep_nxt, 10.0f);
  EXPECT_TRUE(n.reported(" transfer override "));
  EXPECT_TRUE(n.reported(" Adding coded transfer: "));
}

TEST(KissAndRide, AutoSkimSpeedIsCappedAtSixty) {
  TempDir dir;
  const std::string path = dir / "auto.bin";
  {
    // One zone: origin 1, destination 1, 2.5 miles straight, 2 minutes.
    unsigned char rec[16] = {1, 0, 1, 0};
    const float v[3] = {2.5f, 3.0f, 2.0f};
    // Two 2-byte zone numbers fill the first 4 bytes and the three floats the other 12, which
    // makes up the 16-byte record.
    std::memcpy(rec + 4, v, sizeof v);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rec), sizeof rec);
  }
  Net n;
  // The stop is 2 miles away, beyond walking but within the 3 mile drive limit, so the pair gets
  // exactly one link.
  n.s.WALKLIMIT = 0.5f;
  n.s.KNRLIMIT = 3.0f;
  n.s.KNRCONSTANT = 1.0f;
  const int c = n.centroid(0.0f);
  const int s = n.stop("S", 2.0f);
  serve_each(n, {s});
  // The steps are spelled out instead of calling build because the zone lookup, the nearest
  // centroids and the skim must be in place before the connectors take their drive times from
  // them.
  network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
  network::read_zone_to_skim_lookup(n.io, "", n.cent, n.net);
  network::find_nearest_centroids(n.io, n.t, n.net);
  network::open_auto_skim(n.io, path, n.net);
  network::build_connectors(n.io, n.s, n.t, n.cent, n.net);
  auto knr = n.links(c, s);
  ASSERT_EQ(knr.size(), 1u);
  EXPECT_EQ(knr[0].trip_no, -2);
  // 2.5 miles in 2 minutes would be 75 miles an hour and give 2.6 minutes with the constant; the
  // cap of 60 gives 3, a gap the tolerance can tell.
  EXPECT_NEAR(knr[0].dep_nxt, 1.0f + 60.0f * 2.0f / 60.0f, 0.01f);
  EXPECT_NEAR(n.links(s, c)[0].dep_nxt, knr[0].dep_nxt, 1e-6f);
}

TEST(ConnectorLimits, TooManyCandidatesPointsAtMissingCoordinates) {
  Net n;
  const int a = n.stop("A", 0.0f);
  n.t.STOP[0].stop_lat = 0.0f;  // unread latitude: every stop is at distance 0
  std::vector<int> all{a};
  // These stops are 3 to 7 miles out, so it is the stop without latitude, at distance 0 from all
  // of them, that pushes the candidates past the limit of 3.
  for (int k = 0; k < 5; ++k) all.push_back(n.stop("S" + std::to_string(k), 3.0f + static_cast<float>(k)));
  serve_each(n, all);
  network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
  network::ConnectorLimits lim;
  lim.candidates = 3;
  EXPECT_EQ(run_error([&] { network::build_connectors(n.io, n.s, n.t, n.cent, n.net, lim); }),
            "***Error: Number of candidate stop times exceeds program dimensions       3");
  // Back to the default limits, or the candidate limit of 3 would still apply to the second
  // network.
  lim = {};
  Net m;
  const int x = m.stop("X", 0.0f), y = m.stop("Y", 0.1f);
  serve_each(m, {x, y});
  network::build_stop_pair_table(m.io, m.s, m.t, m.net.s2s);
  // The limit equals the rows the trips already occupy, so the first connector appended goes over
  // it.
  lim.stop_times = static_cast<std::int64_t>(m.t.stoptm.size());
  EXPECT_EQ(run_error([&] { network::build_connectors(m.io, m.s, m.t, m.cent, m.net, lim); }).rfind(
                "***Error: Number of Pseudo stop times exceeds program dimensions", 0),
            0u);
}

// The stop index finds the very links the scan of every stop in the band
// finds, in its order and with its times, on regions north and south of
// the equator, across the 180th meridian, with a street network's walk
// results (some far shorter than the straight line, so that the band's ends
// decide) and with a stop without a location; the report's lines are the
// same.
TEST(ConnectorIndex, FindsTheLinksOfTheBandScanInTheirOrder) {
  struct Case {
    const char* name;
    region_network::RegionShape shape;
    float xfer, walk, knr;
    bool unplaced;
  };
  const Case cases[] = {
      {"north", {3000, 40.0, -75.0, 20.0, 0.3, false, 1}, 0.5f, 1.0f, 3.0f, false},
      {"street", {3000, 40.0, -75.0, 20.0, 0.3, true, 2}, 0.5f, 1.0f, 0.8f, false},
      {"south", {3000, -33.9, 151.2, 25.0, 0.3, false, 3}, 0.25f, 0.75f, 5.0f, false},
      {"antimeridian", {2000, 64.0, 179.95, 15.0, 0.2, false, 4}, 0.05f, 0.5f, 6.0f, false},
      {"unplaced stop", {1500, 40.0, -75.0, 10.0, 0.3, false, 5}, 0.5f, 1.0f, 3.0f, true},
  };
  for (const Case& c : cases) {
    region_network::Region by_scan, by_index;
    std::vector<std::string> scan_report, index_report;
    // Both regions are generated from the same shape and settings, so a difference in the results
    // can only come from the way candidates are searched.
    for (auto* r : {&by_scan, &by_index}) {
      region_network::generate_region(*r, c.shape);
      r->s.XFERLIMIT = c.xfer;
      r->s.WALKLIMIT = c.walk;
      r->s.KNRLIMIT = c.knr;
      if (c.unplaced) r->t.STOP[r->t.STOP.size() / 2].stop_lat = 0.0f;
      auto& lines = r == &by_scan ? scan_report : index_report;
      // The sink keeps a reference to a vector declared outside this loop, so it stays valid when
      // build_connectors reports later on.
      r->io.report = [&lines](std::string_view l) { lines.emplace_back(l); };
      network::build_stop_pair_table(r->io, r->s, r->t, r->net.s2s);
    }
    network::ConnectorLimits reference;
    // This selects the scan of every stop in the band; the call for by_index leaves the limits at
    // their defaults and so uses the index.
    reference.all_pairs = true;
    network::build_connectors(by_scan.io, by_scan.s, by_scan.t, by_scan.cent, by_scan.net, reference);
    network::build_connectors(by_index.io, by_index.s, by_index.t, by_index.cent, by_index.net);
    const auto& a = by_scan.t.stoptm;
    const auto& b = by_index.t.stoptm;
    // Equal sizes are required before the loop, which reads both tables by the same position.
    ASSERT_EQ(a.size(), b.size()) << c.name;
    std::size_t differ = 0;
    // Rows are compared by position, so order counts too, and times byte for byte, so even a
    // last-bit rounding difference is a mismatch.
    for (std::size_t k = 0; k < a.size(); ++k)
      differ += a[k].trip_no != b[k].trip_no || a[k].a_stop != b[k].a_stop || a[k].b_stop != b[k].b_stop ||
                std::memcmp(&a[k].dep_nxt, &b[k].dep_nxt, sizeof(float)) != 0;
    EXPECT_EQ(differ, 0u) << c.name;
    EXPECT_EQ(scan_report, index_report) << c.name;
    // Every kind of link is there to compare.
    const auto& n = by_scan.net;
    // Without these checks two networks lacking a kind of link would agree trivially.
    EXPECT_GT(n.centroid_walk, 0) << c.name;
    EXPECT_GT(n.centroid_knr, 0) << c.name;
    EXPECT_GT(n.centroid_pnr, 0) << c.name;
    EXPECT_GT(n.transfer, 50) << c.name;
    EXPECT_EQ(n.centroid_walk, by_index.net.centroid_walk) << c.name;
    EXPECT_EQ(n.centroids_with_walk, by_index.net.centroids_with_walk) << c.name;
  }
}

TEST(NearestCentroid, TiesKeepTheLowerCentroidAndTheSkimScanFindsTheHighestZone) {
  TempDir dir;
  Net n;
  n.centroid(1.0f);
  n.centroid(1.0f);
  n.centroid(5.0f);
  const int s = n.stop("S", 1.0f);
  const int s2 = n.stop("S2", 4.0f);
  {
    std::ofstream(dir / "lookup.csv", std::ios::binary)
        << "\"zone\",\"skim\"\r\n\"Z1\",7\r\n\"Z3\",9\r\n\"Z1\",8\r\n";
  }
  network::read_zone_to_skim_lookup(n.io, dir / "lookup.csv", n.cent, n.net);
  // Entries follow the centroids' order. Z1 is listed twice and the later 8 replaces 7, Z2 has no
  // row and stays 0, and Z3 gets 9.
  EXPECT_EQ(n.net.skim_zone, (std::vector<std::int32_t>{8, 0, 9}));
  network::find_nearest_centroids(n.io, n.t, n.net);
  EXPECT_EQ(n.net.nearest_centroid[static_cast<std::size_t>(s - 1)], 1);
  // S2 at 4 miles is 1 mile from the third centroid and 3 miles from the first two.
  EXPECT_EQ(n.net.nearest_centroid[static_cast<std::size_t>(s2 - 1)], 3);
  // Centroids come before stops in the same numbering, so index 1 is the second centroid, which
  // ties with the first at distance 0.
  EXPECT_EQ(n.net.nearest_centroid[1], 1);  // a centroid on top of centroid 1
  EXPECT_TRUE(n.reported(" is zone      3-"));

  // Zones 1..3: nine records, the scan stops at the first record of origin 2.
  auto skim = [&](int zones, int origins) {
    // Truncating lets the second call replace the first file instead of leaving its records
    // behind.
    std::ofstream out(dir / "auto.bin", std::ios::binary | std::ios::trunc);
    for (int p = 1; p <= origins; ++p)
      for (int a = 1; a <= zones; ++a) {
        // The remaining 12 bytes stay zero, as the scan for the highest zone needs only the zone
        // numbers.
        unsigned char rec[16] = {static_cast<unsigned char>(p), 0, static_cast<unsigned char>(a), 0};
        out.write(reinterpret_cast<const char*>(rec), sizeof rec);
      }
  };
  skim(3, 3);
  network::open_auto_skim(n.io, dir / "auto.bin", n.net);
  EXPECT_EQ(n.net.autoskim.N, 3);
  EXPECT_TRUE(n.reported("Highest zone in auto skim file=      3"));
  skim(4, 1);  // every record of origin 1: the end of the file ends the scan
  network::open_auto_skim(n.io, dir / "auto.bin", n.net);
  EXPECT_EQ(n.net.autoskim.N, 4);
  EXPECT_EQ(run_error([&] { network::open_auto_skim(n.io, dir / "missing.bin", n.net); }).rfind(
                "Unable to open auto skim file:", 0),
            0u);
}

}  // namespace
