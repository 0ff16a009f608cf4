// The menu's windows can be read: the main window and every dialog, with the
// sample's values and a project in a 120-character folder, show each text
// whole in the font in use. Pictures go to tests/readability/.
#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <filesystem>

#include "../../platform_qt/qt_fixture.h"
#include "../../platform_qt/readability.h"
#include "mainmenu/menu/menu.h"
#include "resources/main_menu.h"
#include "tests/support/test_files.h"

namespace {

using namespace platform::ui;
namespace fs = std::filesystem;

// A folder whose path is 120 characters long, under the test's folder.
std::string deep_folder(const qt_test::TempFolder& dir) {
  std::string path = dir.path + "/Planning Projects/Sample Metro Green Line/";
  path += std::string(120 - path.size() - 1, 'x') + "/";
  EXPECT_EQ(path.size(), 120u);
  return path;
}

TEST(MenuReadability, TheMainWindowAndEveryDialogShowTheirTextsWhole) {
  qt_test::backend();
  qt_test::TempFolder dir;
  const std::string project = deep_folder(dir);
  const std::string metro = project + "Inputs/Metro/";
  fs::create_directories(metro);
  for (const char* f : {"agency.txt", "calendar.txt", "routes.txt", "trips.txt", "stops.txt", "stop_times.txt"})
    tarvo_test::write_file(metro + f, "x");

  std::string faults;
  {  // the main window as a status pass leaves it
    auto dialog = qt_test::backend().create_dialog(resources::main_menu_window());
    tarvomenu::TARVOMENUGLOBALS m;
    m.dialog = dialog.get();
    dialog->set_title("TARVO Main Menu-v2.53 - 02/28/2024");
    dialog->set_text(resources::menu::kParmField, project + "SampleMetro.ctl");
    dialog->set_text(resources::menu::kGisField, "/usr/bin/qgis");
    m.PARMFILEOK = m.TAZCTPPOK = m.GTFSOK = m.EXTRACTOK = true;
    m.OPMODELABEL = "SYNTHETIC";
    tarvomenu::STATUSREFRESH(m);
    tarvomenu::WRITEMESSAGE(m, "TARVO Returned to Main Menu");
    dialog->show_modeless();
    qt_test::backend().pump();
    faults += qt_test::unreadable(*dialog, "main_menu");
    m.dialog = nullptr;
  }
  // Dialogs whose texts are their templates'.
  struct Plain {
    const DialogTemplate& t;
    const char* name;
  };
  for (const Plain& p : {Plain{resources::forecast_years_dialog(), "forecast_years"},
                         Plain{resources::map_options_dialog(), "map_options"},
                         Plain{resources::map_benefits_dialog(), "map_benefits"},
                         Plain{resources::scenario_choice_dialog(), "scenario_choice"},
                         Plain{resources::test_paths_dialog(), "test_paths"}}) {
    auto dialog = qt_test::backend().create_dialog(p.t);
    dialog->show_modeless();
    qt_test::backend().pump();
    faults += qt_test::unreadable(*dialog, p.name);
    dialog->end(2);
  }
  // The file-status dialogs as steps 3 and 5 fill them, on the deep project.
  tarvomenu::TARVOMENUGLOBALS m;
  m.TAZFILENAME[0] = project + "Inputs/CTPP_TAZ_CA.shp";
  m.MPOTAZFILENAME1 = project + "Inputs/MPO_TAZ.csv";
  m.ROUTERIDERFILENAME = project + "Inputs/Route_Counts.txt";
  m.FARESTRUCTUREFILENAME = project + "Inputs/FareStructure.csv";
  m.GTFFILENAME[0] = metro;
  m.PAGEUSED[0][0] = 1;
  int pages = 0, tries = 0;
  std::function<void()> check_modal = [&] {
    QWidget* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->windowModality() == Qt::ApplicationModal) w = top;
    if (!w) {
      if (++tries < 1000) qt_test::soon(check_modal);
      return;
    }
    faults += qt_test::unreadable(w, pages == 0 ? "input_files" : "gtfs_files");
    ++pages;
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("OK")) return b->click();
  };
  qt_test::soon(check_modal);
  tarvomenu::SHOWFILESTATUS(m, true);
  qt_test::soon(check_modal);
  tarvomenu::SHOWGTFSSTATUS(m, true);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(faults, "");
}

}  // namespace
