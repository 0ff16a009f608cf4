/*
 * Finds out which form a zone-to-zone table has and loads the lists that stand beside a binary
 * one. The names of those files come from the table's own path, and their records go into vectors
 * indexed by stop or trip number. Reading a trip list also feeds a route table that is kept sorted
 * for binary search and is shared by the scenarios. A loaded stop list can then be compared with
 * the GTFS stops, to refuse a table built on another network.
 */
#include "model/inputs/zone_table_lists.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "common/zonepair/zone2zone_record.h"
#include "model/inputs/columns.h"
#include "model/inputs/input_lines.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model {

namespace sl = common::listings::stop_list;
namespace tl = common::listings::trip_list;
using common::listings::repeated;

// The readers walk the repeated column sets of the listings with f from 0 to kListFields - 1 and
// size vectors by the highest number. If the listing layout changes without these constants, the
// build stops here instead of columns being misread.
static_assert(kListFields == static_cast<int>(common::listings::kListSets));
static_assert(kMaxStops == common::listings::kMaxListNumber && kMaxTrips == common::listings::kMaxListNumber);

namespace {

// Suffixes are joined straight onto the result: the table "bas.txt" has the stop list
// "basSTOPList.txt" and the binary file "bas.bin".
std::string without_extension(const std::string& table_name) {
  const platform::PathParts parts = platform::split_path(common::trim(table_name));
  return parts.drive + parts.folder + parts.name;
}

std::string cut_line(const std::string& line) {
  std::string t = common::trim(line);
  if (t.size() > 80) t.resize(80);
  return t;
}

// An empty list is a table whose skims carry no legs (the comma-separated
// form); a table that names stops or trips the list lacks is refused as its
// records are read.
constexpr InputLinesRule kListRule{false, false, true};

}  // namespace

// Fields and stop numbers count from 1. Anything out of range gives blanks, held in a static
// string so that the returned view stays valid. Views into STOP_ID do not outlast the next
// read_stop_list on the same lists.
std::string_view ScenarioLists::stop_id(int field, std::int32_t n) const {
  static const std::string blank(25, ' ');
  if (field < 1 || field > kListFields || n < 1 || static_cast<std::size_t>(n) > STOP_ID.size()) return blank;
  return STOP_ID[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(field - 1)];
}

// Null means the field or number is out of range. A number inside the range that the file skipped
// gives an entry with a blank route identifier, and trip_listed tells it from a listed trip. The
// pointer is good until the trip list is read again.
const TripEntry* ScenarioLists::trip(int field, std::int32_t n) const {
  if (field < 1 || field > kListFields) return nullptr;
  const auto& v = trips[static_cast<std::size_t>(field - 1)];
  if (n < 1 || static_cast<std::size_t>(n) > v.size()) return nullptr;
  return &v[static_cast<std::size_t>(n - 1)];
}

// Looks at the first line only. An empty file has no tag and so counts as a text table, which
// check_text_table then refuses.
std::int16_t zone_table_form(const std::string& table_name) {
  std::ifstream in = open_input(table_name);
  if (!in) throw InputError("Input CTPPSkim file not found: " + common::rtrim(common::pad(table_name, 80).substr(0, 80)));
  std::string first;
  platform::read_line(in, first);
  // Left in place, the mark's three bytes would shift the tag and a binary table would be taken
  // for text.
  if (first.compare(0, 3, "\xEF\xBB\xBF") == 0) first.erase(0, 3);  // a byte-order mark an editor added
  // The tag is compared in full, letter case included.
  return common::pad(first, 20).substr(0, 20) == common::zonepair::kPlaceholderTag ? 2 : 1;
}

