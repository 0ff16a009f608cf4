/*
 * Writes the ridership-by-link section of the report. For every scenario and period it prints an
 * index of the trip groups, then one table per group that walks the stop records in order and
 * carries the load from stop to stop. The same pass collects ons and offs by route and by stop,
 * which feed the two daily summaries at the end. Loads are found by a stop record's position in
 * its schedule, so that list must keep the order in which the loads were stored.
 */
#include "model/report/link_loads.h"

#include <vector>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/report/table_layout.h"

namespace tarvo::model {
namespace {

using common::format_f;
using common::format_i;
using common::pad;

// All three labels are eight characters long, which keeps the columns of the stop summary in line.
constexpr std::array<std::string_view, kMaxScenarios> kScenarioLabel{"Existing", "No-Build", "Build   "};

// Sums run in the wider type and are narrowed here, at the moment of printing.
std::string f11(quad v) { return report::real_field(static_cast<double>(v), 11, 2); }
std::string f11(double v) { return report::real_field(v, 11, 2); }

// The route key and name of a route number (blank when unknown).
std::pair<std::string, std::string> route_of(const RouteInputs& r, std::int64_t n) {
  // Route numbers are 1-based. An unknown one, 0 included, gives blanks of the same widths, so the
  // printed line keeps its columns.
  if (n < 1 || n > r.NROUTEKEY()) return {std::string(25, ' '), std::string(40, ' ')};
  const RouteKey& k = r.routes[static_cast<std::size_t>(n - 1)];
  return {pad(k.ROUTE_KEY, 25), pad(k.ROUTE_NAME, 40)};
}

// The group's route in the model's route table. The trip-group file's
// route number counts the path builder's routes of one feed, not the
// model's table, so the group is placed by its route identifier.
std::int64_t group_route(const RouteInputs& r, const TripGroup* g) {
  return g ? r.find_route(common::trim(g->TGRPROUTEID)) : 0;
}

// Prefers the identifier in the schedule's stop list, where stop n sits at n - 1, and falls back
// on the one carried by the stop record when the list is too short or its entry is blank.
std::string stop_id_of(const PeriodSchedule& sch, std::int32_t stop, const TripGroupStop& rec) {
  if (stop >= 1 && static_cast<std::size_t>(stop) <= sch.gtfs_stops.size()) {
    const std::string& id = sch.gtfs_stops[static_cast<std::size_t>(stop - 1)].GTFSSTOPID;
    if (!common::trim(id).empty()) return pad(id, 25);
  }
  return pad(rec.TGRPSTOPSSTOPID, 25);
}

// The stop's GTFS name; "blank stop" when it has none.
std::string stop_name_of(const PeriodSchedule& sch, std::int32_t stop) {
  if (stop >= 1 && static_cast<std::size_t>(stop) <= sch.gtfs_stops.size()) {
    const std::string name = common::trim(sch.gtfs_stops[static_cast<std::size_t>(stop - 1)].GTFSSTOPNAME);
    if (!name.empty()) return pad(name, 40);
  }
  return pad("blank stop", 40);
}

// Prints the stored exception lines as they are and adds what the numbers in them refer to: stop
// identifier, stop name and route. Lookups that fail leave a placeholder text, so every exception
// still gets its line.
void exception_listing(MODELCOMMON& mc, TextFile& out) {
  const std::vector<LoadTables::StopException>& ex = mc.loads.TGRPEXCEPTIONS;
  out.line();
  out.line("Trip Group Exceptions");
  for (std::string_view l :
       {"               +---------------Scenario (1=Existing, 2=No-Build, 3=Build)",
        "               | +-------------Purpose (1=HBW 2=HBO, 3=NHB)",
        "               | | +-----------Period (1=Peak, 2=Off-Peak)",
        "               | | | +-------- Path type (1=FG, 2=FGB, 3=Bus Only)",
        "               | | | | +------ Access type (1=Walk, 2=KNR, 3=PNR)",
        "               | | | | | +---- Boarding Number ",
        "               | | | | | | +-- Board/Alight Flag (1=Board, 2=Alight)",
        " Excpt  CTPP   | | | | | | |               GTFpth                ",
        "   #    rec#   | | | | | | |  itrip  grpno stopno grpstp  riders   stop_id    stop_name            Route_id "
        "from trip_route file"}) {
    out.line();
    out.line(l);
  }
  out.line(" ===== ======= = = = = = = = ====== ====== ====== ====== ========= ========== ==================== "
           "=================================================");
  // Cuts w characters from the 0-based position at. A line that is too short or a field that does
  // not read as a number gives 0, which the 1-based range tests below turn away.
  const auto field = [](const std::string& t, std::size_t at, std::size_t w) -> std::int64_t {
    if (t.size() < at + w) return 0;
    return common::read_i(t.substr(at, w)).value_or(0);
  };
  for (std::size_t n = 0; n < ex.size(); ++n) {
    const std::string& t = ex[n].line;
    // The stored record: CTPP record (8), scenario, purpose, period, path,
    // access, leg, end (2 each), trip, group, stop, stop record (7 each), riders.
    const int s = static_cast<int>(field(t, 8, 2)), per = static_cast<int>(field(t, 12, 2));
    // The positions follow from the widths: 8 characters of CTPP record, then seven fields of 2
    // fill 8 to 21, so trip starts at 22, group at 29 and stop at 36. A change in how the line is
    // stored must be repeated here.
    const int path = static_cast<int>(field(t, 14, 2));
    const std::int64_t trip = field(t, 22, 7), stop = field(t, 36, 7);
    std::string stop_id(10, ' '), stop_name = pad("no stop name", 20);
    // Scenario and period are tested before they index the schedules, and the stop again against
    // the length of that schedule's list.
    if (s >= 1 && s <= kMaxScenarios && per >= 1 && per <= kPeriods && stop >= 1 && stop <= kMaxLinkStop) {
      const PeriodSchedule& sch = mc.inputs.trip_groups.at(s, per);
      if (static_cast<std::size_t>(stop) <= sch.gtfs_stops.size()) {
        const GtfsStop& g = sch.gtfs_stops[static_cast<std::size_t>(stop - 1)];
        stop_id = pad(g.GTFSSTOPID, 10);
        if (!common::trim(g.GTFSSTOPNAME).empty()) stop_name = pad(g.GTFSSTOPNAME, 20);
      }
    }
    // A leg's trip is looked up in the trip list columns of the set its
    // path was built in (path 1 fixed guideway, 2 fixed guideway with bus
    // (all transit), 3 bus), or the set it was copied from.
    std::string route = "out-of-range ipath/itrip, no route_id";
    if (s >= 1 && s <= kMaxScenarios && per >= 1 && per <= kPeriods && path >= 1 && path <= 3) {
      // Path and set numbers are not the same: paths 1 and 2 trade places, path 3 keeps its
      // number. A list_set of 1 to 3 takes precedence, and any other value falls back on the
      // path's own set.
      const int own_set = path == 1 ? 2 : path == 2 ? 1 : 3;
      const int set = ex[n].list_set >= 1 && ex[n].list_set <= 3 ? ex[n].list_set : own_set;
      if (const TripEntry* e = mc.inputs.list(s).trip(list_field(set, per), static_cast<std::int32_t>(trip)))
        route = e->TRIP_ROUTEID;
    }
    out.line(format_i(static_cast<std::int64_t>(n + 1), 6) + t + " " + stop_id + " " + stop_name + " " +
             route);
  }
  // Reaching the limit is enough for the note, since a full list cannot tell whether more
  // exceptions followed.
  if (ex.size() >= kMaxStopExceptions) {
    out.line("*** Note that the number of exceptions exceed the reporting limit of " +
             format_i(static_cast<std::int64_t>(kMaxStopExceptions), 6));
    out.line("*** More exceptions may be present in the data file in later records or scenarios. ");
  }
}

}  // namespace

// Returns the number of stop records left out because their stop number is outside
// 1..kMaxLinkStop. Riders are added over both periods, so the summaries are daily while the group
// tables are per period.
std::int64_t write_link_loads_section(MODELCOMMON& mc) {
  TextFile& out = mc.files.RESULTSREPORT;
  ReportHead& head = mc.files.head;
  const LoadTables& L = mc.loads;
  const RouteInputs& routes = mc.inputs.routes;
  SECTIONHEADER(out, head, 1, "GTFS TRIP GROUP RIDERSHIP BY LINK");
  const std::size_t nroutes = static_cast<std::size_t>(routes.NROUTEKEY());
  // One slot more than there are routes, so that the 1-based route number is the index; slot 0
  // stays unused. The stop table below is sized the same way.
  std::vector<std::array<double, kMaxScenarios>> by_route(nroutes + 1);
  std::array<double, kMaxScenarios> route_total{};
  // Ons and offs by stop number and scenario, with their totals.
  std::vector<std::array<std::array<double, 2>, kMaxScenarios>> by_stop(static_cast<std::size_t>(kMaxLinkStop) + 1);
  std::array<std::array<double, 2>, kMaxScenarios> stop_total{};
  std::int64_t refused = 0;

  // The width of 106 is what a stop row takes up before its leave-load: 7 + 2 + 8 + 1 + 25 + 1 +
  // 40 = 84, then two figures of 11. The through riders thus land in the Leave-Load column; a
  // change to the row must be carried over here.
  const std::string thru_from = pad(" *** Thru trips from previous trip, this block", 106);
  const std::string thru_to = pad(" *** Thru trips to next trip, this block", 106);
  for (int s = 1; s <= kMaxScenarios; ++s)
    for (int p = 1; p <= kPeriods; ++p) {
      const Scenario S{static_cast<std::int16_t>(s)};
      const Period P{static_cast<std::int16_t>(p)};
      const PeriodSchedule& sch = mc.inputs.trip_groups.at(s, p);
      // The table number is advanced by hand and TABLEHEADER gets step 0 for it, so the index
      // becomes sub-table 1 of a new table.
      head.TABLENUMBER = static_cast<std::int16_t>(head.TABLENUMBER + 1);
      head.SUBTABLENUMBER = 0;
      TABLEHEADER(out, head, 1, 0, 1);
      out.line("***** " + common::trim(PERIODNAME(P)) + " ROUTE INDEX FOR " +
               std::string(kScenarioLabel[static_cast<std::size_t>(s - 1)]) + " SCENARIO ************");
      out.line("ROUTE                     TRIP_ID                   Table No.");
      out.line("------------------------- ------------------------- ---------");
      // The index foretells the numbers of the group tables by counting the groups. They agree
      // when the stop records come group by group in this same order and each group has at least
      // one accepted record.
      int sub = 0;
      for (const TripGroup& g : sch.groups) {
        ++sub;
        out.line(pad(g.TGRPROUTEID, 25) + " " + pad(g.TGRPTRIPID, 25) + " " + format_i(head.TABLENUMBER, 5) + "." +
                 format_i(sub, 5, 5));
      }
      out.line("number of tripgroupstops:" + format_i(s, 5) + format_i(p, 5) + format_i(sch.NTRIPGROUPSTOPS, 5));
      // The exceptions cover all scenarios in one list, so they are printed once, after the first
      // index.
      if (s == 1 && p == 1 && !L.TGRPEXCEPTIONS.empty()) exception_listing(mc, out);

      // Counting restarts so that the group tables begin at 1, as the index lists them.
      head.SUBTABLENUMBER = 0;
      std::int32_t open = 0;  // the trip group whose table is open
      std::int64_t open_route = 0;  // its route in the route table
      quad leave = 0, cumulative = 0;
      // Through riders of a group for this scenario and period. An empty table or a group outside
      // its bounds counts as no riders.
      const auto thru = [&](const Table<quad, Scenario, int, Period>& t, std::int32_t g) -> quad {
        if (t.empty() || g < t.lo(1) || g > t.hi(1) || s > t.hi(0)) return 0;
        return t(S, g, P);
      };
      // Reads the group number in open, so it has to run before open moves on to the next group.
      const auto close_table = [&] { out.line(thru_to + f11(thru(L.TGRPSTOPSTHRUEND, open))); };
      for (std::size_t k = 0; k < sch.stops.size(); ++k) {
        const TripGroupStop& rec = sch.stops[k];
        const std::int32_t stop = rec.TGRPSTOPSSTOPNO;
        // Stands before the group test, so a refused record neither opens a table nor adds to a
        // load. It still takes up its position in the list.
        if (stop < 1 || stop > kMaxLinkStop) {
          ++refused;
          continue;
        }
        const std::int32_t g = rec.TGRPSTOPSGRPNO;
        // A table is opened whenever the group number differs from the previous accepted record's.
        // The records of a group must therefore be consecutive; a group that came back later would
        // get a second table and start again from its through riders.
        if (g != open) {
          if (open != 0) close_table();
          open = g;
          head.SUBTABLENUMBER = static_cast<std::int16_t>(head.SUBTABLENUMBER + 1);
          write_page_header(out, head);
          out.line("Table " + format_i(head.TABLENUMBER, 5) + "." + format_i(head.SUBTABLENUMBER, 5, 5));
          const TripGroup* grp =
              g >= 1 && static_cast<std::size_t>(g) <= sch.groups.size() ? &sch.groups[static_cast<std::size_t>(g - 1)]
                                                                         : nullptr;
          // The route is looked up once per group and kept in open_route for the rows that follow.
          const std::int64_t rno = open_route = group_route(routes, grp);
          const auto [rid, rname] = route_of(routes, rno);
          out.line("GTFS Trip Group Ridership Report for Trip Group " + format_i(g, 5));
          out.line("Route No:" + format_i(rno, 5) + "--" + pad(grp ? grp->TGRPROUTEID : rid, 25) + "--" +
                   common::trim(rname));
          out.line("Trip: " + pad(grp ? grp->TGRPTRIPID : std::string(), 25));
          out.line();
          out.line(" Stop_seq Stop_No Stop_ID                   Stop_Name                                Boards    "
                   "Alights    Leave-Load  Cumulative ");
          out.line(" -------- ------- ------------------------- ---------------------------------------- --------- "
                   "---------- ----------- ----------");
          // Riders staying on from the block's previous trip are on board before the first stop.
          // They enter the leave-load but not the cumulative boardings.
          leave = thru(L.TGRPSTOPSTHRUSTART, g);
          cumulative = 0;
          out.line(thru_from + f11(leave));
        }
        // The loads are stored by 1-based record position, refused records included, which is why
        // k is used and not a count of printed rows.
        const int rec_no = static_cast<int>(k + 1);
        const auto load = [&](const Table<quad, Scenario, int, Period>& t) -> quad {
          if (t.empty() || rec_no > t.hi(1) || s > t.hi(0)) return 0;
          return t(S, rec_no, P);
        };
        const quad on = load(L.TGRPSTOPSONS), off = load(L.TGRPSTOPSOFFS);
        // With 10 through riders, 5 ons and 3 offs, the bus leaves with 12 while the cumulative
        // figure is 5.
        leave = leave + on - off;
        cumulative += on;
        out.line(format_i(rec.TGRPSTOPSSEQNO, 7) + "  " + format_i(stop, 8) + " " + stop_id_of(sch, stop, rec) + " " +
                 stop_name_of(sch, stop) + f11(on) + f11(off) + f11(leave) + f11(cumulative));
        // Boardings of a group whose route is not in the table are missing from the route rows but
        // still enter route_total, so the total line can exceed the sum of the rows.
        if (open_route >= 1 && static_cast<std::size_t>(open_route) <= nroutes)
          by_route[static_cast<std::size_t>(open_route)][s - 1] += static_cast<double>(on);
        route_total[s - 1] += static_cast<double>(on);
        by_stop[static_cast<std::size_t>(stop)][s - 1][0] += static_cast<double>(on);
        by_stop[static_cast<std::size_t>(stop)][s - 1][1] += static_cast<double>(off);
        stop_total[s - 1][0] += static_cast<double>(on);
        stop_total[s - 1][1] += static_cast<double>(off);
      }
      // Inside the loop a table is closed by the arrival of the next group, so the last one is
      // closed here. With no accepted record there is none to close.
      if (open != 0) close_table();
      out.line();
      out.line(std::string(133, '-'));
    }

  // Route summary: every route of the table.
  head.SUBTABLENUMBER = 0;
  // Sub-table 0 stepped by 1 gives the summary its own table number with sub-table 1.
  TABLEHEADER(out, head, 1, 1, 1);
  out.line("GTFS Trip Group Route Summary Report");
  out.line(" ");
  out.line("Daily Riders by Route Recorded in Trip Group Summary");
  out.line("Route No Route_id                  Route_name                  Existing    No-Build     Build");
  out.line("======== ========================= ========================= =========== =========== ===========");
  for (std::size_t r = 1; r <= nroutes; ++r) {
    const auto [rid, rname] = route_of(routes, static_cast<std::int64_t>(r));
    std::string line = format_i(static_cast<std::int64_t>(r), 7) + "  " + rid + " " + rname.substr(0, 25);
    for (int s = 0; s < kMaxScenarios; ++s) line += " " + f11(by_route[r][s]);
    out.line(line);
  }
  {
    std::string line = "Total  " + std::string(53, ' ');
    for (int s = 0; s < kMaxScenarios; ++s) line += " " + f11(route_total[s]);
    out.line(line);
  }

  // Stop summary: the stops with riders, scenario by scenario.
  head.SUBTABLENUMBER = 0;
  TABLEHEADER(out, head, 1, 1, 1);
  out.line("GTFS Trip Group Stop Summary Report");
  out.line(" ");
  // The loads run from each trip's production end to its attraction end: a
  // stop's ons and offs are those of that direction, not of the day.
  out.line("Daily Riders by Stop Recorded in Trip Group Summary, production to attraction");
  out.line("Scenario Stop No  Stop_id                   Stop_name                 P-A Ons    P-A Offs    (Ons+Offs)/2");
  out.line("======== ======== ========================= ========================= =========== =========== ===========");
  for (int s = 1; s <= kMaxScenarios; ++s) {
    const std::string label(kScenarioLabel[static_cast<std::size_t>(s - 1)]);
    // Stop identifiers and names of the scenario's peak list, else its off-peak list.
    const auto stop_text = [&](std::int32_t n, std::string GtfsStop::*field, std::size_t width) {
      for (int p = 1; p <= kPeriods; ++p) {
        const PeriodSchedule& sch = mc.inputs.trip_groups.at(s, p);
        if (static_cast<std::size_t>(n) <= sch.gtfs_stops.size()) {
          const std::string& text = sch.gtfs_stops[static_cast<std::size_t>(n - 1)].*field;
          if (!common::trim(text).empty()) return pad(text, width).substr(0, width);
        }
      }
      return std::string(width, ' ');
    };
    for (std::int32_t n = 1; n <= kMaxLinkStop; ++n) {
      const auto& v = by_stop[static_cast<std::size_t>(n)][s - 1];
      // Stops without riders are passed over; they add nothing to the totals, so the total line
      // still matches.
      if (v[0] + v[1] <= 0.0) continue;
      // The last column averages the two ends: 30 ons and 10 offs give 20.
      out.line(label + " " + format_i(n, 7) + "  " + stop_text(n, &GtfsStop::GTFSSTOPID, 25) + " " +
               stop_text(n, &GtfsStop::GTFSSTOPNAME, 25) + " " + f11(v[0]) + " " +
               f11(v[1]) + " " + f11((v[0] + v[1]) / 2.0));
    }
    const auto& t = stop_total[s - 1];
    out.line(label + " " + "Total  " + std::string(53, ' ') + " " + f11(t[0]) + " " + f11(t[1]) + " " +
             f11((t[0] + t[1]) / 2.0));
  }
  // The count covers all scenarios and periods, so the same stop can be counted several times.
  if (refused > 0)
    mc.message("Warning: " + std::to_string(refused) + " trip-group stop records with a stop number beyond " +
               std::to_string(kMaxLinkStop) + " are left out of the link loads");
  return refused;
}

}  // namespace tarvo::model
