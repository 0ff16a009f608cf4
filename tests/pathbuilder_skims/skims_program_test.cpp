// Whole SKEDNET runs on hand-made feeds: the skim records hold the values
// worked out by hand from the schedule and the walk rules, the listings
// name the stops and trips the records number, and the run ends complete.
//
// Every place lies on one meridian (or 1/256 degree beside it), at whole
// multiples of 1/512 degree. The distance rule (Earth radius 3963 miles,
// pi taken as 3.14159) gives 2 x 3.14159 x 3963 / 360 = 69.16734 miles a
// degree of latitude, so 1/512 degree = 0.1350925 mile; at the default walk
// speed of 3 mph (walk factor 1, no walk constant) a walk link takes
// 0.1350925 x 60 / 3 = 2.70185 minutes. The period starts at 07:30 (450),
// with one time sample, so every search starts at minute 450, and the first
// wait is counted from the end of the access walk to the departure.
#include <gtest/gtest.h>

#include <algorithm>

#include "skims_harness.h"

namespace skims_test {
namespace {

constexpr double kLon = -118.25;       // exact in single precision
constexpr float kWalkStep = 2.70185f;  // minutes of walk over 1/512 degree
constexpr float kTol = 0.001f;

const std::string kZ1 = "060370000001", kZ2 = "060370000002", kZ3 = "060370000003";

// One bus route north over three stops 1/32 degree (2.16 miles) apart, run
// by T1 at 07:40 and T2 at 08:00. Zone 1 is 1/512 degree south of the first
// stop, zone 2 1/512 degree north of the last, zone 3 1/256 degree east of
// the first stop: zones 1 and 3 are within walking distance of each other
// and of the first stop only.
void one_bus_feed(Project& p, double lon) {
  const std::string l = fmt9(lon);
  p.file("routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nR1,1,Main,3\r\n");
  p.file("trips.txt", "route_id,service_id,trip_id\r\nR1,WKDY,T1\r\nR1,WKDY,T2\r\n");
  p.file("calendar.txt", weekday_calendar());
  p.file("stops.txt", "stop_id,stop_name,stop_lat,stop_lon\r\nS1,First,34.0," + l + "\r\nS2,Second,34.03125," + l +
                          "\r\nS3,Third,34.0625," + l + "\r\n");
  p.file("stop_times.txt",
         "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n"
         "T1,07:40:00,07:40:00,S1,1\r\nT1,07:45:00,07:45:00,S2,2\r\nT1,07:52:00,07:52:00,S3,3\r\n"
         "T2,08:00:00,08:00:00,S1,1\r\nT2,08:05:00,08:05:00,S2,2\r\nT2,08:12:00,08:12:00,S3,3\r\n");
  p.zones({zone_line(kZ1, 34.0 - kStep, lon), zone_line(kZ2, 34.0625 + kStep, lon),
           zone_line(kZ3, 34.0, lon + 2 * kStep)});
}

// The stop or trip number a listing gives to a GTFS id (orig id in columns
// 23-47, number in columns 1-10); 0 when absent.
long listed_number(const std::vector<std::string>& lines, const std::string& id) {
  for (std::size_t k = 1; k < lines.size(); ++k)
    if (lines[k].size() >= 47 && rtrim(lines[k].substr(22, 25)) == id) return field_int(lines[k], 1, 10);
  return 0;
}

// The message of the log's last line, read from column 23.
std::string last_message(Project& p) {
  auto log = p.log_lines();
  while (!log.empty() && rtrim(log.back()).empty()) log.pop_back();
  if (log.empty()) return "";
  return rtrim(log.back().size() > 22 ? log.back().substr(22) : "");
}

TEST(SkimRecords, OneBusTripGivesTheScheduleValuesAndWalkOnlyPairsGiveNone) {
  Project p;
  one_bus_feed(p, kLon);
  ASSERT_EQ(p.run(p.control("")), 0);
  EXPECT_EQ(last_message(p), "Skednet Successful");

  const auto stops = read_lines(p.skim("SKIMstops.txt"));
  const auto trips = read_lines(p.skim("SKIMtrips.txt"));
  const long s1 = listed_number(stops, "S1"), s3 = listed_number(stops, "S3");
  const long t1 = listed_number(trips, "T1");
  ASSERT_GT(s1, 3);  // stops 1..3 are the zone centroids
  ASSERT_GT(s3, 3);
  ASSERT_GT(t1, 0);

  // Zone pairs: 1->2 and 3->2 ride the bus. 1<->3 are walk-only (no path
  // can hold two connectors in a row, so they are not even reached) and
  // 2->1, 2->3 have no service: no record for any of them.
  EXPECT_EQ(read_bytes(p.skim("WLKskim.bin")).size(), 2u * 116u);
  const auto recs = read_skim(p.skim("WLKskim.bin"));
  ASSERT_EQ(recs.size(), 2u);

  // Zone 1 -> zone 2 on T1 (T2 costs 20 minutes more wait and loses):
  //   access  = 2.70185 (1/512 degree to S1)
  //   wait 1  = 460 (07:40) - (450 + 2.70185) = 7.29815
  //   bus     = 472 (07:52) - 460 = 12
  //   egress  = 2.70185 (1/512 degree from S3)
  struct Expect {
    std::string itaz;
    float acc, wt1;
  };
  // Zone 3 -> zone 2: the access walk is 1/256 degree of longitude at 34
  // degrees north: 0.2239935 mile, 4.47987 minutes; wait 1 = 460 - 454.47987.
  const Expect want[] = {{kZ1, kWalkStep, 7.29815f}, {kZ3, 4.47987f, 5.52013f}};
  for (std::size_t k = 0; k < 2; ++k) {
    const SkimRec& r = recs[k];
    SCOPED_TRACE(want[k].itaz);
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(r.itaz, want[k].itaz);
    EXPECT_EQ(r.jtaz, kZ2);
    EXPECT_NEAR(r.acc, want[k].acc, kTol);
    EXPECT_NEAR(r.xfw, 0.0f, kTol);
    EXPECT_NEAR(r.egr, kWalkStep, kTol);
    EXPECT_NEAR(r.wt1, want[k].wt1, kTol);
    EXPECT_NEAR(r.wtx, 0.0f, kTol);
    EXPECT_NEAR(r.fg, 0.0f, kTol);
    EXPECT_NEAR(r.bus, 12.0f, kTol);
    EXPECT_EQ(r.nboard, 1.0f);
    EXPECT_EQ(r.istop[0], s1);
    EXPECT_EQ(r.jstop[0], s3);
    EXPECT_EQ(r.legmode[0], 3);
    EXPECT_EQ(r.trip[0], t1);
    for (int leg = 1; leg < 4; ++leg) {
      EXPECT_EQ(r.istop[leg], 0);
      EXPECT_EQ(r.jstop[leg], 0);
      EXPECT_EQ(r.legmode[leg], -1);
      EXPECT_EQ(r.trip[leg], 0);
    }
    EXPECT_EQ(r.project, 0);
  }

  // The pointer file names the one binary skim of the run.
  const auto csv = read_lines(p.skim("skim.csv"));
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_EQ(csv[0], " Skims contained in binary files organized by access mode");
}

// Seven time samples over 60 minutes start 10 minutes apart:
// T0 = 450 - 10 x (sample - 1). Each pair takes one fixed sample from the
// centroid numbers o and j: x = 10 x ((o + j) mod 10) + ((o + j div 10) mod 10)
// and sample = INT(7 x x / 100 + 1).
//   zone 1 -> 2: x = 31, sample 3, T0 = 430, wait = 460 - 432.70185 = 27.29815
//   zone 3 -> 2: x = 53, sample 4, T0 = 420, wait = 460 - 424.47987 = 35.52013
TEST(SkimRecords, EachPairTakesItsOwnTimeSample) {
  Project p;
  one_bus_feed(p, kLon);
  ASSERT_EQ(p.run(p.control("nTimeSamples=7\r\nSampleTimeRange=60\r\n")), 0);
  EXPECT_EQ(last_message(p), "Skednet Successful");
  const auto recs = read_skim(p.skim("WLKskim.bin"));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].itaz, kZ1);
  EXPECT_NEAR(recs[0].wt1, 27.29815f, kTol);
  EXPECT_EQ(recs[1].itaz, kZ3);
  EXPECT_NEAR(recs[1].wt1, 35.52013f, kTol);
  for (const SkimRec& r : recs) {
    EXPECT_NEAR(r.bus, 12.0f, kTol);
    EXPECT_EQ(r.nboard, 1.0f);
  }
}

