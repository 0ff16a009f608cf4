// The path search and what it hands on: the link tree of one search, the
// arrival lists of the destination centroids, the per-origin skim values and
// the stored path listings. One SearchContext lives for the whole search
// phase of a run; the driver fills it origin by origin, the tracing turns
// each finished tree into skim values and the output step writes them.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pathbuilder/run/run_state.h"

namespace pathbuilder::search {

inline constexpr std::int64_t kLinkCapacity = 3200000;  // tried first
inline constexpr std::int64_t kLinkCapacityStep = 200000;
inline constexpr int kLinkAllocationAttempts = 16;
inline constexpr int kMaxArrivals = 1000;      // per destination and search
inline constexpr int kMaxPathLinks = 200;      // links of one traced path
inline constexpr int kMaxTracedDestinations = 100;
inline constexpr int kMaxListingLines = 50;
inline constexpr float kUnreached = 1.0e8f;

// One link of the tree: one traversal of one stop-time record, hung below
// the link it continues. Record 1 is the root.
struct Link {
  std::int64_t istoptm = -1;  // stoptm record (from 1); -1 for the root
  std::int64_t uplink = -1;   // link (from 1) this one continues; -1 for the root
  float fg_boardings = 0.0f, bus_boardings = 0.0f;
  float cost = 0.0f;            // generalised cost so far (weighted minutes)
  float constant_total = 0.0f;  // large mode constants paid so far
  float time = 0.0f;            // minute the path reaches the link's end node
  float previous_time = 0.0f;   // ride: departure of the boarded record; connector: time of the uplink
  float wait = 0.0f, extra_wait = 0.0f;
  std::int8_t Brds = 0;
  std::int8_t project = 0;
  std::int8_t last_route_type = -1;
  std::uint8_t last_feed = 0;
  float fare = 0.0f;
  // Copied from the link's record as the search appends it, so expanding a
  // link reads no record; 0 for the root.
  std::int32_t a_stop = 0, b_stop = 0, trip_no = 0;
  std::int8_t copied = 0;  // 1 when the three above hold the record's values
};

// One arrival of the search at a destination centroid.
struct Arrival {
  float cost = 0.0f, time = 0.0f;
  std::int64_t link = 0;
  // The trip_no of the link's record, kept by the search so that choosing
  // among arrivals reads no link; kTripUnknown: read it from the link.
  static constexpr std::int32_t kTripUnknown = INT32_MIN;
  std::int32_t trip_no = kTripUnknown;
};

// The arrivals of one destination centroid in one search.
struct Destination {
  std::int16_t count = 0;  // -1 for the search origin, which takes no entries
  std::vector<Arrival> entries;               // the first `count` arrivals
  std::array<float, 3> best_egress{};         // walk, KNR, PNR
};

// The skim values of one (time sample, access type, destination).
struct SkimElement {
  float access = 0.0f, transfer_walk = 0.0f, egress = 0.0f;
  float first_wait = 0.0f, transfer_wait = 0.0f;
  float in_vehicle = 0.0f;
  std::array<float, 9> in_vehicle_by_type{};  // route types 0..7, slot 8 every other type
  std::int16_t boardings = 0;
  float early_departure = 0.0f;
  std::array<char, 12> modes{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  float departure_time = 0.0f, arrival_time = 0.0f, target_arrival_time = 0.0f;
  std::array<std::int64_t, 5> ride_trip{};    // rides 1..4; slot 5 unused
  std::array<std::int64_t, 5> board_stop{};   // rides 1..4; slot 5 first station
  std::array<std::int64_t, 5> alight_stop{};  // rides 1..4; slot 5 last station
  std::int8_t project = 0;
  float fare = 0.0f;
};

// The skim values of one origin: (time sample 1..nsamples, access type 1..5,
// destination 1..ncent).
class SkimTable {
 public:
  void allocate(int nsamples, std::int64_t ncent) {
    nsamples_ = nsamples;
    ncent_ = ncent;
    cells_.assign(static_cast<std::size_t>(nsamples) * 5 * static_cast<std::size_t>(ncent), SkimElement{});
  }
  SkimElement& at(int sample, int access_type, std::int64_t dest) {
    return cells_[index(sample, access_type, dest)];
  }
  const SkimElement& at(int sample, int access_type, std::int64_t dest) const {
    return cells_[index(sample, access_type, dest)];
  }
  int samples() const { return nsamples_; }
  std::int64_t centroids() const { return ncent_; }

 private:
  std::size_t index(int sample, int access_type, std::int64_t dest) const {
    return ((static_cast<std::size_t>(sample - 1) * 5 + static_cast<std::size_t>(access_type - 1)) *
                static_cast<std::size_t>(ncent_)) +
           static_cast<std::size_t>(dest - 1);
  }
  int nsamples_ = 0;
  std::int64_t ncent_ = 0;
  std::vector<SkimElement> cells_;
};

// Path listings of traced zone pairs, kept per (time sample, access type,
// traced destination) until the origin's skims are written. Allocated only
// when path output is asked for.
class PathPrint {
 public:
  void allocate() { slots_.assign(20 * 5 * kMaxTracedDestinations, {}); }
  bool allocated() const { return !slots_.empty(); }
  // The line counters go back to 0 at the start of every search access type.
  void reset_counts() {
    for (auto& s : slots_) s.clear();
  }
  // Stores a line: once 50 are held, each later line replaces line 50.
  void store(int sample, int access_type, int traced, std::string line) {
    auto& s = slot(sample, access_type, traced);
    if (static_cast<int>(s.size()) < kMaxListingLines)
      s.push_back(std::move(line));
    else
      s.back() = std::move(line);
  }
  const std::vector<std::string>& lines(int sample, int access_type, int traced) const {
    return slots_[index(sample, access_type, traced)];
  }
  void release() { std::vector<std::vector<std::string>>().swap(slots_); }

