/*
 * Loads the routes of all feeds into one table, then builds a sorted index from route code to
 * route number. For each feed the header is matched to columns, and each nonblank row becomes a
 * record whose type is reduced to the range 0 to 8 before it is stored. The index is built once,
 * after the last feed, because it holds positions in the finished table and must find codes
 * repeated across feeds as well as within one. A feed file that cannot be opened ends the run,
 * while an empty one adds no routes.
 */
#include "pathbuilder/gtfs/routes.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::gtfs {

namespace {

constexpr std::string_view kLabel = "Route File";

// Column numbers of the header fields; 0 stands for a field the header does not have, which is why
// desc and new_route are tested before use.
struct RouteColumns {
  int id = 0, short_name = 0, long_name = 0, desc = 0, type = 0, new_route = 0;
};

RouteColumns match_route_columns(GtfsIo& io, const TextFile& file) {
  const std::string_view header = file.line(0);
  auto names = header_names(header, 10);
  report_header(io, header, names);
  RouteColumns c;
  c.id = find_column_prefix_last(names, "ROUTE_ID");
  c.short_name = find_column_exact(names, "ROUTE_SHORT_NAME");
  c.long_name = find_column_exact(names, "ROUTE_LONG_NAME");
  c.desc = find_column_exact(names, "ROUTE_DESC");
  c.type = find_column_exact(names, "ROUTE_TYPE");
  c.new_route = find_column_exact(names, "NEW_ROUTE");
  // The index is reported before the required columns are checked, so the report shows what was
  // matched even when a column is missing.
  report_field_index(io, {c.id, c.short_name, c.long_name, c.desc, c.type});
  // A route is named by its short or its long name: either may be blank.
  require_columns(io, file,
                  {{c.id, "***Error: No route_id field in route file"},
                   {c.short_name, "***Error: No route_short_name field in route file", false},
                   {c.long_name, "***Error: No route_long_name field in route file", false},
                   {c.type, "***Error: No route_type field in route file"}});
  return c;
}

// Sorts row positions rather than the records, so routes keep their numbers. The two ROUTEKEY
// lists run in parallel: with codes B and A in rows 0 and 1, order becomes 1, 0, codes becomes A,
// B and numbers becomes 2, 1.
void build_route_index(GtfsIo& io, GtfsTables& t) {
  const std::size_t n = t.ROUTE.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Sort by code, then route number: the order of the (A10, I6) keys.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (t.ROUTE[a].code != t.ROUTE[b].code) return t.ROUTE[a].code < t.ROUTE[b].code;
    // The tie break on position makes the result definite and puts the earlier read of two equal
    // codes first, so the error names them in reading order.
    return a < b;
  });
  t.ROUTEKEY.codes.clear();
  t.ROUTEKEY.numbers.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const IdCode& code = t.ROUTE[order[i]].code;
    // Equal codes are neighbours after the sort, so comparing each with the one before it finds
    // any duplicate.
    if (i > 0 && code == t.ROUTE[order[i - 1]].code) {
      std::string msg = "***Error: Duplicate Route Key>" + code + "<";
      const RouteRecord& a = t.ROUTE[order[i - 1]];
      const RouteRecord& b = t.ROUTE[order[i]];
      for (const std::string& l : {msg, given_twice("route_id", feed_id(t, code), a.source,
                                                    t.files_of_feed(a.feed).routes, b.source,
                                                    t.files_of_feed(b.feed).routes)}) {
        // The second text can be empty, and then only the first is told.
        if (l.empty()) continue;
        io.message(l);
        io.to_report(l);
      }
      io.to_report("Sorted route number " + fmt_i(static_cast<std::int64_t>(i) + 1, 6) + " " + code);
      io.to_report("listing of all sorted routes");
      for (std::size_t j = 0; j < n; ++j)
        io.to_report(fmt_i(static_cast<std::int64_t>(j) + 1, 6) + ": " + t.ROUTE[order[j]].code +
                     fmt_i(static_cast<std::int64_t>(order[j]) + 1, 6));
      abort_run(io, msg);
    }
    t.ROUTEKEY.codes.push_back(code);
    t.ROUTEKEY.numbers.push_back(static_cast<std::int64_t>(order[i]) + 1);
  }
}

}  // namespace

// The single types must be tested before the range check and the switch. 11, 12 and 1702 lie
// outside 100 to 1699 and would come back unchanged, while 1502 and 1503 would fall into family 15
// and become bus. The rest go by their hundreds: 109 / 100 is 1, giving 2.
int basic_route_type(int route_type) {
  if (route_type == 11) return 3;
  if (route_type == 12) return 1;
  if (route_type == 1502) return 4;  // water taxi
  if (route_type == 1503) return 2;  // rail taxi
  if (route_type == 1702) return 3;  // horse-drawn carriage
  if (route_type < 100 || route_type > 1699) return route_type;
  switch (route_type / 100) {
    case 1: case 3: return 2;
    case 2: case 7: case 8: case 15: case 16: return 3;
    case 4: case 5: case 6: return 1;
    case 9: return 0;
    case 10: case 12: return 4;
    case 13: return 6;
    case 14: return 7;
    default: return route_type;
  }
}

