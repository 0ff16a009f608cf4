// A console backend installed as the process's backend for the life of a
// test: standard input fed from a fixed text, the message list and boxes
// captured, and message-box answers given in turn.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/console_backend.h"

namespace tarvo_test {

struct ScriptedUi {
  int fds[2] = {-1, -1};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ScriptedUi(const std::string& input, const std::string& answers) {
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    platform::ui::set_backend(std::make_unique<platform::ui::ConsoleBackend>(fds[0], out, err, answers));
  }
  ~ScriptedUi() {
    platform::ui::set_backend(std::make_unique<platform::ui::ConsoleBackend>(-1, stdout, stderr, ""));
    ::close(fds[0]);
    std::fclose(out);
    std::fclose(err);
  }
  ScriptedUi(const ScriptedUi&) = delete;
  ScriptedUi& operator=(const ScriptedUi&) = delete;
  static std::string text(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    return s;
  }
  // The message boxes, one "Title: text" line each.
  std::string boxes() const { return text(err); }
};

}  // namespace tarvo_test
