/*
 * Starts child processes with posix_spawn and collects their exit codes. Process::start() prepares
 * arguments, file actions and environment, and returns an object holding the child's pid. poll()
 * or wait() then reaps the child and stores the code in exit_code_, from which later calls answer.
 * run_and_wait() and run_shell() chain these steps; the remaining functions handle command text,
 * the PATH search and facts about the machine and the running program.
 */
#include "platform/process.h"

#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Follows the shell's custom: exit(3) gives 3, and a child ended by SIGKILL (9) gives 128 + 9 =
// 137.
int decode_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::optional<Process> Process::start(const std::vector<std::string>& argv, int* error,
                                      const StartOptions& options) {
  if (error) *error = 0;
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = ENOENT;
    return std::nullopt;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow argv's text, which outlives the spawn call; the array must end with a null
  // pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Reading /dev/null, the child meets end of file at once and cannot take input lines meant for
  // this process.
  if (!options.inherit_stdin) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!options.working_folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.working_folder.c_str());

  // The environment handed over: ours, less the removed names, with the set ones replacing any old value.
  std::vector<std::string> env_text;
  std::vector<char*> envp;
  char** env = environ;
  if (!options.unset_env.empty() || !options.set_env.empty()) {
    auto named = [](const char* entry, const std::string& name) {
      // The '=' test keeps a name from matching a longer one: "PATH" matches "PATH=/bin" but not
      // "PATHEXT=x".
      return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
    };
    for (char** e = environ; e && *e; ++e) {
      bool drop = false;
      for (const auto& n : options.unset_env) drop = drop || named(*e, n);
      for (const auto& kv : options.set_env) drop = drop || named(*e, kv.first);
      if (!drop) env_text.emplace_back(*e);
    }
    for (const auto& kv : options.set_env) env_text.push_back(kv.first + "=" + kv.second);
    // Pointers are taken only once env_text is complete, since a growing vector may move its
    // strings and leave them dangling.
    for (auto& t : env_text) envp.push_back(t.data());
    envp.push_back(nullptr);
    env = envp.data();
  }

  pid_t pid = -1;
  const bool search = argv[0].find('/') == std::string::npos;
  const int rc = search ? ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), env)
                        : ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // The spawn functions return the error number instead of setting errno.
    if (error) *error = rc;
    return std::nullopt;
  }
  return Process(pid);
}

Process::Process(Process&& other) noexcept : pid_(other.pid_), exit_code_(other.exit_code_) {
  // The source gives up its pid, so two objects do not wait for the same child.
  other.pid_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    pid_ = other.pid_;
    exit_code_ = other.exit_code_;
    other.pid_ = -1;
  }
  return *this;
}

// Neither ends nor waits for the child.
Process::~Process() = default;

std::optional<int> Process::poll() {
  // A known code is answered without waitpid, because the system may give a reaped child's pid to
  // another process.
  if (exit_code_ || pid_ <= 0) return exit_code_;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  // While the child runs, WNOHANG makes waitpid return 0; neither branch applies and the result
  // stays empty.
  if (r == pid_) exit_code_ = decode_status(status);
  else if (r < 0) exit_code_ = -1;  // not our child any more: nothing to wait for
  return exit_code_;
}

int Process::wait() {
  if (exit_code_ || pid_ <= 0) return exit_code_.value_or(-1);
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  // A failed waitpid is stored as -1, so later calls do not try again.
  exit_code_ = r == pid_ ? decode_status(status) : -1;
  return *exit_code_;
}

int run_and_wait(const std::vector<std::string>& argv, int* error, const StartOptions& options) {
  auto p = Process::start(argv, error, options);
  // A failed start gives -1 with its cause in *error; a -1 from wait() leaves *error at 0.
  if (!p) return -1;
  return p->wait();
}

int run_shell(const std::string& command_line, int* error, const StartOptions& options) {
  // error tells only whether the shell started. A command the shell cannot find shows up as its
  // exit code 127.
  return run_and_wait({"/bin/sh", "-c", command_line}, error, options);
}

std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and the quote reopened: it's becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out.push_back(c);
  }
  out += "'";
  return out;
}

std::string command_line_text(const std::vector<std::string>& argv) {
  std::string out;
  for (const auto& a : argv) {
    if (!out.empty()) out.push_back(' ');
    out += a;
  }
  return out;
}

std::string find_program(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string folder(rest.substr(0, colon));
    // An empty PATH entry means the current folder: ":/bin" tries "./name" first, and an unset
    // PATH tries only that.
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + std::string(name);
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

bool display_named() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

int processor_count() {
  cpu_set_t set;
  // The affinity mask counts the processors this process may run on, which can be fewer than those
  // online.
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (n > 0) return static_cast<int>(n);
  const unsigned h = std::thread::hardware_concurrency();
  return h > 0 ? static_cast<int>(h) : 1;
}

}  // namespace platform

namespace platform {

std::string executable_folder() {
  std::vector<char> buf(PATH_MAX + 1);
  // readlink adds no terminating null, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  std::string path(buf.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // "/opt/bin/app" gives "/opt/bin"; for "/app" the cut would leave nothing, so "/" is returned.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace platform
