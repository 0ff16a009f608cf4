// The offscreen Qt backend shared by these tests: it is the process's
// backend, so the shell's own routines use it too.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/test_api.h"
#include "platform/ui.h"

namespace qt_test {

inline platform::ui::qt::QtBackend& backend() {
  static platform::ui::qt::QtBackend* b = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen platform says so for every raise(); nothing to see.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
      if (msg.startsWith(QStringLiteral("This plugin does not support"))) return;
      std::fprintf(stderr, "%s\n", qPrintable(msg));
      if (type == QtFatalMsg) std::abort();
    });
    // Every pump handles its events, so a test sees them at once.
    auto owned = std::make_unique<platform::ui::qt::QtBackend>(0);
    auto* raw = owned.get();
    platform::ui::set_backend(std::move(owned));
    return raw;
  }();
  return *b;
}

// Runs `action` once the next event loop (a modal dialog's, a box's) has started.
inline void soon(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }

struct TempFolder {
  std::string path;
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvo-qt-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

}  // namespace qt_test
