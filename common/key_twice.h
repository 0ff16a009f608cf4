// The one form of the message for a key that a file gives twice: the file,
// both lines and the key.
#pragma once

#include <string>

namespace common {

// "File <file> lines <first> and <second> both give <key>".
std::string key_twice_message(const std::string& file, long first_line, long second_line, const std::string& key);

}  // namespace common
