// The batch program window on the Qt backend: the message list as the shell
// writes it, and Cancel reaching the shell from a click, Esc or the close box.
#include <QDialog>
#include <QKeyEvent>
#include <QListView>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/shell.h"
#include "platform/env.h"
#include "qt_fixture.h"
#include "resources/batch_window.h"

namespace {

using namespace platform::ui;
using common::SHELLGLOBALS;

// Runs the batch shell's message and cancel routines against a real Qt dialog. In the fixture
// tests a message goes to the dialog's list, and the same call handles waiting window events, so a
// posted close or key press takes effect inside WRITEMESSAGE. Cancel then sets CANCELFLAG and,
// unless RUNSTARTED is set, leaves by throwing ProgramEnd. The BatchProgram tests go through
// WinMain instead, which turns that ending into an exit code.
struct BatchWindow : ::testing::Test {
  qt_test::TempFolder dir;
  SHELLGLOBALS g;
  std::unique_ptr<Dialog> dialog;

  void SetUp() override {
    dialog = qt_test::backend().create_dialog(resources::batch_window());
    g.settings = common::program_settings("TARVO");
    g.log.file = std::fopen((dir / "tarvo.log").c_str(), "w");
    // The shell gets only a plain pointer; the fixture's unique_ptr keeps the dialog alive for the
    // whole test.
    g.dialog = dialog.get();
    dialog->on(resources::kBatchCancel, [this](int) { common::RUNCANCEL(g); });
    dialog->show_modeless();
  }
  void TearDown() override { g.log.close(); }

