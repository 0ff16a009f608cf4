// Modal and modeless showing, the closing control's identifier, failures
// from callbacks, and a pump that is safe to call from a callback.
#include <QDialog>
#include <QKeyEvent>
#include <stdexcept>
#include <unistd.h>

#include "platform/console_backend.h"
#include "qt_fixture.h"

namespace {

using namespace platform::ui;

// Runs dialogs through their whole life: shown modal or modeless, closed by a button, Esc or the
// close box, left by an exception, and pumped from inside a callback. The tests share this
// template, in which 1 and 2 are OK and Cancel, 1133 and 1134 are radio buttons of one group, and
// 7 is a plain button. A modal call blocks, so each user action is queued with soon() before
// show_modal() and runs inside its loop. The last test puts the same template through the console
// backend and expects the same identifier.
DialogTemplate question_dialog() {
  DialogTemplate t;
  t.id = 121;
  t.caption = "Map User Benefits";
  t.font = "MS Shell Dlg";
  t.cx = 309;
  t.cy = 176;
  t.controls = {
      {1, ControlKind::DefPushButton, "OK", 198, 155, 50, 14, true, true, {}},
      {2, ControlKind::PushButton, "Cancel", 252, 155, 50, 14, true, true, {}},
      {1133, ControlKind::RadioButton, "Map Production-End User Benefits", 42, 40, 240, 17, true, true, {"group"}},
      {1134, ControlKind::RadioButton, "Map Attraction-End User Benefits", 42, 58, 240, 17, true, true, {}},
      {7, ControlKind::PushButton, "Apply", 10, 155, 50, 14, true, true, {}},
  };
  return t;
}

TEST(ModalDialog, ReturnsTheIdentifierOfTheClosingControl) {
  struct Case {
    const char* action;
    int expected;
  } cases[] = {{"ok", 1}, {"cancel", 2}, {"escape", 2}, {"close box", 2}, {"other button", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    auto d = qt_test::backend().create_dialog(question_dialog());
    const std::string action = c.action;
    Dialog* dp = d.get();
    // The pointer and the action are captured by value, since the closure runs later, from within
    // show_modal().
    qt_test::soon([dp, action] {
      if (action == "ok") qt::click(*dp, 1);
      else if (action == "cancel") qt::click(*dp, 2);
      else if (action == "escape") qt::press_escape(*dp);
      else if (action == "close box") qt::close_window(*dp);
      else qt::click(*dp, 7);
    });
    EXPECT_EQ(d->show_modal(), c.expected);
    // The dialog object outlives its window's closing, so it can still be queried here.
    EXPECT_FALSE(qt::as_qt(*d).window()->isVisible());
  }
}

TEST(ModalDialog, ACancelCallbackDecidesWhetherTheWindowCloses) {
  auto d = qt_test::backend().create_dialog(question_dialog());
  Dialog* dp = d.get();
  int asked = 0;
  // Like "Exit Without Saving": the first close is refused, the second ends.
  d->on(2, [&](int) {
    if (++asked == 2) dp->end(2);
  });
  qt_test::soon([dp] {
    qt::close_window(*dp);
    EXPECT_TRUE(qt::as_qt(*dp).window()->isVisible());
    qt::press_escape(*dp);
  });
  EXPECT_EQ(d->show_modal(), 2);
  EXPECT_EQ(asked, 2);
}

TEST(ModalDialog, ValuesSetBeforeShowingAreReadBackAfterOk) {
  auto d = qt_test::backend().create_dialog(question_dialog());
  d->set_checked(1133, true);
  Dialog* dp = d.get();
  qt_test::soon([dp] {
    // Clicking 1134 also clears 1133, because the two belong to one group; both states stay
    // readable after the loop has ended.
    qt::click(*dp, 1134);
    qt::click(*dp, 1);
  });
  ASSERT_EQ(d->show_modal(), 1);
  EXPECT_FALSE(d->checked(1133));
  EXPECT_TRUE(d->checked(1134));
}

TEST(ModalDialog, AFailingCallbackLeavesTheLoopAndReachesTheCaller) {
  auto outer = qt_test::backend().create_dialog(question_dialog());
  auto inner = qt_test::backend().create_dialog(question_dialog());
  Dialog* op = outer.get();
  Dialog* ip = inner.get();
  // Qt does not support exceptions passing through its event handling, so the backend has to carry
  // this one past Qt and throw it again from show_modal().
  inner->on(1, [](int) { throw std::runtime_error("from the inner dialog"); });
  // The outer dialog's callback shows the inner one: the failure passes
  // through both loops without going through Qt.
  outer->on(7, [ip](int) {
    qt_test::soon([ip] { qt::click(*ip, 1); });
    ip->show_modal();
  });
  qt_test::soon([op] { qt::click(*op, 7); });
  EXPECT_THROW(outer->show_modal(), std::runtime_error);
  EXPECT_FALSE(qt::as_qt(*outer).window()->isVisible());
  EXPECT_FALSE(qt::as_qt(*inner).window()->isVisible());
  // Both are usable again.
  qt_test::soon([op] { qt::click(*op, 1); });
  EXPECT_EQ(outer->show_modal(), 1);
}

TEST(ModelessDialog, KeepsItsValuesWhileHiddenAndAButtonWithoutCallbackHidesIt) {
  auto d = qt_test::backend().create_dialog(question_dialog());
  d->show_modeless();
  d->set_checked(1134, true);
  qt::click(*d, 1);
  EXPECT_FALSE(qt::as_qt(*d).window()->isVisible());
  d->show_modeless();
  EXPECT_TRUE(d->checked(1134));
}

TEST(Pump, HandlesPendingActionsAndIsSafeFromInsideACallback) {
  auto d = qt_test::backend().create_dialog(question_dialog());
  d->show_modeless();
  int depth = 0, deepest = 0, calls = 0;
  d->on(7, [&](int) {
    ++depth;
    deepest = std::max(deepest, depth);
    ++calls;
    qt_test::backend().pump();  // a message written from the callback
    --depth;
  });
  QDialog* w = qt::as_qt(*d).window();
  auto* apply = qt::as_qt(*d).widget(7);
  // All three key pairs are queued before the pump starts, so the first callback runs with two
  // more presses waiting. Were the pump inside the callback to handle them, deepest would exceed
  // 1. Qt owns and deletes the posted events.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::postEvent(apply, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
    QCoreApplication::postEvent(apply, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
  }
  EXPECT_TRUE(qt_test::backend().pump());
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(deepest, 1);  // one after the other, never nested
  // Button 7 has a callback that never ends the dialog, so the clicks leave the window open.
  EXPECT_TRUE(w->isVisible());
}

}  // namespace

namespace {

// The console backend (tests, CI) and the windows agree on how a dialog
// without routines is confirmed: the push button closes it with its identifier.
TEST(BothBackends, APushButtonWithoutCallbackClosesTheModalDialog) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The first command only picks a radio button and must not close the dialog; the second closes
  // it with 1.
  const std::string input = "click 1134\nclick 1\n";
  // The few bytes fit in the pipe's buffer, so writing before anyone reads does not block. Closing
  // the write end afterwards lets the reader see the end of its input.
  ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  std::FILE* out = std::tmpfile();
  {
    // The inner scope destroys the dialog and the backend before the descriptor and the output
    // file they use are closed.
    platform::ui::ConsoleBackend console(fds[0], out, out);
    auto c = console.create_dialog(question_dialog());
    EXPECT_EQ(c->show_modal(), 1);
  }
  ::close(fds[0]);
  std::fclose(out);

  auto q = qt_test::backend().create_dialog(question_dialog());
  platform::ui::Dialog* qp = q.get();
  qt_test::soon([qp] { platform::ui::qt::click(*qp, 1); });
  EXPECT_EQ(q->show_modal(), 1);
}

}  // namespace
