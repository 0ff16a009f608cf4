// Shared fixtures of the GTFS loading tests: a scratch folder of feeds, the
// run settings, the tables, and an io whose messages and report are kept.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/gtfs.h"
#include "tests/support/run_error.h"

namespace gtfs_test {

namespace fs = std::filesystem;
using namespace pathbuilder::gtfs;

inline std::string fixture_dir(const std::string& name) {
  return std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/gtfs/" + name + "/";
}

class Harness {
 public:
  Harness() {
    char tmpl[] = "/tmp/skednet_gtfs_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    io.report = [this](std::string_view l) { report.emplace_back(l); };
    io.info = [this](std::string_view l) { info.emplace_back(l); };
    io.messages = [this](std::string_view l) { messages.emplace_back(l); };
  }
  ~Harness() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // A feed folder under the scratch folder (or a fixture folder), with its
  // suffix and service day (YYYYMMDD, 0 = none).
  std::string add_feed(const std::string& name, char suffix, int yyyymmdd = 0,
                       const std::string& folder = "") {
    std::string root = folder.empty() ? dir_ + "/" + name + "/" : folder;
    fs::create_directories(root);
    pathbuilder::FeedControl& f = s.FEED[static_cast<std::size_t>(s.NFEEDS)];
    f.FEEDROOT = root;
    f.GTFROOTSUFFIXOF = suffix;
    if (yyyymmdd)
      f.CALENDARDAY = PACKTIMEQQ8(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, 0, 0, 0);
    ++s.NFEEDS;
    return root;
  }
  void write(const std::string& root, const std::string& file, const std::string& text) {
    std::ofstream(root + file, std::ios::binary) << text;
  }

  bool reported(std::string_view text) const { return contains(report, text); }
  bool said(std::string_view text) const { return contains(messages, text); }
  static bool contains(const std::vector<std::string>& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  GtfsIo io;
  pathbuilder::RUNSETTINGS s;
  GtfsTables t;
  std::vector<std::string> report, info, messages;

 private:
  std::string dir_;
};

using tarvo_test::run_error;

}  // namespace gtfs_test
