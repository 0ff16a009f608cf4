// The menu on the console backend: scripted input lines (open-file answers,
// dialog actions) and message-box answers, the boxes it showed, and a main
// window connected as the program connects it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "../../support/temp_folder.h"
#include "mainmenu/menu/menu.h"
#include "platform/console_backend.h"
#include "resources/main_menu.h"

namespace menu_test {

namespace ui = platform::ui;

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
  static std::string text(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
  }
  // The message boxes, one "Title: text" line each.
  std::string boxes() const { return text(err); }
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

// A menu with its main window, scripted as given.
struct Menu {
  TempFolder dir;
  ScriptedUi ui_;
  tarvomenu::TARVOMENUGLOBALS m;
  std::unique_ptr<ui::Dialog> window;
  explicit Menu(const std::string& input = "", const std::string& answers = "") : ui_(input, answers) {
    window = ui::backend().create_dialog(resources::main_menu_window());
    m.dialog = window.get();
    m.PROGRAMCWD = dir.path;
    tarvomenu::connect_main_window(m);
  }
  ~Menu() {
    if (m.log) std::fclose(m.log);
  }
  std::string boxes() const { return ui_.boxes(); }
  std::string operator/(const std::string& name) const { return dir / name; }
  // A control's text.
  std::string text(int id) const { return window->text(id); }
  std::string list(int index) const { return window->list_item(resources::menu::kMessageList, index); }
  int list_count() const { return window->list_count(resources::menu::kMessageList); }
};

}  // namespace menu_test
