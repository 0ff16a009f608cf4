// One dialog window built from a template: controls placed in dialog units,
// addressed by identifier, one callback each.
#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/dialog_units.h"
#include "platform/ui.h"

class QButtonGroup;
class QDialog;
class QEventLoop;
class QWidget;

namespace platform::ui::qt {

class QtBackend;
class TextListModel;

class QtDialog : public Dialog {
 public:
  QtDialog(QtBackend& backend, const DialogTemplate& tmpl);
  ~QtDialog() override;

  void set_title(const std::string& title) override;
  std::string title() const override { return title_; }

  void set_text(int id, const std::string& text) override;
  std::string text(int id) const override;
  void set_checked(int id, bool on) override;
  bool checked(int id) const override;
  void set_enabled(int id, bool on) override;
  bool enabled(int id) const override;
  void set_visible(int id, bool on) override;
  bool visible(int id) const override;

  void list_add(int id, const std::string& text) override;
  void list_set(int id, int index, const std::string& text) override;
  void list_clear(int id) override;
  int list_count(int id) const override;
  std::string list_item(int id, int index) const override;
  int list_selection(int id) const override;
  void set_list_selection(int id, int index) override;

  bool set_date(int id, int year, int month, int day) override;
  void set_tooltip(int id, const std::string& text) override;
  void date(int id, int& year, int& month, int& day) const override;

  void on(int id, Callback callback) override;

  int show_modal() override;
  int run_modeless() override;
  void show_modeless() override;
  void end(int code) override;
  void flush() override;

  // --- used by the window and the test hooks ---
  QDialog* window() const;
  QWidget* widget(int id) const;  // nullptr when the template has no such control
  const BaseUnits& units() const { return units_; }
  QtBackend& backend() const { return backend_; }
  // A user action on a control: its callback, or for a push button without
  // one, the end of the dialog with the button's identifier.
  void fire(int id);
  // Esc and the close box: control 2's callback, else the end with code 2.
  void close_requested();
  // Lists that follow their newest line are scrolled to it.
  void scroll_pending_lists();

 private:
  struct Control;
  Control* find(int id);
  const Control* find(int id) const;
  void build(const DialogTemplate& tmpl);
  void place_and_show();
  // The event loop of show_modal() and run_modeless().
  int run(bool modal);

  QtBackend& backend_;
  std::string title_;
  BaseUnits units_;
  std::unique_ptr<QDialog> window_;
  std::map<int, std::unique_ptr<Control>> controls_;
  std::map<int, Callback> callbacks_;
  bool quiet_ = false;  // set while the program changes controls
  QEventLoop* loop_ = nullptr;
  bool ended_ = true;
  int end_code_ = kCancelId;
};

}  // namespace platform::ui::qt