// The menu's parts are arrival-based: with ArrivalHR=8 the search runs from
// the destination zone on the mirrored axis 2880 - t, starting at
// 2880 - 480 = 2400. From zone 2: walk to S3 (2402.70185), T1 mirrored
// leaves S3 at 2880 - 472 = 2408 (T2 at 2388 is too early: it arrives after
// 08:00), reaches S1 at 2880 - 460 = 2420, walk to zone 1.
// Traced back in travel order: walk 457.29815-460, ride 460-472, and the
// final walk moved up to start when the ride ends: 472-474.70185. The wait
// of the (only) ride is the first wait: 2408 - 2402.70185 = 5.29815, the
// slack before the target arrival. The record names the trip's origin
// first: ITAZ zone 1, JTAZ zone 2; ride 1 boards at S1 and leaves at S3.
TEST(SkimRecords, AnArrivalBasedPartTurnsThePathBackToTravelOrder) {
  Project p;
  one_bus_feed(p, kLon);
  ASSERT_EQ(p.run(p.control("ArrivalHR=8\r\nArrivalMIN=00\r\n")), 0);
  EXPECT_EQ(last_message(p), "Skednet Successful");
  const auto stops = read_lines(p.skim("SKIMstops.txt"));
  const auto trips = read_lines(p.skim("SKIMtrips.txt"));
  const auto recs = read_skim(p.skim("WLKskim.bin"));
  ASSERT_EQ(recs.size(), 2u);
  const std::string from[2] = {kZ1, kZ3};
  const float acc[2] = {kWalkStep, 4.47987f};
  for (std::size_t k = 0; k < 2; ++k) {
    const SkimRec& r = recs[k];
    SCOPED_TRACE(from[k]);
    EXPECT_EQ(r.itaz, from[k]);
    EXPECT_EQ(r.jtaz, kZ2);
    EXPECT_NEAR(r.acc, acc[k], kTol);
    EXPECT_NEAR(r.egr, kWalkStep, kTol);
    EXPECT_NEAR(r.wt1, 5.29815f, kTol);
    EXPECT_NEAR(r.wtx, 0.0f, kTol);
    EXPECT_NEAR(r.bus, 12.0f, kTol);
    EXPECT_EQ(r.nboard, 1.0f);
    EXPECT_EQ(r.istop[0], listed_number(stops, "S1"));
    EXPECT_EQ(r.jstop[0], listed_number(stops, "S3"));
    EXPECT_EQ(r.trip[0], listed_number(trips, "T1"));
    EXPECT_EQ(r.legmode[0], 3);
    EXPECT_EQ(r.trip[1], 0);
  }
}

