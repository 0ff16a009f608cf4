// The editor's main page on the Qt backend, offscreen, with the sample
// project's parameter file: every control inside the window, and a picture.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <set>

#include "../../platform_qt/qt_fixture.h"
#include "editor/pad/editor.h"
#include "resources/parm_editor.h"
#include "tests/support/test_files.h"

namespace {

using namespace platform::ui;

// Checks the visible controls with an id of 0 or more. The window's rect starts at 0,0 and a
// widget's geometry is relative to its parent, so the two compare directly for children of the
// window. It returns void because ASSERT_NE leaves by a plain return: controls after a null widget
// go unchecked, and the calling test carries on.
void expect_inside(Dialog& dialog, const DialogTemplate& t) {
  auto& d = qt::as_qt(dialog);
  const QRect window = d.window()->rect();
  for (const auto& c : t.controls) {
    if (c.id < 0 || !c.visible) continue;
    QWidget* w = d.widget(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    EXPECT_TRUE(window.contains(w->geometry())) << t.id << ": " << c.id;
  }
}

TEST(EditorMainPage, ShowsTheSampleParameterFileAndSavesAPicture) {
  qt_test::backend();
  qt_test::TempFolder dir;
  const std::string ctl = dir / "SampleMetro.ctl";
  if (!tarvo_test::write_sample_parameter_file(ctl)) GTEST_SKIP() << "python3 cannot write the sample's parameter file";
  ::setenv("TARVOLogfileDirectory", (dir.path + "/").c_str(), 1);
  parmpad::PARMPADGLOBALS e;
  ASSERT_EQ(parmpad::start_up(e, ctl), -1);
  ::unsetenv("TARVOLogfileDirectory");
  e.dialog->show_modeless();
  parmpad::SETGTFDATES(e);
  qt_test::backend().pump();

  EXPECT_EQ(e.dialog->text(resources::editor::kRunTitle), "Sample Metro Green Line Alternatives Analysis");
  EXPECT_EQ(e.dialog->text(resources::editor::kGeography), "TR (Tracts)");
  EXPECT_EQ(e.dialog->text(resources::editor::kExistingDir[0]), "Exist/");
  expect_inside(*e.dialog, resources::editor_main_window());

  const std::string png = std::string(TARVO_PROGRAM_DIR) + "/../tests/editor_main_page.png";
  ASSERT_TRUE(qt::grab(*e.dialog).save(QString::fromStdString(png), "PNG"));
  // Read back from disk, so the size and colour checks cover the PNG as written.
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png)));
  // The expected size is 574 by 448 dialog units, turned into pixels with this dialog's own units,
  // so no pixel size is fixed here.
  const auto u = qt::as_qt(*e.dialog).units();
  EXPECT_EQ(image.width(), qt::units_to_x(574, u));
  EXPECT_EQ(image.height(), qt::units_to_y(448, u));
  // A window that drew nothing would give very few colours. Every second pixel in each direction,
  // a quarter of the picture, is sampled and has to give more than 8.
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 8u);

  // The settings dialogs open modeless over the page and lay out inside their windows.
  parmpad::RUNMORESETTINGS(e);
  parmpad::RUNMORESETTINGS2(e);
  qt_test::backend().pump();
  expect_inside(*e.dialog108, resources::editor_pnr_dialog());
  expect_inside(*e.dialog109, resources::editor_calib_dialog());
  EXPECT_EQ(e.dialog108->text(1102), "-99.99");
  const std::string pictures = std::string(TARVO_PROGRAM_DIR) + "/../tests/";
  EXPECT_TRUE(qt::grab(*e.dialog108).save(QString::fromStdString(pictures + "editor_pnr_settings.png"), "PNG"));
  EXPECT_TRUE(qt::grab(*e.dialog109).save(QString::fromStdString(pictures + "editor_calib_settings.png"), "PNG"));
  e.dialog108->end(2);
  e.dialog109->end(2);
}

TEST(EditorMainPage, TheSettingsDialogsStayUsableWhileThePageRuns) {
  qt_test::backend();
  qt_test::TempFolder dir;
  const std::string ctl = dir / "p.ctl";
  std::ofstream(ctl) << "RunTitle=x\n";
  ::setenv("TARVOLogfileDirectory", (dir.path + "/").c_str(), 1);
  parmpad::PARMPADGLOBALS e;
  ASSERT_EQ(parmpad::start_up(e, ctl), -1);
  ::unsetenv("TARVOLogfileDirectory");
  e.dialog->show_modeless();
  // Starts as true, so the check after the loop also fails when the clicks below did not run.
  bool blocked = true;
  std::string question;
  qt_test::soon([&] {
    qt::click(*e.dialog, resources::editor::kPnrSettings);
    blocked = QApplication::activeModalWidget() != nullptr;
    qt::click(*e.dialog108, 1119);
    qt::type_text(*e.dialog108, 1102, "5");
    qt::click(*e.dialog108, resources::editor::kReturn);
    // The close box is "Exit Without Saving": the changes bring its question.
    qt_test::backend().on_next_message_box([&](QMessageBox& box) {
      question = box.text().toStdString();
      box.button(QMessageBox::Yes)->click();
    });
    // The box handler has to be in place before this call, since closing brings up the question it
    // answers.
    qt::close_window(*e.dialog);
  });
  // EditorEnd comes out of run_modeless itself. e and its dialogs outlive it, so the checks below
  // can still read what was ticked and typed.
  EXPECT_THROW(e.dialog->run_modeless(), parmpad::EditorEnd);
  EXPECT_FALSE(blocked);
  // These 18 characters reach just past the message code, so the wording after it is left free.
  EXPECT_EQ(question.substr(0, 18), "Message code  53: ");
  EXPECT_TRUE(e.dialog108->checked(1119));
  // The typed 5 lands behind the text the field already held: -99.99 becomes -99.995.
  EXPECT_EQ(e.dialog108->text(1102), "-99.995");
}

}  // namespace
