// The skim records of one origin: the time sample chosen for each zone pair,
// the binary record and the CSV line built from a skim element.
#pragma once

#include <cstdint>
#include <string>

#include "pathbuilder/output/skim_set_files.h"
#include "pathbuilder/search/path_search.h"

namespace pathbuilder::search {

// The time sample written for the pair (o, j): a fixed spread of the
// samples over the zone pairs.
int sample_for_pair(int nsamples, std::int64_t o, std::int64_t j);

// The 12-character key of a centroid: characters 8-19 of its stop name.
std::string zone_key(const RunState& r, std::int64_t centroid);

// The binary record of output access type k for the trip's origin and
// destination zones.
SKIMRECORD make_skim_record(const RunState& r, int k, std::int64_t izone, std::int64_t jzone, const SkimElement& e);

// The formatted CSV line before compaction. Fails through the run's error
// exit when the stop-pair index is inconsistent.
std::string skim_csv_line(RunState& r, int k, std::int64_t izone, std::int64_t jzone, const SkimElement& e);
// The same line as CONDENSESKIMOUT(skim_csv_line(...)) leaves it, written
// straight into `out` in its compacted form; `texts`, when given, keeps the
// texts of trips and stops for later lines of the run.
void compact_skim_csv_line(RunState& r, int k, std::int64_t izone, std::int64_t jzone, const SkimElement& e,
                           std::string& out, SkimLineTexts* texts = nullptr);

// Replaces the characters that would break a CSV column ('"' and ',') by '?'.
std::string csv_safe(std::string text);

}  // namespace pathbuilder::search