// Both ends of each pair go into one set, so a zone that is an origin in one record and a
// destination in another appears once.
std::vector<std::string> binary_table_zones(const std::string& path) {
  namespace zp = common::zonepair;
  std::FILE* f = std::fopen(platform::find_input(common::trim(path)).c_str(), "rb");
  if (!f) throw InputError("Input CTPPSkim file not found: " + name_for_message(path, 80));
  // Only the keys: blocks of records, each key taken once. A table lists a
  // zone's pairs side by side, so most keys repeat the one before.
  constexpr std::size_t kRecords = 512;
  // Offsets count from 0 within a record: the second zone starts at 8 + 12 + 4 = 24. They must
  // follow the record layout, since the bytes are read here without the record type.
  constexpr std::size_t kP = 8, kA = 24, kKey = 12;  // CITY_CODE (8), P_ZONE, P_DISTRICT (4), A_ZONE
  std::vector<char> block(zp::kBinaryRecordLength * kRecords);
  std::unordered_set<std::string> keys;
  std::string last_p, last_a;
  std::size_t n = 0;
  // The count is in whole records, so an incomplete record at the end of the file is not looked
  // at.
  while ((n = std::fread(block.data(), zp::kBinaryRecordLength, kRecords, f)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const char* r = block.data() + i * zp::kBinaryRecordLength;
      // Skips the set when the key equals the one just before. The strings start empty, which
      // differs from any 12 characters, so the first record is always entered.
      if (last_p.compare(0, kKey, r + kP, kKey) != 0) keys.insert(last_p.assign(r + kP, kKey));
      if (last_a.compare(0, kKey, r + kA, kKey) != 0) keys.insert(last_a.assign(r + kA, kKey));
    }
  }
  // fread returns 0 both at the end of the file and on an error. The error state has to be asked
  // for before the file is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw InputError("Input CTPPSkim file cannot be read: " + name_for_message(path, 80));
  std::vector<std::string> out(keys.begin(), keys.end());
  // The set has no defined order; sorting makes the result, and messages that name the first
  // zones, the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

void check_text_table(const std::string& table_name) {
  std::ifstream in = open_input(table_name);
  if (!in) throw InputError("Input CTPPSkim file not found: " + name_for_message(table_name, 80));
  std::string line;
  // Lines holding nothing but blanks, carriage returns or byte-order mark bytes do not count as
  // records. Reading stops at the first line with other content, so a large table costs little.
  while (platform::read_line(in, line))
    if (line.find_first_not_of(" \r\xEF\xBB\xBF") != std::string::npos) return;
  throw InputError("Input file has no records: " + name_for_message(table_name, 80));
}

std::string stop_list_name(const std::string& table_name) { return without_extension(table_name) + "STOPList.txt"; }
std::string trip_list_name(const std::string& table_name) { return without_extension(table_name) + "TRIPList.txt"; }
std::string binary_table_name(const std::string& table_name) { return without_extension(table_name) + ".bin"; }
std::string g2g_output_name(const std::string& table_name) { return without_extension(table_name) + "g2g.bin"; }

// The old list is cleared only after the file has been opened, so a missing file leaves it as it
// was. Stop n is kept at index n - 1 whatever the order of the lines, and a number listed twice
// keeps its last line.
void read_stop_list(const std::string& table_name, ScenarioLists& lists) {
  const std::string name = stop_list_name(table_name);
  const auto in = read_input_lines(name, kListRule);
  if (!in) throw InputError("Input stop id list file not found: " + name, InputEnd::RunExitNoBox);
  lists.stop_list_file = name;
  lists.STOP_ID.clear();
  lists.stop_listed.clear();
  for (const InputLine& l : *in) {
    const std::string& line = l.text;
    if (common::trim(line).empty()) continue;
    const auto n = col_int(line, sl::kStopNo);
    if (!n) throw InputError("Error reading stop id list file " + name + " >" + cut_line(line) + "<");
    // Numbers outside the limit are dropped without a message, which also bounds how far the
    // vector can grow.
    if (*n < 1 || *n > kMaxStops) continue;
    // Numbers may leave gaps: if stop 7 follows stop 3, entries 4 to 6 are created blank and their
    // stop_listed marks stay 0.
    if (static_cast<std::size_t>(*n) > lists.STOP_ID.size()) {
      std::array<std::string, kListFields> blank;
      blank.fill(std::string(sl::kStopId.width, ' '));
      lists.STOP_ID.resize(static_cast<std::size_t>(*n), blank);
    }
    auto& ids = lists.STOP_ID[static_cast<std::size_t>(*n - 1)];
    for (int f = 0; f < kListFields; ++f) ids[static_cast<std::size_t>(f)] = col_text(line, repeated(sl::kStopId, f));
    lists.stop_listed.resize(lists.STOP_ID.size(), 0);
    lists.stop_listed[static_cast<std::size_t>(*n - 1)] = 1;
  }
}

// Compares by position: stop n of the list must carry the identifier of the nth GTFS stop. The
// test runs from the list to the GTFS stops, so further GTFS stops that the list leaves blank or
// does not reach are no difference.
void check_stop_list_network(const ScenarioLists& lists, int scenario,
                             const std::array<const std::vector<GtfsStop>*, 2>& stops,
                             const std::array<std::string, 2>& files, const InputSink& sink) {
  for (int f = 1; f <= 2; ++f) {
    const std::vector<GtfsStop>& g = *stops[static_cast<std::size_t>(f - 1)];
    if (g.empty()) continue;
    std::int64_t differ = 0;
    std::string first;
    for (std::size_t n = 1; n <= lists.STOP_ID.size(); ++n) {
      const std::string id = common::trim(lists.STOP_ID[n - 1][static_cast<std::size_t>(f - 1)]);
      if (id.empty()) continue;
      // A number past the end of the GTFS stops gives an empty identifier, which differs from any
      // listed one and is reported as "not" in the stops.
      const std::string listed = n <= g.size() ? common::trim(g[n - 1].GTFSSTOPID) : std::string();
      if (id == listed) continue;
      if (differ++ == 0)
        first = "stop " + std::to_string(n) + " is " + id + " in the stop list, " +
                (listed.empty() ? std::string("not") : listed) + " in the GTFS stops";
    }
    if (differ == 0) continue;
    sink.say("Scenario " + std::to_string(scenario) + "'s GTFS stops file: " +
             name_for_message(files[static_cast<std::size_t>(f - 1)], 70));
    sink.say(" " + std::to_string(differ) + " stops numbered otherwise, first " + first);
    const std::string text = "Zone-to-zone table of another network than scenario " + std::to_string(scenario) + "'s: ";
    // For scenario 1 the text is 57 characters long, which leaves 55 of the 112 for the file name.
    // Throwing here means that a difference in the peak stops ends the check before the off-peak
    // ones.
    throw InputError(text + name_for_message(lists.stop_list_file, 112 - text.size()));
  }
}

// The first name entered for an identifier stays; later names for it are ignored. An insertion
// moves up the routes behind it and so changes their numbers, so numbers from find_route hold only
// once the last trip list has been entered.
void enter_route(RouteInputs& routes, std::string_view route_id, std::string_view route_name) {
  const std::string key = common::pad(route_id, 25);
  if (common::trim(key).empty()) return;
  if (routes.find_route(key) != 0) return;
  // Stands after the search, so known routes are still accepted when the table is full. A refused
  // route is not remembered and adds to the count each time it turns up.
  if (routes.NROUTEKEY() >= kMaxRoutes) {  // a full table takes no more routes; the run is warned
    ++routes.routes_refused;
    return;
  }
  RouteKey r;
  r.ROUTE_KEY = key;
  r.ROUTE_NAME = common::pad(route_name, 40);
  r.ROUTE_IDRC.assign(25, ' ');
  r.ROUTE_NAMERC.assign(40, ' ');
  // The table stays in ascending byte order of identifier and name together.
  const std::string whole = r.ROUTE_KEY + r.ROUTE_NAME;
  auto at = std::lower_bound(routes.routes.begin(), routes.routes.end(), whole,
                             [](const RouteKey& a, const std::string& w) { return a.ROUTE_KEY + a.ROUTE_NAME < w; });
  routes.routes.insert(at, std::move(r));
}

void warn_route_limit(RouteInputs& routes, const InputSink& sink) {
  // The flag lets this be called after each trip list and still give one message.
  if (routes.routes_refused == 0 || routes.refusal_warned) return;
  routes.refusal_warned = true;
  sink.say("Warning: more than " + std::to_string(kMaxRoutes) +
           " routes in the trip lists; routes beyond the first 2500 are not numbered and have no route loads");
}

// Returns the route's position counted from 1, or 0 when it is not in the table. Searching by
// identifier alone works although the table is ordered by identifier and name, because identifiers
// are padded to 25 characters and each is entered once.
int RouteInputs::find_route(std::string_view route_id) const {
  const std::string key = common::pad(route_id, 25);
  auto at = std::lower_bound(routes.begin(), routes.end(), key,
                             [](const RouteKey& a, const std::string& k) { return a.ROUTE_KEY < k; });
  if (at == routes.end() || at->ROUTE_KEY != key) return 0;
  return static_cast<int>(at - routes.begin()) + 1;
}

// The scenario's trips are replaced, but the route table is added to, so the routes of all
// scenarios read share one numbering. Trip n goes to index n - 1 in the vector of each field.
void read_trip_list(const std::string& table_name, ScenarioLists& lists, RouteInputs& routes) {
  const std::string name = trip_list_name(table_name);
  const auto in = read_input_lines(name, kListRule);
  if (!in) throw InputError("Input trip id list file not found: " + common::trim(name));
  lists.trip_list_file = name;
  for (auto& v : lists.trips) v.clear();
  lists.trip_listed.clear();
  for (const InputLine& l : *in) {
    const std::string& line = l.text;
    if (common::trim(line).empty()) continue;
    // The route identifiers after the last length may have lost their
    // trailing blanks (the growth program's copy of the list drops them).
    need_columns(l, repeated(tl::kMileage, kListFields - 1).last(), name);
    const auto n = col_int(line, tl::kTripNo);
    if (!n) throw InputError("Error reading trip id list file " + name + " >" + cut_line(line) + "<");
    // Skipped before the other columns are looked at, so bad figures on such a line raise no
    // error.
    if (*n < 1 || *n > kMaxTrips) continue;
    for (int f = 0; f < kListFields; ++f) {
      const auto mode = col_int(line, repeated(tl::kMode, f));
      const auto begin = col_real(line, repeated(tl::kBegin, f));
      const auto end = col_real(line, repeated(tl::kEnd, f));
      const auto miles = col_real(line, repeated(tl::kMileage, f));
      // The mode is stored in 8 bits, so a value such as 200 is refused here; the cast below would
      // change it.
      if (!mode || *mode < -128 || *mode > 127 || !begin || !end || !miles)
        throw InputError("Error reading trip id list file " + name + " >" + cut_line(line) + "<");
      auto& v = lists.trips[static_cast<std::size_t>(f)];
      if (static_cast<std::size_t>(*n) > v.size()) {
        v.resize(static_cast<std::size_t>(*n), TripEntry{std::string(25, ' ')});
      }
      TripEntry& e = v[static_cast<std::size_t>(*n - 1)];
      e.TRIP_ROUTEID = col_text(line, repeated(tl::kRouteId, f));
      e.TRIP_MODE = static_cast<std::int8_t>(*mode);
      e.TRIP_BEGINTIME = static_cast<float>(*begin);
      e.TRIP_ENDTIME = static_cast<float>(*end);
      e.TRIP_MILEAGE = static_cast<float>(*miles);
    }
    if (lists.trip_listed.size() < static_cast<std::size_t>(*n))
      lists.trip_listed.resize(static_cast<std::size_t>(*n), 0);
    lists.trip_listed[static_cast<std::size_t>(*n - 1)] = 1;
    // Unused fields have a blank route identifier, which enter_route ignores. The columns are
    // taken from the line because the trip entry does not keep the route name.
    for (int f = 0; f < kListFields; ++f)
      enter_route(routes, col(line, repeated(tl::kRouteId, f)), col(line, repeated(tl::kRouteName, f)));
  }
  // Every field covers the same trip numbers.
  std::size_t most = 0;
  for (const auto& v : lists.trips) most = std::max(most, v.size());
  for (auto& v : lists.trips) v.resize(most, TripEntry{std::string(25, ' ')});
}

}  // namespace tarvo::model
