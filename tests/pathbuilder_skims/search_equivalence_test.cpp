// The search as it runs against the plain search (every departure through
// every test of its record, every boarding ridden, one thread), on generated
// networks of varied shape: the skims, listings and report must be the same
// byte for byte, at one thread and at several.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/pathbuilder_skims/skims_harness.h"

namespace skims_test {
namespace {

constexpr double kMilesPerDegreeLat = 69.167;
constexpr double kBaseLat = 38.5, kBaseLon = -121.5;
const double kMilesPerDegreeLon = kMilesPerDegreeLat * std::cos(kBaseLat * 3.14159265358979 / 180.0);

std::string clock(double minutes) {
  const long s = std::lround(minutes * 60.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

std::string lat_lon(double east, double north) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f,%.6f", kBaseLat + north / kMilesPerDegreeLat, kBaseLon + east / kMilesPerDegreeLon);
  return buf;
}

// The shape of one generated network and the run's settings.
struct Shape {
  std::string name;
  int zones_per_side = 5;
  int lines = 3;             // bus lines each way, a mile apart
  double headway = 10.0;     // minutes; line k adds 5 x (k % 3)
  bool metro = true;         // a fast line across the middle (fixed guideway)
  bool blocks = false;       // trips paired on vehicle blocks
  bool frequency_line = false;  // one line given by frequencies.txt
  bool fares = false;
  std::string settings;      // control lines of the run
};

// Feed, zones and control file of one shape.
std::string generate(Project& p, const Shape& sh) {
  const double spacing = 0.4, side = sh.zones_per_side * spacing;
  std::vector<std::string> zones;
  for (int r = 0; r < sh.zones_per_side; ++r)
    for (int c = 0; c < sh.zones_per_side; ++c) {
      char key[16];
      std::snprintf(key, sizeof key, "Z%03d", r * sh.zones_per_side + c + 1);
      zones.push_back(zone_line(key, kBaseLat + (0.2 + r * spacing) / kMilesPerDegreeLat,
                                kBaseLon + (0.2 + c * spacing) / kMilesPerDegreeLon));
    }
  p.zones(zones);

  struct Line {
    std::string id;
    int type;
    double headway, mph;
    std::vector<std::pair<double, double>> stops;
  };
  std::vector<Line> lines;
  for (int k = 0; k < sh.lines; ++k) {
    Line ns{"NS" + std::to_string(k), 3, sh.headway + 5.0 * (k % 3), 12.0, {}};
    Line ew{"EW" + std::to_string(k), 3, sh.headway + 5.0 * ((k + 1) % 3), 11.0, {}};
    for (double m = 0.0; m <= side + 1e-9; m += 0.25) {
      ns.stops.emplace_back(0.3 + k * 1.0, m);
      ew.stops.emplace_back(m, 0.32 + k * 1.0);
    }
    lines.push_back(ns);
    lines.push_back(ew);
  }
  if (sh.metro) {
    Line m{"M1", 1, 8.0, 30.0, {}};
    for (double x = 0.1; x <= side; x += 0.7) m.stops.emplace_back(x, side / 2 + 0.05);
    lines.push_back(m);
  }

  std::string routes = "route_id,route_short_name,route_long_name,route_type\r\n";
  std::string trips = "route_id,service_id,trip_id,block_id\r\n";
  std::string stops = "stop_id,stop_name,stop_lat,stop_lon\r\n";
  std::string times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence,pickup_type,drop_off_type\r\n";
  std::string freqs = "trip_id,start_time,end_time,headway_secs\r\n";
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    routes += l.id + "," + l.id + "," + l.id + " Line," + std::to_string(l.type) + "\r\n";
    for (std::size_t s = 0; s < l.stops.size(); ++s)
      stops += l.id + "_" + std::to_string(s) + "," + l.id + " stop " + std::to_string(s) + "," +
               lat_lon(l.stops[s].first, l.stops[s].second) + "\r\n";
    const double hop = 60.0 *
                       std::hypot(l.stops[1].first - l.stops[0].first, l.stops[1].second - l.stops[0].second) / l.mph;
    const std::size_t n = l.stops.size();
    if (sh.frequency_line && li == 1) {
      // A template trip repeated every 12 minutes through the morning.
      trips += l.id + ",WKDY," + l.id + "_F,\r\n";
      for (std::size_t k = 0; k < n; ++k)
        times += l.id + "_F," + clock(360.0 + hop * k) + "," + clock(360.0 + hop * k) + "," + l.id + "_" +
                 std::to_string(k) + "," + std::to_string(k + 1) + ",0,0\r\n";
      freqs += l.id + "_F,06:00:00,10:00:00,720\r\n";
      continue;
    }
    int count = 0;
    // Vehicles of a direction run its trips in turn, each back to the start
    // in time for its next one.
    const int vehicles = static_cast<int>(std::ceil(1.6 * static_cast<double>(n) * hop / l.headway)) + 1;
    for (int dir = 0; dir < 2; ++dir)
      for (double start = 360.0 + dir * l.headway / 3; start <= 600.0; start += l.headway, ++count) {
        // Patterns: every third trip turns short, every fourth runs express
        // (every other stop, faster); trips in the peak run slower, and one
        // trip an hour leaves a minute late and runs faster (it overtakes).
        const bool short_turn = count % 3 == 1, express = count % 4 == 3 && l.type == 3;
        const bool peak = start >= 440.0 && start < 500.0;
        const bool late = count % 6 == 5;
        double speed = express ? 1.3 : 1.0;
        if (peak) speed *= 0.8;
        if (late) speed *= 1.15;
        const std::string trip = l.id + "_" + std::to_string(count);
        const int in_dir = static_cast<int>(std::lround((start - 360.0 - dir * l.headway / 3) / l.headway));
        const std::string block =
            sh.blocks ? l.id + "_" + std::to_string(dir) + "_B" + std::to_string(in_dir % vehicles) : "";
        trips += l.id + ",WKDY," + trip + "," + block + "\r\n";
        const std::size_t last = short_turn ? n - n / 3 : n;
        auto write_times = [&](const std::string& id, double t, double faster) {
          int seq = 0;
          for (std::size_t k = 0; k < last; ++k) {
            if (express && k % 2 == 1 && k + 1 < last) {
              t += hop / speed / faster;
              continue;
            }
            const std::size_t s = dir == 0 ? k : n - 1 - k;
            // A stop with no drop-off now and then, and a longer dwell.
            const int drop = (k == 2 && count % 5 == 0) ? 1 : 0;
            const double dwell = (k == n / 2) ? 0.5 : 0.0;
            times += id + "," + clock(t) + "," + clock(t + dwell) + "," + l.id + "_" + std::to_string(s) + "," +
                     std::to_string(++seq) + ",0," + std::to_string(drop) + "\r\n";
            t += dwell + hop / speed / faster;
          }
        };
        write_times(trip, start + (late ? 1.0 : 0.0), 1.0);
        // Now and then a second vehicle a minute behind on the same pattern,
        // within the tolerances of the runs that have them; every other one
        // runs faster and overtakes the first.
        if (count % 4 == 2) {
          trips += l.id + ",WKDY," + trip + "S,\r\n";
          write_times(trip + "S", start + 1.0, count % 8 == 6 ? 1.5 : 1.0);
        }
      }
  }
  p.file("routes.txt", routes);
  p.file("trips.txt", trips);
  p.file("stops.txt", stops);
  p.file("stop_times.txt", times);
  p.file("calendar.txt", weekday_calendar());
  if (sh.frequency_line) p.file("frequencies.txt", freqs);
  std::string extra;
  if (sh.fares) {
    write_file(p.root / "fares.ctl",
               "VOT=15\r\nDEFAULTBOARDFARE=1.00\r\nTYPEBOARDFARE=1,,2.50\r\nXFERFAREINC=,,,,-0.25\r\n");
    extra += "TARVO_Fare_Structure=" + (p.root / "fares.ctl") + "\r\n";
  }
  const std::string path = p.root / "Scratch/Skednet01.ctl";
  write_file(path,
             "SystemName=Equal\r\nRunName=Equal\r\nPathName=PK_TR_EXST\r\nGTFRootSuffix=A\r\nGTFRoot=" + p.feed +
                 "\r\nGTFCalendarDay=20190305\r\nTAZRoot=" + (p.root / "OutputData/TZ_") +
                 "\r\nOutputRoot=" + p.prefix +
                 "\r\nStartHR=07\r\nStartMIN=30\r\nHWStartHR=7\r\nHWStartMIN=00\r\nMaxTripMIN=150\r\n"
                 "BandBufferDistance=1.2\r\nWalkCost=1.50\r\nWalkConstant=0.8\r\nBoardCost=5.0\r\n"
                 "WaitCost=1.00\r\nWait2Cost=1.50\r\nIVTTCost=1.0\r\nWalkLimit=1.0\r\nXferLimit=0.25\r\n"
                 "WalkSpeed=3.00\r\npathtype=cost\r\nchoicetimefactor=1.\r\nchoicecostfactor=3.\r\n"
                 "actual-avgwaitcostfactor=0.33\r\nKNRSpeed=25.0\r\nKNRLimit=3.0\r\nKNRConstant=1.0\r\n"
                 "KNRCost=1.5\r\nPNRSpeed=25.0\r\nPNRConstant=1.0\r\nPNRCost=1.5\r\nStartTimeMargin=10.0\r\n"
                 "WalkTolerance=0.2\r\nXferTolerance=0.1\r\nKNRTolerance=0.0\r\nPNRTolerance=0.0\r\n"
                 "OutputPath=TRUE\r\nPrintICentroid=Z001\r\nPrintJCentroid=Z025\r\nPrintICentroid=Z013\r\n"
                 "PrintJCentroid=Z003\r\nTestIcent=Z007\r\nTestJcent=Z019\r\n" +
                 extra + sh.settings);
  return path;
}

// Every file the run wrote, by name; the report without its clock lines.
std::map<std::string, std::string> outputs(const Project& p) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(p.root / "Skims")) {
    std::string text = read_bytes(e.path().string());
    if (e.path().filename().string().find("report.prn") != std::string::npos) {
      std::string kept;
      std::size_t at = 0;
      while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        if (line.find("Run on:") == std::string::npos && line.find("*** time at") == std::string::npos &&
            line.find("time:") == std::string::npos)
          kept += line;
        at = end;
      }
      text = kept;
    }
    out[e.path().filename().string()] = text;
  }
  return out;
}

