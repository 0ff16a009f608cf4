// The six skim sets of a scenario: located, their form decided (the path
// builder's native binary tables, or comma-separated skims converted here
// into binary tables of 186-byte records), native record lengths taken from
// their dictionaries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "skimmerge/run/losmerge_state.h"
#include "skimmerge/skims/skim_record.h"

namespace skimmerge {

// Locates the sets, reads the listings of native sets and converts the
// comma-separated ones.
void prepare_skim_sets(LOSMERGE& run);

// Record length of a native table from its dictionary (116 or 120); fatal
// otherwise.
int native_record_length(LOSMERGE& run, const std::string& table_path);

// Fails when set s's record counts name no count for the file (a name after
// the set's prefix) or another than `records`; nothing without counts.
void check_skim_count(LOSMERGE& run, int s, std::string_view file, std::int64_t records, const std::string& path);

// One data line of a comma-separated skim, split by PARSEIT, as a converted
// record. False when a number field cannot be read.
bool convert_skim_fields(const std::string& FIELDC, SkimRecord& out);

// The dictionary text of a converted table.
std::string converted_dictionary_text();

}  // namespace skimmerge
