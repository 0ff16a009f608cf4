// Tracing hand-built link trees into skim values.
#include <gtest/gtest.h>

#include <string>

#include "pathbuilder/search/path_trace.h"
#include "trace_harness.h"

namespace trace_test {
namespace {

// These tests build small trees of links by hand, run trace_search over them and check the skim
// element of a zone pair, which at() finds by origin, access type and destination. Each link names
// the link before it, so a path is read back from the link that arrives at the destination. Trees
// built link by link need arrive() and then allocate_skims() before trace_search fills the
// elements. Some tests call backtrace, choose_final_link or the code lookups directly, to pin one
// step by itself.
std::string modes(const SkimElement& e) { return std::string(e.modes.begin(), e.modes.end()); }

TEST(TraceSearch, OneBusRideGivesItsTimesStopsAndBoardings) {
  BasicTree t;
  trace_search(t.r, t.c);
  const SkimElement& e = t.c.skims.at(1, 1, 2);
  EXPECT_FLOAT_EQ(e.access, 5.0f);
  EXPECT_FLOAT_EQ(e.first_wait, 5.0f);
  EXPECT_FLOAT_EQ(e.transfer_wait, 0.0f);
  EXPECT_FLOAT_EQ(e.in_vehicle, 10.0f);
  EXPECT_FLOAT_EQ(e.in_vehicle_by_type[3], 10.0f);
  EXPECT_FLOAT_EQ(e.egress, 3.0f);
  EXPECT_FLOAT_EQ(e.transfer_walk, 0.0f);
  EXPECT_EQ(e.boardings, 1);
  EXPECT_FLOAT_EQ(e.early_departure, 0.0f);
  // Four codes of three characters share one 12-character string, so a single ride leaves nine
  // blanks.
  EXPECT_EQ(modes(e), " MB         ");
  EXPECT_FLOAT_EQ(e.departure_time, 470.0f);
  // 470 + 5 access + 5 wait + 10 ride + 3 egress = 493.
  EXPECT_FLOAT_EQ(e.arrival_time, 493.0f);
  EXPECT_EQ(e.ride_trip[0], t.bus);
  EXPECT_EQ(e.ride_trip[1], 0);
  // Slots 0 to 3 hold the rides in order and slot 4 the two ends of the whole trip, so with one
  // ride slots 0 and 4 agree.
  EXPECT_EQ(e.board_stop[0], t.s1);
  EXPECT_EQ(e.alight_stop[0], t.s2);
  EXPECT_EQ(e.board_stop[4], t.s1);   // first station
  EXPECT_EQ(e.alight_stop[4], t.s2);  // last station
  EXPECT_EQ(e.project, 0);
  // The origin takes no path.
  EXPECT_FLOAT_EQ(t.c.skims.at(1, 1, 1).in_vehicle, 0.0f);
}

TEST(TraceSearch, TransferAtOneStopCountsBothWaitsAndTheProjectFlag) {
  BasicTree t;
  trace_search(t.r, t.c);
  const SkimElement& e = t.c.skims.at(1, 1, 3);
  EXPECT_EQ(e.boardings, 2);
  EXPECT_FLOAT_EQ(e.first_wait, 5.0f);
  EXPECT_FLOAT_EQ(e.transfer_wait, 5.0f);
  EXPECT_FLOAT_EQ(e.in_vehicle, 20.0f);
  EXPECT_FLOAT_EQ(e.in_vehicle_by_type[1], 10.0f);
  EXPECT_FLOAT_EQ(e.in_vehicle_by_type[3], 10.0f);
  EXPECT_FLOAT_EQ(e.egress, 5.0f);
  EXPECT_EQ(modes(e), " MB HR      ");
  EXPECT_EQ(e.board_stop[1], t.s2);  // boarded where the bus was left
  EXPECT_EQ(e.alight_stop[1], t.s3);
  EXPECT_EQ(e.alight_stop[4], t.s3);
  // The flag belongs to the path, not the tree: zone 2 of the same tree gets 0.
  EXPECT_EQ(e.project, 1);
}

// Only four rides have room in the leg slots and mode codes, yet the fifth must still count in the
// boardings, minutes and waits.
TEST(TraceSearch, FiveRidesFillFourLegsAndFourModeCodes) {
  Tree t;
  // The link that the next one continues from; 1 starts the chain at the origin.
  std::int64_t up = 1;
  int prev_stop = 1;
  float clock = 470.0f;
  // The first four types have distinct codes, so a lost or swapped leg shows in the mode string.
  // Type 12 comes last, where it has no code left to fill.
  const int types[] = {3, 1, 2, 0, 12};
  int stops[6];
  stops[0] = t.add_stop("First");
  const auto walk = t.add_record(-1, 1, stops[0], 0, 0, 5);
  up = t.add_link(walk, up, clock, clock + 5, 5);
  prev_stop = stops[0];
  clock += 5;
  for (int i = 0; i < 5; ++i) {
    stops[i + 1] = t.add_stop("Stop " + std::to_string(i + 1));
    const int trip = t.add_trip(types[i]);
    const auto rec = t.add_record(trip, prev_stop, stops[i + 1], clock + 2, clock + 10);
    // Each ride waits 2 minutes and runs 8: five rides give 5 x 8 = 40 in-vehicle minutes, and the
    // four waits after the first give 4 x 2 = 8.
    up = t.add_link(rec, up, clock + 2, clock + 10, 10.0f * (i + 1), 2);
    prev_stop = stops[i + 1];
    clock += 10;
  }
  const auto out = t.add_record(-1, prev_stop, 2, 0, 0, 4);
  t.arrive(2, t.add_link(out, up, clock, clock + 4, 99));
  t.allocate_skims();
  trace_search(t.r, t.c);
  const SkimElement& e = t.c.skims.at(1, 1, 2);
  EXPECT_EQ(e.boardings, 5);
  EXPECT_EQ(modes(e), " MB HR CR LR");
  EXPECT_FLOAT_EQ(e.in_vehicle, 40.0f);
  EXPECT_FLOAT_EQ(e.in_vehicle_by_type[8], 8.0f);  // route type 12 counts as other
  EXPECT_FLOAT_EQ(e.transfer_wait, 8.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(e.ride_trip[i], i + 1);
  EXPECT_EQ(e.ride_trip[4], 0);
  EXPECT_EQ(e.alight_stop[3], stops[4]);
  EXPECT_EQ(e.alight_stop[4], stops[4]);  // last station: the fourth ride's
  EXPECT_EQ(e.board_stop[4], stops[0]);
}

TEST(TraceSearch, RouteTypeTwelveIsOther) {
  EXPECT_STREQ(mode_code(12), " OR");
  EXPECT_EQ(in_vehicle_slot(12), 8);
  EXPECT_STREQ(mode_code(7), " IP");
  EXPECT_EQ(in_vehicle_slot(3), 3);
}

struct EarlyCase {
  float gap;  // minutes between the end of the access walk and the bus departure
  // Minutes the first link is moved earlier; negative when it is moved later.
  float early;
  float walk_start;
};

TEST(TraceSearch, EarlyDepartureMovesTheFirstLink) {
  // Start margin 5, minimum wait 2.
  for (const EarlyCase& k : {EarlyCase{1.5f, 0.5f, 473.0f}, EarlyCase{3.0f, -1.0f, 473.0f},
                             EarlyCase{5.0f, 0.0f, 470.0f}, EarlyCase{7.0f, 0.0f, 468.0f}}) {
    Tree t;
    t.r.settings.STARTTIMEMARGIN = 5.0f;
    t.r.settings.WAITMINIMUM = 2.0f;
    const int s1 = t.add_stop("S1");
    const int s2 = t.add_stop("S2");
    const int bus = t.add_trip(3);
    const float walk_end = 480.0f - k.gap;
    const auto w = t.add_link(t.add_record(-1, 1, s1, 0, 0, 5), 1, walk_end - 5, walk_end, 5);
    const auto ride = t.add_link(t.add_record(bus, s1, s2, 480, 490), w, 480, 490, 20, k.gap);
    const auto out = t.add_link(t.add_record(-1, s2, 2, 0, 0, 3), ride, 490, 493, 23);
    t.arrive(2, out);
    t.allocate_skims();
    const TracedPath p = backtrace(t.r, t.c, out);
    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_FLOAT_EQ(p.early_departure, k.early) << "gap " << k.gap;
    // Entries run from the destination back, so the last one is the access walk.
    EXPECT_FLOAT_EQ(p.entries.back().start, k.walk_start) << "gap " << k.gap;
    trace_search(t.r, t.c);
    EXPECT_FLOAT_EQ(t.c.skims.at(1, 1, 2).early_departure, k.early);
    // The shift moves the walk in time without changing its length.
    EXPECT_FLOAT_EQ(t.c.skims.at(1, 1, 2).access, 5.0f);
  }
}

struct ChoiceCase {
  int pathtype;
  int chosen;  // candidate index from 1
};

// Type 1 takes the earliest arrival, 500, and among those the lower cost, 25; type 2 takes the
// lowest cost, 20, although it arrives at 510. Candidates 3 and 4 are equal, which pins that the
// first one added wins.
TEST(TraceSearch, FinalLinkChoiceByTimeCostOrBoth) {
  // Candidates (cost, time): (30, 500), (20, 510), (25, 500), (25, 500).
  for (const ChoiceCase& k : {ChoiceCase{1, 3}, ChoiceCase{2, 2}, ChoiceCase{3, 3}}) {
    Tree t;
    t.r.settings.PATHTYPE = k.pathtype;
    const int s1 = t.add_stop("S1");
    const auto rec = t.add_record(-1, s1, 2, 0, 0, 1);
    std::int64_t links[4];
    const float cost[] = {30, 20, 25, 25}, time[] = {500, 510, 500, 500};
    for (int i = 0; i < 4; ++i) {
      links[i] = t.add_link(rec, 1, 0, time[i], cost[i]);
      t.arrive(2, links[i]);
    }
    EXPECT_EQ(choose_final_link(t.r, t.c, 1, 2), links[k.chosen - 1]) << "path type " << k.pathtype;
  }
}

TEST(TraceSearch, AccessFilterAndClearedElementWithoutCandidate) {
  Tree t;
  t.r.settings.ACCESSTYPEHIGH = 5;
  const int s1 = t.add_stop("S1");
  const int bus = t.add_trip(3);
  const auto w = t.add_link(t.add_record(-1, 1, s1, 0, 0, 5), 1, 470, 475, 5);
  // S2 is used here before it is added, so s1 + 1 relies on add_stop giving consecutive numbers.
  const auto ride = t.add_link(t.add_record(bus, s1, s1 + 1, 480, 490), w, 480, 490, 20, 5);
  t.add_stop("S2");
  const auto knr = t.add_link(t.add_record(-2, s1 + 1, 2, 0, 0, 3), ride, 490, 493, 23);
  t.arrive(2, knr);
  t.allocate_skims();
  t.c.skims.at(1, 1, 2).in_vehicle = 99.0f;  // stale value of an earlier sample
  trace_search(t.r, t.c);
  EXPECT_FLOAT_EQ(t.c.skims.at(1, 1, 2).in_vehicle, 0.0f);   // walk egress needed: cleared
  EXPECT_FLOAT_EQ(t.c.skims.at(1, 4, 2).in_vehicle, 10.0f);  // KNR egress from the walk search
  EXPECT_FLOAT_EQ(t.c.skims.at(1, 5, 2).in_vehicle, 0.0f);
  EXPECT_FLOAT_EQ(t.c.skims.at(1, 2, 2).in_vehicle, 0.0f);   // not traced from a walk search
  // With true as the last argument, a walk search serves type 2 and not 4, the reverse of what the
  // tree above gave.
  EXPECT_TRUE(traced_result_type(2, 1, true));
  EXPECT_FALSE(traced_result_type(4, 1, true));
  EXPECT_FALSE(traced_result_type(1, 2, false));
}

// With no ride to divide the path, the whole 12-minute walk counts as access.
TEST(TraceSearch, WalkOnlyDestinationHasNoInVehicleTime) {
  Tree t;
  t.arrive(2, t.add_link(t.add_record(-1, 1, 2, 0, 0, 12), 1, 470, 482, 12));
  t.allocate_skims();
  trace_search(t.r, t.c);
  EXPECT_FLOAT_EQ(t.c.skims.at(1, 1, 2).in_vehicle, 0.0f);
  EXPECT_FLOAT_EQ(t.c.skims.at(1, 1, 2).access, 12.0f);
  EXPECT_EQ(t.c.skims.at(1, 1, 2).boardings, 0);
}

// An arrival-based tree on the mirrored axis: the traveller leaves zone 2,
// walks to S2, rides to S1 and walks to zone 1 (the search origin), due at 8:30.
struct ArrivalTree : Tree {
  int s1 = 0, s2 = 0, s3 = 0;
  // With one ride the path ends at S2 and S3 stays unused; with two, a metro link from S2 to S3
  // follows the bus in the search, which makes it the traveller's first ride.
  ArrivalTree(int rides) {
    r.settings.ARRIVALHR = 8;
    r.settings.ARRIVALTIME = 510;
    c.arrival_based = true;
    c.T0[1] = 2880.0f - 510.0f;
    // The root link has to carry the mirrored due time, 2880 - 510 = 2370, because the first walk
    // starts from it.
    c.link[0].time = c.T0[1];
    s1 = add_stop("S1");
    s2 = add_stop("S2");
    s3 = add_stop("S3");
    const int bus = add_trip(3);
    // Reversed records: a_stop and b_stop exchanged, times 2880 - t.
    auto up = add_link(add_record(-1, 1, s1, 0, 0, 5), 1, 2370, 2375, 5);
    // Mirrored back, 2380 to 2390 is a ride from S2 at 490 to S1 at 500.
    up = add_link(add_record(bus, s1, s2, 2380, 2390), up, 2380, 2390, 20, 5);
    if (rides == 2) {
      const int metro = add_trip(1);
      up = add_link(add_record(metro, s2, s3, 2397, 2407), up, 2397, 2407, 40, 7);
    }
    const int last = rides == 2 ? s3 : s2;
    // The metro adds 7 minutes of wait and 10 of ride, hence the shift of 17.
    const auto out = add_link(add_record(-1, last, 2, 0, 0, 3), up, 2390 + (rides == 2 ? 17 : 0),
                              2393 + (rides == 2 ? 17 : 0), 50);
    arrive(2, out);
    c.dest[0].count = -1;
    allocate_skims();
  }
};

TEST(TraceSearch, ArrivalBasedPathComesBackInTravelOrder) {
  ArrivalTree t(1);
  trace_search(t.r, t.c);
  const SkimElement& e = t.c.skims.at(1, 1, 2);
  // The last link of the search ends at 2393, and 2880 - 2393 = 487.
  EXPECT_FLOAT_EQ(e.departure_time, 487.0f);
  // The ride ends at 500 and the walk takes 5, so arrival is 505, not the 510 that the mirrored
  // walk link would give.
  EXPECT_FLOAT_EQ(e.arrival_time, 505.0f);  // the walk starts right after the ride
  EXPECT_FLOAT_EQ(e.target_arrival_time, 510.0f);
  EXPECT_FLOAT_EQ(e.access, 3.0f);
  EXPECT_FLOAT_EQ(e.in_vehicle, 10.0f);
  EXPECT_FLOAT_EQ(e.egress, 5.0f);
  EXPECT_FLOAT_EQ(e.first_wait, 5.0f);
  EXPECT_EQ(e.board_stop[0], t.s2);
  EXPECT_EQ(e.alight_stop[0], t.s1);
  EXPECT_EQ(e.board_stop[4], t.s2);   // first station in travel order
  EXPECT_EQ(e.alight_stop[4], t.s1);  // last station
  EXPECT_FLOAT_EQ(e.early_departure, 0.0f);
}

// In travel time the metro reaches S2 at 483 and the bus leaves at 490, so the 7 stored on the
// metro link is really the transfer wait, and the bus link's 5 is left as the first wait. Under
// FREQUENCY a wait stays with its own ride: the metro's 7 comes first, then the bus's 5.
TEST(TraceSearch, ArrivalBasedStartTimeWaitsPutTheLastRidesWaitFirst) {
  ArrivalTree t(2);
  t.r.settings.WAITCALCTYPE = 0;  // STARTTIME
  trace_search(t.r, t.c);
  const SkimElement& e = t.c.skims.at(1, 1, 2);
  EXPECT_EQ(e.boardings, 2);
  EXPECT_FLOAT_EQ(e.first_wait, 5.0f);
  EXPECT_FLOAT_EQ(e.transfer_wait, 7.0f);
  EXPECT_EQ(std::string(e.modes.begin(), e.modes.end()), " HR MB      ");
  EXPECT_EQ(e.board_stop[0], t.s3);
  EXPECT_EQ(e.alight_stop[0], t.s2);  // transfer at one stop
  EXPECT_EQ(e.board_stop[1], t.s2);
  EXPECT_EQ(e.alight_stop[1], t.s1);
  t.r.settings.WAITCALCTYPE = 1;  // FREQUENCY: waits in travel order
  trace_search(t.r, t.c);
  EXPECT_FLOAT_EQ(t.c.skims.at(1, 1, 2).first_wait, 7.0f);
  EXPECT_FLOAT_EQ(t.c.skims.at(1, 1, 2).transfer_wait, 5.0f);
}

TEST(TraceSearch, OverlongPathEndsTheRun) {
  Tree t;
  const int s1 = t.add_stop("S1");
  const auto rec = t.add_record(-1, s1, s1, 0, 0, 1);
  std::int64_t up = 1;
  // One link more than the limit; a zero-minute walk from S1 to itself is enough, since only the
  // number of links matters here.
  for (int i = 0; i < kMaxPathLinks + 1; ++i) up = t.add_link(rec, up, 0, 0, 0);
  t.arrive(2, up);
  t.allocate_skims();
  EXPECT_THROW(trace_search(t.r, t.c), gtfs::RunError);
  // Stops the test before back() is called on an empty list.
  ASSERT_FALSE(t.messages.empty());
  EXPECT_EQ(t.messages.back(), "***Error: too many directions to print  200");
}

}  // namespace
}  // namespace trace_test
