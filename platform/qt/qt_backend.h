// The windowed user interface on Qt 6 Widgets: dialogs built from the
// templates, message boxes, the open-file dialog and the pump.
//
// Callbacks run on the one thread, inside show_modal(), pump() or a test
// click. An exception from a callback (the shell ends a program by throwing
// from Cancel) never passes through Qt's frames: it is caught where Qt called
// us, the innermost event loop is left, and show_modal() or pump() throws it
// again to the program.
#pragma once

#include <QPointer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui.h"

class QEventLoop;
class QFileDialog;
class QMessageBox;
class QWidget;

namespace platform::ui::qt {

class QtDialog;

class QtBackend : public Backend {
 public:
  // Creates the application object on first use (it then lives until the
  // process ends). `pump_interval_ms`: pump() handles events at most this
  // often; calls in between return at once, so a run that writes thousands
  // of messages a second does not spend its time repainting.
  explicit QtBackend(int pump_interval_ms = 20);
  ~QtBackend() override;

  std::unique_ptr<Dialog> create_dialog(const DialogTemplate& tmpl) override;
  Answer message_box(const std::string& title, const std::string& text, Icon icon,
                     Buttons buttons, std::optional<Answer> preferred = std::nullopt) override;
  bool pump() override;
  std::optional<std::string> open_file(Dialog* owner, const std::string& filter,
                                       const std::string& initial_folder) override;
  std::string name() const override { return "qt"; }

  // --- used by the dialogs ---
  void run_callback(const Callback& callback, int id);
  // Event processing frames: a modal loop (left when a callback fails) or a
  // pump (which throws the failure itself once its events are handled).
  void enter_loop(QEventLoop* loop) { frames_.push_back(loop); }
  void enter_pump() { frames_.push_back(nullptr); }
  void leave_frame() { frames_.pop_back(); }
  void rethrow_pending();
  // After an event handled outside pump() (a test's action): the failure
  // goes to the caller, or leaves the loop that is running.
  void settle_event();
  void shown(QtDialog* d);
  void hidden(QtDialog* d);
  QWidget* top_window() const;  // the dialog shown last, owner of boxes

  // --- test hooks: each runs once, on the next box or file dialog, after it is shown ---
  void on_next_message_box(std::function<void(QMessageBox&)> hook) { box_hook_ = std::move(hook); }
  void on_next_file_dialog(std::function<void(QFileDialog&)> hook) { file_hook_ = std::move(hook); }

 private:
  std::chrono::milliseconds pump_interval_;
  std::chrono::steady_clock::time_point last_pump_{};
  bool pumping_ = false;
  std::vector<QEventLoop*> frames_;
  std::exception_ptr pending_;
  std::vector<QtDialog*> shown_;
  std::function<void(QMessageBox&)> box_hook_;
  std::function<void(QFileDialog&)> file_hook_;
};

// True when Qt can open its windows here: an offscreen or other display-less
// platform plugin was asked for, or the X server (or Wayland compositor) named
// in the environment accepts a connection. Qt ends the process when it cannot
// connect, so this is asked before the application object is made.
bool window_system_reachable();

}  // namespace platform::ui::qt
