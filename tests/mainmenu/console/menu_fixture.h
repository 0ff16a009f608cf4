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
#include "common/shapefile/shapefile.h"
#include "mainmenu/menu/menu.h"
#include "platform/console_backend.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_files.h"
#include "resources/main_menu.h"

namespace menu_test {

namespace ui = platform::ui;

using tarvo_test::ScriptedUi;

using tarvo_test::read_file;
using tarvo_test::write_file;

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

// A square polygon 0.01 degree across, its south-west corner at (x, 40).
inline common::shapefile::ShapeRecord square(double x) {
  common::shapefile::ShapeRecord s;
  s.SHAPERECTYPE = common::shapefile::kPolygon;
  s.SHAPERECBOX = {x, 40.0, x + 0.01, 40.01};
  s.SHAPERECNPARTS = 1;
  s.SHAPERECNPOINTS = 5;
  s.SHAPERECPARTINDEX = {1};
  s.SHAPERECPOINTS = {{x, 40.0}, {x, 40.01}, {x + 0.01, 40.01}, {x + 0.01, 40.0}, {x, 40.0}};
  return s;
}

}  // namespace menu_test
