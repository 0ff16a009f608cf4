/*
 * Runs scripted console input against dialogs and checks the resulting callbacks, control states
 * and captured output. The dialog tests load a whole script into a pipe through Console, create a
 * dialog from a template and register their callbacks. Only then do show_modal or pump read the
 * lines and act on them, so setup has to come before that call. Message boxes take their answers
 * from a separate comma-separated string instead of the pipe. A further test checks byte-wise and
 * blank-padded string comparison, which needs no console.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/byte_order.h"
#include "platform/console_backend.h"

namespace {

using namespace platform::ui;

// A console backend fed from a pipe, with its outputs captured.
struct Console {
  int fds[2];
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::unique_ptr<ConsoleBackend> backend;
  // The whole input is written before anything reads it, so a script must fit in the pipe's buffer
  // or the write would block. Closing the write end afterwards is what lets the reader meet end of
  // input after the last line instead of waiting.
  explicit Console(const std::string& input, const std::string& answers = "") {
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    backend = std::make_unique<ConsoleBackend>(fds[0], out, err, answers);
  }
  // The backend goes first, while the descriptor and streams it was given are still open.
  ~Console() {
    backend.reset();
    ::close(fds[0]);
    std::fclose(out);
    std::fclose(err);
  }
  // Flushes what the backend has written and reads from the start, so every call returns the whole
  // capture and may be repeated on the same stream.
  static std::string text(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
  }
};

// The last flag of a control is its enabled state: control 3 starts disabled, the others enabled.
// List 12 carries the "sorted" style, and the frame has the id -1.
DialogTemplate form() {
  DialogTemplate t;
  t.id = 7;
  t.caption = "Form";
  t.controls = {
      {1, ControlKind::DefPushButton, "OK", 0, 0, 10, 10, true, true, {}},
      {2, ControlKind::PushButton, "Cancel", 0, 0, 10, 10, true, true, {}},
      {3, ControlKind::PushButton, "Off", 0, 0, 10, 10, true, false, {}},
      {10, ControlKind::Edit, "start", 0, 0, 10, 10, true, true, {}},
      {11, ControlKind::CheckBox, "Tick", 0, 0, 10, 10, true, true, {}},
      {12, ControlKind::ListBox, "", 0, 0, 10, 10, true, true, {"sorted"}},
      {-1, ControlKind::GroupBox, "Frame", 0, 0, 10, 10, true, true, {}},
  };
  return t;
}

TEST(ConsoleBackend, MessageBoxesTakeScriptedAnswersInOrderElseTheDefault) {
  // The blank after the first comma is not part of the answer: " cancel" still selects Cancel.
  // "bogus" names no button, so the third box falls back to its default.
  Console c("", "no, cancel,bogus");
  EXPECT_EQ(c.backend->message_box("Confirm", "Run?", Icon::Question, Buttons::YesNo), Answer::No);
  EXPECT_EQ(c.backend->message_box("Error", "Bad", Icon::Error, Buttons::RetryCancel), Answer::Cancel);
  EXPECT_EQ(c.backend->message_box("Note", "x", Icon::None, Buttons::OkCancel), Answer::Ok);  // bogus
  EXPECT_EQ(c.backend->message_box("Ask", "y", Icon::None, Buttons::YesNoCancel), Answer::Yes);  // none left
  const std::string err = Console::text(c.err);
  EXPECT_NE(err.find("Confirm: Run?\n"), std::string::npos);
  EXPECT_NE(err.find("Error: Bad\n"), std::string::npos);
}

TEST(ConsoleBackend, ModalDialogFollowsInputLinesAndIgnoresDisabledControls) {
  // The click on 3 is refused and the comment line skipped, yet reading goes on. The final click
  // reaches the callback that calls end(1), which gives show_modal its result.
  Console c("set 10 new text\ncheck 11 on\nclick 3\n# comment\nselect 12 1\nclick 1\n");
  auto d = c.backend->create_dialog(form());
  d->list_add(12, "b");
  d->list_add(12, "a");  // sorted list
  int clicked = 0, off = 0, ticks = 0;
  d->on(1, [&](int) {
    ++clicked;
    d->end(1);
  });
  d->on(3, [&](int) { ++off; });
  d->on(11, [&](int) { ++ticks; });
  EXPECT_EQ(d->show_modal(), 1);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(off, 0);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(d->text(10), "new text");
  EXPECT_TRUE(d->checked(11));
  // A sorted list is still addressed in the order the entries were added.
  EXPECT_EQ(d->list_item(12, 0), "b");
  // Index 1 is "a", the second entry added, although sorting would put it first.
  EXPECT_EQ(d->list_selection(12), 1);
  EXPECT_EQ(d->text(12), "");
  EXPECT_EQ(Console::text(c.out), "b\na\n");  // list lines as they are added
  EXPECT_NE(Console::text(c.err).find("control 3 is disabled"), std::string::npos);
}

TEST(ConsoleBackend, ADisabledControlRefusesEveryScriptedAction) {
  // As in a window: a greyed box cannot be ticked, typed into or chosen from.
  Console c("check 11 off\nset 10 typed\nselect 12 0\nclick 1\n");
  auto d = c.backend->create_dialog(form());
  d->list_add(12, "a");
  d->set_checked(11, true);
  int ticks = 0;
  d->on(11, [&](int) { ++ticks; });
  d->on(1, [&](int) { d->end(1); });
  for (int id : {10, 11, 12}) d->set_enabled(id, false);
  EXPECT_EQ(d->show_modal(), 1);
  EXPECT_TRUE(d->checked(11));
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(d->text(10), "start");
  EXPECT_EQ(d->list_selection(12), -1);
  for (const char* says : {"control 11 is disabled", "control 10 is disabled", "control 12 is disabled"})
    EXPECT_NE(Console::text(c.err).find(says), std::string::npos) << says;
}

TEST(ConsoleBackend, EndOfInputClosesAsCancelEvenWhenCancelKeepsTheWindow) {
  Console c("set 10 x\n");
  auto d = c.backend->create_dialog(form());
  int cancels = 0;
  // This callback does not call end, so the dialog would stay open after an ordinary cancel. With
  // no input left, show_modal still has to return.
  d->on(kCancelId, [&](int) { ++cancels; });
  EXPECT_EQ(d->show_modal(), kCancelId);
  EXPECT_EQ(cancels, 1);
}

TEST(ConsoleBackend, CloseLineWithoutCallbackEndsWithCancel) {
  // The click after "close" must not be acted on, which the zero count below confirms.
  Console c("close\nclick 1\n");
  auto d = c.backend->create_dialog(form());
  int ok = 0;
  d->on(1, [&](int) { ++ok; });
  EXPECT_EQ(d->show_modal(), kCancelId);
  EXPECT_EQ(ok, 0);
}

TEST(ConsoleBackend, PumpServesTheModelessDialogWithoutWaiting) {
  Console c("click 1\n");
  auto d = c.backend->create_dialog(form());
  int ok = 0;
  d->on(1, [&](int) { ++ok; });
  // The unread click stays in the pipe and is delivered by the first pump after show_modeless.
  c.backend->pump();  // nothing shown: input waits
  EXPECT_EQ(ok, 0);
  d->show_modeless();
  c.backend->pump();
  EXPECT_EQ(ok, 1);
  c.backend->pump();  // end of input does not close a modeless window
  EXPECT_EQ(ok, 1);
}

TEST(ConsoleBackend, OpenFileTakesAFileLine) {
  // The rest of the line is the path, so the blank in "run 1.ctl" is kept.
  Console c("file /p/run 1.ctl\ncancel\n");
  EXPECT_EQ(c.backend->open_file(nullptr, "Control files (*.ctl)|*.ctl||", ""), "/p/run 1.ctl");
  EXPECT_EQ(c.backend->open_file(nullptr, "x", ""), std::nullopt);
  EXPECT_EQ(c.backend->open_file(nullptr, "x", ""), std::nullopt);  // end of input
}

TEST(ByteOrder, PaddedComparisonIgnoresTrailingBlanksAndTheLocale) {
  EXPECT_EQ(platform::compare_padded("AB", "AB   "), 0);
  EXPECT_LT(platform::compare_padded("AB", "ABC"), 0);
  EXPECT_LT(platform::compare_padded("AB\x01", "AB"), 0);  // 0x01 is below the blank
  EXPECT_LT(platform::compare_bytes("Z", "a"), 0);
  // As a signed char, 0xe9 would be negative and sort before 'a' (0x61).
  EXPECT_LT(platform::compare_bytes("a", "\xe9"), 0);  // bytes compare unsigned
}

}  // namespace

// The "group" style starts a new group that runs to the next control with that style: 20, 21 and
// 22 form one, 30 another.
TEST(ConsoleBackend, CheckingARadioButtonClearsTheOthersOfItsGroupOnly) {
  Console c("check 22 on\n");
  DialogTemplate t;
  t.controls = {
      {20, ControlKind::RadioButton, "a", 0, 0, 10, 10, true, true, {"group"}},
      {21, ControlKind::RadioButton, "b", 0, 0, 10, 10, true, true, {}},
      {22, ControlKind::RadioButton, "c", 0, 0, 10, 10, true, true, {}},
      {30, ControlKind::RadioButton, "x", 0, 0, 10, 10, true, true, {"group"}},
  };
  auto d = c.backend->create_dialog(t);
  d->set_checked(20, true);
  d->set_checked(30, true);
  d->set_checked(21, true);
  EXPECT_FALSE(d->checked(20));
  EXPECT_TRUE(d->checked(21));
  EXPECT_TRUE(d->checked(30));  // another group
  // Nothing here calls end, so the dialog closes when the one-line script runs out.
  d->show_modal();              // the script checks 22
  EXPECT_FALSE(d->checked(21));
  EXPECT_TRUE(d->checked(22));
  EXPECT_TRUE(d->checked(30));
}
