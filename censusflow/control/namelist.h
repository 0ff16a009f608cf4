// A reader of named groups of settings: "&NAME" then items name=value
// (separated by commas, blanks or line ends), closed by "/". Names ignore
// letter case; an array element is name(index); several values fill an array
// from the item's index on; texts may be quoted with ' or " (a doubled quote
// stands for one) or stand unquoted up to the next blank, comma, "/" or line
// end; logicals are .TRUE./.FALSE./T/F; "!" starts a comment to the line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace censusflow {

struct NamelistItem {
  std::string name;  // upper case
  // The item's first entry; entries follow one another in memory.
  std::variant<std::string*, std::int32_t*, float*, bool*> target;
  int count = 1;                 // entries
  std::size_t text_length = 0;   // texts are cut to this length
};

// Statuses of a group read: 0 read, negative the end of the file came before
// the group, positive a fault in the group (the message says which).
inline constexpr int kNamelistEnd = -1;
inline constexpr int kNamelistBadName = 5010;
inline constexpr int kNamelistBadValue = 5011;
inline constexpr int kNamelistBadIndex = 5012;
inline constexpr int kNamelistTooManyValues = 5013;
inline constexpr int kNamelistNotClosed = 5014;
inline constexpr int kNamelistSyntax = 5015;

struct NamelistResult {
  int status = 0;
  std::string message;
  std::size_t next = 0;  // where the next group read starts
};

// Reads group `group` of text, searching forward from `from`. Items not given
// keep their values; on a fault, items read before it keep their new values.
NamelistResult read_namelist(std::string_view text, std::size_t from, std::string_view group,
                             const std::vector<NamelistItem>& items);

}  // namespace censusflow
