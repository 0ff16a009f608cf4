// The editor's windows can be read: its main page (every file-set page) and
// both settings dialogs, with the sample's values and a parameter file in a
// 120-character folder, show each text whole and every choice box its entry
// from the start. Pictures go to tests/readability/.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../../platform_qt/qt_fixture.h"
#include "../../platform_qt/readability.h"
#include "editor/pad/editor.h"
#include "resources/parm_editor.h"
#include "tests/support/test_files.h"

namespace {

using namespace platform::ui;
namespace id = resources::editor;

TEST(EditorReadability, ThePagesAndDialogsShowTheirTextsWholeAndTheirChoicesFromTheStart) {
  qt_test::backend();
  qt_test::TempFolder dir;
  std::string folder = dir.path + "/Planning Projects/Sample Metro Green Line/";
  folder += std::string(120 - folder.size() - 1, 'x') + "/";
  ASSERT_EQ(folder.size(), 120u);
  std::filesystem::create_directories(folder);
  const std::string ctl = folder + "SampleMetro.ctl";
  if (!tarvo_test::write_sample_parameter_file(ctl)) GTEST_SKIP() << "python3 cannot write the sample's parameter file";
  {  // the longest entries of the choice lists
    std::ofstream more(ctl, std::ios::app | std::ios::binary);
    more << "GROUPCALIBTYPE=12\r\nStateCode(2)=DC\r\nMPOCODE=6161\r\n";
  }
  ::setenv("TARVOLogfileDirectory", (dir.path + "/").c_str(), 1);
  parmpad::PARMPADGLOBALS e;
  ASSERT_EQ(parmpad::start_up(e, ctl), -1);
  ::unsetenv("TARVOLogfileDirectory");
  e.dialog->show_modeless();
  parmpad::SETGTFDATES(e);
  qt_test::backend().pump();
  EXPECT_EQ(e.dialog->text(id::kGroupCalib), "12 - OD Matrix Adj.(Rte&Stop)");

  std::string faults = qt_test::unreadable(*e.dialog, "editor_page1");
  for (int page = 2; page <= 5; ++page) {
    parmpad::RUNRIGHT(e);
    qt_test::backend().pump();
    faults += qt_test::unreadable(*e.dialog, "editor_page" + std::to_string(page));
  }
  parmpad::RUNMORESETTINGS(e);
  parmpad::RUNMORESETTINGS2(e);
  qt_test::backend().pump();
  faults += qt_test::unreadable(*e.dialog108, "editor_pnr_settings");
  faults += qt_test::unreadable(*e.dialog109, "editor_calib_settings");
  // A calibration type picked from the list shows its code too.
  e.dialog->set_list_selection(id::kGroupCalib, 2);
  qt_test::backend().pump();
  faults += qt_test::unreadable(*e.dialog, "editor_page5_picked");
  EXPECT_EQ(faults, "");
  e.dialog108->end(2);
  e.dialog109->end(2);
}

}  // namespace
