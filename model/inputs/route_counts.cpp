/*
 * Reads a comma-separated file of route counts, adds the counts up by group, and links the records
 * to the routes of the key table. read_route_counts finds its columns from the header, stores the
 * records in RouteInputs and ends by calling tie_routes_to_counts. routes_from_counts handles an
 * empty key table: it enters routes from the stored records and ties again. All three share
 * RouteInputs, so the records must be in place before any tying.
 */
#include "model/inputs/route_counts.h"

#include <algorithm>
#include <array>

#include "common/fields.h"
#include "common/fortran_format.h"
#include "model/inputs/columns.h"
#include "model/inputs/input_lines.h"
#include "model/inputs/zone_table_lists.h"
#include "platform/files.h"

namespace tarvo::model {

namespace {

constexpr int kHeaderFields = 100;
// The order matters: positions 0 to 2 are the required columns and 3 and 4 the optional ones, and
// the reader addresses them by these positions.
constexpr std::array<std::string_view, 5> kColumnNames = {"ROUTE_ID", "GROUP", "RIDERSHIP", "ROUTE_LONG_NAME",
                                                           "GROUP_NAME"};

// Fields of a comma-separated line (commas inside quotes do not part fields).
int field_count(std::string_view line) {
  // The count starts at 1 because n commas part n + 1 fields: 12,"A, B",5 gives 3. A doubled quote
  // flips the state twice and so changes nothing.
  int n = 1;
  bool quoted = false;
  for (char ch : line) {
    if (ch == '"') quoted = !quoted;
    else if (ch == ',' && !quoted) ++n;
  }
  return n;
}

// A short identifier ending in '#' is right-aligned in 10 columns.
std::string count_route_id(std::string_view field) {
  std::string id = common::rtrim(field);
  // "12#" becomes seven blanks and "12#", then is padded to 25. Routes are matched by exact
  // comparison, so the blanks in front are part of the key.
  if (!id.empty() && id.size() < 10 && id.back() == '#') id = std::string(10 - id.size(), ' ') + id;
  return common::pad(id, 25);
}

}  // namespace

void read_route_counts(const std::string& name, RouteInputs& routes, csvfields::FieldSink& fields,
                       const InputSink& sink) {
  sink.say("Reading route count file ");
  // The planner's file: its last line may lack a line end, so a line cut
  // short shows by its missing fields instead.
  InputLinesRule rule;
  rule.program_written = false;
  // An empty file and one with a header alone get their own messages further down, so the line
  // reader must not refuse them first.
  rule.records_required = false;
  const auto in = read_input_lines(name, rule);
  if (!in) throw InputError("Route Count file not found: " + common::trim(name));
  if (in->empty()) throw InputError("Route Count did not have a legal header record ");
  std::string line = in->front().text;
  // Holds 1-based field numbers, with 0 for a column not found. When a name stands twice in the
  // header, the first one is used.
  std::array<int, kColumnNames.size()> column{};
  for (int n = 1; n <= kHeaderFields; ++n) {
    const std::string field = common::pad(common::UPPER(csvfields::field_text(line, n).view()), 20);
    for (std::size_t c = 0; c < kColumnNames.size(); ++c)
      if (column[c] == 0 && field == common::pad(kColumnNames[c], 20)) column[c] = n;
  }
  // Cleared before the header is judged, so a refused header leaves no counts from an earlier
  // read.
  routes.counts.clear();
  routes.RCGRPCOUNT.fill(0.0f);
  routes.NRCGROUP = 0;
  if (column[0] == 0 || column[1] == 0 || column[2] == 0) {
    sink.show("Input route count file must have route_id, group, and ridership fieldnames.  Correct file and re-run");
    return;
  }
  std::int16_t READOK = 1;
  const std::string label = common::trim(name);
  // Missing optional columns add 0 to the maximum. With columns 1, 3, 4, 0, 0 a record needs 4
  // fields, and one with 3 is refused.
  const int last_column = std::max({column[0], column[1], column[2], column[3], column[4]});
  routes.fields_unread = 0;
  for (std::size_t at = 1; at < in->size(); ++at) {
    line = (*in)[at].text;
    if (common::trim(line).empty()) continue;
    if (field_count(line) < last_column)
      throw InputError("Route count record in line " + std::to_string((*in)[at].number) + " has fewer than " +
                       std::to_string(last_column) + " fields: " + name_for_message(label, 50));
    const std::int16_t ok_before = READOK;
    // Starting again at 1 lets fields_unread count the records with a bad field, once per record,
    // without an earlier failure carrying over.
    READOK = 1;
    if (routes.NROUTECOUNT() >= kMaxRouteCountRecords)
      throw InputError("Too many route count records. Maximum=" + common::format_i(kMaxRouteCountRecords, 6),
                       InputEnd::ProgramEnd);
    RouteCountRecord r;
    r.RCROUTEID = count_route_id(csvfields::model::READFIELDC(fields, column[0], line, label, READOK).view());
    const std::int32_t group = csvfields::model::READFIELDI(fields, column[1], line, label, READOK);
    // Clamping keeps the 16-bit value from wrapping: 65537 would turn into group 1, but is stored
    // as 32767. The range test below uses the unclamped number.
    r.RCROUTEGROUP = static_cast<std::int16_t>(std::clamp<std::int32_t>(group, -32768, 32767));
    r.RCCOUNT = csvfields::model::READFIELDR(fields, column[2], line, label, READOK);
    // Without a name column the identifier stands in, padded to the width of a name.
    r.RCROUTENAME = column[3] != 0
                        ? common::pad(csvfields::model::READFIELDC(fields, column[3], line, label, READOK).view(), 40)
                        : common::pad(r.RCROUTEID, 40);
    // A record with a group outside the range is still stored and can be tied to a route; it is
    // just left out of the group totals. NRCGROUP is the highest group number met, not how many
    // groups there are.
    if (group >= 1 && group <= kMaxRouteGroups) {
      routes.NRCGROUP = std::max<std::int16_t>(routes.NRCGROUP, static_cast<std::int16_t>(group));
      routes.RCGRPCOUNT[static_cast<std::size_t>(group)] += r.RCCOUNT;
      if (column[4] != 0) {
        const std::string gname = csvfields::model::READFIELDC(fields, column[4], line, label, READOK).str();
        // When records of one group differ in its name, the last one that is not blank stays.
        if (!common::trim(gname).empty()) routes.RCGRPNAME[static_cast<std::size_t>(group)] = common::pad(gname, 10);
      }
    }
    if (READOK != 1) ++routes.fields_unread;
    READOK = std::min(READOK, ok_before);
    routes.counts.push_back(std::move(r));
  }
  if (routes.counts.empty()) throw InputError("Input file has no records: " + name_for_message(label, 80));
  routes.counts_read = true;
  // Records of one route add up: a route counted in parts (by branch or by
  // direction) is one route of the trip lists. A route listed twice by
  // mistake doubles its count, so the planner is told how many there are.
  std::vector<std::string> ids;
  for (const RouteCountRecord& c : routes.counts) ids.push_back(c.RCROUTEID);
  std::sort(ids.begin(), ids.end());
  routes.repeated_records = 0;
  // After sorting, each record equal to the one before it adds 1, so an identifier listed three
  // times counts as 2 repeats.
  for (std::size_t i = 1; i < ids.size(); ++i) routes.repeated_records += ids[i] == ids[i - 1] ? 1 : 0;
  if (routes.repeated_records > 0)
    sink.say("Route count file: " + std::to_string(routes.repeated_records) +
             " records name a route listed before; their counts add to that route's count");
  tie_routes_to_counts(routes);
}

// Works in two stages: choose a record for each route, then share out the counts. Both start by
// resetting the routes' fields, so it can be called again after routes have been added.
void tie_routes_to_counts(RouteInputs& routes) {
  for (RouteKey& r : routes.routes) {
    r.ROUTE_GROUP = 0;
    r.ROUTE_IDRC.assign(25, ' ');
    r.ROUTE_NAMERC.assign(40, ' ');
    const RouteCountRecord* chosen = nullptr;
    for (const RouteCountRecord& c : routes.counts)
      if (c.RCROUTEID == r.ROUTE_KEY) {
        chosen = &c;
        break;
      }
    // The name is tried when the identifier found nothing or found a record of group 0. A match by
    // name then replaces the earlier choice; without one, the record found by identifier stays.
    if (chosen == nullptr || chosen->RCROUTEGROUP == 0) {
      for (const RouteCountRecord& c : routes.counts)
        if (c.RCROUTENAME == r.ROUTE_NAME) {
          chosen = &c;
          break;
        }
    }
    if (chosen == nullptr) continue;
    r.ROUTE_GROUP = chosen->RCROUTEGROUP;
    r.ROUTE_IDRC = chosen->RCROUTEID;
    r.ROUTE_NAMERC = chosen->RCROUTENAME;
  }
  for (RouteKey& r : routes.routes) r.ROUTE_COUNT = 0.0f;
  for (const RouteCountRecord& c : routes.counts) {
    // All records with the route's identifier are added, not just the chosen one: 120 and 80 give
    // 200. The break gives a record to the first matching route only, so two routes tied to one
    // identifier do not both receive its count.
    for (RouteKey& r : routes.routes)
      if (r.ROUTE_IDRC == c.RCROUTEID) {
        r.ROUTE_COUNT += c.RCCOUNT;
        break;
      }
  }
}

void routes_from_counts(RouteInputs& routes) {
  // A table that already has routes is left alone, since it came from elsewhere and has been tied
  // to the counts on its own terms.
  if (!routes.counts_read || !routes.routes.empty()) return;
  for (const RouteCountRecord& c : routes.counts) enter_route(routes, c.RCROUTEID, c.RCROUTENAME);
  tie_routes_to_counts(routes);
}

}  // namespace tarvo::model
