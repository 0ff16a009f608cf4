#include "platform/qt/qt_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <dlfcn.h>
#include <clocale>
#include <stdexcept>
#include <sys/stat.h>

#include "platform/env.h"
#include "platform/qt/file_filter.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/text_codec.h"

namespace platform::ui::qt {

namespace {

// The application object: made once, never destroyed, since Qt's own
// statics are gone by the time ours are.
QApplication& application() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (QCoreApplication::instance()) throw std::runtime_error("a Qt application without windows exists already");
  static int argc = 1;
  static char name[] = "tarvo";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  app->setQuitOnLastWindowClosed(false);
  // Qt adopts the user's locale; our fixed-width numbers and readers must keep
  // the decimal point whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  return *app;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Asks the X server itself, through the library Qt's own X plugin uses.
bool x_server_accepts(const std::string& display) {
  void* lib = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  using connect_fn = void* (*)(const char*, int*);
  using has_error_fn = int (*)(void*);
  using disconnect_fn = void (*)(void*);
  auto connect = reinterpret_cast<connect_fn>(::dlsym(lib, "xcb_connect"));
  auto has_error = reinterpret_cast<has_error_fn>(::dlsym(lib, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<disconnect_fn>(::dlsym(lib, "xcb_disconnect"));
  bool ok = false;
  if (connect && has_error && disconnect) {
    void* c = connect(display.c_str(), nullptr);
    if (c) {
      ok = has_error(c) == 0;
      disconnect(c);
    }
  }
  ::dlclose(lib);
  return ok;
}

bool wayland_reachable() {
  const std::string name = get_env("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  if (plugins.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty()) return false;
  const std::string socket = name[0] == '/' ? name : get_env("XDG_RUNTIME_DIR") + "/" + name;
  struct stat st {};
  return ::stat(socket.c_str(), &st) == 0;
}

struct ButtonAnswer {
  QMessageBox::StandardButton button;
  Answer answer;
};

std::vector<ButtonAnswer> button_set(Buttons b) {
  switch (b) {
    case Buttons::Ok: return {{QMessageBox::Ok, Answer::Ok}};
    case Buttons::OkCancel: return {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::YesNo: return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case Buttons::YesNoCancel:
      return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::RetryCancel: return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
  }
  return {{QMessageBox::Ok, Answer::Ok}};
}

QMessageBox::Icon box_icon(Icon i) {
  switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

bool window_system_reachable() {
  const std::string qpa = get_env("QT_QPA_PLATFORM");
  for (const char* p : {"offscreen", "minimal", "vnc", "linuxfb", "eglfs", "vkkhrdisplay"})
    if (starts_with(qpa, p)) return true;
  if (starts_with(qpa, "wayland")) return wayland_reachable();
  const std::string display = get_env("DISPLAY");
  if (!display.empty() && x_server_accepts(display)) return true;
  if (starts_with(qpa, "xcb")) return false;
  return wayland_reachable();
}

QtBackend::QtBackend(int pump_interval_ms) : pump_interval_(std::max(0, pump_interval_ms)) { application(); }

QtBackend::~QtBackend() = default;

std::unique_ptr<Dialog> QtBackend::create_dialog(const DialogTemplate& tmpl) {
  return std::make_unique<QtDialog>(*this, tmpl);
}

void QtBackend::run_callback(const Callback& callback, int id) {
  if (pending_) return;  // a failure is on its way out: nothing more runs
  if (frames_.empty()) {
    // Called straight from the program, not from inside Qt.
    callback(id);
    return;
  }
  try {
    callback(id);
  } catch (...) {
    pending_ = std::current_exception();
    if (QEventLoop* loop = frames_.back()) loop->quit();
  }
}

void QtBackend::rethrow_pending() {
  if (!pending_) return;
  std::exception_ptr e = pending_;
  pending_ = nullptr;
  std::rethrow_exception(e);
}

void QtBackend::settle_event() {
  if (frames_.empty()) rethrow_pending();
  else if (pending_ && frames_.back()) frames_.back()->quit();
}

bool QtBackend::pump() {
  // A callback that writes a message while the pump handles its click
  // comes back here: the outer pump goes on with the remaining events.
  if (pumping_) return true;
  const auto now = std::chrono::steady_clock::now();
  if (pump_interval_.count() > 0 && last_pump_ != std::chrono::steady_clock::time_point{} &&
      now - last_pump_ < pump_interval_)
    return true;
  pumping_ = true;
  enter_pump();
  const std::vector<QtDialog*> shown = shown_;
  for (QtDialog* d : shown) d->scroll_pending_lists();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  leave_frame();
  pumping_ = false;
  last_pump_ = std::chrono::steady_clock::now();
  rethrow_pending();
  return true;
}

Answer QtBackend::message_box(const std::string& title, const std::string& text, Icon icon,
                              Buttons buttons, std::optional<Answer> preferred) {
  QMessageBox box(top_window());
  box.setWindowTitle(to_qt(rtrimmed(title)));
  box.setText(to_qt(rtrimmed(text)));
  box.setIcon(box_icon(icon));
  box.setTextFormat(Qt::PlainText);
  const std::vector<ButtonAnswer> set = button_set(buttons);
  for (const ButtonAnswer& b : set) box.addButton(b.button);
  box.setDefaultButton(set.front().button);
  for (const ButtonAnswer& b : set)
    if (preferred && b.answer == *preferred) box.setDefaultButton(b.button);
  box.setWindowModality(Qt::ApplicationModal);
  // Task-modal and in front, as the shell's error boxes must be seen.
  QTimer::singleShot(0, &box, [&box] {
    box.raise();
    box.activateWindow();
  });
  if (box_hook_) {
    auto hook = std::move(box_hook_);
    box_hook_ = nullptr;
    QTimer::singleShot(0, &box, [&box, hook] { hook(box); });
  }
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  for (const ButtonAnswer& b : set)
    if (clicked && clicked == box.button(b.button)) return b.answer;
  // Closed without a button: the box's own way out.
  for (const ButtonAnswer& b : set)
    if (b.answer == Answer::Cancel) return Answer::Cancel;
  return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

std::optional<std::string> QtBackend::open_file(Dialog* owner, const std::string& filter,
                                                const std::string& initial_folder) {
  QWidget* parent = top_window();
  if (auto* d = dynamic_cast<QtDialog*>(owner)) parent = d->window();
  QFileDialog dlg(parent, QStringLiteral("Open"), to_qt(initial_folder));
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  const QStringList filters = name_filters(filter);
  dlg.setNameFilters(filters);
  dlg.selectNameFilter(filters.front());
  // A filter of programs lists executable files only (and every folder).
  const QStringList programs = executable_name_filters(filter);
  const QDir::Filters plain = dlg.filter() & ~QDir::Executable;
  auto list_for = [&dlg, programs, plain](const QString& chosen) {
    dlg.setFilter(programs.contains(chosen) ? plain | QDir::Executable | QDir::AllDirs : plain);
  };
  list_for(filters.front());
  QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, list_for);
  dlg.setWindowModality(Qt::ApplicationModal);
  if (file_hook_) {
    // The hook drives Qt's own dialog; a desktop's native one cannot be driven.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    auto hook = std::move(file_hook_);
    file_hook_ = nullptr;
    QTimer::singleShot(0, &dlg, [&dlg, hook] { hook(dlg); });
  }
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dlg.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return std::string(QFile::encodeName(files.front()).constData());
}

void QtBackend::shown(QtDialog* d) {
  hidden(d);
  shown_.push_back(d);
}

void QtBackend::hidden(QtDialog* d) { shown_.erase(std::remove(shown_.begin(), shown_.end(), d), shown_.end()); }

QWidget* QtBackend::top_window() const { return shown_.empty() ? nullptr : shown_.back()->window(); }

}  // namespace platform::ui::qt

// The factory that platform's backend choice looks for (see platform/ui.cpp).
extern "C" platform::ui::Backend* tarvo_make_qt_backend() {
  try {
    if (!platform::ui::qt::window_system_reachable()) return nullptr;
    return new platform::ui::qt::QtBackend();
  } catch (const std::exception&) {
    return nullptr;
  }
}

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration until the process ends (Qt never asks it
// to let go): not a leak of ours, and the sanitized builds must not fail on it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
