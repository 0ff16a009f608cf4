// Implied-speed warnings.
#include <gtest/gtest.h>

#include "network_harness.h"
#include "pathbuilder/network/speed_warnings.h"
#include "pathbuilder/network/stop_pairs.h"

namespace {

using namespace network_test;

// Checks the warnings for movements that run faster than their route type allows. Each case gives
// one two-stop trip's route type and minutes, with the count and speed text expected; a second
// test breaks the chain of stops and expects the run to end.
struct SpeedCase {
  int route_type;
  float minutes;  // scheduled between stops 2 miles apart (equal times are spread 0.01 apart)
  std::int64_t warnings;
  const char* implied;  // "" when none
};

TEST(ImpliedSpeeds, OnlyCheckedRouteTypesAboveTheirLimitWarn) {
  // The expected speeds match 2 miles * 60 / (minutes + 1): one minute gives 60, three give 30,
  // under the limit of 40, and the 0.01 spread gives 118.81.
  for (const SpeedCase& c : {SpeedCase{3, 1.0f, 1, "     60.00"}, SpeedCase{3, 3.0f, 0, ""},
                             SpeedCase{0, 0.0f, 0, ""}, SpeedCase{3, 0.0f, 1, "    118.81"}}) {
    Net n;
    n.s.WARNSPEED[2] = 40.0f;
    const int a = n.stop("A", 0.0f), b = n.stop("B", 2.0f);
    n.route("R", "1");
    n.t.ROUTE[0].route_type = c.route_type;
    n.trip("T", 1, {a, b}, {480.0f, 480.0f + c.minutes});
    network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
    EXPECT_EQ(network::check_implied_speeds(n.io, n.s, n.t, "report.prn"), c.warnings) << c.minutes;
    if (c.warnings) {
      EXPECT_TRUE(n.reported("Speed warning for route R        A trip T        A betweeen stop A        A at "));
      EXPECT_TRUE(n.reported(std::string("   Implied speed ") + c.implied + " compared to a maximum expected speed of      40.00"))
          << n.report.back();
    }
  }
}

TEST(ImpliedSpeeds, MovementsThatDoNotJoinUpEndTheRun) {
  Net n;
  n.s.WARNSPEED[2] = 40.0f;
  const int a = n.stop("A", 0.0f), b = n.stop("B", 2.0f), c = n.stop("C", 4.0f);
  n.route("R", "1");
  n.trip("T", 1, {a, b, c}, {480.0f, 490.0f, 500.0f});
  network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
  // Changed after the stop pair table is built, so that the check meets a movement starting at A
  // though the one before ended at B.
  n.t.stoptm[2].a_stop = a;  // the last movement claims to start where the first did
  EXPECT_EQ(run_error([&] { network::check_implied_speeds(n.io, n.s, n.t, "r"); }).rfind(
                "Stoptm node error encountered during speed processing, contact KVO for assistance", 0),
            0u);
}

}  // namespace
