// The user-interface layer: dialog templates, dialogs with controls addressed
// by identifier, message boxes, the message pump and the open-file dialog.
// Callers see only this interface; a console backend (tests, CI, no display)
// and a windowed backend sit behind it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

enum class ControlKind {
  PushButton,
  DefPushButton,
  Edit,
  ListBox,
  ComboBox,
  CheckBox,
  RadioButton,
  Static,
  GroupBox,
  Picture,
  DatePicker,  // always holds a valid date; a new one shows today
};

// One control of a dialog template; place and size in dialog units.
struct ControlTemplate {
  int id = -1;
  ControlKind kind = ControlKind::Static;
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;
  bool visible = true;
  bool enabled = true;
  // Free-form style words kept from the template ("sorted", "notify",
  // "hscroll", "readonly", "multiline", "group", ...). The windowed backend
  // also honours "number" (an edit taking digits only), "dropdownlist" (a
  // combo box without an edit field; by default it has one) and "center" or
  // "right" (static text alignment); "group" starts a radio-button group that
  // runs to the next control that starts one.
  std::vector<std::string> styles;
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  std::string font = "MS Sans Serif";
  int font_points = 8;
  int cx = 0, cy = 0;
  std::vector<ControlTemplate> controls;
};

enum class Icon { None, Error, Warning, Information, Question };
// The first button of each set is the default.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// Called with the identifier of the control that fired.
using Callback = std::function<void(int control_id)>;

// Identifier used for "the window was closed"; closing counts as Cancel.
inline constexpr int kCancelId = 2;

class Dialog {
 public:
  virtual ~Dialog() = default;

  virtual void set_title(const std::string& title) = 0;
  virtual std::string title() const = 0;

  virtual void set_text(int id, const std::string& text) = 0;
  virtual std::string text(int id) const = 0;
  void set_int(int id, long value) { set_text(id, std::to_string(value)); }
  long get_int(int id) const;  // 0 when the text is not an integer

  virtual void set_checked(int id, bool on) = 0;
  virtual bool checked(int id) const = 0;
  virtual void set_enabled(int id, bool on) = 0;
  virtual bool enabled(int id) const = 0;
  virtual void set_visible(int id, bool on) = 0;
  virtual bool visible(int id) const = 0;

  // List and combo boxes; entries are counted from 0.
  virtual void list_add(int id, const std::string& text) = 0;
  virtual void list_set(int id, int index, const std::string& text) = 0;
  virtual void list_clear(int id) = 0;
  virtual int list_count(int id) const = 0;
  virtual std::string list_item(int id, int index) const = 0;
  virtual int list_selection(int id) const = 0;  // -1 when none
  virtual void set_list_selection(int id, int index) = 0;

  // The text shown when the pointer rests on a control (a shortened text's
  // whole form); a backend without pointer shows nothing.
  virtual void set_tooltip(int id, const std::string& text) {
    (void)id;
    (void)text;
  }

  // Date pickers. A date that does not exist (month 13, 31 February) leaves
  // the picker as it was and gives false. The base forms keep the date as
  // the control's "YYYYMMDD" text; a picker without one holds today.
  virtual bool set_date(int id, int year, int month, int day);
  virtual void date(int id, int& year, int& month, int& day) const;

  // One callback per control; closing the window fires kCancelId.
  virtual void on(int id, Callback callback) = 0;

  // Shows the dialog and handles its events until end(); returns end()'s code.
  virtual int show_modal() = 0;
  virtual void show_modeless() = 0;
  // Handles events until end() like show_modal(), but leaves the program's
  // other windows (modeless dialogs opened beside it) usable.
  virtual int run_modeless() { return show_modal(); }
  virtual void end(int code) = 0;
  // Makes pending control changes visible now.
  virtual void flush() = 0;
};

// The pattern of an open-file filter that lists the files the user may run
// (programs carry no extension here).
inline constexpr const char* kExecutableFiles = "<executable>";

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<Dialog> create_dialog(const DialogTemplate& tmpl) = 0;
  // The default button is the first of the set unless `preferred` names another.
  virtual Answer message_box(const std::string& title, const std::string& text, Icon icon,
                             Buttons buttons, std::optional<Answer> preferred = std::nullopt) = 0;
  // Handles pending events without waiting; false once the application is told to quit.
  virtual bool pump() = 0;
  // Filter in the "Name|pattern|Name|pattern||" form; nullopt when cancelled.
  virtual std::optional<std::string> open_file(Dialog* owner, const std::string& filter,
                                               const std::string& initial_folder) = 0;
  virtual std::string name() const = 0;
  // A line for whoever started the program from a terminal (a usage line,
  // what a waiting window waits for): standard error, the console's own stream.
  virtual void note(const std::string& text);
};

// The backend chosen by TARVO_UI ("console" or "qt"), else by the presence of a display.
// Created on first use; lives until the process ends.
Backend& backend();
// Replaces the backend (tests).
void set_backend(std::unique_ptr<Backend> b);

}  // namespace platform::ui
