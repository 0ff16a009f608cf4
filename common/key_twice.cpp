#include "common/key_twice.h"

namespace common {

std::string key_twice_message(const std::string& file, long first_line, long second_line, const std::string& key) {
  return "File " + file + " lines " + std::to_string(first_line) + " and " + std::to_string(second_line) +
         " both give " + key;
}

}  // namespace common
