/*
 * Packs ids into ten-character codes and unpacks them again. An id of up to nine characters sits
 * in the code itself; a longer one goes into LongNameList and the code carries its position, so
 * entries are only appended and never moved. code_id may add to the list while lookup_code only
 * searches, and both signal failure with an empty string that callers must test for.
 */
#include "pathbuilder/gtfs/idcode.h"

#include <cstdlib>

#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::gtfs {

std::string too_many_long_names_message() {
  return "***Error: Too many long names" + fmt_i(kMaxLongNames, 10);
}

// Ids that agree in their first kIdLength characters, trailing blanks aside, share a key if their
// suffixes match.
std::string LongNameList::key_of(std::string_view id, char suffix) {
  std::string key(rtrim(id.substr(0, kIdLength)));
  key.push_back('\x01');  // separator: ids never hold it, so no two keys collide
  key.push_back(suffix);
  return key;
}

std::int64_t LongNameList::find(std::string_view id, char suffix) const {
  auto it = first_.find(key_of(id, suffix));
  return it == first_.end() ? 0 : it->second;
}

std::int64_t LongNameList::add(std::string_view id, char suffix) {
  if (size() >= capacity_) {
    full_ = true;
    return 0;
  }
  full_ = false;
  ids_.emplace_back(rtrim(id.substr(0, kIdLength)));
  suffixes_.push_back(suffix);
  std::int64_t p = size();
  // try_emplace leaves an existing key alone, so after adding one id twice, at positions 1 and 2,
  // find still returns 1.
  first_.try_emplace(key_of(id, suffix), p);
  return p;
}

std::int64_t LongNameList::find_or_add(std::string_view id, char suffix) {
  if (std::int64_t p = find(id, suffix)) {
    // The flag describes the latest call: an id already listed succeeds even when the list is at
    // capacity.
    full_ = false;
    return p;
  }
  return add(id, suffix);
}

// Position 42 with suffix A gives "      42A#".
IdCode long_code(std::int64_t p, char suffix) { return fmt_i(p, 8) + suffix + "#"; }

IdCode short_code(std::string_view id, char suffix) {
  std::string c(id.substr(0, 9));
  c.resize(9, ' ');
  c.push_back(suffix);
  return c;
}

IdCode frequency_code(std::int64_t r, std::int64_t k) { return fmt_i(r, 5) + fmt_i(k, 4) + "@"; }

IdCode code_id(LongNameList& names, std::string_view kept, char suffix) {
  std::string_view id = rtrim(kept);
  // Nine characters still fit beside the suffix; a tenth sends the id to the list. lookup_code
  // must use the same limit, or its codes would not match these.
  if (id.size() <= 9) return short_code(id, suffix);
  std::int64_t p = names.find_or_add(id, suffix);
  return p == 0 ? IdCode() : long_code(p, suffix);
}

IdCode lookup_code(const LongNameList& names, std::string_view kept, char suffix) {
  std::string_view id = rtrim(kept);
  if (id.size() <= 9) return short_code(id, suffix);
  std::int64_t p = names.find(id, suffix);
  return p == 0 ? IdCode() : long_code(p, suffix);
}

IdCode CONVERTNAME(LongNameList& names, std::string_view id, char suffix) {
  if (rtrim(id) == "*") return kWildcard;
  return code_id(names, id, suffix);
}

std::string GETORIGNAME(const LongNameList& names, std::string_view code) {
  std::string c(code.substr(0, 10));
  c.resize(10, ' ');
  if (c[9] == '#') {
    long p = std::strtol(c.substr(0, 8).c_str(), nullptr, 10);
    if (p >= 1 && p <= names.size()) {
      std::string r = names.id(p);
      if (!r.empty()) {
        char sfx = names.suffix(p);
        if (sfx != ' ') r.push_back(sfx);
      }
      return r;
    }
    if (p >= 1 && p <= kMaxLongNames) return {};  // a position not yet filled reads blank
    return std::string(rtrim(c));
  }
  // Column 10 is dropped and a zero goes in after the first character: "1234     >" gives "10234".
  if (c[9] == '>') return std::string(rtrim(c.substr(0, 1) + "0" + c.substr(1, 8)));
  return std::string(rtrim(c));
}

}  // namespace pathbuilder::gtfs
