// Runs batch programs' shells inside a test process: a console fed from a
// fixed input text, captured list and box output, answers for message boxes
// and a log folder of its own. Usable by every program's tests:
//
//   ShellRun r("click 2\n", "yes");          // input lines, box answers
//   int code = r.run("CENFLOW", {"/p/"}, RUNIT);
//   auto log = r.log("cenflow.log");
#pragma once

#include <unistd.h>
#include <xmmintrin.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/shell.h"
#include "common/text.h"
#include "platform/console_backend.h"
#include "platform/env.h"
#include "tests/support/temp_folder.h"

namespace tarvo_test {

using common::SHELLGLOBALS;

inline std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

inline std::string text_of(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

// One shell run in this process: a console fed with `input`, message-box
// answers, and a log folder of its own.
class ShellRun {
 public:
  explicit ShellRun(const std::string& input = "", const std::string& answers = "")
      : csr_(_mm_getcsr()) {
    EXPECT_EQ(::pipe(fds_), 0);
    EXPECT_EQ(::write(fds_[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds_[1]);
    out_ = std::tmpfile();
    err_ = std::tmpfile();
    platform::ui::set_backend(std::make_unique<platform::ui::ConsoleBackend>(fds_[0], out_, err_, answers));
    platform::set_env("TARVOLogfileDirectory", folder.path + "/");
  }
  ~ShellRun() {
    platform::ui::set_backend(nullptr);
    platform::unset_env("TARVOLogfileDirectory");
    ::close(fds_[0]);
    std::fclose(out_);
    std::fclose(err_);
    _mm_setcsr(csr_);  // the model's settings flush denormals
  }

  int run(const char* program, std::vector<std::string> args, const common::RunRoutine& runit) {
    return run(common::program_settings(program), std::move(args), runit);
  }
  int run(const common::ProgramSettings& s, std::vector<std::string> args, const common::RunRoutine& runit) {
    args.insert(args.begin(), s.program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return common::WinMain(s, static_cast<int>(args.size()), argv.data(), runit);
  }
  std::vector<std::string> log(const std::string& name) const { return lines_of(folder / name); }
  std::string out() { return text_of(out_); }
  std::string err() { return text_of(err_); }

  TempFolder folder;

 private:
  unsigned csr_;
  int fds_[2];
  std::FILE* out_;
  std::FILE* err_;
};

inline std::string from_column_23(const std::string& line) { return common::rtrim(line.size() > 22 ? line.substr(22) : ""); }

}  // namespace tarvo_test
