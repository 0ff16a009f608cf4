// With DEBUG the report lists the connectors of the control file's selected
// centroid and stop; without DEBUG, or without a selection, nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pathbuilder/search/connector_dump.h"
#include "trace_harness.h"

namespace trace_test {
namespace {

struct Dump : Tree {
  Dump() : Tree(2) {
    add_stop("S1 Main", "S1       A", 40.015f, -75.0f);  // stop 3
    add_stop("S2 Market", "S2       A", 40.025f, -75.0f);  // stop 4
    add_trip(3);
    add_record(1, 3, 4, 480.0f, 490.0f, 10.0f);  // a ride: no connector
    add_record(-1, 1, 3, 0.0f, 0.0f, 4.5f);      // walk access
    add_record(-1, 3, 1, 0.0f, 0.0f, 4.5f);      // walk egress
    add_record(-2, 2, 4, 0.0f, 0.0f, 7.25f);     // kiss-and-ride of the other zone
    add_record(-1, 3, 4, 0.0f, 0.0f, 2.0f);      // transfer walk
    r.settings.TESTICENT = "060010000001";
    r.settings.TESTJCENT = "S1";
  }
};

TEST(ConnectorDump, ListsTheConnectorsOfTheSelectedCentroidAndStop) {
  Dump t;
  t.r.settings.DEBUG = 1;
  dump_selected_connectors(t.r);
  const std::string zone1 = "       1 Z00000001> Zone - 060010000001           ";
  const std::string s1 = "       3 S1       A S1 Main                       ";
  const std::string s2 = "       4 S2       A S2 Market                     ";
  const std::vector<std::string> expected = {
      "dumping link records for selected centroids and stops",
      "Selected centroid node: " + zone1,
      "Centroid connector:         2 walk    4.50 min  " + zone1 + " -> " + s1,
      "Centroid connector:         3 walk    4.50 min  " + s1 + " -> " + zone1,
      "Selected stop node: " + s1,
      "Stop connector:             2 walk    4.50 min  " + zone1 + " -> " + s1,
      "Stop connector:             3 walk    4.50 min  " + s1 + " -> " + zone1,
      "Stop connector:             5 walk    2.00 min  " + s1 + " -> " + s2,
  };
  EXPECT_EQ(t.report, expected);
}

TEST(ConnectorDump, NothingWithoutDebugOrASelection) {
  Dump quiet;
  dump_selected_connectors(quiet.r);  // DEBUG FALSE
  EXPECT_TRUE(quiet.report.empty());

  Dump unnamed;
  unnamed.r.settings.DEBUG = 2;
  unnamed.r.settings.TESTICENT = "069999999999";  // no such zone
  unnamed.r.settings.TESTJCENT.clear();
  dump_selected_connectors(unnamed.r);
  EXPECT_TRUE(unnamed.report.empty());
}

}  // namespace
}  // namespace trace_test
