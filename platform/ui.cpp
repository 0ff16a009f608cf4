#include "platform/ui.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/console_backend.h"
#include "platform/env.h"

// Defined by platform_qt when a program links it: the windowed backend, or
// null when no window system can be reached.
extern "C" platform::ui::Backend* tarvo_make_qt_backend() __attribute__((weak));

namespace platform::ui {

void Backend::note(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

long Dialog::get_int(int id) const {
  const std::string t = text(id);
  std::size_t b = t.find_first_not_of(' ');
  if (b == std::string::npos) return 0;
  std::size_t e = t.find_last_not_of(' ');
  const std::string s = t.substr(b, e - b + 1);
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || end == s.c_str() || *end != '\0') return 0;
  return v;
}

namespace {

bool valid_date(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

bool Dialog::set_date(int id, int year, int month, int day) {
  if (!valid_date(year, month, day)) return false;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
  set_text(id, buf);
  return true;
}

void Dialog::date(int id, int& year, int& month, int& day) const {
  const std::string t = text(id);
  if (t.size() == 8 && t.find_first_not_of("0123456789") == std::string::npos) {
    const int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(4, 2)), d = std::stoi(t.substr(6, 2));
    if (valid_date(y, m, d)) {
      year = y, month = m, day = d;
      return;
    }
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
}

namespace {

std::unique_ptr<Backend>& slot() {
  static std::unique_ptr<Backend> b;
  return b;
}

// The one place the backend is chosen: TARVO_UI ("console" or "qt") decides;
// without it the windowed backend is taken when a display is set and CI is
// not. The windowed backend lives in its own library (platform_qt, linked
// into the programs through tarvo_ui), which defines the factory below; a
// program built without it has only the console.
std::unique_ptr<Backend> make_default_backend() {
  const std::string choice = get_env("TARVO_UI");
  const bool display = !get_env("DISPLAY").empty() || !get_env("WAYLAND_DISPLAY").empty();
  const bool ci = !get_env("CI").empty();
  if (choice == "qt" || (choice.empty() && display && !ci)) {
    if (tarvo_make_qt_backend != nullptr) {
      if (Backend* b = tarvo_make_qt_backend()) return std::unique_ptr<Backend>(b);
      if (choice == "qt") std::fprintf(stderr, "TARVO_UI=qt: no window system can be reached, using the console\n");
    } else if (choice == "qt") {
      std::fprintf(stderr, "TARVO_UI=qt: built without windows, using the console\n");
    }
  }
  return std::make_unique<ConsoleBackend>(0, stdout, stderr, get_env("TARVO_UI_ANSWERS"));
}

}  // namespace

Backend& backend() {
  auto& b = slot();
  if (!b) b = make_default_backend();
  return *b;
}

void set_backend(std::unique_ptr<Backend> b) { slot() = std::move(b); }

}  // namespace platform::ui
