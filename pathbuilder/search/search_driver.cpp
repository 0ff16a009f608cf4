// The frame of the path search: memory for the link tree, the loops over
// origin centroids, access types and time samples, and the preparation of
// each single search, whose tree then goes to tracing and skim output.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <new>
#include <string>
#include <vector>

#include "common/thread_pool.h"
#include "common/text.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/run/run_error.h"
#include "pathbuilder/search/connector_dump.h"
#include "pathbuilder/search/link_search.h"
#include "pathbuilder/search/path_search.h"
#include "platform/process.h"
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

namespace {

// What the searches of one run hold in common.
struct RunPlan {
  std::int64_t ncent = 0;
  int nsamples = 1;
  bool searchable = false;
  std::vector<float> own_time;  // per centroid: its own start (person trips)
};

// Every search of one origin, its tracing and its skim records. False when
// the origin is not searched at all.
bool search_origin(RunState& r, SearchContext& c, SearchWork& w, const RunPlan& plan, std::int64_t icent) {
  const auto& s = r.settings;
  if (!origin_selected(r, icent)) return false;
  if (s.RUNONE && !s.PERSON_TRIPS) platform::sleep_ms(2000);
  c.ICENT = icent;
  c.skims.allocate(plan.nsamples, plan.ncent);
  bool searched = false;
  for (int at = std::max(1, s.ACCESSTYPELOW); at <= std::min(5, s.ACCESSTYPEHIGH); ++at) {
    if (!access_type_searched(c.arrival_based, at)) continue;
    c.AT = at;
    if (c.pathprint.allocated()) c.pathprint.reset_counts();
    for (int sample = 1; sample <= plan.nsamples; ++sample) {
      c.sample = sample;
      const float T0 = search_start_time(s, plan.own_time[static_cast<std::size_t>(icent - 1)], sample);
      c.T0[static_cast<std::size_t>(sample)] = T0;
      searched = true;
      if (s.DEBUG == 2) r.io.to_report(std::string(80, '*'));
      c.access_label = kAccessLabels[at - 1];
      prepare_search(r, c, w, T0);
      if (plan.searchable) run_link_search(r, c, w);
      trace_search(r, c);
    }
    write_origin_skims(r, c);
  }
  return searched;
}

// The centroid's time field carries the start of its latest search.
void set_centroid_time(RunState& r, std::int64_t icent, float T0) {
  if (icent <= static_cast<std::int64_t>(r.centroids.CENTROID.size()))
    r.centroids.CENTROID[static_cast<std::size_t>(icent - 1)].time = T0;
}

void processing_message(RunState& r, std::int64_t icent, std::int64_t ncent) {
  const std::string& name = r.tables.STOP[static_cast<std::size_t>(icent - 1)].stop_name;
  r.io.message("+ Processing centroid " + fmt_i(icent, 6) + " of " + fmt_i(ncent, 6) + " -- " + common::pad(name, 40));
}

// Search threads: TARVO_THREADS (one per processor when unset or 0); a value
// that is no whole number ends the run with its message.
int search_threads(RunState& r) {
  const common::ThreadSetting t = common::thread_setting_from_environment();
  if (!t.error.empty()) gtfs::fail(r.io, t.error);
  return t.count;
}

// One search thread's own context and work tables.
struct SearchThread {
  SearchContext c;
  SearchWork w;
  std::thread thread;
};

// What one origin's searches left for the main thread.
struct OriginResult {
  bool ready = false;
  bool searched = false;
  float T0 = 0.0f;  // start of its latest search
  std::vector<gtfs::HeldLine> held;
  std::exception_ptr error;
  bool run_error = false;
};

// The origins on several threads. Each thread takes the next origin, runs
// its searches with its own labels and link tree and holds back every line
// and record; the main thread writes them origin by origin, so the files
// are those of a one-thread run. At most `window` origins are ahead of the
// one being written, which bounds the lines held.
void search_in_parallel(RunState& r, SearchContext& main, std::vector<std::unique_ptr<SearchThread>>& threads,
                        const RunPlan& plan) {
  const std::int64_t ncent = plan.ncent;
  const std::int64_t window = 4 * static_cast<std::int64_t>(threads.size());
  std::vector<OriginResult> ring(static_cast<std::size_t>(window));
  std::mutex m;
  std::condition_variable ready_cv, space_cv;
  std::int64_t next = 1, written = 0;
  bool stop = false;

  auto work = [&](SearchThread& t) {
    for (;;) {
      std::int64_t icent = 0;
      {
        std::unique_lock<std::mutex> lock(m);
        space_cv.wait(lock, [&] { return stop || next > ncent || next <= written + window; });
        if (stop || next > ncent) return;
        icent = next++;
      }
      OriginResult out;
      {
        gtfs::HoldLines hold(&out.held);
        try {
          out.searched = search_origin(r, t.c, t.w, plan, icent);
          out.T0 = t.c.T0[static_cast<std::size_t>(plan.nsamples)];
        } catch (const gtfs::RunError&) {
          out.error = std::current_exception();
          out.run_error = true;
        } catch (...) {
          out.error = std::current_exception();
        }
      }
      std::lock_guard<std::mutex> lock(m);
      out.ready = true;
      ring[static_cast<std::size_t>((icent - 1) % window)] = std::move(out);
      ready_cv.notify_all();
    }
  };
  auto finish = [&] {
    {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
    }
    space_cv.notify_all();
    for (auto& t : threads)
      if (t->thread.joinable()) t->thread.join();
  };
  for (auto& t : threads) t->thread = std::thread(work, std::ref(*t));
  try {
    for (std::int64_t icent = 1; icent <= ncent; ++icent) {
      processing_message(r, icent, ncent);
      OriginResult out;
      {
        std::unique_lock<std::mutex> lock(m);
        OriginResult& slot = ring[static_cast<std::size_t>((icent - 1) % window)];
        ready_cv.wait(lock, [&] { return slot.ready; });
        out = std::move(slot);
        slot = OriginResult{};
        written = icent;
      }
      space_cv.notify_all();
      for (const gtfs::HeldLine& l : out.held) {
        if (l.kind == gtfs::HeldLine::Record) {
          write_skim_record(r, l.unit, l.text);
          ++main.skim_records_written;
        } else {
          gtfs::write_held(r.io, l);
        }
      }
      if (out.error) {
        if (out.run_error && r.io.shell) r.io.shell->RUNSTATUS = 9;
        std::rethrow_exception(out.error);
      }
      if (out.searched) set_centroid_time(r, icent, out.T0);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// The work of `count` more search threads, as many as memory allows.
std::vector<std::unique_ptr<SearchThread>> make_threads(RunState& r, const SearchContext& main,
                                                        const SearchWork& w, int count) {
  std::vector<std::unique_ptr<SearchThread>> out;
  for (int i = 0; i < count; ++i) {
    try {
      auto t = std::make_unique<SearchThread>();
      t->c.arrival_based = main.arrival_based;
      t->c.NLINKMAX = main.NLINKMAX;
      t->c.link.reserve(static_cast<std::size_t>(main.NLINKMAX));
      t->c.dest.assign(main.dest.size(), Destination{});
      if (main.pathprint.allocated()) t->c.pathprint.allocate();
      thread_search_work(r, w, t->w);
      out.push_back(std::move(t));
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  return out;
}

}  // namespace

void find_paths(RunState& r) {
  SearchContext c;
  auto& s = r.settings;
  auto& t = r.tables;
  c.arrival_based = s.ARRIVALTIME >= 1;
  RunPlan plan;
  plan.ncent = t.NCENT;
  const std::int64_t ncent = plan.ncent;
  plan.nsamples = std::clamp<int>(s.NTIMESAMPLES, 1, kMaxTimeSamples);

  allocate_path_listings(r, c);
  allocate_links(r, c);
  r.io.to_report("*** time at begining of centroid loop " + clock_text());
  r.io.to_report(" ncent= " + fmt_i(ncent, 6) + ", access types= " + fmt_i(s.ACCESSTYPELOW, 2) + "-" +
                 fmt_i(s.ACCESSTYPEHIGH, 2));
  set_print_zones(r, c);

  dump_selected_connectors(r);
  SearchWork w;
  const char* plain = std::getenv("TARVO_PLAIN_SEARCH");
  w.plain = plain && std::string(plain) == "1";
  prepare_search_work(r, w);
  c.dest.assign(static_cast<std::size_t>(ncent), Destination{});
  // The search start of a person trip is its own time; the centroid's time
  // field then carries each search's start.
  plan.own_time.assign(static_cast<std::size_t>(ncent), 0.0f);
  for (std::int64_t i = 1; i <= ncent; ++i)
    if (const CENTROIDRECORD* z = centroid(r, i)) plan.own_time[static_cast<std::size_t>(i - 1)] = z->time;
  plan.searchable = r.net.centroids_with_walk >= 2;

  // A single-origin run pauses before each origin, as the planner watches it.
  int nthreads = s.RUNONE && !s.PERSON_TRIPS ? 1 : search_threads(r);
  nthreads = static_cast<int>(std::min<std::int64_t>(nthreads, std::max<std::int64_t>(ncent, 1)));
  std::vector<std::unique_ptr<SearchThread>> threads;
  if (nthreads > 1) threads = make_threads(r, c, w, nthreads);
  if (threads.size() > 1) {
    search_in_parallel(r, c, threads, plan);
  } else {
    threads.clear();
    for (std::int64_t icent = 1; icent <= ncent; ++icent) {
      processing_message(r, icent, ncent);
      if (search_origin(r, c, w, plan, icent)) set_centroid_time(r, icent, c.T0[static_cast<std::size_t>(plan.nsamples)]);
    }
  }
  threads.clear();
  if (c.skim_records_written == 0)
    warn_no_transit_paths(r, plan.searchable ? "no zone pair has a transit path"
                                             : "fewer than two zone centroids have walk access");
  wrap_up(r, c);
}

}  // namespace pathbuilder::search