std::map<std::string, std::string> run_with(Project& p, const std::string& control, const char* threads, bool plain) {
  fs::remove_all(p.root / "Skims");
  fs::create_directories(p.root / "Skims");
  ::setenv("TARVO_THREADS", threads, 1);
  if (plain)
    ::setenv("TARVO_PLAIN_SEARCH", "1", 1);
  else
    ::unsetenv("TARVO_PLAIN_SEARCH");
  const int rc = p.run(control);
  ::unsetenv("TARVO_THREADS");
  ::unsetenv("TARVO_PLAIN_SEARCH");
  EXPECT_EQ(rc, 0) << "threads " << threads << (plain ? ", plain" : "");
  return outputs(p);
}

void expect_same(const std::map<std::string, std::string>& want, const std::map<std::string, std::string>& got,
                 const std::string& what) {
  ASSERT_EQ(want.size(), got.size()) << what;
  for (const auto& [name, text] : want) {
    const auto it = got.find(name);
    ASSERT_NE(it, got.end()) << what << ": " << name;
    EXPECT_TRUE(it->second == text) << what << ": " << name << " differs (" << text.size() << " against "
                                    << it->second.size() << " bytes)";
  }
}

TEST(SearchEquivalence, TheSearchWritesWhatThePlainSearchWritesAtAnyThreadCount) {
  const std::vector<Shape> shapes = {
      {"departure-based, access and egress types, fixed guideway kept apart", 5, 3, 10.0, true, false, false, false,
       "AccessTypeLow=1\r\nAccessTypeHigh=5\r\nFGBus_Cost_Adjustment=-5.0\r\nWaitCalcType=StartTime\r\n"
       "stoptm_tolerance=0\r\nstop_tolerance=0\r\nnTimeSamples=2\r\nSampleTimeRange=20\r\nCSVSkim=TRUE\r\n"},
      {"arrival-based, samples, vehicle blocks, fares", 5, 3, 12.0, true, true, false, true,
       "AccessTypeLow=1\r\nAccessTypeHigh=3\r\nArrivalBasedS2S=True\r\nArrivalHR=8\r\nArrivalMIN=00\r\n"
       "nTimeSamples=3\r\nSampleTimeRange=30\r\nFGBus_Cost_Adjustment=2.0\r\nWaitCalcType=StartTime\r\n"
       "stoptm_tolerance=0\r\nstop_tolerance=0\r\nMaxBoard=3\r\n"},
      {"frequency waits, a frequency-based line, tolerances", 4, 3, 8.0, true, false, true, false,
       "AccessTypeLow=1\r\nAccessTypeHigh=1\r\nWaitCalcType=Frequency\r\nstoptm_tolerance=2\r\n"
       "stop_tolerance=1\r\nFGBus_Cost_Adjustment=0.0\r\n"},
      {"first wait by frequency, later ones by schedule, fast paths, record tolerance below the stop's", 5, 2, 6.0,
       false, true, false, true,
       "AccessTypeLow=1\r\nAccessTypeHigh=3\r\nWaitCalcType=Freq-Wait1/Start-WaitX\r\nFastPaths=TRUE\r\n"
       "stoptm_tolerance=-0.5\r\nstop_tolerance=0\r\nMaxBoard=2\r\nStartTimeMarginCost=0.5\r\n"},
      {"schedule waits with a positive stop tolerance (no skipping)", 4, 2, 10.0, true, false, false, false,
       "AccessTypeLow=1\r\nAccessTypeHigh=1\r\nWaitCalcType=StartTime\r\nstoptm_tolerance=1\r\n"
       "stop_tolerance=1.5\r\nWaitMinimum=1.0\r\n"},
  };
  for (const Shape& sh : shapes) {
    SCOPED_TRACE(sh.name);
    Project p;
    const std::string control = generate(p, sh);
    const auto plain = run_with(p, control, "1", true);
    ASSERT_TRUE(plain.count("PK_TR_EXST_report.prn"));
    // The network must give transit paths, or the check proves nothing.
    std::size_t skim_bytes = 0;
    for (const auto& [name, text] : plain)
      if (name.find("skim.") != std::string::npos) skim_bytes += text.size();
    EXPECT_GT(skim_bytes, 1000u);
    expect_same(plain, run_with(p, control, "1", false), "one thread");
    expect_same(plain, run_with(p, control, "3", false), "three threads");
  }
}

}  // namespace
}  // namespace skims_test
