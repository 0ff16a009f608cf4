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
#include "tests/support/scripted_ui.h"
#include "tests/support/test_files.h"
#include "resources/parm_editor.h"

namespace editor_test {

namespace ui = platform::ui;
namespace id = resources::editor;

using tarvo_test::ScriptedUi;

using tarvo_test::read_file;
using tarvo_test::write_file;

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
