// Runs of the built programs one after another on one small project, as
// the menu starts them: the console interface, the log folder the menu
// names, standard input closed. Each test follows one value from the file
// one program writes into what the next program makes of it.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/process.h"
#include "tests/support/test_files.h"

namespace interop_test {

namespace fs = std::filesystem;
using tarvo_test::read_file;
using tarvo_test::read_lines;
using tarvo_test::TempDir;
using tarvo_test::write_file;

// Starts PROGRAM from the components folder with the project's log folder
// and waits; the exit code.
inline int run_program(const std::string& program, const std::vector<std::string>& args, const std::string& logs,
                       const std::string& working_folder = "") {
  fs::create_directories(logs);
  ::setenv("TARVOLogfileDirectory", (logs + "/").c_str(), 1);
  ::setenv("TARVO_UI", "console", 1);
  std::vector<std::string> argv = {std::string(TARVO_PROGRAM_DIR) + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  platform::StartOptions o;
  o.working_folder = working_folder;
  return platform::run_and_wait(argv, nullptr, o);
}

// The message of a log's last line, from column 23.
inline std::string last_message(const std::string& log) {
  auto lines = read_lines(log);
  while (!lines.empty() && common::rtrim(lines.back()).empty()) lines.pop_back();
  if (lines.empty()) return "";
  return common::rtrim(lines.back().size() > 22 ? lines.back().substr(22) : "");
}

// The whole log, for failure messages.
inline std::string log_text(const std::string& log) { return read_file(log); }

inline float le_float(const std::string& b, std::size_t at) {
  float f = 0;
  if (at + 4 <= b.size()) std::memcpy(&f, b.data() + at, 4);
  return f;
}
inline std::int32_t le_int(const std::string& b, std::size_t at) {
  std::int32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}

inline std::string rtrim(const std::string& s) { return common::rtrim(s); }

}  // namespace interop_test
