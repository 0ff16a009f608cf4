#include "common/thread_pool.h"

#include <cerrno>
#include <cstdlib>

#include "platform/env.h"
#include "platform/process.h"

namespace common {

ThreadSetting thread_setting(const char* value, int processors) {
  ThreadSetting s;
  const int all = std::max(1, processors);
  s.count = all;
  if (value == nullptr || *value == '\0') return s;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || n < 0 || errno == ERANGE) {
    s.error = "TARVO_THREADS must be a whole number of threads, 0 for one per processor: \"" + std::string(value) +
              "\"";
    return s;
  }
  if (n > 0) s.count = static_cast<int>(std::min<long>(n, kMaxThreads));
  return s;
}

ThreadSetting thread_setting_from_environment() {
  const std::optional<std::string> v = platform::find_env("TARVO_THREADS");
  return thread_setting(v ? v->c_str() : nullptr, platform::processor_count());
}

}  // namespace common
