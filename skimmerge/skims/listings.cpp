#include "skimmerge/skims/listings.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "common/fortran_format.h"
#include "common/line_check.h"
#include "common/text.h"
#include "common/zonepair/fixed_field.h"
#include "platform/files.h"

namespace skimmerge {

namespace {

std::string cols(const std::string& line, std::size_t first, std::size_t width) {
  return std::string(common::zonepair::fixed::columns(line, first, width));
}

// What is wrong with a numeric field of a listing line that cannot be read
// as one: the path builder never writes such a field, so the line is damage
// (a trip or stop left out would lose its route, times or name for good).
std::string unreadable_field(const std::string& line, const char* name, std::size_t first, std::size_t width) {
  return std::string("the ") + name + " (columns " + std::to_string(first) + "-" + std::to_string(first + width - 1) +
         ") reads \"" + cols(line, first, width) + "\", which is not a number";
}

// Number of a listing line, 0 when outside 1..80000 (such lines are not
// listed); nullopt when the field is no number.
std::optional<int> listing_number(const std::string& line) {
  const auto n = common::read_i(cols(line, 1, 10));
  if (!n) return std::nullopt;
  if (*n < 1 || *n > kMaxListNumber) return 0;
  return static_cast<int>(*n);
}

template <typename T>
T& entry(std::vector<T>& v, int n) {
  if (static_cast<std::size_t>(n) > v.size()) v.resize(static_cast<std::size_t>(n));
  return v[static_cast<std::size_t>(n - 1)];
}

std::string listing_name(const LOSMERGE& run, int s, std::string_view suffix) {
  return common::rtrim(run.names.SKIMPATH) + common::rtrim(run.names.SKIMROOT) +
         std::string(kSetCodes[static_cast<std::size_t>(s)]) + run.names.BASEBUILD + std::string(suffix);
}

std::string blank_nul(std::string s) {
  std::replace(s.begin(), s.end(), '\0', ' ');
  return s;
}

// The next line; false at the end or at a damaged line (named in r.fault).
// The path builder writes every line of a listing at one length: a last line
// without its line end that is shorter than the line before it was cut, and
// the stops or trips after it with it.
bool next_line(std::istream& in, std::string& line, const std::string& path, long& line_no, ListingRead& r) {
  std::string fault;
  const std::size_t previous = line.size();
  if (!common::read_line(in, line, line_no, fault)) return false;
  if (fault.empty() && in.eof() && line_no > 2 && line.size() < previous)
    fault = "the last line has no line end and is shorter than the line before it (" + std::to_string(line.size()) +
            " characters where it has " + std::to_string(previous) + "): the listing is cut short";
  if (fault.empty()) {
    r.check.add(line);
    return true;
  }
  r.fault = common::line_message(path, line_no, fault);
  return false;
}

}  // namespace

ListingRead read_stop_listing(StopTripDictionaries& d, int s, const std::string& path) {
  ListingRead r;
  std::ifstream in(path, std::ios::binary);
  if (!in) return r;
  r.lines = 0;
  std::string line;
  long line_no = 0;
  if (!next_line(in, line, path, line_no, r)) return r;  // header
  auto& stops = d.stops[static_cast<std::size_t>(s)];
  while (next_line(in, line, path, line_no, r)) {
    ++r.lines;
    const std::optional<int> number = listing_number(line);
    if (!number) {
      r.fault = common::line_message(path, line_no, unreadable_field(line, "stop number", 1, 10));
      return r;
    }
    const int n = *number;
    if (n == 0) continue;
    if (const std::string f = common::short_line_fault(line, 88); !f.empty()) {
      r.fault = common::line_message(path, line_no, f);
      return r;
    }
    auto& e = entry(stops, n);
    e.id = common::pad(cols(line, 12, 10), 10);
    e.idfull = common::pad(cols(line, 23, 25), 25);
    e.name = common::pad(cols(line, 49, 40), 40);
  }
  return r;
}

ListingRead read_trip_listing(StopTripDictionaries& d, int s, const std::string& path) {
  ListingRead r;
  std::ifstream in(path, std::ios::binary);
  if (!in) return r;
  r.lines = 0;
  std::string line;
  long line_no = 0;
  if (!next_line(in, line, path, line_no, r)) return r;  // header
  auto& trips = d.trips[static_cast<std::size_t>(s)];
  while (next_line(in, line, path, line_no, r)) {
    ++r.lines;
    const std::optional<int> number = listing_number(line);
    if (!number) {
      r.fault = common::line_message(path, line_no, unreadable_field(line, "trip number", 1, 10));
      return r;
    }
    const int n = *number;
    if (n == 0) continue;
    if (const std::string f = common::short_line_fault(line, 256); !f.empty()) {
      r.fault = common::line_message(path, line_no, f);
      return r;
    }
    const auto mode = common::read_i(cols(line, 219, 2));
    const auto begin = common::read_f(cols(line, 225, 10));
    const auto end = common::read_f(cols(line, 236, 10));
    const auto miles = common::read_f(cols(line, 247, 10));
    struct Field {
      bool read;
      const char* name;
      std::size_t first, width;
    };
    for (const Field& f : {Field{mode.has_value(), "route type", 219, 2}, Field{begin.has_value(), "begin time", 225, 10},
                           Field{end.has_value(), "end time", 236, 10}, Field{miles.has_value(), "mileage", 247, 10}})
      if (!f.read) {
        r.fault = common::line_message(path, line_no, unreadable_field(line, f.name, f.first, f.width));
        return r;
      }
    auto& e = entry(trips, n);
    e.tripid = common::pad(cols(line, 12, 10), 10);
    e.routeid = common::pad(cols(line, 59, 10), 10);
    e.routeidfull = common::pad(cols(line, 70, 25), 25);
    e.routename = compose_route_name(cols(line, 96, 40), cols(line, 137, 40), cols(line, 178, 40));
    e.mode = static_cast<std::int8_t>(*mode);
    e.begin = static_cast<float>(*begin);
    e.end = static_cast<float>(*end);
    e.mileage = static_cast<float>(*miles);
  }
  return r;
}

std::string compose_route_name(std::string a, std::string b, std::string c) {
  std::string name = "-";
  for (std::string* t : {&a, &b, &c}) {
    const std::string text = common::trim(blank_nul(*t));
    if (text.empty()) continue;
    name = common::pad(common::rtrim(name) + "-" + text, 40);
  }
  return common::pad(name, 40);
}

void read_listings(LOSMERGE& run, int s) {
  const std::string set(kSetCodes[static_cast<std::size_t>(s)]);
  for (const bool stops : {true, false}) {
    const std::string path = input_path(listing_name(run, s, stops ? "SKIMstops.txt" : "SKIMtrips.txt"));
    const ListingRead r = stops ? read_stop_listing(run.dictionaries, s, path) : read_trip_listing(run.dictionaries, s, path);
    if (!r.fault.empty()) fail(run, " " + r.fault);
    // The path builder counts the lines of the listings it writes beside the
    // set's skims: a listing cut short, emptied, or taken from another
    // scenario's or period's set holds another number.
    const std::string file = stops ? "SKIMstops.txt" : "SKIMtrips.txt";
    const auto& counts = run.sets.counts[static_cast<std::size_t>(s)];
    if (const std::optional<std::int64_t> written = counts ? counts->find(file) : std::nullopt) {
      const std::string what = stops ? "stop" : "trip";
      if (r.lines < 0)
        fail(run, " " + what + " listing of skim set " + set + " not found, where the path builder wrote " +
                      std::to_string(*written) + " lines: " + path);
      if (r.lines != *written)
        fail(run, " " + common::line_message(path, r.lines + 1,
                                             "the " + what + " listing holds " + std::to_string(r.lines) +
                                                 " lines where the path builder wrote " + std::to_string(*written) +
                                                 " beside the set's skims (" + run.sets.counts_file[static_cast<std::size_t>(s)] +
                                                 "): it is cut short, or another run's listing"));
      // The sets of one network list as many stops and trips: the checksum
      // of the lines tells this set's listing from another's.
      const std::optional<std::int64_t> check = counts->find(common::listings::skim_counts::check_entry(file));
      if (check && *check != r.check.value())
        fail(run, " File " + path + ": the " + what + " listing's lines are not those the path builder wrote beside the " +
                      "set's skims (their checksum differs from the one in " +
                      run.sets.counts_file[static_cast<std::size_t>(s)] +
                      "): it is another skim set's or another run's listing, or altered");
      continue;
    }
    // The listing is skipped and the run goes on, but the set's stop or trip
    // ids stay blank in the scenario's lists: the planner is told.
    if (r.lines <= 0)
      message(run, std::string(" *** Warning--- ") + (stops ? "stop" : "trip") + " listing of skim set " + set +
                       (r.lines < 0 ? " not found: " : " holds no lines: ") + path);
  }
}

std::string stop_list_line(const StopTripDictionaries& d, int n) {
  const StopTripDictionaries::Stop empty;
  std::array<const StopTripDictionaries::Stop*, kSkimSets> e{};
  bool any = false;
  for (std::size_t k = 0; k < kSkimSets; ++k) {
    const auto& v = d.stops[k];
    e[k] = static_cast<std::size_t>(n) <= v.size() ? &v[static_cast<std::size_t>(n - 1)] : &empty;
    if (!common::trim(e[k]->id).empty()) any = true;
  }
  if (!any) return {};
  std::string line = iw(n, 10);
  for (auto* x : e) line += common::pad(x->id, 10);
  for (auto* x : e) line += common::pad(x->idfull, 25);
  for (auto* x : e) line += common::pad(x->name, 40);
  return line;
}

std::string trip_list_line(const StopTripDictionaries& d, int n) {
  const StopTripDictionaries::Trip empty;
  std::array<const StopTripDictionaries::Trip*, kSkimSets> e{};
  bool any = false;
  for (std::size_t k = 0; k < kSkimSets; ++k) {
    const auto& v = d.trips[k];
    e[k] = static_cast<std::size_t>(n) <= v.size() ? &v[static_cast<std::size_t>(n - 1)] : &empty;
    if (!common::trim(e[k]->tripid).empty()) any = true;
  }
  if (!any) return {};
  using common::zonepair::fixed::format_f;
  std::string line = iw(n, 10);
  for (auto* x : e) line += common::pad(x->tripid, 10);
  for (auto* x : e) line += common::pad(x->routeid, 10);
  for (auto* x : e) line += iw(x->mode, 2);
  for (auto* x : e) line += common::pad(x->routename, 40);
  for (auto* x : e) line += format_f(x->begin, 10, 4);
  for (auto* x : e) line += format_f(x->end, 10, 4);
  for (auto* x : e) line += format_f(x->mileage, 10, 4);
  for (auto* x : e) line += common::pad(x->routeidfull, 25);
  return line;
}

void write_stop_and_trip_lists(LOSMERGE& run) {
  const std::string base = common::rtrim(run.names.SCENPATH) + common::rtrim(run.names.SCEN);
  const std::string stem = run.names.BASEBUILD.empty() ? base + "Zone2Zone" : base + "Zone2Zone" + run.names.BASEBUILD;
  struct List {
    std::string name;
    const char* error;
    bool stops;
  };
  const List lists[] = {
      {stem + "STOPList.txt", " Error creating scenario stop listing file :", true},
      {stem + "TRIPList.txt", " Error creating scenario trip listing file :", false}};
  std::size_t highest = 0;
  for (const auto& v : run.dictionaries.stops) highest = std::max(highest, v.size());
  for (const auto& v : run.dictionaries.trips) highest = std::max(highest, v.size());
  for (const auto& l : lists) {
    run.SCENFILENAME = l.name;
    // Written under a temporary name: the model takes the list as finished when it exists.
    platform::AtomicOutput out(output_path(l.name), true);
    if (!out.is_open()) fail(run, platform::with_cause(std::string(l.error) + l.name, out.error()));
    for (int n = 1; n <= static_cast<int>(highest); ++n) {
      const std::string line = l.stops ? stop_list_line(run.dictionaries, n) : trip_list_line(run.dictionaries, n);
      if (!line.empty()) out.stream() << line << "\r\n";
    }
    if (!out.commit()) fail(run, platform::with_cause(std::string(l.error) + l.name, out.error()));
  }
  run.SCENFILENAME = stem + ".bin";
}

}  // namespace skimmerge
