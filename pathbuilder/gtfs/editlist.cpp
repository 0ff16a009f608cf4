/*
 * Reads each feed's optional edit list into two tables, the edit records and the replacement
 * stations of the re-route commands, and then reports both. A row's first field selects a command
 * number, and that number decides which ids the next fields hold, how the removal test treats a
 * match and in which group the record is later looked up. A re-route record does not hold its
 * stations itself but points at a contiguous run of the station table by first and last position,
 * counted from 1. Records keep feed and file order, which matters later because a record's number
 * is its position.
 */
#include "pathbuilder/gtfs/editlist.h"

#include <cctype>

#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::gtfs {

// The position in this array is the command number used by command_slots, kEditClass, kEditKind
// and the comparisons with 9 to 14, so a new command has to be added to all of them together.
const std::array<std::string_view, 15> kEditCommands = {
    "",
    "EXCLUDEROUTE",
    "EXCLUDETRIP",
    "EXCLUDESTOP",
    "INCLUDEROUTE",
    "INCLUDETRIP",
    "INCLUDESTOP",
    "SKIPSTOPSONROUTE",
    "SKIPSTOPSONTRIP",
    "RE-ROUTEBETWNSTOPSONROUTE",
    "RE-ROUTEBETWNSTOPSONTRIP",
    "BEGINATSTOPONROUTE",
    "BEGINATSTOPONTRIP",
    "ENDATSTOPONROUTE",
    "ENDATSTOPONTRIP"};
// edit_removal_test reads 0 as drop, 1 as keep and 2 as keep without serving the stop. Classes 3,
// 5 and 6 belong to commands of kind 11, which that test does not visit.
const std::array<int, 15> kEditClass = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 5, 5, 6, 6};
// feed_edits groups records by this number. Kinds 1 to 9 are searched in rising order by the
// removal test; kind 11 holds the re-route, begin and end commands that edit_pass2_marks handles.
const std::array<int, 15> kEditKind = {0, 1, 2, 3, 1, 2, 3, 4, 5, 11, 11, 11, 11, 11, 11};
const std::array<std::string_view, 5> kReroutingTypeText = {"", "Replace Start", "Replace Middle",
                                                            "Replace End", "No change"};

namespace {

constexpr std::string_view kLabel = "editlist";

// Lets a command be written with blanks and in either case: "Exclude Route" becomes EXCLUDEROUTE.
std::string upper_no_blank(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '\0') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

// Which id slots a command fills from fields 2, 3, 4.
enum Slot { kStop1, kStop2, kRoute, kTrip };
// The order within each list is the order of the fields in the row. Command 9 takes its first stop
// from field 2, its second from field 3 and its route from field 4.
std::vector<Slot> command_slots(int cmd) {
  switch (cmd) {
    case 1: case 4: return {kRoute};
    case 2: case 5: return {kTrip};
    case 3: case 6: return {kStop1};
    case 7: case 11: case 13: return {kStop1, kRoute};
    case 8: case 12: case 14: return {kStop1, kTrip};
    case 9: return {kStop1, kStop2, kRoute};
    case 10: return {kStop1, kStop2, kTrip};
    default: return {};
  }
}

}  // namespace