void read_routes(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t) {
  for (int k = 1; k <= feed_count(s); ++k) {
    const FeedSettings& fd = feed(s, k);
    std::map<int, int> mapped;  // type as read -> routes
    NotUtf8Names not_utf8;
    auto file = open_feed_file(io, fd, "routes.txt", "+Reading Route File: ", "Processing route file: ");
    if (!file)
      fail_lines(io, {"Unable to open route file:" + feed_file_path(fd, "routes.txt"),
                      cannot_open(feed_file_path(fd, "routes.txt"))});
    // Recorded before any row is read, because the duplicate error in build_route_index looks up
    // the file names of both feeds.
    t.record_files_of_feed(k).routes = file->path();
    if (file->line_count() == 0) continue;
    RouteColumns c = match_route_columns(io, *file);
    for (std::size_t li = 1; li < file->line_count(); ++li) {
      std::string_view line = file->line(li);
      if (is_blank(line)) continue;
      if (t.ROUTE.size() >= static_cast<std::size_t>(kMaxRoutes))
        fail(io, "***Error: Number of routes exceeds program dimensions" + fmt_i(kMaxRoutes, 5));
      RouteRecord r;
      r.suffix = fd.GTFROOTSUFFIXOF;
      r.feed = k;
      std::string id = kept_id(io.fieldc(line, c.id).view(), fd.ROUTEIDBEGCOL, fd.ROUTEIDENDCOL);
      r.code = code_id(t.longnames, id, r.suffix);
      r.source = record_source(li, io.fieldc(line, c.id).view(), id);
      // An empty code means that no more long names can be held, so the row cannot be keyed and
      // the run ends.
      if (r.code.empty()) fail(io, too_many_long_names_message());
      const csvfields::FieldText long_name = io.fieldc(line, c.long_name);
      const csvfields::FieldText short_name = io.fieldc(line, c.short_name);
      const csvfields::FieldText desc = io.fieldc(line, c.desc);
      r.long_name = name_field(long_name.view(), 40);
      r.short_name = name_field(short_name.view(), 40);
      // Only the short name has a fallback; a route with a blank long name keeps it blank.
      if (r.short_name.empty()) r.short_name = r.long_name;
      if (c.desc) r.desc = name_field(desc.view(), 40);
      not_utf8.check(io.fieldc(line, c.id).view(), {long_name.view(), short_name.view(), desc.view()});
      r.route_type = io.fieldi(line, c.type, kLabel);
      if (const int basic = basic_route_type(r.route_type); basic != r.route_type) {
        // Counted under the type as read, so this must come before route_type is overwritten.
        ++mapped[r.route_type];
        r.route_type = basic;
      }
      r.new_route = c.new_route && io.fieldc(line, c.new_route).view() == "1" ? 1 : 0;
      // Catches what has no basic type, negative numbers included: 1100 passes through
      // basic_route_type unchanged and is stored as 8. After this step the type is a valid index
      // for per-mode settings.
      if (r.route_type != mode_slot(r.route_type)) {
        // Kept as read, the type would not fit the listings' two columns.
        std::string msg = "***Warning: route_type " + std::to_string(r.route_type) + " of route " +
                          GETORIGNAME(t.longnames, r.code) +
                          " has no basic type: it is taken as route type 8 (Other), which counts as fixed guideway";
        io.message(msg);
        io.to_report(msg);
        r.route_type = mode_slot(r.route_type);
      }
      t.ROUTE.push_back(std::move(r));
    }
    not_utf8.tell(io, "routes have names", file->path());
    if (!mapped.empty()) {
      // Told once per feed: a feed coded in extended types maps every route.
      std::string list;
      // The map is ordered by type, so the list ascends, for example "109->2 (1 route), 700->3 (12
      // routes)".
      for (const auto& [type, routes] : mapped)
        list += (list.empty() ? "" : ", ") + std::to_string(type) + "->" + std::to_string(basic_route_type(type)) +
                " (" + std::to_string(routes) + (routes == 1 ? " route)" : " routes)");
      for (const std::string& msg : {"***Warning: route types beyond 0-8 taken as their basic types: " + list,
                                     "(3 is bus, every other type fixed guideway) in " + file->path()}) {
        io.message(msg);
        io.to_report(msg);
      }
    }
  }
  build_route_index(io, t);
}

}  // namespace pathbuilder::gtfs
