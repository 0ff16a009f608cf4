// The editor on the console backend: a parameter file in a folder of its
// own, scripted input lines and message-box answers, and the editor started
// on it as the program starts.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "../../support/temp_folder.h"
#include "editor/pad/editor.h"
#include "platform/console_backend.h"
#include "resources/parm_editor.h"

namespace editor_test {

namespace ui = platform::ui;
namespace id = resources::editor;

// Installs a console backend as the process's backend.
struct ScriptedUi {
  int fds[2] = {-1, -1};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ScriptedUi(const std::string& input, const std::string& answers) {
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    ui::set_backend(std::make_unique<ui::ConsoleBackend>(fds[0], out, err, answers));
  }
  ~ScriptedUi() {
    ui::set_backend(std::make_unique<ui::ConsoleBackend>(-1, stdout, stderr, ""));
    ::close(fds[0]);
    std::fclose(out);
    std::fclose(err);
  }
  // The message boxes, one "Title: text" line each.
  std::string boxes() const {
    std::fflush(err);
    std::rewind(err);
    std::string s;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, err)) > 0;) s.append(buf, n);
    return s;
  }
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// An editor started on `lines` (the parameter file's text) with the log in
// the same folder; `input` drives its windows, `answers` its boxes.
struct Editor {
  TempFolder dir;
  ScriptedUi ui_;
  parmpad::PARMPADGLOBALS e;
  int status = 0;
  Editor(const std::string& lines, const std::string& input = "", const std::string& answers = "",
         const std::string& name = "project.ctl")
      : ui_(input, answers) {
    ::setenv("TARVOLogfileDirectory", (dir.path + "/").c_str(), 1);
    write_file(dir / name, lines);
    status = parmpad::start_up(e, dir / name);
  }
  ~Editor() { ::unsetenv("TARVOLogfileDirectory"); }
  ui::Dialog& main() { return *e.dialog; }
  std::string text(int control) { return e.dialog->text(control); }
  std::string boxes() const { return ui_.boxes(); }
  // Shows the main page as the program does and handles the scripted input.
  void show() {
    e.dialog->show_modeless();
    parmpad::SETGTFDATES(e);
    ui::backend().pump();
  }
};

}  // namespace editor_test
