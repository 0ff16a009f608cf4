// Message boxes give the clicked button's answer, and a sensible one when
// closed without a button.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "common/shell.h"
#include "qt_fixture.h"

namespace {

using namespace platform::ui;

// Drives real message boxes through a hook that is set before the box is opened, because the call
// that shows the box returns only once it is answered. The hook reads what the box shows, then
// clicks a button or rejects it, and the test compares the returned answer. The second test sends
// the shell's fatal error through the same hook.
TEST(MessageBox, ReturnsTheClickedButtonsAnswer) {
  struct Case {
    Buttons buttons;
    QMessageBox::StandardButton click;  // NoButton: closed with Esc
    Answer expected;
  } cases[] = {
      {Buttons::Ok, QMessageBox::Ok, Answer::Ok},
      {Buttons::OkCancel, QMessageBox::Cancel, Answer::Cancel},
      {Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
      {Buttons::YesNo, QMessageBox::No, Answer::No},
      {Buttons::YesNoCancel, QMessageBox::No, Answer::No},
      {Buttons::YesNoCancel, QMessageBox::Cancel, Answer::Cancel},
      {Buttons::RetryCancel, QMessageBox::Retry, Answer::Retry},
      {Buttons::Ok, QMessageBox::NoButton, Answer::Ok},
      {Buttons::OkCancel, QMessageBox::NoButton, Answer::Cancel},
      {Buttons::YesNo, QMessageBox::NoButton, Answer::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.buttons) * 100 + static_cast<int>(c.click));
    std::string title, text;
    int default_button = 0;
    qt_test::backend().on_next_message_box([&](QMessageBox& box) {
      title = box.windowTitle().toStdString();
      text = box.text().toStdString();
      // A default that is missing or not a standard button reads as NoButton, which is 0 like the
      // starting value, so the check on the default button below fails in both cases.
      default_button = box.standardButton(box.defaultButton());
      // Rejecting stands for Esc. Without a Cancel button the box still needs an answer: Ok for a
      // lone OK, and No for Yes/No.
      if (c.click == QMessageBox::NoButton) box.reject();
      else box.button(c.click)->click();
    });
    const Answer a = qt_test::backend().message_box("Question", "Proceed?   ", Icon::Question, c.buttons);
    EXPECT_EQ(a, c.expected);
    EXPECT_EQ(title, "Question");
    EXPECT_EQ(text, "Proceed?");  // fixed-length texts lose their trailing blanks
    EXPECT_TRUE(default_button == QMessageBox::Ok || default_button == QMessageBox::Yes ||
                default_button == QMessageBox::Retry);
  }
}

TEST(MessageBox, TheShellsErrorBoxHasItsTitleAndIcon) {
  common::SHELLGLOBALS g;
  // Starts at a value the test does not accept, so a box that never appeared cannot pass.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  std::string title;
  qt_test::backend().on_next_message_box([&](QMessageBox& box) {
    icon = box.icon();
    title = box.windowTitle().toStdString();
    box.button(QMessageBox::Ok)->click();
  });
  // The program's end arrives as an exception after the box is answered, which lets the test carry
  // on and look at what the hook recorded.
  EXPECT_THROW(common::fatal_error(g, "Zone file not found"), common::ProgramEnd);
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

}  // namespace
