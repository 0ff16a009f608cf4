/*
 * Gives the merge steps their shared lookups, messages and file names. The lookups search sorted
 * vectors by halves, so whoever fills these must sort them first, and a miss comes back as 0 or a
 * blank id rather than an error.
 */
#include "common/line_check.h"
#include "common/text.h"
#include "skimmerge/run/losmerge_state.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "platform/paths.h"

namespace skimmerge {

int CensusBlocks::find(std::string_view key12) const {
  const std::string key = common::pad(key12, 12);
  auto it = std::lower_bound(keys.begin(), keys.end(), key);
  if (it == keys.end() || *it != key) return 0;
  // Adding 1 keeps 0 free for not found; callers subtract it again.
  return static_cast<int>(it - keys.begin()) + 1;
}

std::int32_t AutoEquivalence::auto_zone(std::string_view key12) const {
  const std::string key = common::pad(key12, 12);
  auto it = std::lower_bound(by_census.begin(), by_census.end(), key,
                             [](const CensusEntry& e, const std::string& k) { return e.key < k; });
  if (it == by_census.end() || it->key != key) return 0;
  return it->zone;
}

StopTripDictionaries::StopTripDictionaries() = default;

std::string StopTripDictionaries::stop_id(int set, std::int64_t n) const {
  const auto& v = stops[static_cast<std::size_t>(set)];
  // Numbers start at 1 and the vector at 0. Anything outside the listing gives ten blanks, so the
  // id columns keep their width.
  if (n < 1 || n > static_cast<std::int64_t>(v.size())) return std::string(10, ' ');
  return common::pad(v[static_cast<std::size_t>(n - 1)].id, 10);
}

std::string StopTripDictionaries::trip_id(int set, std::int64_t n) const {
  const auto& v = trips[static_cast<std::size_t>(set)];
  if (n < 1 || n > static_cast<std::int64_t>(v.size())) return std::string(10, ' ');
  return common::pad(v[static_cast<std::size_t>(n - 1)].tripid, 10);
}

std::int32_t ScenarioIndex::find(std::string_view key24) const {
  std::array<char, 24> key;
  key.fill(' ');
  // A shorter key stays blank-padded and a longer one is cut at 24 characters.
  std::memcpy(key.data(), key24.data(), std::min<std::size_t>(24, key24.size()));
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const Entry& e, const std::array<char, 24>& k) { return e.key < k; });
  if (it == entries.end() || it->key != key) return 0;
  // When a zone pair occurs twice in the table, this is the lower record number, as entries are
  // sorted by key and then record.
  return it->record;
}

void ScenarioTable::close() {
  if (fd >= 0) ::close(fd);
  // Resetting fd lets close run again, as the destructor does, without closing a descriptor twice.
  fd = -1;
}

void fail(LOSMERGE& run, std::string_view text) { common::fatal_error(run.shell, text); }

bool read_input_line(LOSMERGE& run, std::istream& in, std::string& line, std::string_view name, long& line_no) {
  std::string fault;
  if (!common::read_line(in, line, line_no, fault)) return false;
  if (!fault.empty()) fail(run, " " + common::line_message(common::rtrim(name), line_no, fault));
  return true;
}

void message(LOSMERGE& run, std::string_view text) { common::WRITEMESSAGE(run.shell, text); }

std::string iw(long long value, int w) {
  std::string s = std::to_string(value);
  // A number too wide becomes asterisks, as in Fortran: iw(12345, 4) gives "****".
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string input_path(std::string_view name) { return platform::find_input(name); }
std::string output_path(std::string_view name) { return platform::native_path(name); }

}  // namespace skimmerge
