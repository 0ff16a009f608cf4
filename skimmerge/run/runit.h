// The skim merge's run routine: eight arguments, the file names of the run,
// the status file, and the phases in their fixed order.
#pragma once

#include <string>
#include <vector>

#include "common/shell.h"
#include "skimmerge/run/losmerge_state.h"

namespace skimmerge {

inline constexpr const char* kBanner = "Losmerge-v2.52 - 12/12/2022  ";

void RUNIT(common::SHELLGLOBALS& g);

// What a test may change of a run.
struct RunOptions {
  unsigned long long auto_table_limit = kMaxAutoTableBytes;  // 0: always the direct auto pass
};
void run_losmerge(common::SHELLGLOBALS& g, const RunOptions& options);

// Run names from the eight arguments (argument 1 first).
RunNames run_names(const std::vector<std::string>& args);
std::string status_file_name(const LOSMERGE& run);
std::string table_text_name(const LOSMERGE& run);
std::string block_file_name(const LOSMERGE& run);

}  // namespace skimmerge
