// Which backend a program gets: the windowed one when a window system can be
// reached (or TARVO_UI=qt), the console otherwise; a built program brings the
// windowed backend with it.
#include <fstream>
#include <sstream>

#include "platform/env.h"
#include "platform/process.h"
#include "qt_fixture.h"

namespace {

// Sets variables for one test and puts the old values back.
struct EnvScope {
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void set(const std::string& name, const std::optional<std::string>& value) {
    saved.emplace_back(name, platform::find_env(name));
    if (value) platform::set_env(name, *value);
    else platform::unset_env(name);
  }
  ~EnvScope() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second) platform::set_env(it->first, *it->second);
      else platform::unset_env(it->first);
    }
  }
};

TEST(WindowSystem, ReachableOnlyWhenQtCanOpenWindows) {
  struct Case {
    std::optional<std::string> qpa, display, wayland;
    bool expected;
  } cases[] = {
      {"offscreen", std::nullopt, std::nullopt, true},
      {"minimal", std::nullopt, std::nullopt, true},
      {std::nullopt, std::nullopt, std::nullopt, false},
      {std::nullopt, ":987", std::nullopt, false},  // no such X server
      {"xcb", ":987", std::nullopt, false},
      {"wayland", std::nullopt, "no-such-compositor", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qpa.value_or("-") + " " + c.display.value_or("-"));
    EnvScope env;
    env.set("QT_QPA_PLATFORM", c.qpa);
    env.set("DISPLAY", c.display);
    env.set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(platform::ui::qt::window_system_reachable(), c.expected);
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A built batch program on the windowed backend, offscreen, and the same
// program falling back to the console when the display cannot be reached.
TEST(BuiltProgram, RunsOnTheWindowedBackendOrFallsBackToTheConsole) {
  const std::string program = std::string(TARVO_DEMO_PROGRAM);
  ASSERT_TRUE(std::ifstream(program)) << "the demonstration program is missing: " << program;
  struct Case {
    const char* ui;
    const char* qpa;
    const char* display;
    const char* ci;
  } cases[] = {
      {"qt", "offscreen", nullptr, "true"},  // TARVO_UI=qt wins over CI
      {"qt", "xcb", ":987", nullptr},        // asked for, not reachable: console
      {nullptr, "offscreen", ":987", "true"},  // CI keeps the console
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ui ? c.ui : "-") + " " + c.qpa);
    qt_test::TempFolder dir;
    EnvScope env;
    auto opt = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
    env.set("TARVO_UI", opt(c.ui));
    env.set("QT_QPA_PLATFORM", opt(c.qpa));
    env.set("DISPLAY", opt(c.display));
    env.set("WAYLAND_DISPLAY", std::nullopt);
    env.set("CI", opt(c.ci));
    env.set("TARVOLogfileDirectory", dir.path + "/");
    const int code = platform::run_and_wait({"/bin/sh", "-c",
                                             platform::shell_quote(program) + " demo.ctl >" +
                                                 platform::shell_quote(dir / "out.txt") + " 2>&1"});
    EXPECT_EQ(code, 0) << read_file(dir / "out.txt");
    const std::string out = read_file(dir / "out.txt");
    // The console writes the list lines to standard output; the window does not.
    const bool console = out.find("Tarvodemo started") != std::string::npos;
    EXPECT_EQ(console, std::string(c.qpa) != "offscreen" || c.ui == nullptr) << out;
    bool logged = false;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      if (e.path().extension() == ".log" && read_file(e.path()).find("Tarvodemo Successful") != std::string::npos)
        logged = true;
    EXPECT_TRUE(logged);
  }
}

}  // namespace
