// A path-builder run killed part-way, then the skim merge on the project:
// the merge finds the previous complete skims (SKEDNET puts its skims in
// place only at the end of a complete run) or refuses with a message; it
// never completes on a skim cut short.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "skims_harness.h"
#include "tests/skimmerge/project_fixture.h"

namespace skims_test {
namespace {

constexpr int kStops = 40;

std::string zone_key(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "4800100000%02d", n);
  return buf;
}

// Stops 1/64 degree apart on one meridian, a zone beside each, and trips
// both ways every ten minutes: enough searching that a kill lands inside
// the centroid loop.
void line_feed(Project& p) {
  const double lon = -97.75;
  std::string stops = "stop_id,stop_name,stop_lat,stop_lon\r\n", times =
                          "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n",
              trips = "route_id,service_id,trip_id\r\n";
  std::vector<std::string> zones;
  for (int k = 1; k <= kStops; ++k) {
    const double lat = 30.0 + k / 64.0;
    stops += "S" + std::to_string(k) + ",Stop " + std::to_string(k) + "," + fmt9(lat) + "," + fmt9(lon) + "\r\n";
    zones.push_back(zone_line(zone_key(k), lat, lon + kStep));
  }
  for (int d = 0; d < 2; ++d)
    for (int start = 7 * 60 + 30; start <= 10 * 60 + 30; start += 10) {
      const std::string trip = (d == 0 ? "N" : "S") + std::to_string(start);
      trips += "R" + std::to_string(d) + ",WKDY," + trip + "\r\n";
      for (int k = 1; k <= kStops; ++k) {
        const int stop = d == 0 ? k : kStops + 1 - k;
        const int m = start + 2 * (k - 1);
        char hms[16];
        std::snprintf(hms, sizeof hms, "%02d:%02d:00", m / 60, m % 60);
        times += trip + "," + hms + "," + hms + ",S" + std::to_string(stop) + "," + std::to_string(k) + "\r\n";
      }
    }
  p.file("routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nR0,N,North,3\r\nR1,S,South,3\r\n");
  p.file("trips.txt", trips);
  p.file("calendar.txt", weekday_calendar());
  p.file("stops.txt", stops);
  p.file("stop_times.txt", times);
  p.zones(zones);
}

std::string last_log_message(const std::string& path) {
  auto log = read_lines(path);
  while (!log.empty() && rtrim(log.back()).empty()) log.pop_back();
  return log.empty() || log.back().size() <= 22 ? "" : rtrim(log.back().substr(22));
}

bool log_has(const std::string& path, const std::string& text) {
  for (const auto& l : read_lines(path))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(KilledRun, TheSkimMergeNeverCompletesOnASkimCutShort) {
  Project p;
  p.prefix = p.root / "Skims/TZ_LBL_TARVO_Path_PK_TR_EXST";
  line_feed(p);
  const std::string control = p.control("AccessTypeHigh=3\r\n");
  ASSERT_EQ(p.run(control), 0);
  const std::vector<std::string> files = {"skim.csv", "WLKskim.bin", "KNRskim.bin", "PNRskim.bin", "WLKskim.dcb"};
  std::vector<std::string> complete;
  for (const auto& f : files) complete.push_back(read_bytes(p.skim(f)));
  ASSERT_GT(complete[1].size(), 116u * 100);

  // The rest of the scenario: its table and the other peak skim sets (empty).
  skimmerge_test::Project m;
  m.P = p.root / "";
  m.write_table();
  m.write_blocks();
  m.write_auto();
  const std::string header = "AccessType,TAZ_i,TAZ_j,access_time\r\n";
  write_file(m.skims("PK_FG_", "skim.csv"), header);
  write_file(m.skims("PK_BS_", "skim.csv"), header);
  const std::string merge_logs = p.root / "MergeLogs/";
  fs::create_directories(merge_logs);
  auto merge = [&] {
    ::setenv("TARVOLogfileDirectory", merge_logs.c_str(), 1);
    std::vector<std::string> argv = m.args();
    argv.insert(argv.begin(), std::string(TARVO_PROGRAM_DIR) + "/LOSMERGE");
    platform::run_and_wait(argv);
    return last_log_message(merge_logs + "losmerge.log");
  };
  ASSERT_EQ(merge(), "Losmerge Successful");

  // Kill points: after the records of the first origins, and halfway.
  int killed = 0;
  for (const int at : {2, 3, 5, 10, kStops / 2}) {
    const std::string log = p.logs + "skednet01.log";
    std::remove(log.c_str());
    ::setenv("TARVOLogfileDirectory", p.logs.c_str(), 1);
    auto proc = platform::Process::start({std::string(TARVO_PROGRAM_DIR) + "/SKEDNET", control, "Run", "01"});
    ASSERT_TRUE(proc.has_value());
    char mark[64];
    std::snprintf(mark, sizeof mark, "Processing centroid %6d of", at);
    while (!proc->poll()) {
      if (log_has(log, mark)) {
        ::kill(proc->pid(), SIGKILL);
        ++killed;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    proc->wait();
    for (std::size_t k = 0; k < files.size(); ++k)
      EXPECT_TRUE(read_bytes(p.skim(files[k])) == complete[k]) << files[k] << " after a kill at origin " << at;
    // The merge runs on what the kill left: the previous complete skims.
    EXPECT_EQ(merge(), "Losmerge Successful") << "after a kill at origin " << at;
  }
  EXPECT_GT(killed, 0) << "no run was still searching when its log reached the kill point";

  // A run that fails on bad input leaves the previous skims too.
  const std::string good_times = read_bytes(p.feed + "stop_times.txt");
  p.file("stop_times.txt", good_times + "N450,25:61:00,25:61:00,S1,99\r\n");
  EXPECT_NE(p.run(control), 0);
  for (std::size_t k = 0; k < files.size(); ++k)
    EXPECT_TRUE(read_bytes(p.skim(files[k])) == complete[k]) << files[k] << " after a failed run";
  EXPECT_EQ(merge(), "Losmerge Successful");
  p.file("stop_times.txt", good_times);

  // The next run clears what the killed ones left and completes.
  ASSERT_EQ(p.run(control), 0);
  for (const auto& e : fs::directory_iterator(p.root / "Skims"))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace skims_test
