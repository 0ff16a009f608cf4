// Starting other programs: with an argument vector (waited for or polled),
// or a command line through /bin/sh where a step needs the interpreter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace platform {

struct StartOptions {
  // Batch programs get /dev/null as standard input unless asked otherwise, so
  // that a started program never reads the caller's console.
  bool inherit_stdin = false;
  std::string working_folder;  // empty: the caller's current folder
  // Changes to the environment the program receives (this process's own
  // environment is left as it is): names removed, then names set.
  std::vector<std::string> unset_env;
  std::vector<std::pair<std::string, std::string>> set_env;
};

// A started program. Exit codes: the program's own, or 128 + the signal
// number when a signal ended it.
class Process {
 public:
  // Starts argv[0] (looked up on PATH when it has no '/'); nullopt when it
  // cannot be started, with the system's error code in *error.
  static std::optional<Process> start(const std::vector<std::string>& argv,
                                      int* error = nullptr, const StartOptions& options = {});
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();  // does not wait or kill: the program runs on

  // The exit code once the program has ended, nullopt while it runs.
  std::optional<int> poll();
  int wait();
  pid_t pid() const { return pid_; }

 private:
  explicit Process(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

// Starts and waits; -1 when the program cannot be started (error in *error).
int run_and_wait(const std::vector<std::string>& argv, int* error = nullptr,
                 const StartOptions& options = {});

// Runs a command line through /bin/sh -c and waits. Only for steps that run
// a command through the interpreter; quote every path with shell_quote().
int run_shell(const std::string& command_line, int* error = nullptr,
              const StartOptions& options = {});

// The text in single quotes, safe as one word of a /bin/sh command line.
std::string shell_quote(std::string_view text);

// The argument vector as one line, for messages.
std::string command_line_text(const std::vector<std::string>& argv);

// The full path of a program found on PATH (an executable regular file);
// empty when none is there.
std::string find_program(std::string_view name);

// Whether a window system is named in the environment (DISPLAY or
// WAYLAND_DISPLAY), so that a started program can open windows.
bool display_named();

// Processors available to this process (at least 1).
int processor_count();

// The folder of the running program's own file, without a trailing '/'
// (empty when the system cannot tell).
std::string executable_folder();

}  // namespace platform
