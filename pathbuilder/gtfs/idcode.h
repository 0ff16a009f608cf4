// The ten-character code under which every GTFS id of a run is kept
// (IDCODE), and the long-name list that holds the ids too long for a code.
//
// Column 10 tells the form: the feed suffix (short: the id in columns 1-9),
// "#" (long: list position I8 in 1-8, suffix in 9), "*" (edit-list
// wildcard), "@" (a trip made from a frequency record: record I5, copy I4),
// ">" (synthetic stop).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pathbuilder::gtfs {

using IdCode = std::string;  // always exactly 10 characters

inline constexpr std::int64_t kMaxLongNames = 300000;
inline constexpr std::size_t kIdLength = 100;

// "***Error: Too many long names" followed by 300000 in ten columns.
std::string too_many_long_names_message();

class LongNameList {
 public:
  // GETLONGNAME: the position of id+suffix (first equal entry), appended when
  // absent. 0 when the list is full (LONGNAMEFULL set).
  std::int64_t find_or_add(std::string_view id, char suffix);
  // GETLONGNAMEJUSTADD: appends without searching; 0 when full.
  std::int64_t add(std::string_view id, char suffix);
  // Position of the first entry equal to id+suffix, 0 when none (the sorted
  // index lookup of the readers).
  std::int64_t find(std::string_view id, char suffix) const;

  std::int64_t size() const { return static_cast<std::int64_t>(ids_.size()); }  // NLONGNAMES
  bool full_flag() const { return full_; }                                    // LONGNAMEFULL
  // Entry p (from 1): the id cut to 100 characters without trailing blanks, and its suffix.
  const std::string& id(std::int64_t p) const { return ids_[static_cast<std::size_t>(p - 1)]; }
  char suffix(std::int64_t p) const { return suffixes_[static_cast<std::size_t>(p - 1)]; }
  // Capacity (tests lower it to reach the limit cheaply).
  void set_capacity(std::int64_t cap) { capacity_ = cap; }

 private:
  static std::string key_of(std::string_view id, char suffix);
  std::vector<std::string> ids_;
  std::vector<char> suffixes_;
  std::unordered_map<std::string, std::int64_t> first_;  // key -> first position
  std::int64_t capacity_ = kMaxLongNames;
  bool full_ = false;
};

// The long code of position p: p right-aligned in 8 columns, the suffix, "#".
IdCode long_code(std::int64_t p, char suffix);
// The short code: the id (at most 9 characters) blank-padded to 9, then the suffix.
IdCode short_code(std::string_view id, char suffix);
// The code of a frequency trip: record r (I5), copy k (I4), "@".
IdCode frequency_code(std::int64_t r, std::int64_t k);
inline const IdCode kWildcard = "         *";
inline bool is_wildcard(std::string_view code) { return code.size() == 10 && code[9] == '*'; }

// The code of a kept id by the readers' rule: short when its trimmed length
// is 9 or less, else GETLONGNAME. Empty string when the list is full.
IdCode code_id(LongNameList& names, std::string_view kept, char suffix);
// The same, but a long id is only looked up (not added); empty when absent.
IdCode lookup_code(const LongNameList& names, std::string_view kept, char suffix);

// CONVERTNAME: as code_id, and "*" (alone) gives the wildcard.
IdCode CONVERTNAME(LongNameList& names, std::string_view id, char suffix);

// GETORIGNAME for every form but "@" (see orig_name in gtfs_tables.h): the
// GTFS id behind a code, without trailing blanks.
std::string GETORIGNAME(const LongNameList& names, std::string_view code);

}  // namespace pathbuilder::gtfs
