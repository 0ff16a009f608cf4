// The main menu window on the Qt backend, offscreen: laid out inside its
// frame, its status labels set by a status pass, and saved as a picture.
#include <QDialog>
#include <QImage>
#include <QWidget>
#include <set>

#include "mainmenu/menu/menu.h"
#include "../../platform_qt/qt_fixture.h"
#include "resources/main_menu.h"

namespace {

using namespace platform::ui;

TEST(MainMenuWindow, ShowsItsControlsInsideTheWindowAndSavesAPicture) {
  auto dialog = qt_test::backend().create_dialog(resources::main_menu_window());
  tarvomenu::TARVOMENUGLOBALS m;
  m.dialog = dialog.get();
  dialog->set_title("TARVO Main Menu-v2.53 - 02/28/2024");
  dialog->set_text(resources::menu::kParmField, "/projects/sample/sample.ctl");
  // The flags are set by hand, so the window fills without any project on disk.
  m.PARMFILEOK = m.TAZCTPPOK = m.GTFSOK = true;
  m.OPMODELABEL = "SYNTHETIC";
  tarvomenu::STATUSREFRESH(m);
  tarvomenu::WRITEMESSAGE(m, "TARVO Returned to Main Menu");
  dialog->show_modeless();
  // The window must be shown and its events handled before geometry and pixels are read.
  qt_test::backend().pump();

  auto& d = qt::as_qt(*dialog);
  const QRect window = d.window()->rect();
  for (const auto& c : resources::main_menu_window().controls) {
    // Controls with a negative number cannot be looked up by it, and hidden ones need not fit.
    if (c.id < 0 || !c.visible) continue;
    QWidget* w = d.widget(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    EXPECT_TRUE(window.contains(w->geometry())) << c.id;
  }
  // This label follows PARMFILEOK.
  EXPECT_EQ(dialog->text(1053), "FILES FOUND!   ");
  EXPECT_FALSE(dialog->visible(8));  // the frequency-file step stays hidden

  const std::string png = std::string(TARVO_PROGRAM_DIR) + "/../tests/main_menu_window.png";
  ASSERT_TRUE(qt::grab(*dialog).save(QString::fromStdString(png), "PNG"));
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png)));
  // The template's size of 571 by 395 is in dialog units; converting with this dialog's own units
  // keeps the check independent of the font.
  const auto u = d.units();
  EXPECT_EQ(image.width(), qt::units_to_x(571, u));
  EXPECT_EQ(image.height(), qt::units_to_y(395, u));
  // Every second pixel in both directions is sampled. More than eight colours tell a drawn window
  // from an empty or single-coloured picture.
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 8u);
  // `m` only borrows the dialog, so the link is cut before both go out of scope.
  m.dialog = nullptr;
}

}  // namespace

namespace {

TEST(MenuDialogs, EveryControlLiesInsideItsWindow) {
  for (const DialogTemplate* t : {&resources::input_files_dialog(), &resources::gtfs_files_dialog(),
                                  &resources::map_options_dialog(), &resources::map_benefits_dialog()}) {
    // Names the dialog in the message of any check that fails within this round.
    SCOPED_TRACE(t->id);
    auto dialog = qt_test::backend().create_dialog(*t);
    dialog->show_modeless();
    qt_test::backend().pump();
    auto& d = qt::as_qt(*dialog);
    const QRect window = d.window()->rect();
    for (const auto& c : t->controls) {
      if (c.id < 0 || !c.visible) continue;
      QWidget* w = d.widget(c.id);
      ASSERT_NE(w, nullptr) << c.id;
      EXPECT_TRUE(window.contains(w->geometry())) << c.id;
    }
    // Each dialog is ended before the next is created.
    dialog->end(2);
  }
}

}  // namespace

#include <QKeyEvent>
#include <QPushButton>

namespace {

// Enter on the main window never presses a button the planner did not point
// at: not Exit after a step left the focus there, not the first button at start.
TEST(MainMenuWindow, EnterPressesNoButton) {
  auto dialog = qt_test::backend().create_dialog(resources::main_menu_window());
  int pressed = 0;
  // Any button counts, so a press of the wrong one shows up as well as a press of Exit.
  for (const auto& c : resources::main_menu_window().controls)
    if (c.kind == ControlKind::PushButton || c.kind == ControlKind::DefPushButton)
      dialog->on(c.id, [&pressed](int) { ++pressed; });
  dialog->show_modeless();
  qt_test::backend().pump();
  auto& d = qt::as_qt(*dialog);
  // The null entry leaves the focus as it is at start and sends the keys to the window itself; the
  // second round puts the focus on Exit first.
  for (QWidget* focus : {static_cast<QWidget*>(nullptr), d.widget(resources::menu::kExit)}) {
    if (focus) focus->setFocus();
    QWidget* target = focus ? focus : d.window();
    // Key_Return is the main key and Key_Enter the one on the number pad; Qt reports them
    // separately.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &press);
      qt_test::backend().pump();
    }
  }
  EXPECT_EQ(pressed, 0);
  // Qt makes push buttons in a dialog auto-default unless told otherwise, and such a button can
  // take Enter.
  for (QPushButton* b : d.window()->findChildren<QPushButton*>()) EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
}

}  // namespace
