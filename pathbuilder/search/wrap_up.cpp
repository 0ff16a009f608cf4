#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/listings/skim_counts.h"
#include "common/text.h"
#include "pathbuilder/listings/listing_file.h"
#include "pathbuilder/output/skim_set_files.h"
#include "pathbuilder/search/path_search.h"
#include "platform/timing.h"

namespace pathbuilder::search {

std::string clock_text() {
  const platform::ClockNow now = platform::clock_now();
  return common::format_i(now.local.tm_hour, 2) + ":" + common::format_i(now.local.tm_min, 2, 2) + ":" +
         common::format_i(now.local.tm_sec, 2, 2) + ":" + common::format_i(now.milliseconds / 10, 2, 2);
}

namespace {

// The skims were closed and checked: they replace the previous ones now,
// just before the completion line. With them go the line counts of the stop
// and trip listings the run wrote (`listed`), which tie the listings to the set.
void put_skims_in_place(RunState& r, bool listed) {
  r.units.close_skims();
  std::vector<std::string> failed;
  std::vector<common::listings::skim_counts::Entry> listings;
  if (listed) {
    namespace counts = common::listings::skim_counts;
    for (const auto& [name, lines] : {std::pair<const char*, std::size_t>{"SKIMstops.txt", r.tables.STOP.size()},
                                      std::pair<const char*, std::size_t>{"SKIMtrips.txt", r.tables.TRIP.size()}}) {
      listings.push_back({name, static_cast<std::int64_t>(lines)});
      if (const auto check = counts::listing_check(pathbuilder::listings::skim_set_name(r.settings.OUTPUTPREFIX, name)))
        listings.push_back({counts::check_entry(name), *check});
    }
  }
  if (!write_skim_counts(r.settings, r.units, listings))
    failed.push_back(common::rtrim(r.settings.OUTPUTPREFIX) + std::string(common::listings::skim_counts::kSuffix));
  if (failed.empty()) failed = r.units.commit_skims();
  if (failed.empty()) return;
  std::vector<std::string> lines;
  for (const auto& p : failed) lines.push_back("***Error: unable to write skim file " + p);
  gtfs::fail_lines(r.io, lines);
}

// The run's last message, which the menu reads from the log.
void announce_success(RunState& r) {
  r.io.to_report("Skednet Successful");
  r.io.message("Skednet Successful");
  r.g.RUNSTATUS = 0;
}

}  // namespace

void end_without_search(RunState& r) {
  r.io.to_report("Wrapup Deallocations");
  put_skims_in_place(r, false);
  announce_success(r);
}

void wrap_up(RunState& r, SearchContext& c) {
  const RUNSETTINGS& s = r.settings;
  const std::string time_line = "*** time at end of centroid loop " + clock_text();
  r.io.to_report(time_line);
  r.io.message(time_line);

  // The skims are the product: every byte must be on disk before the run
  // may call itself successful.
  std::vector<std::string> unwritten;
  for (int a = s.ACCESSTYPELOW; a <= s.ACCESSTYPEHIGH; ++a) {
    if (a < 1 || a > 5) continue;
    BinaryUnit& u = r.units.skimbin[static_cast<std::size_t>(a - 1)];
    if (u.is_open() && !u.close()) unwritten.push_back(u.path());
  }
  if (r.units.skimcsv.is_open() && !r.units.skimcsv.close()) unwritten.push_back(r.units.skimcsv.path());

  std::vector<Link>().swap(c.link);
  c.pathprint.release();
  r.io.to_report("Wrapup Deallocations");
  c.skims = SkimTable();
  std::vector<Destination>().swap(c.dest);

  if (!unwritten.empty()) {
    std::vector<std::string> lines;
    for (const auto& p : unwritten) lines.push_back("***Error: unable to write skim file " + p);
    gtfs::fail_lines(r.io, lines);
  }

  r.units.path.close();
  put_skims_in_place(r, true);
  announce_success(r);
  r.units.report.close();
}

}  // namespace pathbuilder::search
