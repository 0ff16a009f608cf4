// The street walk network: street lines to nodes and links, and the joins
// of zone centroids and stops to the streets around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "network_harness.h"
#include "pathbuilder/network/street_walk.h"
#include "street_shapes.h"

namespace {

using namespace network_test;
using network::StreetWalkLimits;
using network::StreetWalkNetwork;

// Writes small street shapefiles, builds the walk network from them and checks its nodes, links
// and messages. The two ends of a street line become nodes, its LENGTH becomes the link time, and
// centroids and stops are joined to street ends close by, with a four-character origin code on the
// link. Nodes are numbered from 1: centroids first, then stops, then street ends. Centroids and
// stops have to be added to n before build is called, because build passes the network on as it
// stands.
struct Streets {
  Net n;
  TempDir dir;
  StreetWalkNetwork build(const std::vector<Street>& streets, bool with_dir = true, bool with_length = true,
                          const StreetWalkLimits& limits = {}) {
    write_streets(dir / "streets", streets, with_dir, with_length);
    // The files on disk end in lower-case .shp, .shx and .dbf, so where file names are
    // case-sensitive this path works only if the builder derives the names from the stem.
    return network::build_street_walk_network(n.io, n.s, n.t, dir / "streets.SHP", "report.prn", limits);
  }
};

std::string source(const StreetWalkNetwork& w, std::size_t l) { return std::string(w.WPlinksource[l].data(), 4); }

// Link count by origin code, for links leaving the given node (0: any node).
std::map<std::string, int> sources(const StreetWalkNetwork& w, std::int32_t from = 0) {
  // Nodes count from 1, which leaves 0 free to mean all nodes. A code that labels no link gets no
  // entry, so a node without links gives an empty map.
  std::map<std::string, int> out;
  for (std::size_t l = 0; l < w.WPlinknodes.size(); ++l)
    if (from == 0 || w.WPlinknodes[l][0] == from) ++out[source(w, l)];
  return out;
}

TEST(StreetWalkNetwork, LengthFieldIsRequiredEvenWithATimeField) {
  Streets c;
  // The TIME field takes the place of LENGTH with the same width and the same value, 1.0000, so
  // the name alone decides the refusal.
  const std::string err = run_error([&] { c.build({{{{0, 0}, {1, 0}}, 1.0, 0}}, true, false); });
  EXPECT_EQ(err, "Length Field not found in street shape file. Correct street shape file and try again.");
  EXPECT_TRUE(c.n.reported(err));
}

TEST(StreetWalkNetwork, MissingShapefileEndsTheRunWithTheReadersMessage) {
  Net n;
  const std::string err = run_error(
      [&] { network::build_street_walk_network(n.io, n.s, n.t, "/nonexistent/streets", "report.prn"); });
  EXPECT_FALSE(err.empty());
}

TEST(StreetWalkNetwork, DirectionCodesGiveLinksOneWayOrBoth) {
  struct Case {
    int dir;
    bool with_dir;
    int forward, backward;
  };
  // Forward runs from the first point of the line to the last. Codes 1 and 2 give that link, -1
  // the reverse one, 0 or a missing DIR field both, and 3 none, which also leaves the network
  // without nodes.
  for (const Case k : {Case{1, true, 1, 0}, Case{2, true, 1, 0}, Case{-1, true, 0, 1}, Case{0, true, 1, 1},
                       Case{0, false, 1, 1}, Case{3, true, 0, 0}}) {
    Streets c;
    // The two legs of this bent line measure about 1.08 miles, so a link time of 1.25 can come
    // only from the LENGTH field and not from the points.
    const StreetWalkNetwork w = c.build({{{{0, 0}, {0.5f, 0.2f}, {1, 0}}, 1.25, k.dir}}, k.with_dir);
    SCOPED_TRACE("DIR " + std::to_string(k.dir) + (k.with_dir ? "" : " (no DIR field)"));
    // Only the first and last points become nodes, and only of links made.
    ASSERT_EQ(w.nodes(), k.forward + k.backward > 0 ? 2 : 0);
    if (w.nodes() == 0) continue;
    // Street nodes are ordered by key: the start (south) sorts first here.
    ASSERT_LT(w.WPnodecoords[0][1], w.WPnodecoords[1][1]);
    int fwd = 0, back = 0;
    for (std::size_t l = 0; l < w.WPlinknodes.size(); ++l) {
      EXPECT_EQ(source(w, l), "SHP ");
      EXPECT_FLOAT_EQ(w.WPlinktime[l], 1.25f);
      if (w.WPlinknodes[l] == std::array<std::int32_t, 2>{1, 2}) ++fwd;
      if (w.WPlinknodes[l] == std::array<std::int32_t, 2>{2, 1}) ++back;
    }
    EXPECT_EQ(fwd, k.forward);
    EXPECT_EQ(back, k.backward);
  }
}

TEST(StreetWalkNetwork, LinesEndingAtOnePointShareANode) {
  Streets c;
  // Three lines have six ends, and the point (1,0) is an end of all three, so 6 nodes before
  // consolidation become 4. DIR 1 keeps it to one link for each line.
  const StreetWalkNetwork w = c.build({{{{0, 0}, {1, 0}}, 1.0, 1}, {{{1, 0}, {2, 0}}, 1.0, 1}, {{{1, 0}, {1, 1}}, 1.0, 1}});
  EXPECT_EQ(w.nodes(), 4);
  ASSERT_EQ(w.links(), 3);
  // The three links meet at one node.
  EXPECT_EQ(w.WPlinknodes[0][1], w.WPlinknodes[1][0]);
  EXPECT_EQ(w.WPlinknodes[0][1], w.WPlinknodes[2][0]);
  EXPECT_TRUE(c.n.reported("Walk path analysis:        4 nodes defined (after consolidation) compared to a program maximum of  2000000"));
  EXPECT_TRUE(c.n.reported("Walk path analysis:        6 nodes defined (before consolidation)"));
}

TEST(StreetWalkNetwork, CentroidsJoinTheNearestIntersectionsAround) {
  struct Case {
    const char* name;
    std::vector<Street> streets;
    std::map<std::string, int> joins;  // links leaving the centroid, by origin code
  };
  // In the first case both ends lie 0.035 * sqrt(2) = 0.0495 mile away, and each is joined under
  // the code of its own quadrant. In the second nothing is that close, so only the nearer end, at
  // 0.3 mile, is joined, as ZnAL. In the third even the nearer end is beyond 0.5 mile and the zone
  // counts as uncovered.
  const std::vector<Case> cases = {
      {"north-east and south-west at 0.05 mile", {{{{0.035f, 0.035f}, {-0.035f, -0.035f}}, 0.1, 0}},
       {{"ZnNE", 1}, {"ZnSW", 1}}},
      {"nearest at 0.3 mile", {{{{0.3f, 0}, {0.6f, 0}}, 0.3, 0}}, {{"ZnAL", 1}}},
      {"none within 0.5 mile", {{{{0.6f, 0}, {0.9f, 0}}, 0.3, 0}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Streets c;
    c.n.centroid(0.0f);
    const StreetWalkNetwork w = c.build(k.streets);
    EXPECT_EQ(sources(w, 1), k.joins);
    // Node 1 is the centroid, node 2 its stop; streets follow.
    EXPECT_EQ(w.WPnodestring[0][0], 'C');
    EXPECT_EQ(w.WPnodestring[1][0], 'S');
    // Each join is walked both ways.
    for (const auto& [code, count] : k.joins) EXPECT_EQ(sources(w)[code], count * 2) << code;
    for (std::size_t l = 0; l < w.WPlinknodes.size(); ++l)
      if (w.WPlinknodes[l][0] == 1) {
        EXPECT_NEAR(w.WPlinktime[l], k.joins.count("ZnAL") ? 0.3f : 0.0495f, 0.002f);
      }
    EXPECT_EQ(w.uncovered_zones, k.joins.empty() ? 1 : 0);
    EXPECT_EQ(c.n.reported("was not within walking distance of a street intersection"), k.joins.empty());
  }
}

TEST(StreetWalkNetwork, StopsJoinLikeCentroidsWithTheirOwnCodes) {
  Streets c;
  // This centroid is 5 miles north, out of reach of the street, so it and its own stop make up the
  // uncovered counts. It also takes stop number 1, so S1 is stop 2 and, with NC at 1, node 3.
  c.n.centroid(5.0f);
  const int s = c.n.stop("S1", 0.0f);
  const StreetWalkNetwork w = c.build({{{{0.05f, 0}, {0.5f, 0}}, 0.45, 0}});
  // Stop s is node NC + s.
  EXPECT_EQ(sources(w, w.NC + s), (std::map<std::string, int>{{"SnNW", 1}}));
  EXPECT_EQ(w.uncovered_zones, 1);
  EXPECT_EQ(w.uncovered_stops, 1);  // the centroid's own stop
  EXPECT_TRUE(c.n.reported("Warning: walk path streetnetwork did not cover          1 zones and          1 stops."));
}

TEST(StreetWalkNetwork, CoverageAndSizeLimits) {
  {
    Streets c;
    c.n.centroid(3.0f);
    c.n.centroid(6.0f);
    StreetWalkLimits lim;
    // The limit itself is still allowed: two uncovered zones pass with a limit of 2 and end the
    // run with a limit of 1.
    lim.uncovered_zones = 2;
    EXPECT_EQ(run_error([&] { c.build({{{{0, 0}, {0.5f, 0}}, 0.5, 0}}, true, true, lim); }), "");
    lim.uncovered_zones = 1;
    Streets d;
    d.n.centroid(3.0f);
    d.n.centroid(6.0f);
    EXPECT_EQ(run_error([&] { d.build({{{{0, 0}, {0.5f, 0}}, 0.5, 0}}, true, true, lim); }),
              "Streetnetwork did not cover     2 zones and        2 stops. See skim print file (report.prn) for details");
  }
  {
    Streets c;
    StreetWalkLimits lim;
    lim.links = 1;
    EXPECT_EQ(run_error([&] { c.build({{{{0, 0}, {0.5f, 0}}, 0.5, 0}}, true, true, lim); }),
              "Max number of links:          1 exceeded. Reduce size of streetfile");
    // The reset puts the link limit back to its default; otherwise the two links of this two-way
    // street would still exceed 1 and the node limit might not be the one reported.
    lim = {};
    lim.nodes = 1;
    Streets d;
    EXPECT_EQ(run_error([&] { d.build({{{{0, 0}, {0.5f, 0}}, 0.5, 0}}, true, true, lim); }),
              "Max number of nodes:          1 exceeded. Reduce size of streetfile");
  }
}

TEST(StreetWalkNetwork, NegativeLengthIsRefused) {
  Streets c;
  const std::string err = run_error([&] { c.build({{{{0, 0}, {0.5f, 0}}, -0.5, 0}}); });
  EXPECT_EQ(err.rfind("Invalid LENGTH in street shape file record 1", 0), 0u) << err;
}

}  // namespace
