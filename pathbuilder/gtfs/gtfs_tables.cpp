#include "pathbuilder/gtfs/gtfs_tables.h"

#include <algorithm>
#include <cstdlib>

#include "pathbuilder/gtfs/feed_file.h"

namespace pathbuilder::gtfs {

std::int64_t CodeIndex::find(std::string_view code) const {
  auto it = std::lower_bound(codes.begin(), codes.end(), code,
                             [](const IdCode& a, std::string_view b) { return a < b; });
  if (it == codes.end() || *it != code) return 0;
  return numbers[static_cast<std::size_t>(it - codes.begin())];
}

std::string orig_name(const GtfsTables& t, std::string_view code) {
  std::string c(code.substr(0, 10));
  c.resize(10, ' ');
  if (c[9] != '@') return GETORIGNAME(t.longnames, c);
  long k = std::strtol(c.substr(0, 5).c_str(), nullptr, 10);
  std::string r = c;
  if (k >= 1 && k <= static_cast<long>(t.FREQ.size()))
    r = GETORIGNAME(t.longnames, t.FREQ[static_cast<std::size_t>(k - 1)].trip_code);
  else
    r = std::string(rtrim(r));
  return r + "-" + c.substr(5, 4);
}

std::string orig_name_padded(const GtfsTables& t, std::string_view code, std::size_t n) {
  std::string s = orig_name(t, code).substr(0, n);
  s.resize(n, ' ');
  return s;
}

std::string feed_id(const GtfsTables& t, std::string_view code) {
  std::string c(code.substr(0, 10));
  c.resize(10, ' ');
  if (c[9] == '#') {
    const long p = std::strtol(c.substr(0, 8).c_str(), nullptr, 10);
    if (p >= 1 && p <= t.longnames.size()) return t.longnames.id(p);
  } else if (c[9] == '@') {
    const long k = std::strtol(c.substr(0, 5).c_str(), nullptr, 10);
    if (k >= 1 && k <= static_cast<long>(t.FREQ.size()))
      return feed_id(t, t.FREQ[static_cast<std::size_t>(k - 1)].trip_code) + "-" + c.substr(5, 4);
  }
  return std::string(rtrim(c.substr(0, 9)));
}

}  // namespace pathbuilder::gtfs