// Only zone 1 can walk to a stop (zones 2 and 3 lie 2 miles off the route):
// no search is run, no record is written, and the part still completes.
TEST(SkimRecords, APartWithOneWalkAccessZoneCompletesWithoutRecords) {
  Project p;
  one_bus_feed(p, kLon);
  p.zones({zone_line(kZ1, 34.0 - kStep, kLon), zone_line(kZ2, 34.09375, kLon), zone_line(kZ3, 34.0, kLon + 0.0625)});
  ASSERT_EQ(p.run(p.control("")), 0);
  EXPECT_EQ(last_message(p), "Skednet Successful");
  // The planner sees why the skims are empty before the completion line.
  const auto log = p.log_lines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.size() > 22 && l.compare(22, 10, "***WARNING") == 0;
  }));
  ASSERT_TRUE(fs::exists(p.skim("WLKskim.bin")));
  EXPECT_EQ(fs::file_size(p.skim("WLKskim.bin")), 0u);
}

// Two routes meeting at a short walk: bus A from P1 to P2 (07:40-07:50),
// rail B from P3 (1/512 degree north of P2) to P4 (08:00-08:10).
void transfer_feed(Project& p) {
  const std::string l = fmt9(kLon);
  p.file("routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nRA,A,Crosstown,3\r\nRB,B,Rail,2\r\n");
  p.file("trips.txt", "route_id,service_id,trip_id\r\nRA,WKDY,A1\r\nRB,WKDY,B1\r\n");
  p.file("calendar.txt", weekday_calendar());
  p.file("stops.txt", "stop_id,stop_name,stop_lat,stop_lon\r\nP1,Alpha,34.0," + l + "\r\nP2,Bravo,34.03125," + l +
                          "\r\nP3,Charlie," + fmt9(34.03125 + kStep) + "," + l + "\r\nP4,Delta,34.0625," + l + "\r\n");
  p.file("stop_times.txt",
         "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n"
         "A1,07:40:00,07:40:00,P1,1\r\nA1,07:50:00,07:50:00,P2,2\r\n"
         "B1,08:00:00,08:00:00,P3,1\r\nB1,08:10:00,08:10:00,P4,2\r\n");
  p.zones({zone_line(kZ1, 34.0 - kStep, kLon), zone_line(kZ2, 34.0625 + kStep, kLon)});
}

