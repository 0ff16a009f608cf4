/*
 * Checks that the route table stays sorted by id, keeps the first name of a repeated id and stops
 * growing at kMaxRoutes. Lookups give positions from 1, and 0 for an id that was refused.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "model/inputs/zone_table_lists.h"

using namespace tarvo::model;

namespace {

std::string route_id(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "R%05d", k);
  return buf;
}

}  // namespace

TEST(RouteTable, SortedFirstNameKeptAndOneWarningPastTheLimit) {
  RouteInputs routes;
  std::vector<std::string> messages;
  InputSink sink;
  sink.message = [&](const std::string& t) { messages.push_back(t); };

  enter_route(routes, "B", "Route B");
  enter_route(routes, "A", "Route A");
  enter_route(routes, "B", "Another name");
  enter_route(routes, "b", "Lower case b");
  // An id of blanks adds no row, nor does the repeated B: five calls leave three rows.
  enter_route(routes, "   ", "blank");
  ASSERT_EQ(routes.NROUTEKEY(), 3);
  EXPECT_EQ(routes.find_route("A"), 1);
  EXPECT_EQ(routes.find_route("B"), 2);  // moved up when A arrived
  EXPECT_EQ(routes.find_route("b"), 3);
  EXPECT_EQ(routes.routes[1].ROUTE_NAME.substr(0, 7), "Route B");

  // Filling the table exactly to its limit must not warn yet.
  for (int k = 1; routes.NROUTEKEY() < kMaxRoutes; ++k) enter_route(routes, route_id(k), "");
  warn_route_limit(routes, sink);
  EXPECT_TRUE(messages.empty());
  enter_route(routes, "ZZZ", "one too many");
  enter_route(routes, "ZZY", "and another");
  // A stored id entered again is no refusal, so the count stays at 2.
  enter_route(routes, "A", "already stored");
  warn_route_limit(routes, sink);
  warn_route_limit(routes, sink);
  EXPECT_EQ(routes.NROUTEKEY(), kMaxRoutes);
  EXPECT_EQ(routes.find_route("ZZZ"), 0);
  EXPECT_EQ(routes.find_route("A"), 1);
  EXPECT_EQ(routes.routes_refused, 2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("2500"), std::string::npos) << messages[0];
}
