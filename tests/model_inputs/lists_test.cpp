// Zone-to-zone table form, stop and trip lists (read back from the skim
// merge's own lines), the route key table and the route counts.
#include <gtest/gtest.h>

#include "common/text.h"
#include "model/inputs/input_lines.h"
#include "model/inputs/route_counts.h"
#include "model/inputs/zone_table_lists.h"
#include "skimmerge/skims/listings.h"
#include "tests/model_inputs/fixture.h"

using namespace tarvo::model;
using namespace model_inputs_test;

namespace {

// Skim-merge dictionaries where every set numbers its stops and trips apart:
// set s (0..5) has stop 10 + s and trip 20 + s.
skimmerge::StopTripDictionaries dictionaries() {
  skimmerge::StopTripDictionaries d;
  for (int s = 0; s < 6; ++s) {
    auto& stops = d.stops[static_cast<std::size_t>(s)];
    stops.resize(30);
    // Stop and trip numbers count from 1 and the vectors from 0, so stop 10 of set 0 lies at index
    // 9 and trip 20 at index 19.
    auto& st = stops[static_cast<std::size_t>(10 + s - 1)];
    st.id = common::pad("S" + std::to_string(s), 10);
    st.idfull = common::pad("stop-of-set-" + std::to_string(s), 25);
    st.name = common::pad("Stop", 40);
    auto& trips = d.trips[static_cast<std::size_t>(s)];
    trips.resize(30);
    auto& t = trips[static_cast<std::size_t>(20 + s - 1)];
    t.tripid = common::pad("T" + std::to_string(s), 10);
    t.routeid = common::pad("R", 10);
    // Sets 0 and 3 share route-0, 1 and 4 route-1, 2 and 5 route-2, so six trips bring in just
    // three distinct routes.
    t.routeidfull = common::pad("route-" + std::to_string(s % 3), 25);
    t.routename = common::pad("-Line " + std::to_string(s % 3), 40);
    t.mode = static_cast<std::int8_t>(s);
    // Mode and begin time differ from set to set, so a value taken from a neighbouring field
    // cannot pass. The fractions .5 and .25 are exact in a float.
    t.begin = 360.5f + static_cast<float>(s);
    t.end = 400.25f;
    t.mileage = 12.5f;
  }
  return d;
}

// Asks the skim merge for the lines of numbers 1 to 30 and drops the empty ones, so a line's
// position in a list is not its stop or trip number. The three files share the stem Zone2ZoneEXST,
// through which the readers get from the table's name to its lists.
void write_lists(const TempFolder& tmp, const skimmerge::StopTripDictionaries& d) {
  std::vector<std::string> stops, trips;
  for (int n = 1; n <= 30; ++n) {
    const std::string s = skimmerge::stop_list_line(d, n), t = skimmerge::trip_list_line(d, n);
    if (!s.empty()) stops.push_back(s);
    if (!t.empty()) trips.push_back(t);
  }
  write_file(tmp / "Zone2ZoneEXSTSTOPList.txt", stops);
  write_file(tmp / "Zone2ZoneEXSTTRIPList.txt", trips);
  // The .asc file holds a pointer sentence in place of a table; zone_table_form is expected to
  // answer 2 for it.
  write_file(tmp / "Zone2ZoneEXST.asc", {"See binary zone2zone file " + (tmp / "Zone2ZoneEXST.bin")});
}

}  // namespace

