// A model run without a window: the shell's message list goes to a log in a
// temporary folder, and a fatal error ends the call with the run's message.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/shell.h"
#include "model/model_common.h"
#include "tests/support/test_files.h"

namespace frame_test {

struct FrameRun {
  tarvo_test::TempDir dir{"tarvo_frame"};
  common::SHELLGLOBALS g;
  tarvo::model::MODELCOMMON mc;

  FrameRun() {
    g.settings = common::program_settings("TARVO");
    g.log.path = dir / "TARVO.log";
    g.log.file = std::fopen(g.log.path.c_str(), "w");
    mc.shell = &g;
  }
  ~FrameRun() { g.log.close(); }

  // The numbered messages of the log, as listed (without their number).
  std::vector<std::string> messages() const {
    std::fflush(g.log.file);
    std::vector<std::string> out;
    for (const std::string& line : tarvo_test::read_lines(g.log.path)) {
      const std::size_t dot = line.find(". ");
      if (line.rfind(" nmessage", 0) == 0 && dot != std::string::npos) {
        std::string t = line.substr(dot + 2);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        out.push_back(t);
      }
    }
    return out;
  }
  std::string last_message() const {
    auto m = messages();
    return m.empty() ? "" : m.back();
  }
  // Runs f; "" when it returned, else the last message when the run ended.
  template <class F>
  std::string ended_with(F&& f) {
    try {
      f();
    } catch (const common::ProgramEnd&) {
      return last_message();
    }
    return "";
  }
};

}  // namespace frame_test