void read_edit_lists(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t) {
  for (int k = 1; k <= feed_count(s); ++k) {
    const FeedSettings& fd = feed(s, k);
    const char sfx = fd.GTFROOTSUFFIXOF;
    auto file = open_feed_file(io, fd, "editlist.txt", "+editlist File: ", "Processing editlist file: ");
    // An edit list is optional: a feed without one, or with an empty one, simply has no edits.
    if (!file) continue;
    if (file->line_count() == 0) continue;
    std::string_view head = file->line(0);
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);  // saved with a byte-order mark
    std::string first7(head.substr(0, 7));
    for (auto& ch : first7) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (first7 != "COMMAND")
      fail(io, "Editlist file " + file->path() + " must begin with a header record");
    // Every command names at least one id after its word.
    refuse_cut_last_row(io, *file, {1, 2});
    for (std::size_t li = 1; li < file->line_count(); ++li) {
      std::string_view line = file->line(li);
      // The blank test comes first because front() must not be called on an empty line.
      if (is_blank(line) || line.front() == '!') continue;
      if (t.EDITLIST.size() >= static_cast<std::size_t>(kMaxEdits))
        fail(io, "***Error: Number of editlist recordsexceeds program dimensions" +
                     fmt_i(kMaxEdits, 5));
      EditRecord r;
      r.feed = k;
      std::string word = upper_no_blank(io.fieldc(line, 1).view());
      for (int c = 1; c <= 14; ++c)
        if (word == kEditCommands[static_cast<std::size_t>(c)]) {
          r.command = c;
          break;
        }
      if (r.command == 0) fail(io, "***Error: Unrecognized editlist type " + word);
      int field = 2;
      for (Slot slot : command_slots(r.command)) {
        IdCode code = CONVERTNAME(t.longnames, io.fieldc(line, field++).view(), sfx);
        switch (slot) {
          case kStop1: r.stop1 = code; break;
          case kStop2: r.stop2 = code; break;
          case kRoute: r.route = code; break;
          case kTrip: r.trip = code; break;
        }
      }
      if (r.command == 9 || r.command == 10) {
        float cum = 0.0f;
        // Stations follow as pairs of stop id and run time to the next station, and the first run
        // time that is not above zero ends the list. A,4,B,6,C,0 stores three stations with
        // cumulative times 4, 10 and 10, so the last one holds the length of the whole
        // replacement. A row that runs out of ids before such an end is refused.
        for (int j = 5;; j += 2) {
          std::string id = io.fieldc(line, j).str();
          if (id.empty()) {
            io.message("->" + fmt_i(j, 3) + "<>" + std::string(line) + "<");
            fail(io, "***Error: Blank Station in Reroute Replacement String");
          }
          if (t.REROUTE.size() >= static_cast<std::size_t>(kMaxRerouteStations))
            fail(io,
                 "***Error: Number of new stopids on editlist re-routesexceeds program dimensions" +
                     fmt_i(kMaxRerouteStations, 5));
          RerouteStation st;
          st.code = CONVERTNAME(t.longnames, id, sfx);
          st.run_time = io.fieldr(line, j + 1, kLabel);
          cum += st.run_time;
          st.cum_time = cum;
          t.REROUTE.push_back(st);
          int pos = static_cast<int>(t.REROUTE.size());
          // Positions count from 1, so 0 can mean that the record has no stations.
          if (r.first_station == 0) r.first_station = pos;
          r.last_station = pos;
          if (!(st.run_time > 0.0f)) break;
        }
        const IdCode& first = t.REROUTE[static_cast<std::size_t>(r.first_station - 1)].code;
        const IdCode& last = t.REROUTE[static_cast<std::size_t>(r.last_station - 1)].code;
        bool f = first == r.stop1, l = last == r.stop2;
        // A replacement that starts at stop1 and ends at stop2 replaces the middle (2). Meeting
        // only stop1 it replaces the trip's end (3), meeting only stop2 its start (1), and meeting
        // neither it changes nothing (4).
        r.rerouting_type = f && l ? 2 : f ? 3 : l ? 1 : 4;
      }
      t.EDITLIST.push_back(r);
    }
  }

  // The edit-list report.
  io.to_report(std::string(169, '-'));
  io.to_report("GTF File Edit List Report");
  io.to_report(
      " No.  File Type Oper  stop_id1   stop_id2   route_id   trip_id     long stop1                "
      "long stop2                 long route_id            long_trip_id");
  io.to_report(
      "===== ==== ==== ==== ========== ========== ========== ========== ========================= "
      "========================= ========================= =========================");
  if (t.EDITLIST.empty()) io.to_report(" no edit list entries");
  for (std::size_t i = 0; i < t.EDITLIST.size(); ++i) {
    const EditRecord& r = t.EDITLIST[i];
    std::string line = fmt_i(static_cast<std::int64_t>(i) + 1, 5) + " " + fmt_i(r.feed, 2) + "   " +
                       fmt_i(r.command, 2) + "   " +
                       fmt_i(kEditClass[static_cast<std::size_t>(r.command)], 2) + "  ";
    for (const IdCode* c : {&r.stop1, &r.stop2, &r.route, &r.trip}) line += " " + *c;
    for (const IdCode* c : {&r.stop1, &r.stop2, &r.route, &r.trip})
      line += " " + orig_name_padded(t, *c, 25);
    io.to_report(line);
    // Only commands 9 and 10 set first_station, so the other records get no station lines.
    if (r.first_station > 0) {
      io.to_report("       Rerouting Type: " + fmt_i(r.rerouting_type, 1) + " - " +
                   std::string(kReroutingTypeText[static_cast<std::size_t>(r.rerouting_type)]));
      for (int q = r.first_station; q <= r.last_station; ++q) {
        const RerouteStation& st = t.REROUTE[static_cast<std::size_t>(q - 1)];
        io.to_report("       New station " + fmt_i(q, 5) + ":" + st.code + fmt_f(st.run_time, 6, 1) +
                     fmt_f(st.cum_time, 6, 1) + " - " + orig_name_padded(t, st.code, 25));
      }
    }
  }
  io.to_report(std::string(169, '-'));
}

}  // namespace pathbuilder::gtfs