TEST(SkimRecords, ATransferPathNeedsASecondBoarding) {
  {
    // One boarding allowed: three search iterations, no second ride, and
    // the pair has no record.
    Project p;
    transfer_feed(p);
    ASSERT_EQ(p.run(p.control("MaxBoard=1\r\n")), 0);
    EXPECT_EQ(last_message(p), "Skednet Successful");
    ASSERT_TRUE(fs::exists(p.skim("WLKskim.bin")));
    EXPECT_EQ(fs::file_size(p.skim("WLKskim.bin")), 0u);
  }
  Project p;
  transfer_feed(p);
  ASSERT_EQ(p.run(p.control("MaxBoard=2\r\n")), 0);
  EXPECT_EQ(last_message(p), "Skednet Successful");
  const auto stops = read_lines(p.skim("SKIMstops.txt"));
  const auto trips = read_lines(p.skim("SKIMtrips.txt"));
  const auto recs = read_skim(p.skim("WLKskim.bin"));
  ASSERT_EQ(recs.size(), 1u);
  const SkimRec& r = recs[0];
  // access 2.70185; wait 1 = 460 - 452.70185 = 7.29815; bus 470 - 460 = 10;
  // transfer walk P2 -> P3 = 2.70185 (stop to stop: no walk factor);
  // transfer wait = 480 - (470 + 2.70185) = 7.29815; rail 490 - 480 = 10;
  // egress 2.70185.
  EXPECT_EQ(r.itaz, kZ1);
  EXPECT_EQ(r.jtaz, kZ2);
  EXPECT_NEAR(r.acc, kWalkStep, kTol);
  EXPECT_NEAR(r.xfw, kWalkStep, kTol);
  EXPECT_NEAR(r.egr, kWalkStep, kTol);
  EXPECT_NEAR(r.wt1, 7.29815f, kTol);
  EXPECT_NEAR(r.wtx, 7.29815f, kTol);
  EXPECT_NEAR(r.bus, 10.0f, kTol);
  EXPECT_NEAR(r.fg, 10.0f, kTol);
  EXPECT_EQ(r.nboard, 2.0f);
  // Ride 2 boards where the transfer walk ends, not where ride 1 alighted.
  const long want_i[4] = {listed_number(stops, "P1"), listed_number(stops, "P3"), 0, 0};
  const long want_j[4] = {listed_number(stops, "P2"), listed_number(stops, "P4"), 0, 0};
  const long want_t[4] = {listed_number(trips, "A1"), listed_number(trips, "B1"), 0, 0};
  const int want_m[4] = {3, 2, -1, -1};
  for (int leg = 0; leg < 4; ++leg) {
    EXPECT_EQ(r.istop[leg], want_i[leg]) << leg;
    EXPECT_EQ(r.jstop[leg], want_j[leg]) << leg;
    EXPECT_EQ(r.trip[leg], want_t[leg]) << leg;
    EXPECT_EQ(r.legmode[leg], want_m[leg]) << leg;
  }
  EXPECT_GT(want_i[1], 0);
}

