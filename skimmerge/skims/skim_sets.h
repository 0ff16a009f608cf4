// The six skim sets of a scenario: located, their form decided (the path
// builder's native binary tables, or comma-separated skims converted here
// into binary tables of 186-byte records), native record lengths taken from
// their dictionaries.
#pragma once

#include <string>

#include "skimmerge/run/losmerge_state.h"
#include "skimmerge/skims/skim_record.h"

namespace skimmerge {

// Locates the sets, reads the listings of native sets and converts the
// comma-separated ones.
void prepare_skim_sets(LOSMERGE& run);

// Record length of a native table from its dictionary (116 or 120); fatal
// otherwise.
int native_record_length(LOSMERGE& run, const std::string& table_path);

// One data line of a comma-separated skim, split by PARSEIT, as a converted
// record. False when a number field cannot be read.
bool convert_skim_fields(const std::string& FIELDC, SkimRecord& out);

// The dictionary text of a converted table.
std::string converted_dictionary_text();

}  // namespace skimmerge
