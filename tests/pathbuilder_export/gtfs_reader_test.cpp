// The GTFS export read by an outside GTFS reader: the npm package "gtfs",
// whose importer stops on a missing required value or a malformed line.
// scripts/setup --tests installs it (a release that runs on Debian 12's
// node 18). Without it, or without node, the check skips on a developer's
// machine and fails in CI (CI=true), where it must run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "export_harness.h"
#include "pathbuilder/export/gtf_export.h"
#include "platform/process.h"

namespace export_test {
namespace {

std::string reader_program() {
  const char* dir = std::getenv("TARVO_GTFS_READER_DIR");
  const char* home = std::getenv("HOME");
  const std::string base = dir && *dir ? dir : std::string(home && *home ? home : "/root") + "/.cache/tarvo/gtfs-reader";
  const std::string program = base + "/node_modules/.bin/gtfs-import";
  return fs::exists(program) ? program : std::string();
}

struct Import {
  int exit_code = -1;
  std::string log;
};

Import import_feed(const std::string& program, const std::string& feed, const std::string& work) {
  const std::string log = work + ".log";
  Import r;
  r.exit_code = platform::run_shell(platform::shell_quote(program) + " --gtfsPath " + platform::shell_quote(feed) +
                                    " --sqlitePath " + platform::shell_quote(work + ".sqlite") + " >" +
                                    platform::shell_quote(log) + " 2>&1");
  std::ifstream in(log, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Without colour codes, whatever the reader's terminal guess.
  r.log = std::regex_replace(text.str(), std::regex("\x1b\\[[0-9;]*m"), "");
  return r;
}

std::size_t data_lines(const std::string& path) { return read_lines(path).size() - 1; }

// Why the reader cannot run, or "".
std::string reader_missing(const std::string& program) {
  if (program.empty()) return "the GTFS reader is not installed (scripts/setup --tests installs it)";
  if (platform::run_shell("command -v node >/dev/null 2>&1") != 0) return "node is not installed";
  return "";
}

bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

TEST(GtfsReader, ExportedFeedLoadsInAnOutsideReader) {
  const std::string program = reader_program();
  if (const std::string why = reader_missing(program); !why.empty()) {
    if (in_ci()) FAIL() << why << "; CI=true, where the check must run";
    GTEST_SKIP() << why;
  }

  TempDir dir;
  Phase a;
  a.whole_day();
  a.add_feed(fixture_dir("samtrans_slice"), ' ', 20171114);
  a.add_feed(fixture_dir("caltrain_slice"), ' ', 20171114);
  a.load();
  // Quotes and commas in a name must reach the reader intact.
  a.t.STOP[static_cast<std::size_t>(a.t.NS() - 1)].stop_name = "Main St \"North\", Bay 2";
  a.s.GTFEXPORTPREFIX = dir / "feed/";
  exports::export_gtfs(a.io, a.s, a.t, a.net,
                       exports::GtfExportOptions{"http://transit.example.org", "America/Los_Angeles"});

  const Import good = import_feed(program, dir / "feed", dir / "good");
  ASSERT_EQ(good.exit_code, 0) << good.log;
  // Every exported line was taken.
  for (const char* file : {"agency.txt", "calendar.txt", "routes.txt", "stops.txt", "trips.txt", "stop_times.txt"}) {
    const std::string expected =
        std::string(file) + " - " + std::to_string(data_lines(dir / ("feed/" + std::string(file)))) + " lines imported";
    EXPECT_NE(good.log.find(expected), std::string::npos) << expected << "\n" << good.log;
  }

  // The same feed with a stop time that names no stop is refused: the reader
  // does check what it reads.
  fs::create_directories(dir / "broken");
  for (const auto& e : fs::directory_iterator(dir / "feed")) fs::copy_file(e.path(), dir / ("broken/" + e.path().filename().string()));
  auto lines = read_lines(dir / "broken/stop_times.txt");
  std::string& first = lines.at(1);
  // Blank the fourth field (stop_id).
  std::size_t c3 = 0;
  for (int k = 0; k < 3; ++k) c3 = first.find(',', k == 0 ? 0 : c3 + 1);
  first = first.substr(0, c3 + 1) + first.substr(first.find(',', c3 + 1));
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  write_file(dir / "broken/stop_times.txt", text);
  const Import bad = import_feed(program, dir / "broken", dir / "bad");
  EXPECT_NE(bad.exit_code, 0) << bad.log;
  EXPECT_NE(bad.log.find("Missing required value in stop_times.txt for stop_id"), std::string::npos) << bad.log;
}

}  // namespace
}  // namespace export_test
