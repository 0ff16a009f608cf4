// Fixtures of the export tests: a scratch folder, an io whose messages and
// report are kept, and the whole GTFS loading of a feed folder.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/gtfs.h"
#include "pathbuilder/network/network_tables.h"
#include "tests/support/test_files.h"
#include "tests/support/run_error.h"

namespace export_test {

namespace fs = std::filesystem;

using tarvo_test::TempDir;
using tarvo_test::write_file;
inline std::vector<std::string> read_lines(const std::string& path) { return tarvo_test::read_crlf_lines(path); }
using namespace pathbuilder;
using gtfs::GtfsTables;
using gtfs::StopTime;

// TARVO_SOURCE_DIR must be a string literal defined by the build. The result ends in a slash, so a
// file name can be appended directly.
inline std::string fixture_dir(const std::string& name) {
  return std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/gtfs/" + name + "/";
}

// Holds everything one test run works on. A test fills s and t itself or calls add_feed and load,
// then checks the tables and the captured lines; a fixture may derive from it to add its own data.
struct Phase {
  gtfs::GtfsIo io;
  RUNSETTINGS s;
  GtfsTables t;
  network::NetworkTables net;
  std::vector<std::string> report, messages;

  Phase() {
    // The text arrives as a view, so each line is copied into a string that outlives the call.
    io.report = [this](std::string_view l) { report.emplace_back(l); };
    io.messages = [this](std::string_view l) { messages.emplace_back(l); };
  }
  // Both callbacks capture this, so a copy would go on writing into the vectors of the object it
  // was copied from.
  Phase(const Phase&) = delete;
  Phase& operator=(const Phase&) = delete;

  // A period window over the whole service day and past midnight.
  void whole_day() {
    s.PROCFULLDAY = 1;
    s.STARTHR = 0;
    // 1800 minutes are 30 hours; counted from hour 0, that reaches six hours into the next day.
    s.MAXTRIPMIN = 1800;
    // Has to come after the assignments, since it works from the settings in s.
    set_derived_values(s);
  }
  void add_feed(const std::string& root, char suffix, int yyyymmdd) {
    // NFEEDS is both the count and the next free index: the first call fills FEED[0], and the
    // increment at the end completes the entry.
    FeedControl& f = s.FEED[static_cast<std::size_t>(s.NFEEDS)];
    f.FEEDROOT = root;
    f.GTFROOTSUFFIXOF = suffix;
    // Splits the date by division: 20240315 gives 2024, 3 and 15, with the time of day set to
    // zero.
    f.CALENDARDAY = gtfs::PACKTIMEQQ8(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, 0, 0, 0);
    ++s.NFEEDS;
  }

  // The loading phases of a run, from the edit lists to the movements.
  void load() {
    using namespace gtfs;
    // The phases work on the shared io, s and t, so the window and the feeds must be set before
    // load is called.
    read_edit_lists(io, s, t);
    read_service_days(io, s, t);
    compute_period_window(io, s, t);
    read_routes(io, s, t);
    sort_not_operated(io, t);
    read_trips(io, s, t);
    read_frequencies(io, s, t);
    read_transfers(io, s, t);
    build_trip_index(io, t);
    expand_frequency_trips(io, s, t);
    build_stop_table(io, s, t, {});
    resolve_transfer_stops(io, t);
    // Starts zeroed, is passed to load_stop_times alone and is gone when load returns.
    Bands bands{};
    load_stop_times(io, s, t, bands);
    generate_frequency_stop_times(io, s, t);
    complete_movements(t);
  }

  bool said(std::string_view text) const { return contains(messages, text); }
  bool reported(std::string_view text) const { return contains(report, text); }
  // A match is a substring of a single line, so text spread over two lines is not found, and with
  // no lines the result is false.
  static bool contains(const std::vector<std::string>& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

using tarvo_test::run_error;

}  // namespace export_test
