/*
 * Wraps the C library's environment calls in std::string. A variable set to empty text reads like
 * an unset one through get_env(); only find_env() tells the two apart.
 */
#include "platform/env.h"

#include <cstdlib>

namespace platform {

std::string get_env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

std::optional<std::string> find_env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

bool set_env(const std::string& name, const std::string& value) {
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool unset_env(const std::string& name) { return ::unsetenv(name.c_str()) == 0; }

}  // namespace platform
