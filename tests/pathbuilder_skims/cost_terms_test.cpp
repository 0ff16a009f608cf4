// One row per term of the ride cost, each a whole SKEDNET run on a small
// feed: the traced path of zone 1 -> zone 2 (the path listing shows each
// link's accumulated weighted minutes, wait, extra wait and fare) and the
// walk skim record of the pair hold the values worked out by hand below.
//
// The feeds lie on one meridian at whole multiples of 1/512 degree (0.1350925
// mile, a walk of 2.70185 minutes at 3 mph, 0.324222 minutes by car at
// 25 mph). The period starts at 07:30 (450). Unless a row says otherwise,
// zone 1 walks 2.70185 to the first stop, arriving at 452.70185, the bus
// leaves at 460 (wait 7.29815) and arrives at 472 (12 minutes), and zone 2
// is a walk of 2.70185 from the last stop: every weight 1, the ride link
// costs 2.70185 + 7.29815 + 12 = 22.
#include <gtest/gtest.h>

#include <functional>

#include "skims_harness.h"

namespace skims_test {
namespace {

constexpr double kLon = -118.25;
constexpr float kWalk = 2.70185f;
constexpr float kTol = 0.001f;
const std::string kZ1 = "060370000001", kZ2 = "060370000002";

std::string l9() { return fmt9(kLon); }

// Route R1 (bus) north over S1, S2, S3 1/32 degree apart: T1 07:40, 07:45,
// 07:52 and T2 twenty minutes later. `trips_extra` adds a column to
// trips.txt (its header name, then the value for T1 and T2).
void bus_feed(Project& p, const std::string& column = "", const std::string& t1 = "", const std::string& t2 = "") {
  const std::string c = column.empty() ? "" : "," + column;
  p.file("routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nR1,1,Main,3\r\n");
  p.file("trips.txt", "route_id,service_id,trip_id" + c + "\r\nR1,WKDY,T1" + (c.empty() ? "" : "," + t1) +
                          "\r\nR1,WKDY,T2" + (c.empty() ? "" : "," + t2) + "\r\n");
  p.file("calendar.txt", weekday_calendar());
  p.file("stops.txt", "stop_id,stop_name,stop_lat,stop_lon\r\nS1,First,34.0," + l9() + "\r\nS2,Second,34.03125," +
                          l9() + "\r\nS3,Third,34.0625," + l9() + "\r\n");
  p.file("stop_times.txt",
         "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n"
         "T1,07:40:00,07:40:00,S1,1\r\nT1,07:45:00,07:45:00,S2,2\r\nT1,07:52:00,07:52:00,S3,3\r\n"
         "T2,08:00:00,08:00:00,S1,1\r\nT2,08:05:00,08:05:00,S2,2\r\nT2,08:12:00,08:12:00,S3,3\r\n");
  p.zones({zone_line(kZ1, 34.0 - kStep, kLon), zone_line(kZ2, 34.0625 + kStep, kLon)});
}

// The same stops run by one vehicle on two trips of block K1: T1 S1 07:40
// -> S2 07:45, then T2 S2 07:47 -> S3 07:52.
void block_feed(Project& p) {
  p.file("routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nR1,1,Main,3\r\n");
  p.file("trips.txt", "route_id,service_id,trip_id,block_id\r\nR1,WKDY,T1,K1\r\nR1,WKDY,T2,K1\r\n");
  p.file("calendar.txt", weekday_calendar());
  p.file("stops.txt", "stop_id,stop_name,stop_lat,stop_lon\r\nS1,First,34.0," + l9() + "\r\nS2,Second,34.03125," +
                          l9() + "\r\nS3,Third,34.0625," + l9() + "\r\n");
  p.file("stop_times.txt",
         "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n"
         "T1,07:40:00,07:40:00,S1,1\r\nT1,07:45:00,07:45:00,S2,2\r\n"
         "T2,07:47:00,07:47:00,S2,1\r\nT2,07:52:00,07:52:00,S3,2\r\n");
  p.zones({zone_line(kZ1, 34.0 - kStep, kLon), zone_line(kZ2, 34.0625 + kStep, kLon)});
}

// Bus A1 from P1 (07:40) to P2 (07:50); rail B1 from P3 (1/512 degree north
// of P2) at 08:00, on past P5 (3/512 degree north of P2, 0.405 mile) at
// 08:02, to P4 at 08:10. Zone 2 is 1/512 degree north of P4.
void transfer_feed(Project& p) {
  const double p2 = 34.03125;
  p.file("routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nRA,A,Crosstown,3\r\nRB,B,Rail,2\r\n");
  p.file("trips.txt", "route_id,service_id,trip_id\r\nRA,WKDY,A1\r\nRB,WKDY,B1\r\n");
  p.file("calendar.txt", weekday_calendar());
  p.file("stops.txt", "stop_id,stop_name,stop_lat,stop_lon\r\nP1,Alpha,34.0," + l9() + "\r\nP2,Bravo," + fmt9(p2) +
                          "," + l9() + "\r\nP3,Charlie," + fmt9(p2 + kStep) + "," + l9() + "\r\nP4,Delta,34.0625," +
                          l9() + "\r\nP5,Echo," + fmt9(p2 + 3 * kStep) + "," + l9() + "\r\n");
  p.file("stop_times.txt",
         "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n"
         "A1,07:40:00,07:40:00,P1,1\r\nA1,07:50:00,07:50:00,P2,2\r\n"
         "B1,08:00:00,08:00:00,P3,1\r\nB1,08:02:00,08:02:00,P5,2\r\nB1,08:10:00,08:10:00,P4,3\r\n");
  p.zones({zone_line(kZ1, 34.0 - kStep, kLon), zone_line(kZ2, 34.0625 + kStep, kLon)});
}

// Fare zones by stop id: the stop project penalty file.
std::string fare_zones(const std::vector<std::pair<std::string, int>>& zones) {
  std::string s =
      "GTFFileNumber,Stop_ID,Project_Flag,MinLongitude,MinLatitude,MaxLongitude,MaxLatitude,WalkXtraTime,"
      "KNRXtraTime,PNRXtraTime,InternalXferXtraTime,ExternalXferXtraTime,FareZone\r\n";
  for (const auto& [id, z] : zones) s += "0," + id + ",0,-180,-90,180,90,0,0,0,0,0," + std::to_string(z) + "\r\n";
  return s;
}

// A ride line of the path listing: accumulated weighted minutes, wait,
// extra wait and accumulated fare.
struct RideLine {
  bool found = false;
  float cost = 0, wait = 0, extra = 0, fare = 0;
};

float number_after(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key);
  return at == std::string::npos ? -999.0f : std::stof(line.substr(at + key.size()));
}

// The line of link number `pos` in the first listed path.
RideLine ride_line(const std::vector<std::string>& listing, int pos, const std::string& trip) {
  char head[8];
  std::snprintf(head, sizeof head, "%3d,", pos);
  for (const std::string& l : listing) {
    if (l.rfind(head + trip, 0) != 0) continue;
    // ... Wait=WWWWWW/XXXXXX (CCCCCCC wghtd min, ..., Fare=FFFFFF, ...
    const std::size_t w = l.find("Wait=");
    if (w == std::string::npos || l.size() < w + 21) return {};
    RideLine r;
    r.found = true;
    r.wait = std::stof(l.substr(w + 5, 6));
    r.extra = std::stof(l.substr(w + 12, 6));
    r.cost = std::stof(l.substr(w + 20, 7));
    r.fare = number_after(l, "Fare=");
    return r;
  }
  return {};
}

struct Row {
  const char* term;
  std::function<void(Project&)> feed;
  std::string control;                    // lines added to the control file
  std::string fares, penalties;           // fare structure and penalty files, when given
  int access;                             // 1 walk, 2 kiss-and-ride
  int ride_pos;                           // link number of the last ride in the listing
  std::string ride_trip;
  float cost, wait, extra, fare;          // of that ride link
  // Skim record: access, transfer walk, egress, first wait, transfer wait,
  // fixed-guideway and bus in-vehicle minutes, boardings.
  float acc, xfw, egr, wt1, wtx, fg, bus, nboard;
};

const Row kRows[] = {
    // Nothing set: the plain sum.
    {"no term", [](Project& p) { bus_feed(p); }, "", "", "", 1, 2, "T1", 22.0f, 7.29815f, 0, 0,
     kWalk, 0, kWalk, 7.29815f, 0, 0, 12, 1},
    // E = 10 x ln(1 - exp(0.5 x -0.01 x 720 / 7.29815)) = 10 x ln(1 - 0.610621)
    //   = -9.43208; 2.70185 - 9.43208 + 12 + 7.29815 = 12.56792.
    {"wait curve", [](Project& p) { bus_feed(p); }, "WaitCostExponent=-0.01\r\nWaitCostExpFactor=10\r\n", "", "",
     1, 2, "T1", 12.56792f, 7.29815f, 0, 0, kWalk, 0, kWalk, 7.29815f, 0, 0, 12, 1},
    // The bus (route type 3) weighted 1.5, in-vehicle cost 2:
    // 2.70185 + 12 x 1.5 x 2 + 7.29815 = 46.
    {"in-vehicle weight of the route type", [](Project& p) { bus_feed(p); }, "IVTTMode3=1.5\r\nIVTTCost=2\r\n", "",
     "", 1, 2, "T1", 46.0f, 7.29815f, 0, 0, kWalk, 0, kWalk, 7.29815f, 0, 0, 12, 1},
    // From 07:00 (420) the walk reaches S1 at 422.70185. S1 -> S3 has two
    // departures in the two hours: frequency wait W = 120 / 2 x 0.5 = 30;
    // the extra wait X = 460 - 422.70185 - 30 = 7.29815, weighted 0.5:
    // 2.70185 + 12 + (30 + 7.29815 x 0.5) = 48.35093.
    {"extra wait of a frequency wait", [](Project& p) { bus_feed(p); },
     "StartMIN=00\r\nWaitCalcType=FREQUENCY\r\nactual-avgwaitcostfactor=0.5\r\n", "", "", 1, 2, "T1", 48.35093f,
     30.0f, 7.29815f, 0, kWalk, 0, kWalk, 30.0f, 0, 0, 12, 1},
    // The trip's own wait from trips.txt: 2.70185 + 12 + 4.5 = 19.20185.
    {"user wait time", [](Project& p) { bus_feed(p, "userwaittime", "4.5", "6"); },
     "WaitCalcType=USER-WAIT-TIME\r\n", "", "", 1, 2, "T1", 19.20185f, 4.5f, 0, 0, kWalk, 0, kWalk, 4.5f, 0, 0, 12,
     1},
    // $15 an hour is 4 minutes a dollar. Boarding 1.50 plus the zone fare
    // from S1 (zone 1) to S3 (zone 2) 0.75: 2.25, 9 minutes: 22 + 9 = 31.
    {"boarding and zone fares", [](Project& p) { bus_feed(p); }, "",
     "VOT=15\r\nDEFAULTBOARDFARE=1.50\r\nZONEFARE=,1,2,0.75\r\n", fare_zones({{"S1", 1}, {"S2", 1}, {"S3", 2}}), 1, 2,
     "T1", 31.0f, 7.29815f, 0, 2.25f, kWalk, 0, kWalk, 7.29815f, 0, 0, 12, 1},
    // Bus then rail: 2.70185 + 7.29815 + 10 + 1.50 x 4 = 26 at P2; the walk
    // to P3 2.70185; the rail leg pays the transfer fare bus -> rail 0.50
    // instead of a boarding fare: 28.70185 + 7.29815 + 10 + 0.50 x 4 = 48.
    // The fare so far 1.50 + 0.50 = 2.
    {"transfer fare", transfer_feed, "", "VOT=15\r\nDEFAULTBOARDFARE=1.50\r\nXFERFAREABS=3,,2,,0.50\r\n", "", 1, 4,
     "B1", 48.0f, 7.29815f, 0, 2.0f, kWalk, kWalk, kWalk, 7.29815f, 7.29815f, 10, 10, 2},
    // The vehicle of T1 goes on as T2 from S2: one boarding, the boarding
    // fare once and the zone fare S1 (1) -> S3 (2): 1.50 + 0.75 = 2.25;
    // 2.70185 + 7.29815 + 2.25 x 4 + 12 = 31.
    {"fare on a block continuation", block_feed, "",
     "VOT=15\r\nDEFAULTBOARDFARE=1.50\r\nZONEFARE=,1,2,0.75\r\n", fare_zones({{"S1", 1}, {"S2", 1}, {"S3", 2}}), 1, 2,
     "T2", 31.0f, 7.29815f, 0, 2.25f, kWalk, 0, kWalk, 7.29815f, 0, 0, 12, 1},
    // Transfer waits weighted 2. With the default tolerance (0.1 mile) P2
    // links only to P3 (0.135 mile), the nearest stop of B1: transfer walk
    // 2.70185, transfer wait 480 - 472.70185 = 7.29815, rail 10:
    // 20 at P2 (no fares here) + 2.70185 + 7.29815 x 2 + 10 = 47.29815.
    {"transfer tolerance default", transfer_feed, "Wait2Cost=2\r\n", "", "", 1, 4, "B1", 47.29815f, 7.29815f, 0, 0,
     kWalk, kWalk, kWalk, 7.29815f, 7.29815f, 10, 10, 2},
    // With 0.3 mile P5 (0.405 <= 0.135 + 0.3) is linked too: walk 3 x
    // 2.70185 = 8.10555, wait 482 - 478.10555 = 3.89445, rail 8:
    // 20 + 8.10555 + 3.89445 x 2 + 8 = 43.89445, cheaper than by P3.
    {"transfer tolerance", transfer_feed, "Wait2Cost=2\r\nXferTolerance=0.3\r\n", "", "", 1, 4, "B1", 43.89445f,
     3.89445f, 0, 0, kWalk, 3 * kWalk, kWalk, 7.29815f, 3.89445f, 8, 10, 2},
    // Kiss-and-ride to S1: 0.1350925 mile at 25 mph = 0.324222 minutes;
    // wait 460 - 450.324222 = 9.675778; 0.324222 + 9.675778 + 12 = 22.
    {"kiss-and-ride access", [](Project& p) { bus_feed(p); }, "AccessTypeLow=2\r\nAccessTypeHigh=2\r\n", "", "", 2,
     2, "T1", 22.0f, 9.675778f, 0, 0, 0.324222f, 0, kWalk, 9.675778f, 0, 0, 12, 1},
};

TEST(CostTerms, EachTermMovesTheRideCostByItsHandWorkedValue) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.term);
    Project p;
    row.feed(p);
    std::string extra = "OutputPath=TRUE\r\nPrintICentroid=" + kZ1 + "\r\nPrintJCentroid=" + kZ2 + "\r\n" + row.control;
    if (!row.fares.empty()) {
      write_file(p.root / "fares.txt", row.fares);
      extra += "TARVO_Fare_Structure=" + p.root / "fares.txt" + "\r\n";
    }
    if (!row.penalties.empty()) {
      write_file(p.root / "penalties.csv", row.penalties);
      extra += "STOP_PROJECT_PENALTY=" + p.root / "penalties.csv" + "\r\n";
    }
    ASSERT_EQ(p.run(p.control(extra)), 0);
    const auto log = p.log_lines();
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(rtrim(log.back().substr(22)), "Skednet Successful");

    const RideLine r = ride_line(read_lines(p.skim("path.prn")), row.ride_pos, row.ride_trip);
    ASSERT_TRUE(r.found) << read_bytes(p.skim("path.prn"));
    // The listing prints two decimals.
    EXPECT_NEAR(r.cost, row.cost, 0.006f);
    EXPECT_NEAR(r.wait, row.wait, 0.006f);
    EXPECT_NEAR(r.extra, row.extra, 0.006f);
    EXPECT_NEAR(r.fare, row.fare, 0.006f);

    const auto recs = read_skim(p.skim(row.access == 1 ? "WLKskim.bin" : "KNRskim.bin"),
                                row.fares.empty() ? 116 : 120);
    ASSERT_EQ(recs.size(), 1u);
    const SkimRec& s = recs[0];
    EXPECT_EQ(s.mode, row.access);
    EXPECT_EQ(s.itaz, kZ1);
    EXPECT_EQ(s.jtaz, kZ2);
    EXPECT_NEAR(s.acc, row.acc, kTol);
    EXPECT_NEAR(s.xfw, row.xfw, kTol);
    EXPECT_NEAR(s.egr, row.egr, kTol);
    EXPECT_NEAR(s.wt1, row.wt1, kTol);
    EXPECT_NEAR(s.wtx, row.wtx, kTol);
    EXPECT_NEAR(s.fg, row.fg, kTol);
    EXPECT_NEAR(s.bus, row.bus, kTol);
    EXPECT_EQ(s.nboard, row.nboard);
    if (!row.fares.empty()) {
      // The fare of the path closes the 120-byte record (column 117).
      const std::string b = read_bytes(p.skim("WLKskim.bin"));
      EXPECT_NEAR(lef(b, 116), row.fare, kTol);
    }
  }
}

}  // namespace
}  // namespace skims_test