std::string csv_header() {
  std::string h =
      "AccessType,TAZ_i,TAZ_j,access_time,xfer_walk,egress_walk,wait_1,wait_xfer,ivtt,ivttTRAM,ivttMETRO,ivttRAIL,"
      "ivttBUS,ivttFERRY,ivttCABLECAR,ivttGONDOLA,ivttFUNICULAR,ivttOTHER,n_board,early_time,modes";
  for (int k = 1; k <= 5; ++k)
    for (const char* n : {"RouteType", "RouteID", "TripID", "IStopID", "JStopID", "PeriodTrips", "DailyTrips"})
      h += "," + std::string(n) + std::to_string(k);
  h += ",FirstStation,LastStation,OrgLat,OrgLon";
  for (int k = 1; k <= 8; ++k) h += ",Stop" + std::to_string(k) + "Lat,Stop" + std::to_string(k) + "Lon";
  return h + ",DestLat,DestLon,ODDist,PathDist,CircFactor,DollarSign,Fare";
}

TEST(SkimRecords, CsvSkimLinesAreCompactedUnderTheirHeader) {
  Project p;
  one_bus_feed(p, kLon);
  ASSERT_EQ(p.run(p.control("CSVSkim=TRUE\r\n")), 0);
  EXPECT_EQ(last_message(p), "Skednet Successful");
  EXPECT_FALSE(fs::exists(p.skim("WLKskim.bin")));
  const auto csv = read_lines(p.skim("skim.csv"));
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[0], csv_header());
  const auto names = csv_fields(csv[0]);
  ASSERT_EQ(names.size(), 83u);

  // Zone 1 -> zone 2 as in the binary case. The first 27 characters stay
  // as formatted (" 1" keeps its blank); after them every blank that
  // follows a comma is gone and every zero reads "0.".
  EXPECT_EQ(csv[1].rfind(" 1," + kZ1 + "," + kZ2 + ",", 0), 0u) << csv[1];
  EXPECT_EQ(csv[2].rfind(" 1," + kZ3 + "," + kZ2 + ",", 0), 0u) << csv[2];
  const auto f = csv_fields(csv[1]);
  ASSERT_EQ(f.size(), names.size()) << csv[1];
  std::vector<std::string> want = {
      " 1", kZ1, kZ2, "2.70", "0.", "2.70", "7.30", "0.", "12.00",
      "0.", "0.", "0.", "12.00", "0.", "0.", "0.", "0.", "0.",  // by route type 0..7, other
      "1", "0.", "MB",
      // Leg 1: bus, route and trip ids, the two stop codes (10 characters),
      // then the trips of the pair S1-S3 in the two hours from 07:30 counted
      // by arrival (T1 at 07:52 and T2 at 08:12: 2) and the day count, 0
      // unless the whole day is processed.
      "03", "R1", "T1", "S1", "S3", "2", "0"};
  for (int leg = 2; leg <= 5; ++leg)
    for (const char* x : {"-1", "", "", "", "", "", ""}) want.push_back(x);
  want.push_back("\"First               \"");  // first 20 characters of the stop names
  want.push_back("\"Third               \"");
  // Origin zone, stops 1-2 (boarding S1, alighting S3), six absent stops,
  // destination zone.
  for (const char* x : {"33.998047", "-118.250000", "34.000000", "-118.250000", "34.062500", "-118.250000"})
    want.push_back(x);
  for (int k = 0; k < 12; ++k) want.push_back("0.");
  want.push_back("34.064453");
  want.push_back("-118.250000");
  // ODDist = (1/16 + 2/512) degree x 69.16734 = 4.59314 miles; the path
  // runs along the same meridian, so PathDist is the same and CircFactor 1.
  for (const char* x : {"4.59", "4.59", "1.00", "$", "0."}) want.push_back(x);
  ASSERT_EQ(want.size(), names.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    // Codes and ids keep their own trailing blanks; quoted names are exact.
    const std::string got = f[k].size() > 0 && f[k][0] == '"' ? f[k] : rtrim(f[k]);
    // The tracing leaves the egress walk's end (the destination zone) in the
    // boarding-stop slot of the ride after the last one; whether the absent
    // second ride then shows that stop is left open.
    if (names[k] == "IStopID2") continue;
    if (names[k] == "Stop3Lat" || names[k] == "Stop3Lon") {
      EXPECT_TRUE(got == "0." || got == want[k + 12]) << names[k] << ": " << got;
      continue;
    }
    EXPECT_EQ(got, want[k]) << names[k];
  }
}

