// The edit list, the stop table with park-and-ride facilities, and coded transfers.
#include <gtest/gtest.h>

#include <cmath>

#include "gtfs_harness.h"

namespace gtfs_test {
namespace {

// Command names match whatever their case, and with a space inside. Comment lines and blank lines
// make no entry, so six lines after the header give four.
TEST(EditList, ReadsCommandsAndReroutes) {
  Harness h;
  auto root = h.add_feed("a", 'A');
  h.write(root, "editlist.txt",
          "command,id1,id2,id3,stations\n"
          "! a comment\n"
          "Exclude Route,R1\n"
          "includestop,S1\n"
          "RE-ROUTEBETWNSTOPSONROUTE,S1,S9,*,S1,2.0,B,3.5,S9,0\n"
          "re-routebetwnstopsontrip,S1,S9,T1,X,1,Y,0\n"
          "\n");
  read_edit_lists(h.io, h.s, h.t);
  ASSERT_EQ(h.t.NEDIT(), 4);
  const EditRecord& ex = h.t.EDITLIST[0];
  EXPECT_EQ(ex.command, 1);
  // An id is padded to nine characters and the feed's suffix is the tenth, which keeps equal ids
  // of different feeds apart.
  EXPECT_EQ(ex.route, "R1       A");
  // A field the command does not use holds the wildcard.
  EXPECT_EQ(ex.stop1, kWildcard);
  EXPECT_EQ(h.t.EDITLIST[1].command, 6);
  const EditRecord& rr = h.t.EDITLIST[2];
  EXPECT_EQ(rr.command, 9);
  EXPECT_EQ(rr.route, kWildcard);
  EXPECT_EQ(rr.rerouting_type, 2);  // starts at the from stop, ends at the to stop
  // Station numbers are 1-based and include both ends, so stations 1 to 3 are REROUTE[0] to
  // REROUTE[2].
  ASSERT_EQ(rr.first_station, 1);
  ASSERT_EQ(rr.last_station, 3);
  // cum_time is the running sum of the minutes given after each station: 2.0, then 2.0 + 3.5 =
  // 5.5, then 5.5 + 0.
  EXPECT_FLOAT_EQ(h.t.REROUTE[0].cum_time, 2.0f);
  EXPECT_FLOAT_EQ(h.t.REROUTE[1].cum_time, 5.5f);
  EXPECT_FLOAT_EQ(h.t.REROUTE[2].cum_time, 5.5f);
  EXPECT_EQ(h.t.EDITLIST[3].rerouting_type, 4);  // matches neither stop
  EXPECT_TRUE(h.reported("       Rerouting Type: 2 - Replace Middle"));
}

TEST(EditList, Faults) {
  struct Case {
    const char* text;
    const char* error;
  };
  // In turn: a first line that is no header, an unknown command, and a station list whose second
  // name is empty although a time follows it.
  const Case cases[] = {
      {"id,x\nEXCLUDEROUTE,R1\n", "must begin with a header record"},
      {"COMMAND\nDELETEROUTE,R1\n", "***Error: Unrecognized editlist type DELETEROUTE"},
      {"COMMAND\nRE-ROUTEBETWNSTOPSONTRIP,S1,S2,T1,A,1.0,,2\n",
       "***Error: Blank Station in Reroute Replacement String"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.write(h.add_feed("a", 'A'), "editlist.txt", c.text);
    EXPECT_NE(run_error([&] { read_edit_lists(h.io, h.s, h.t); }).find(c.error), std::string::npos)
        << c.text;
  }
  // No file, or a header alone: no entries.
  Harness h;
  // Feed a has no edit list at all and feed b only its header; neither is an error.
  h.add_feed("a", 'A');
  h.write(h.add_feed("b", 'B'), "editlist.txt", "Command\n");
  read_edit_lists(h.io, h.s, h.t);
  EXPECT_TRUE(h.reported(" no edit list entries"));
}

TEST(StopTable, CentroidsFacilitiesAndStops) {
  Harness h;
  auto a = h.add_feed("a", 'A');
  auto b = h.add_feed("b", 'B');
  h.write(a, "pnr.txt",
          "PNRName,Latitude,Longitude,PNRType\n"
          "A very long park and ride lot name that is cut,40.1,-75.1,1\n\n");
  h.write(a, "stops.txt",
          "stop_id,stop_name,stop_lat,stop_lon,stop_lat_orig\n"
          "S1,Main~Street,0,-75.0,40.5\n"
          "STOP-LONG-ID-1,Far,40.0,0\n");
  h.write(b, "pnr.txt", "pnrname,latitude,longitude,pnrtype,pnrcost\nLot B,40.2,-75.2,2,3.5\n");
  h.write(b, "stops.txt", "stop_id,stop_name,stop_desc,stop_lat,stop_lon,parent_station\nS1,Other,Desc,40.3,-75.3,STOP-LONG-ID-1\n");
  std::vector<CentroidPoint> zones(3);
  for (int i = 0; i < 3; ++i) zones[static_cast<std::size_t>(i)] = {"42101000000" + std::to_string(i), "42101", 0, 40.0f, -75.0f};
  build_stop_table(h.io, h.s, h.t, zones);

  // Zones come first, then the park-and-ride lots of both feeds, then the stops of both feeds.
  // That puts zones at indexes 0 to 2, lots at 3 and 4, and stops at 5 to 7. The blank line in the
  // first pnr.txt adds nothing.
  ASSERT_EQ(h.t.NS(), 3 + 2 + 3);
  EXPECT_EQ(h.t.STOP[0].stop_id, "Z00000001>");
  EXPECT_EQ(h.t.STOP[0].stop_name, "Zone - 421010000000");
  // Facilities are numbered by their place in the whole stop table.
  EXPECT_EQ(h.t.STOP[3].stop_id, "PNR     4^");
  EXPECT_EQ(h.t.STOP[3].stop_name.size(), 40u);
  EXPECT_EQ(h.t.STOP[4].stop_id, "PNR     5^");
  EXPECT_FLOAT_EQ(h.t.STOP[4].stop_pnrcost, 3.5f);
  // The first feed's pnr.txt has no cost column, so the cost is 0.
  EXPECT_FLOAT_EQ(h.t.STOP[3].stop_pnrcost, 0.0f);
  EXPECT_TRUE(h.reported(" number of PNR links processed:    2"));
  const StopRecord& s1 = h.t.STOP[5];
  EXPECT_EQ(s1.stop_id, "S1       A");
  EXPECT_EQ(s1.stop_name, "Main Street");
  EXPECT_EQ(s1.stop_desc, "Main Street");
  EXPECT_FLOAT_EQ(s1.stop_lat, 40.5f);  // the last matching column wins
  // An id too long for the nine characters is replaced by a running number, the feed's suffix and
  // a # mark.
  EXPECT_EQ(h.t.STOP[6].stop_id, "       1A#");
  // The record number is the 1-based place in the whole table, zones and lots included, so STOP[6]
  // is record 7.
  EXPECT_TRUE(h.reported("***Unread lat or lon for stop record     7-(STOP-LONG-ID-1,Far,40.0,0)"));
  EXPECT_EQ(h.t.STOP[7].stop_id, "S1       B");
  EXPECT_EQ(h.t.STOP[7].parent_sta, "       2B#");  // the same long id in feed B is its own entry
  // The key lookup also returns a 1-based place, which leaves 0 free to mean not found.
  EXPECT_EQ(h.t.STOPKEY.find("S1       B"), 8);
  EXPECT_EQ(h.t.STOPKEY.find("S2       B"), 0);
}

TEST(StopTable, Faults) {
  {
    Harness h;
    auto a = h.add_feed("a", 'A');
    auto b = h.add_feed("b", 'A');  // same suffix: the same id is one code
    h.write(a, "stops.txt", "stop_id,stop_name,stop_lat,stop_lon\nS1,One,40,-75\n");
    h.write(b, "stops.txt", "stop_id,stop_name,stop_lat,stop_lon\nS1,Two,40,-75\n");
    EXPECT_EQ(run_error([&] { build_stop_table(h.io, h.s, h.t, {}); }),
              "***Error: Duplicate Stop Key>S1       A<");
    EXPECT_TRUE(h.said("***  stop_name              >Two<"));
    // Then the cause: the id as the feeds give it, its lines and files.
    EXPECT_TRUE(h.said("stop_id S1 is given twice: line 2 of " + a + "stops.txt and line 2 of " + b + "stops.txt"));
  }
  {
    Harness h;
    auto a = h.add_feed("a", 'A');
    h.write(a, "stops.txt", "stop_id,stop_name,stop_lat,stop_lon\nS1,One,40,-75\nS2,Two,40,-75\nS1,Three,40,-75\n");
    EXPECT_EQ(run_error([&] { build_stop_table(h.io, h.s, h.t, {}); }),
              "***Error: Duplicate Stop Key>S1       A<");
    EXPECT_TRUE(h.reported("stop_id S1 is given twice: lines 2 and 4 of " + a + "stops.txt"));
  }
  {
    Harness h;
    h.write(h.add_feed("a", 'A'), "stops.txt", "stop_id,stop_lat\nS1,40\n");
    // Both missing columns are told in the same run, though the error that ends it names
    // stop_name.
    EXPECT_EQ(run_error([&] { build_stop_table(h.io, h.s, h.t, {}); }),
              "***Error: No stop_name field in stop file");
    EXPECT_TRUE(h.said("***Error: No stop_lon field in stop file"));
  }
  {
    Harness h;  // a centroid off the globe and an unreadable number: no paths
    h.write(h.add_feed("a", 'A'), "stops.txt", "stop_id,stop_name,stop_lat,stop_lon\nS1,One,4x0,-75\n");
    // Latitude 95 is beyond the pole and 4x0 is no number. The detail goes to the report, and the
    // run ends with one general error.
    EXPECT_EQ(run_error([&] { build_stop_table(h.io, h.s, h.t, {{"z", "f", 0, 95.0f, -75.0f}}); }),
              "***Errors during input data entry, no paths processed ");
    EXPECT_TRUE(h.reported("*** error bad latitude/longitude for stop: Z00000001>"));
  }
}

TEST(StopTable, StopsOnOneLatitudeStillGetBands) {
  Harness h;
  h.s.BANDBUFFERDISTANCE = 1.0f;
  h.write(h.add_feed("a", 'A'), "stops.txt",
          "stop_id,stop_name,stop_lat,stop_lon\nS1,a,40,-75.0\nS2,b,40,-75.5\n");
  build_stop_table(h.io, h.s, h.t, {});
  Bands bands{};
  // The bands are worked out from the stop table, so it must be built first.
  revise_bands_from_stops(h.io, h.s, h.t, bands);
  for (const LatBand& b : bands) {
    EXPECT_TRUE(std::isfinite(b.lat_min) && std::isfinite(b.lon_min)) << b.lat_min;
  }
  // All stops lie at latitude 40, so the eight bands share the range 39.98 to 40.02 instead of
  // having no height.
  EXPECT_FLOAT_EQ(bands[0].lat_min, 40.0f - 0.02f);
  EXPECT_FLOAT_EQ(bands[7].lat_max, 40.0f + 0.02f);
  EXPECT_TRUE(in_bands(bands, 40.0f, -75.0f));
  EXPECT_TRUE(in_bands(bands, 40.0f, -75.5f));
}

TEST(Transfers, CodedLikeTheStops) {
  Harness h;
  auto a = h.add_feed("a", 'A');
  auto b = h.add_feed("b", 'B');
  h.write(a, "stops.txt", "stop_id,stop_name,stop_lat,stop_lon\nS1,a,40,-75\nPLATFORM-NORTH,b,40,-75\n");
  h.write(b, "stops.txt", "stop_id,stop_name,stop_lat,stop_lon\nS1,c,40,-75\n");
  h.write(a, "transfers.txt",
          "from_stop_id,to_stop_id,transfer_type,min_transfer_time\nPLATFORM-NORTH,S1,2,120\nS1,S9,0,\n");
  h.write(b, "transfers.txt", "from_stop_id,to_stop_id,transfer_type\nS1,S1,1\n");
  // The transfers are read before the stops, so PLATFORM-NORTH gets its short code here and
  // build_stop_table must arrive at the same one. Only when both are loaded can
  // resolve_transfer_stops turn the codes into places in the stop table.
  read_transfers(h.io, h.s, h.t);
  build_stop_table(h.io, h.s, h.t, {});
  resolve_transfer_stops(h.io, h.t);
  ASSERT_EQ(h.t.NX(), 3);
  // Places are 1-based: PLATFORM-NORTH is the second stop of feed a, and S1 the first.
  EXPECT_EQ(h.t.XFER[0].from_stop, 2);
  EXPECT_EQ(h.t.XFER[0].to_stop, 1);
  EXPECT_FLOAT_EQ(h.t.XFER[0].min_time, 120.0f);
  EXPECT_EQ(h.t.XFER[1].to_stop, 0);  // not in the stop table: kept with 0
  // S1 of feed b is the third stop, not the first, because the suffix is part of the code.
  EXPECT_EQ(h.t.XFER[2].from_stop, 3);
  EXPECT_EQ(h.t.XFER[2].transfer_type, 1);
  EXPECT_TRUE(h.reported(" Coded Transfer Records"));

  Harness m;
  // transfer_type is required, whereas feed b above was read without a min_transfer_time column.
  m.write(m.add_feed("a", 'A'), "transfers.txt", "from_stop_id,to_stop_id\nS1,S2\n");
  EXPECT_NE(run_error([&] { read_transfers(m.io, m.s, m.t); }), "");
}

}  // namespace
}  // namespace gtfs_test
