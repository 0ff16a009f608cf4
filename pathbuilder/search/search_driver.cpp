// The frame of the path search: memory for the link tree, the loops over
// origin centroids, access types and time samples, and the preparation of
// each single search, whose tree then goes to tracing and skim output.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "common/text.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/run/run_error.h"
#include "pathbuilder/search/link_search.h"
#include "pathbuilder/search/path_search.h"
#include "platform/timing.h"

namespace pathbuilder::search {

using gtfs::fmt_i;

namespace {

const char* const kAccessLabels[5] = {"Walk      ", "KNR-Access", "PNR-Access", "KNR-Egress", "PNR-Egress"};

// The link table at the largest size memory allows, stepping down.
void allocate_links(RunState& r, SearchContext& c) {
  for (int attempt = 0; attempt < kLinkAllocationAttempts; ++attempt) {
    const std::int64_t size = kLinkCapacity - kLinkCapacityStep * attempt;
    try {
      c.link.reserve(static_cast<std::size_t>(size));
      c.NLINKMAX = size;
      r.io.message("Memory allows for " + fmt_i(size, 8) + " transit links");
      return;
    } catch (const std::bad_alloc&) {
    }
  }
  gtfs::fail(r.io, "Unable to allocate memory for link building, Contact KVO for assistance", {true, true});
}

void allocate_path_listings(RunState& r, SearchContext& c) {
  if (!r.settings.OUTPUTPATH) return;
  try {
    c.pathprint.allocate();
  } catch (const std::bad_alloc&) {
    gtfs::fail(r.io, "Unable to allocate memory for path listings, Contact KVO for assistance", {true, true});
  }
}

// An arrival-based search starts at the trip's destination, so the two ends
// of the test pair and of the printed pairs change roles.
void set_print_zones(RunState& r, SearchContext& c) {
  auto& s = r.settings;
  if (c.arrival_based) std::swap(s.TESTICENT, s.TESTJCENT);
  for (CENTROIDRECORD& z : r.centroids.CENTROID) {
    if (c.arrival_based) std::swap(z.printorigin, z.printdest);
    if (z.printorigin > 0) z.printorigin = 1;
  }
}

const CENTROIDRECORD* centroid(const RunState& r, std::int64_t n) {
  return n >= 1 && n <= static_cast<std::int64_t>(r.centroids.CENTROID.size())
             ? &r.centroids.CENTROID[static_cast<std::size_t>(n - 1)]
             : nullptr;
}

bool origin_selected(const RunState& r, std::int64_t icent) {
  const auto& s = r.settings;
  const CENTROIDRECORD* z = centroid(r, icent);
  if (s.RUNONE && !s.PERSON_TRIPS) {
    const std::string& name = r.tables.STOP[static_cast<std::size_t>(icent - 1)].stop_name;
    const bool named = common::pad(name, 18) == "Zone - " + common::pad(s.TESTICENT, 11);
    if (!named && !(z && z->printorigin == 1)) return false;
  }
  if (s.PERSON_TRIPS) {
    const int end = z ? z->CFN : 0;
    if (s.ARRIVALTIME >= 0 ? end != 2 : end != 1) return false;
  }
  return true;
}

}  // namespace

float search_start_time(const RUNSETTINGS& s, float person_time, int sample) {
  const int N = s.NTIMESAMPLES;
  const bool person = s.PERSON_TRIPS;
  const int offset = N >= 2 ? (s.SAMPLETIMERANGE / (N - 1)) * (sample - 1) : 0;
  if (s.ARRIVALTIME == -99) {
    if (person) return person_time - static_cast<float>(offset);
    return static_cast<float>(s.PERIODSTART - offset);
  }
  if (person) return static_cast<float>(2880 - offset) - person_time;
  return static_cast<float>(2880 - offset - s.ARRIVALTIME);
}

bool access_type_searched(bool arrival_based, int at) {
  return arrival_based ? !(at == 2 || at == 3) : !(at == 4 || at == 5);
}

void prepare_search(RunState& r, SearchContext& c, SearchWork& w, float T0) {
  for (Destination& d : c.dest) {
    d.count = 0;
    d.entries.clear();
    d.best_egress = {kUnreached, kUnreached, kUnreached};
  }
  c.dest[static_cast<std::size_t>(c.ICENT - 1)].count = -1;  // no paths to the origin itself
  reset_labels(w);
  c.link.clear();
  Link root;
  root.time = T0;
  c.link.push_back(root);
  c.NLINK = 1;
  w.T0 = T0;
}

void warn_no_transit_paths(RunState& r, const std::string& reason) {
  const std::string msg = "***WARNING: No transit paths were built: " + reason;
  r.io.message(msg);
  r.io.to_report(msg);
}

void find_paths(RunState& r) {
  SearchContext c;
  auto& s = r.settings;
  auto& t = r.tables;
  c.arrival_based = s.ARRIVALTIME >= 1;
  const std::int64_t ncent = t.NCENT;
  const int nsamples = std::clamp<int>(s.NTIMESAMPLES, 1, kMaxTimeSamples);

  allocate_path_listings(r, c);
  allocate_links(r, c);
  r.io.to_report("*** time at begining of centroid loop " + clock_text());
  r.io.to_report(" ncent= " + fmt_i(ncent, 6) + ", access types= " + fmt_i(s.ACCESSTYPELOW, 2) + "-" +
                 fmt_i(s.ACCESSTYPEHIGH, 2));
  set_print_zones(r, c);

  SearchWork w;
  prepare_search_work(r, w);
  c.dest.assign(static_cast<std::size_t>(ncent), Destination{});
  // The search start of a person trip is its own time; the centroid's time
  // field then carries each search's start.
  std::vector<float> own_time(static_cast<std::size_t>(ncent), 0.0f);
  for (std::int64_t i = 1; i <= ncent; ++i)
    if (const CENTROIDRECORD* z = centroid(r, i)) own_time[static_cast<std::size_t>(i - 1)] = z->time;
  const bool searchable = r.net.centroids_with_walk >= 2;

  for (std::int64_t icent = 1; icent <= ncent; ++icent) {
    const std::string& name = t.STOP[static_cast<std::size_t>(icent - 1)].stop_name;
    r.io.message("+ Processing centroid " + fmt_i(icent, 6) + " of " + fmt_i(ncent, 6) + " -- " +
                 common::pad(name, 40));
    if (!origin_selected(r, icent)) continue;
    if (s.RUNONE && !s.PERSON_TRIPS) platform::sleep_ms(2000);
    c.ICENT = icent;
    c.skims.allocate(nsamples, ncent);
    for (int at = std::max(1, s.ACCESSTYPELOW); at <= std::min(5, s.ACCESSTYPEHIGH); ++at) {
      if (!access_type_searched(c.arrival_based, at)) continue;
      c.AT = at;
      if (c.pathprint.allocated()) c.pathprint.reset_counts();
      for (int sample = 1; sample <= nsamples; ++sample) {
        c.sample = sample;
        const float T0 = search_start_time(s, own_time[static_cast<std::size_t>(icent - 1)], sample);
        c.T0[static_cast<std::size_t>(sample)] = T0;
        if (icent <= static_cast<std::int64_t>(r.centroids.CENTROID.size()))
          r.centroids.CENTROID[static_cast<std::size_t>(icent - 1)].time = T0;
        if (s.DEBUG == 2) r.io.to_report(std::string(80, '*'));
        c.access_label = kAccessLabels[at - 1];
        prepare_search(r, c, w, T0);
        if (searchable) run_link_search(r, c, w);
        trace_search(r, c);
      }
      write_origin_skims(r, c);
    }
  }
  if (c.skim_records_written == 0)
    warn_no_transit_paths(r, searchable ? "no zone pair has a transit path"
                                        : "fewer than two zone centroids have walk access");
  wrap_up(r, c);
}

}  // namespace pathbuilder::search