// A zero is shortened only when the whole number is zero: a longitude of
// -120 degrees stays -120.000000 and is not cut to "-12      0.".
TEST(SkimRecords, CompactingKeepsWholeDegreeCoordinates) {
  Project p;
  one_bus_feed(p, -120.0);
  ASSERT_EQ(p.run(p.control("CSVSkim=TRUE\r\n")), 0);
  const auto csv = read_lines(p.skim("skim.csv"));
  ASSERT_EQ(csv.size(), 3u);
  const auto names = csv_fields(csv[0]);
  const auto f = csv_fields(csv[1]);
  ASSERT_EQ(f.size(), names.size()) << csv[1];
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k] == "OrgLon" || names[k] == "Stop1Lon" || names[k] == "Stop2Lon" || names[k] == "DestLon") {
      EXPECT_EQ(f[k], "-120.000000") << names[k];
    }
  }
}

// The stop and trip listings of the run are the key to the numbers in the
// skims: the skim merge cuts them by column.
TEST(SkimListings, TheRunListsTheStopsAndTripsTheSkimsNumber) {
  Project p;
  one_bus_feed(p, kLon);
  // The listings are written before the search; they are checked even when
  // the part fails later.
  EXPECT_EQ(p.run(p.control("")), 0);
  int crlf = 0;
  const auto stops = read_lines(p.skim("SKIMstops.txt"), &crlf);
  ASSERT_EQ(stops.size(), 1u + 3u + 3u);  // header, three zones, three stops
  EXPECT_EQ(crlf, 7);
  EXPECT_EQ(stops[0],
            "stop_no,stop_id,orig_stop_id,stop_name,stop_desc,stop_pnrtype,stop_used,stop_usedFG,stop_lat,stop_lon");
  for (std::size_t k = 1; k < stops.size(); ++k) {
    ASSERT_EQ(stops[k].size(), 164u) << k;
    EXPECT_EQ(field_int(stops[k], 1, 10), static_cast<long>(k));
    for (std::size_t col : {11, 22, 48, 89, 130, 133, 136, 139, 152}) EXPECT_EQ(stops[k][col - 1], ',') << k << ":" << col;
  }
  // The zone centroids come first, named "Zone - " + key; the skim records
  // take their zone keys from these names.
  const std::string keys[3] = {kZ1, kZ2, kZ3};
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(rtrim(stops[k + 1].substr(48, 40)), "Zone - " + keys[k]);
  const long s1 = listed_number(stops, "S1");
  ASSERT_GT(s1, 3);
  const std::string& l = stops[static_cast<std::size_t>(s1)];
  EXPECT_EQ(l.substr(11, 10), "S1        ");
  EXPECT_EQ(l.substr(48, 40), "First" + std::string(35, ' '));
  EXPECT_EQ(l.substr(139, 25), "   34.000000, -118.250000");

  const auto trips = read_lines(p.skim("SKIMtrips.txt"), &crlf);
  ASSERT_EQ(trips.size(), 3u);
  EXPECT_EQ(crlf, 3);
  const long t1 = listed_number(trips, "T1");
  ASSERT_GT(t1, 0);
  const std::string& t = trips[static_cast<std::size_t>(t1)];
  ASSERT_EQ(t.size(), 256u);
  EXPECT_EQ(field_int(t, 48, 10), 1);  // route 1, right after orig_trip_id
  EXPECT_EQ(t.substr(69, 25), "R1" + std::string(23, ' '));
  EXPECT_EQ(t.substr(217, 3), ", 3");
  // T1 leaves S1 at 460 and reaches S3 at 472 over 2 x 1/32 degree:
  // 2 x 2.161479 = 4.322959 miles.
  EXPECT_EQ(t.substr(223, 33), ",  460.0000,  472.0000,    4.3230");

  // The record of zone 1 -> zone 2 points at these lines.
  const auto recs = read_skim(p.skim("WLKskim.bin"));
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs[0].istop[0], s1);
  EXPECT_EQ(recs[0].trip[0], t1);
}

}  // namespace
}  // namespace skims_test