// Round trip of the lists: field f, as list_field gives it for a set and period, must hold exactly
// what dictionary set f - 1 held. Field 3, for example, has stop 12 and trip 22, with mode 2 and
// begin time 362.5.
TEST(ZoneTableLists, EachScheduleSetIsReadIntoItsOwnList) {
  TempFolder tmp;
  write_lists(tmp, dictionaries());
  const std::string table = tmp / "Zone2ZoneEXST.asc";
  ASSERT_EQ(zone_table_form(table), 2);
  ScenarioLists lists;
  RouteInputs routes;
  read_stop_list(table, lists);
  read_trip_list(table, lists, routes);
  for (int set = 1; set <= 3; ++set) {
    for (int period = 1; period <= 2; ++period) {
      const int f = list_field(set, period);
      // Field f holds stop 10 + f - 1 and trip 20 + f - 1 only.
      for (int n = 9; n <= 16; ++n) {
        const std::string expected = n == 10 + f - 1 ? common::pad("stop-of-set-" + std::to_string(f - 1), 25)
                                                     : std::string(25, ' ');
        EXPECT_EQ(lists.stop_id(f, n), expected) << "field " << f << " stop " << n;
      }
      const TripEntry* t = lists.trip(f, 20 + f - 1);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->TRIP_MODE, f - 1);
      EXPECT_FLOAT_EQ(t->TRIP_BEGINTIME, 360.5f + static_cast<float>(f - 1));
      EXPECT_FLOAT_EQ(t->TRIP_ENDTIME, 400.25f);
      EXPECT_FLOAT_EQ(t->TRIP_MILEAGE, 12.5f);
      EXPECT_EQ(common::trim(t->TRIP_ROUTEID), "route-" + std::to_string((f - 1) % 3));
      // This is the trip of the next field, wrapping at the end: trip 21 for field 1, trip 20 for
      // field 6. The entry exists because another field uses that number, but its route must be
      // blank in field f.
      const TripEntry* other = lists.trip(f, 20 + (f % 6));
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(common::trim(other->TRIP_ROUTEID), "");
    }
  }
  // Three distinct routes, in key order, named from the trip list.
  ASSERT_EQ(routes.NROUTEKEY(), 3);
  EXPECT_EQ(common::trim(routes.routes[0].ROUTE_KEY), "route-0");
  EXPECT_EQ(common::trim(routes.routes[2].ROUTE_NAME), "-Line 2");
  // find_route counts from 1, so the route at index 1 of the sorted table is number 2.
  EXPECT_EQ(routes.find_route("route-1"), 2);
  // Both names come from the table's own name: .asc gives way to .bin, or to g2g.bin for the
  // output.
  EXPECT_EQ(binary_table_name(table), tmp / "Zone2ZoneEXST.bin");
  EXPECT_EQ(g2g_output_name(table), tmp / "Zone2ZoneEXSTg2g.bin");
}

// The growth program copies the lists with trailing blanks dropped, so a
// trip line may end anywhere in its route identifiers; one that ends before
// its last length was cut.
TEST(ZoneTableLists, ATrimmedTripLineReadsAndOneCutBeforeItsLastLengthIsRefused) {
  TempFolder tmp;
  write_lists(tmp, dictionaries());
  std::vector<std::string> trips;
  for (int n = 1; n <= 30; ++n)
    if (const std::string t = skimmerge::trip_list_line(dictionaries(), n); !t.empty()) trips.push_back(common::rtrim(t));
  // Makes sure the trimming did shorten the line; at its full width the read below would prove
  // nothing about trimmed lines.
  ASSERT_LT(trips[0].size(), 712u);
  write_file(tmp / "Zone2ZoneEXSTTRIPList.txt", trips);
  const std::string table = tmp / "Zone2ZoneEXST.asc";
  ScenarioLists lists;
  RouteInputs routes;
  read_trip_list(table, lists, routes);
  EXPECT_EQ(common::trim(lists.trip(1, 20)->TRIP_ROUTEID), "route-0");
  // Field 6 is the last of the six, so its length is the one that a line ending too early would
  // lose first.
  EXPECT_FLOAT_EQ(lists.trip(6, 25)->TRIP_MILEAGE, 12.5f);
  trips[1].resize(561);
  write_file(tmp / "Zone2ZoneEXSTTRIPList.txt", trips);
  const std::string e = input_error([&] { read_trip_list(table, lists, routes); });
  // Just the start is compared, since a long folder name may be shortened in the message; the file
  // name is then looked for on its own.
  EXPECT_EQ(e.rfind("Input file line 2 is shorter than its record (561 of 562 columns): ", 0), 0u) << e;
  EXPECT_NE(e.find("Zone2ZoneEXSTTRIPList.txt"), std::string::npos) << e;
}

