// The one form of the message for a key that a file gives twice: the file,
// both lines and the key; and the one test of a table whose records each
// give one key its values, where the same record again changes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace common {

// "File <file> lines <first> and <second> both give <key>".
std::string key_twice_message(const std::string& file, long first_line, long second_line, const std::string& key);

// One record of such a table: its key, its line (or record number) and the
// values a reader takes from it, joined into one text.
struct KeyedRecord {
  std::string key;
  long line = 0;
  std::string values;
};

// Two records of one key with different values: which one counts would
// depend on the reader. Indices into the records given.
struct KeyConflict {
  std::size_t first = 0, second = 0;
};

// The first key, in byte order, that two records next to each other in line
// order give with different values; a blank key names nothing.
std::optional<KeyConflict> differing_repeat(const std::vector<KeyedRecord>& records);

}  // namespace common
