// Environment variables: the menu sets them for the programs it starts.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The value, or "" when the variable is not set.
std::string get_env(const std::string& name);
// The value, or nullopt when the variable is not set.
std::optional<std::string> find_env(const std::string& name);
// Sets (replacing) a variable for this process and the programs it starts.
bool set_env(const std::string& name, const std::string& value);
bool unset_env(const std::string& name);

}  // namespace platform