TEST(ZoneTableLists, FormStopNumbersAndMissingFiles) {
  TempFolder tmp;
  write_file(tmp / "t.asc", {"see binary zone2zone file x"});  // letter case differs: a text table
  EXPECT_EQ(zone_table_form(tmp / "t.asc"), 1);
  EXPECT_EQ(input_error([&] { zone_table_form(tmp / "none.asc"); }).rfind("Input CTPPSkim file not found: ", 0), 0u);
  // Builds one stop line with the number right-aligned in columns 1 to 10 and the identifier at
  // column 71, where field 1 is read from.
  auto stop = [](long n, const std::string& id) {
    return std::string(LineBuilder().num(1, 10, std::to_string(n)).at(71, id));
  };
  // Numbers 0 and 80001 lie just outside the accepted range 1 to 80000. Such lines are passed over
  // without ending the run, and the list keeps its 80000 entries.
  write_file(tmp / "tSTOPList.txt", {stop(0, "zero"), stop(80000, "last"), stop(80001, "past"), stop(7, "first"),
                                     stop(7, "second")});
  ScenarioLists lists;
  read_stop_list(tmp / "t.asc", lists);
  ASSERT_EQ(lists.STOP_ID.size(), 80000u);
  EXPECT_EQ(common::trim(lists.stop_id(1, 80000)), "last");
  EXPECT_EQ(common::trim(lists.stop_id(1, 7)), "second");  // a later line overwrites
  InputEnd end{};
  // The table u.asc is not written either; the error still names the stop list, because the reader
  // needs just the table's name to find it.
  EXPECT_EQ(input_error([&] { read_stop_list(tmp / "u.asc", lists); }, &end),
            "Input stop id list file not found: " + (tmp / "uSTOPList.txt"));
  EXPECT_EQ(end, InputEnd::RunExitNoBox);
  RouteInputs routes;
  EXPECT_EQ(input_error([&] { read_trip_list(tmp / "u.asc", lists, routes); }),
            "Input trip id list file not found: " + (tmp / "uTRIPList.txt"));
}

// Entering a route beyond kMaxRoutes is no error: the five extra names are dropped and the table
// stays sorted by key. The order is that of text, so r10 comes before r2.
TEST(RouteKeys, FullTableTakesNoMore) {
  RouteInputs routes;
  for (int r = 0; r < kMaxRoutes + 5; ++r) enter_route(routes, "r" + std::to_string(r), "name");
  enter_route(routes, "   ", "blank");
  EXPECT_EQ(routes.NROUTEKEY(), kMaxRoutes);
  EXPECT_TRUE(std::is_sorted(routes.routes.begin(), routes.routes.end(),
                             [](const RouteKey& a, const RouteKey& b) { return a.ROUTE_KEY < b.ROUTE_KEY; }));
}

