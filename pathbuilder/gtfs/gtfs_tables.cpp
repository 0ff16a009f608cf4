/*
 * Finds records by code, turns codes back into readable ids and words the message for an id given
 * twice. Column 10 of a code decides how it is read; orig_name and feed_id both follow an "@" code
 * through its FREQ record to the template trip's code. record_source notes where a record was
 * read, and given_twice later compares two such notes.
 */
#include "pathbuilder/gtfs/gtfs_tables.h"

#include <algorithm>
#include <cstdlib>

#include "pathbuilder/gtfs/feed_file.h"

namespace pathbuilder::gtfs {

// Binary search, so codes must be sorted and numbers kept parallel to it. With equal codes the
// first one's number is returned.
std::int64_t CodeIndex::find(std::string_view code) const {
  auto it = std::lower_bound(codes.begin(), codes.end(), code,
                             [](const IdCode& a, std::string_view b) { return a < b; });
  if (it == codes.end() || *it != code) return 0;
  return numbers[static_cast<std::size_t>(it - codes.begin())];
}

// k must be at least 1. Growing the list can move its entries, so a reference from an earlier call
// may not survive a call with a larger k.
GtfsTables::FeedFiles& GtfsTables::record_files_of_feed(int k) {
  if (feed_files.size() < static_cast<std::size_t>(k)) feed_files.resize(static_cast<std::size_t>(k));
  return feed_files[static_cast<std::size_t>(k - 1)];
}

const GtfsTables::FeedFiles& GtfsTables::files_of_feed(int k) const {
  static const FeedFiles none;
  return k >= 1 && static_cast<std::size_t>(k) <= feed_files.size() ? feed_files[static_cast<std::size_t>(k - 1)]
                                                                     : none;
}

std::string orig_name(const GtfsTables& t, std::string_view code) {
  std::string c(code.substr(0, 10));
  c.resize(10, ' ');
  if (c[9] != '@') return GETORIGNAME(t.longnames, c);
  // For "    3   2@" the record is 3 and the result is the name of FREQ[2]'s trip followed by "-
  // 2". A record number out of range keeps the code itself as the name.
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
  // Dropping column 10 removes the suffix: "A5       1" gives "A5", where orig_name keeps the
  // whole code. Long and frequency codes whose number is out of range also end here.
  return std::string(rtrim(c.substr(0, 9)));
}

RecordSource record_source(std::size_t li, std::string_view id, std::string_view kept) {
  RecordSource r;
  r.line = static_cast<std::int32_t>(li) + 1;
  if (rtrim(id) != rtrim(kept)) r.uncut_id = std::string(rtrim(id));
  return r;
}

std::string given_twice(std::string_view what, const std::string& kept, const RecordSource& a,
                        const std::string& file_a, const RecordSource& b, const std::string& file_b) {
  if (a.line == 0 || b.line == 0) return {};
  const std::string la = std::to_string(a.line), lb = std::to_string(b.line);
  const std::string where = file_a == file_b ? "lines " + la + " and " + lb + " of " + file_a
                                             : "line " + la + " of " + file_a + " and line " + lb + " of " + file_b;
  // An empty uncut_id means the kept id was already whole. If "AB1" and "AB2" were both cut to
  // "AB", the texts differ and the message names all three.
  const std::string& id_a = a.uncut_id.empty() ? kept : a.uncut_id;
  const std::string& id_b = b.uncut_id.empty() ? kept : b.uncut_id;
  if (id_a == id_b) return std::string(what) + " " + id_a + " is given twice: " + where;
  return std::string(what) + "s " + id_a + " and " + id_b + " are one id, " + kept +
         ", in the columns the feed's id settings keep: " + where;
}

}  // namespace pathbuilder::gtfs
