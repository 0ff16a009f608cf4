// Shared fixtures of the path builder's frame tests: a scratch folder, a
// shell whose log is captured, and a report sink.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/shell.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "tests/support/test_files.h"

namespace frame_test {

namespace fs = std::filesystem;

using tarvo_test::read_file;
using tarvo_test::read_lines;
using tarvo_test::TempDir;
using tarvo_test::write_file;

// A shell without a window whose log goes to a temporary file, and an io
// whose report lines are kept.
struct Harness {
  common::SHELLGLOBALS g;
  pathbuilder::gtfs::GtfsIo io;
  std::vector<std::string> report;

  Harness() {
    g.settings.message_length = 120;
    g.log.file = std::tmpfile();
    io.shell = &g;
    io.report = [this](std::string_view l) { report.emplace_back(l); };
  }
  ~Harness() {
    if (g.log.file) std::fclose(g.log.file);
    g.log.file = nullptr;
  }
  // The message texts (from column 23 of each log line, trailing blanks removed).
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    std::fflush(g.log.file);
    std::rewind(g.log.file);
    char buf[4096];
    while (std::fgets(buf, sizeof buf, g.log.file)) {
      std::string l(buf);
      while (!l.empty() && (l.back() == '\n' || l.back() == ' ')) l.pop_back();
      out.push_back(l.size() > 22 ? l.substr(22) : "");
    }
    std::fseek(g.log.file, 0, SEEK_END);
    return out;
  }
  bool has_message(const std::string& text) {
    for (const auto& m : messages())
      if (m == text) return true;
    return false;
  }
  bool report_has(const std::string& text) const {
    for (const auto& l : report)
      if (l == text) return true;
    return false;
  }
};

}  // namespace frame_test
