/*
 * Opens a text file for the user by one of two routes, chosen at each call: a console user
 * interface gets a printed line, otherwise a viewer process is started from the words of
 * text_viewer with the path added last.
 */
#include "platform/viewer.h"

#include <cstdio>
#include <sstream>
#include <thread>

#include "platform/console_backend.h"
#include "platform/env.h"
#include "platform/process.h"
#include "platform/ui.h"

namespace platform {

std::vector<std::string> text_viewer() {
  std::istringstream words(get_env("TARVO_VIEWER"));
  std::vector<std::string> argv;
  // The split is on white space alone and quotes group nothing, so "less -S" gives the two words
  // less and -S.
  for (std::string w; words >> w;) argv.push_back(w);
  if (argv.empty()) argv.push_back("xdg-open");
  return argv;
}

bool view_text_file(const std::string& path, int* error) {
  if (error) *error = 0;
  if (auto* console = dynamic_cast<ui::ConsoleBackend*>(&ui::backend())) {
    std::fprintf(console->out(), "VIEW %s\n", path.c_str());
    std::fflush(console->out());
    return true;
  }
  const bool waited = !get_env("TARVO_VIEWER").empty();
  std::vector<std::string> argv = text_viewer();
  argv.push_back(path);
  StartOptions options;
  // The viewer is started without TARVO_UI_ANSWERS in its environment.
  options.unset_env = {"TARVO_UI_ANSWERS"};
  auto p = Process::start(argv, error, options);
  if (!p) return false;
  if (waited) {
    p->wait();
  } else {
    // The desktop opener runs on by itself; it is reaped when it ends.
    std::thread([proc = std::move(*p)]() mutable { proc.wait(); }).detach();
  }
  return true;
}

}  // namespace platform