 private:
  static std::size_t index(int sample, int access_type, int traced) {
    return (static_cast<std::size_t>(sample - 1) * 5 + static_cast<std::size_t>(access_type - 1)) *
               kMaxTracedDestinations +
           static_cast<std::size_t>(traced - 1);
  }
  std::vector<std::string>& slot(int sample, int access_type, int traced) {
    return slots_[index(sample, access_type, traced)];
  }
  std::vector<std::vector<std::string>> slots_;
};

// Compacted texts of comma-separated skim lines that depend on one trip (its
// route type, route and trip fields, each with its comma) or one stop (its
// code and comma; its quoted name) alone, by number; empty until first
// written.
struct SkimLineTexts {
  std::vector<std::string> trip, stop, station;
};

// Everything the search phase of one run holds.
struct SearchContext {
  // The search under way.
  std::int64_t ICENT = 0;  // origin centroid (from 1)
  int AT = 1;              // search access type 1..5
  int sample = 1;          // time sample 1..nTimeSamples
  std::array<float, 21> T0{};  // start time of each sample of the current origin (index 1..20)
  std::string access_label;    // 10 characters

  // The link tree of the current search: record n at link[n - 1].
  std::vector<Link> link;
  std::int64_t NLINK = 1;
  std::int64_t NLINKMAX = 0;

  // Arrival lists of the destination centroids (index j - 1).
  std::vector<Destination> dest;

  SkimTable skims;
  PathPrint pathprint;
  SkimLineTexts skim_texts;  // this thread's own
  // The final link of each destination (index j - 1) and result type
  // (index k - 1) of the latest search; -1 for none.
  std::vector<std::array<std::int64_t, 5>> chosen;

  bool arrival_based = false;  // ARRIVALTIME >= 1

  // Skim records written so far in the run (a run without any has built no
  // transit path).
  std::int64_t skim_records_written = 0;

  const Link& L(std::int64_t n) const { return link[static_cast<std::size_t>(n - 1)]; }
};

// Table records by number (from 1). stoptm records are taken as valid; the
// stop and trip look-ups give null for a number out of range.
inline const gtfs::StopTime& record_of(const RunState& r, std::int64_t istoptm) {
  return r.tables.stoptm[static_cast<std::size_t>(istoptm - 1)];
}
inline const gtfs::StopRecord* stop_of(const RunState& r, std::int64_t n) {
  return n >= 1 && n <= r.tables.NS() ? &r.tables.STOP[static_cast<std::size_t>(n - 1)] : nullptr;
}
inline const gtfs::TripRecord* trip_of(const RunState& r, std::int64_t trip_no) {
  return trip_no >= 1 && trip_no <= r.tables.NTRIP() ? &r.tables.TRIP[static_cast<std::size_t>(trip_no - 1)]
                                                     : nullptr;
}

// The whole search phase of a run: allocation, the loops over origins,
// access types and time samples, tracing and skim output, then the wrap-up
// and the completion line. Fails through the run's error exit.
void find_paths(RunState& r);

// A run that builds no transit path says so before its completion line.
void warn_no_transit_paths(RunState& r, const std::string& reason);

// The end of a run that searched no paths (export only, no stop times): the
// wrap-up from "Wrapup Deallocations" on, run status 0.
void end_without_search(RunState& r);

// Tracing: after one search (c.ICENT, c.AT, c.sample), turns the link tree
// into skim values for every result access type and destination, stores
// the listings of traced pairs and writes the test pair's report block.
void trace_search(RunState& r, SearchContext& c);

// After the time-sample loop of one origin and search access type: one skim
// record per output access type and destination with a transit path, and
// the stored path listings of the chosen samples.
void write_origin_skims(RunState& r, SearchContext& c);

// Writes one skim record (a CSV line, or the bytes of a binary record) to
// the skim file of output access type k.
void write_skim_record(RunState& r, int k, std::string_view record);

// The normal end of a run: time line, skim files closed, work released,
// "Skednet Successful", run status 0.
void wrap_up(RunState& r, SearchContext& c);

// Compacts a formatted skim CSV line: zeros shortened to "0." and blanks
// after commas dropped outside quoted text; returns the line without its
// trailing blanks.
std::string CONDENSESKIMOUT(const std::string& line);
// Appends one unquoted field of such a line, past column 29, as
// CONDENSESKIMOUT leaves it: for a field holding no comma or quote in a line
// whose earlier quotes are closed, the compaction depends on that field
// alone, so a line can be written compacted field by field.
void append_condensed_field(std::string& line, std::string_view field);

// The clock now as the run's time lines show it: I2,3(':',I2.2) of hours,
// minutes, seconds and hundredths.
std::string clock_text();

}  // namespace pathbuilder::search