TEST(RouteCounts, ReadGroupAndTie) {
  TempFolder tmp;
  common::SHELLGLOBALS g;
  g.settings.message_length = 120;
  Captured cap;
  std::vector<std::string> report;
  csvfields::FieldSink fields{g, [&](std::string_view l) { report.emplace_back(l); }};
  RouteInputs routes;
  enter_route(routes, "A1", "Main Line");
  // Entered with the seven leading blanks that the count reader gives to 12#; with any other
  // spacing the record and the route would not meet.
  enter_route(routes, "       12#", "Crosstown");
  enter_route(routes, "Z9", "Harbor Shuttle");
  // The header mixes upper and lower case and must still be recognised. The records cover a
  // repeated route, a key that needs padding, two records with one route name, a group of 1000 and
  // a group that is no number.
  write_file(tmp / "counts.txt", {"Route_ID,group,RIDERSHIP,route_long_name,Group_Name", "A1,3,100,Main Line,North",
                                  "A1,3,50,Main Line,", "12#,4,75,Crosstown,East", "X,0,10,Harbor Shuttle,",
                                  "Q,7,20,Harbor Shuttle,West", "W,1000,5,Nowhere,", "bad,x2,1,Bad,"});
  read_route_counts(tmp / "counts.txt", routes, fields, cap.sink());
  ASSERT_TRUE(routes.counts_read);
  EXPECT_EQ(routes.NROUTECOUNT(), 7);
  EXPECT_EQ(routes.counts[2].RCROUTEID, common::pad("       12#", 25));
  // The highest group taken is 7, from record Q. The 1000 of record W does not raise it, though
  // the record itself is still among the seven counted above.
  EXPECT_EQ(routes.NRCGROUP, 7);
  EXPECT_FLOAT_EQ(routes.RCGRPCOUNT[3], 150.0f);
  EXPECT_EQ(routes.RCGRPNAME[3], "North     ");  // a blank name later does not clear it
  // Record X has 10 riders in group 0, yet nothing is summed there: group 0 stands for no group.
  EXPECT_FLOAT_EQ(routes.RCGRPCOUNT[0], 0.0f);
  const RouteKey& a1 = routes.routes[static_cast<std::size_t>(routes.find_route("A1") - 1)];
  EXPECT_EQ(a1.ROUTE_GROUP, 3);
  EXPECT_FLOAT_EQ(a1.ROUTE_COUNT, 150.0f);  // both records of the route add
  // ... and the log says how many records named a route again.
  EXPECT_EQ(routes.repeated_records, 1);
  EXPECT_EQ(cap.messages.back(),
            "Route count file: 1 records name a route listed before; their counts add to that route's count");
  const RouteKey& x = routes.routes[static_cast<std::size_t>(routes.find_route("       12#") - 1)];
  EXPECT_EQ(x.ROUTE_GROUP, 4);
  // No record by identifier: tied by route name to the first record of that name.
  const RouteKey& z = routes.routes[static_cast<std::size_t>(routes.find_route("Z9") - 1)];
  // Records X and Q both carry the name Harbor Shuttle. X comes first, so Z9 takes its group 0 and
  // not the 7 of Q.
  EXPECT_EQ(common::trim(z.ROUTE_IDRC), "X");
  EXPECT_EQ(z.ROUTE_GROUP, 0);
  // The unreadable group is reported to the list, the log and the report.
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].find("Integer field"), std::string::npos);
}

// The table's stop list numbers the stops as the scenario's GTFS stops
// listings do (both come from the all-transit skim sets of its network); a
// table of another scenario's network numbers them otherwise.
TEST(ZoneTableLists, TheStopListIsHeldToTheScenariosGtfsStops) {
  TempFolder tmp;
  write_lists(tmp, dictionaries());
  ScenarioLists lists;
  read_stop_list(tmp / "Zone2ZoneEXST.asc", lists);
  // Makes a listing of 30 blank stops with a single identifier at number n, so each case differs
  // from the stop list in one known place.
  const auto listing = [](int n, const std::string& id) {
    std::vector<GtfsStop> v(30, GtfsStop{std::string(25, ' '), std::string(40, ' ')});
    v[static_cast<std::size_t>(n - 1)].GTFSSTOPID = common::pad(id, 25);
    return v;
  };
  const std::vector<GtfsStop> pk = listing(10, "stop-of-set-0"), op = listing(11, "stop-of-set-1"), none;
  Captured cap;
  const std::array<std::string, 2> files = {"pk.txt", "op.txt"};
  EXPECT_EQ(input_error([&] { check_stop_list_network(lists, 1, {&pk, &op}, files, cap.sink()); }), "");
  // An empty GTFS listing gives nothing to compare and is no mismatch.
  EXPECT_EQ(input_error([&] { check_stop_list_network(lists, 1, {&pk, &none}, files, cap.sink()); }), "");
  // The identifier stands at number 12 here but at 11 in the stop list, which makes the one
  // differing stop that the message counts.
  const std::vector<GtfsStop> moved = listing(12, "stop-of-set-1");
  // The fixed text before the file name is 57 characters long, so a message of 112 leaves 55 for
  // the name, and name_for_message shortens it to that.
  EXPECT_EQ(input_error([&] { check_stop_list_network(lists, 2, {&pk, &moved}, files, cap.sink()); }),
            "Zone-to-zone table of another network than scenario 2's: " +
                name_for_message(tmp / "Zone2ZoneEXSTSTOPList.txt", 112 - 57));
  EXPECT_EQ(cap.messages.back(), " 1 stops numbered otherwise, first stop 11 is stop-of-set-1 in the stop list, not in "
                                 "the GTFS stops");
}