  std::string log() {
    // The shell's stream may still hold text in its buffer, and the second handle below sees only
    // what has reached the file.
    std::fflush(g.log.file);
    std::ifstream in(dir / "tarvo.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Five messages make three rows. "+ 50 records" overwrites "Reading" in row 2, "+ 100 records"
// overwrites that in turn, and the number 2 is kept, so "Done" becomes 3.
TEST_F(BatchWindow, MessagesAreNumberedAndAProgressLineReplacesTheLastOne) {
  common::WRITEMESSAGE(g, "Start");
  common::WRITEMESSAGE(g, "Reading");
  common::WRITEMESSAGE(g, "+ 50 records");
  common::WRITEMESSAGE(g, "+ 100 records");
  common::WRITEMESSAGE(g, "Done");
  ASSERT_EQ(dialog->list_count(resources::kBatchMessageList), 3);
  EXPECT_EQ(dialog->list_item(resources::kBatchMessageList, 0), "     1. Start");
  EXPECT_EQ(dialog->list_item(resources::kBatchMessageList, 1), "     2. + 100 records");
  EXPECT_EQ(dialog->list_item(resources::kBatchMessageList, 2), "     3. Done");
  // What the planner sees is the view of those lines.
  auto* view = qobject_cast<QListView*>(qt::as_qt(*dialog).widget(resources::kBatchMessageList));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model()->rowCount(), 3);
  EXPECT_EQ(view->model()->index(1, 0).data().toString().toStdString(), "     2. + 100 records");
}

TEST_F(BatchWindow, TheTemplateStatesHold) {
  dialog->set_title("TARVO - KVO Corvane System");
  QDialog* w = qt::as_qt(*dialog).window();
  EXPECT_EQ(w->windowTitle().toStdString(), "TARVO - KVO Corvane System");
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(dialog->visible(resources::kBatchOk));
  EXPECT_FALSE(dialog->enabled(resources::kBatchOk));
  EXPECT_FALSE(dialog->enabled(resources::kBatchParmButton));
  EXPECT_TRUE(dialog->enabled(resources::kBatchCancel));
  // OK is hidden and disabled: a click does nothing.
  bool ran = false;
  dialog->on(resources::kBatchOk, [&](int) { ran = true; });
  qt::click(*dialog, resources::kBatchOk);
  EXPECT_FALSE(ran);
}

TEST_F(BatchWindow, CancelClickedRunsTheShellsCancelWhichEndsTheProgram) {
  common::WRITEMESSAGE(g, "Start");
  try {
    // The handler runs inside the click, so its exception comes out here. A plain return means
    // Cancel was not acted on, which FAIL reports.
    qt::click(*dialog, resources::kBatchCancel);
    FAIL() << "Cancel did not end the program";
  } catch (const common::ProgramEnd& e) {
    EXPECT_EQ(e.exit_code, common::kExitCancelled);
  }
  EXPECT_EQ(g.CANCELFLAG, 1);
}

TEST_F(BatchWindow, EscAndCloseBoxDuringARunEndItInsideTheMessageCall) {
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Esc" : "close box");
    // Both passes share g, and the Esc pass leaves the flag at 1; without the reset the close box
    // pass could succeed on the old value.
    g.CANCELFLAG = 0;
    QDialog* w = qt::as_qt(*dialog).window();
    // Posted rather than sent, so the event waits in the queue until WRITEMESSAGE handles it. Qt
    // takes ownership of a posted event, hence no delete.
    if (escape) QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    else QCoreApplication::postEvent(w, new QCloseEvent);
    EXPECT_THROW(common::WRITEMESSAGE(g, "Working"), common::ProgramEnd);
    EXPECT_EQ(g.CANCELFLAG, 1);
    EXPECT_TRUE(w->isVisible());  // the program, not the window, decides
  }
}

TEST_F(BatchWindow, ARunThatStopsAtCheckpointsOnlySeesTheFlag) {
  // With this set, the same close event only raises CANCELFLAG: the message call returns normally
  // and the line is still logged.
  g.RUNSTARTED = 1;
  QCoreApplication::postEvent(qt::as_qt(*dialog).window(), new QCloseEvent);
  EXPECT_NO_THROW(common::WRITEMESSAGE(g, "Working"));
  EXPECT_EQ(g.CANCELFLAG, 1);
  EXPECT_NE(log().find("     1. Working"), std::string::npos);
}

// The whole shell on the Qt backend: an automatic run, the close box pressed
// during it, and no message logged after that.
TEST(BatchProgram, CancelDuringTheRunEndsTheProgramAtOnce) {
  qt_test::backend();
  qt_test::TempFolder dir;
  platform::set_env("TARVOLogfileDirectory", dir.path + "/");
  std::string arg0 = "TARVO", arg1 = "model.ctl", arg2 = "run";
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
  int written = 0;
  const int code = common::WinMain(common::program_settings("TARVO"), 3, argv, [&](SHELLGLOBALS& g) {
    // Steps 1 to 3 return and count. Step 4 is logged, then its call throws, so the increment is
    // skipped, written stays 3 and RUNSTATUS is never set to 0.
    for (int i = 1; i <= 6; ++i) {
      if (i == 4) QCoreApplication::postEvent(qt::as_qt(*g.dialog).window(), new QCloseEvent);
      common::WRITEMESSAGE(g, "step " + std::to_string(i));
      ++written;
    }
    g.RUNSTATUS = 0;
  });
  // The environment belongs to the whole process, so a value left here would send later tests'
  // logs to this test's folder.
  platform::unset_env("TARVOLogfileDirectory");
  EXPECT_EQ(code, common::kExitCancelled);
  EXPECT_EQ(written, 3);
  std::ifstream in(dir / "TARVO.log");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find("step 4"), std::string::npos);  // logged before the pump saw Cancel
  EXPECT_EQ(s.str().find("step 5"), std::string::npos);
}

}  // namespace

namespace {

// Without the word "run" the window waits modally: only the close box (or
// Cancel) ends the program, and the run routine never starts.
TEST(BatchProgram, WithoutAutomaticRunOnlyCancelEndsTheWaitingWindow) {
  qt_test::backend();
  qt_test::TempFolder dir;
  platform::set_env("TARVOLogfileDirectory", dir.path + "/");
  std::string arg0 = "TARVO", arg1 = "model.ctl";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  bool ran = false;
  std::string field;
  // Scheduled before WinMain because that call does not return until the waiting window is closed.
  qt_test::soon([&] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    field = qt_test::backend().top_window() == w ? "modal" : "other";
    w->close();
  });
  const int code =
      common::WinMain(common::program_settings("TARVO"), 2, argv, [&](common::SHELLGLOBALS&) { ran = true; });
  platform::unset_env("TARVOLogfileDirectory");
  EXPECT_FALSE(ran);
  EXPECT_EQ(field, "modal");
  EXPECT_EQ(code, common::kExitCancelled);
}

}  // namespace