// Text tables come without trip lists, so no route of the counts was met:
// the count file's routes become the route table, each with its counts.
TEST(RouteCounts, WithoutTripListsTheCountsNameTheRoutes) {
  TempFolder tmp;
  common::SHELLGLOBALS g;
  csvfields::FieldSink fields{g, {}};
  Captured cap;
  RouteInputs routes;
  // Blue is listed twice, so its count must come to 31660 + 40 = 31700 on a single route.
  write_file(tmp / "counts.txt", {"route_id,group,ridership,route_long_name", "Blue,1,31660,Blue Line",
                                  "12#,2,75,Crosstown", "Blue,1,40,Blue Line"});
  read_route_counts(tmp / "counts.txt", routes, fields, cap.sink());
  // Reading the counts does not fill the route table; routes_from_counts does so as a separate
  // step, once it is known that no trip list named a route.
  ASSERT_TRUE(routes.routes.empty());
  routes_from_counts(routes);
  ASSERT_EQ(routes.NROUTEKEY(), 2);
  const RouteKey& blue = routes.routes[static_cast<std::size_t>(routes.find_route("Blue") - 1)];
  EXPECT_FLOAT_EQ(blue.ROUTE_COUNT, 31700.0f);
  EXPECT_EQ(blue.ROUTE_GROUP, 1);
  EXPECT_FLOAT_EQ(routes.routes[static_cast<std::size_t>(routes.find_route("       12#") - 1)].ROUTE_COUNT, 75.0f);
  // A route table from the trip lists is kept as it is.
  RouteInputs listed;
  enter_route(listed, "A1", "Main Line");
  // Blue and 12# are in the counts but not in this table. Neither may be added, so A1 stays the
  // one route.
  read_route_counts(tmp / "counts.txt", listed, fields, cap.sink());
  routes_from_counts(listed);
  EXPECT_EQ(listed.NROUTEKEY(), 1);
}

TEST(RouteCounts, HeaderAndLimits) {
  TempFolder tmp;
  common::SHELLGLOBALS g;
  csvfields::FieldSink fields{g, {}};
  Captured cap;
  RouteInputs routes;
  // RouteID without its underscore is not the route_id field. This ends in a box and zero records,
  // not in an InputError, which would fail the test here because nothing catches it.
  write_file(tmp / "nohead.txt", {"RouteID,group,ridership", "A,1,2"});
  read_route_counts(tmp / "nohead.txt", routes, fields, cap.sink());
  ASSERT_EQ(cap.boxes.size(), 1u);
  EXPECT_EQ(cap.boxes[0],
            "Input route count file must have route_id, group, and ridership fieldnames.  Correct file and re-run");
  EXPECT_EQ(routes.NROUTECOUNT(), 0);

  std::vector<std::string> lines = {"route_id,group,ridership"};
  // Fills the file to exactly the limit, which must still be read whole; the one record added
  // below is what ends the run.
  for (int i = 0; i < kMaxRouteCountRecords; ++i) lines.push_back("R" + std::to_string(i) + ",1,1");
  write_file(tmp / "full.txt", lines);
  read_route_counts(tmp / "full.txt", routes, fields, cap.sink());
  EXPECT_EQ(routes.NROUTECOUNT(), kMaxRouteCountRecords);
  lines.push_back("R,1,1");
  write_file(tmp / "over.txt", lines);
  InputEnd end{};
  EXPECT_EQ(input_error([&] { read_route_counts(tmp / "over.txt", routes, fields, cap.sink()); }, &end),
            "Too many route count records. Maximum=  4000");
  EXPECT_EQ(end, InputEnd::ProgramEnd);
  // A file with no header line at all throws, unlike the header with wrong names above, which just
  // shows a box.
  write_file(tmp / "empty.txt", {});
  EXPECT_EQ(input_error([&] { read_route_counts(tmp / "empty.txt", routes, fields, cap.sink()); }),
            "Route Count did not have a legal header record ");
  EXPECT_EQ(input_error([&] { read_route_counts(tmp / "none.txt", routes, fields, cap.sink()); }),
            "Route Count file not found: " + (tmp / "none.txt"));
}
