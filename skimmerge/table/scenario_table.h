// The zone-to-zone table of the run: its preparation (form, index, the copy
// with the census-block fields, the atomic replacement) and direct access to
// its records by number.
#pragma once

#include <cstdint>
#include <vector>

#include "skimmerge/run/losmerge_state.h"
#include "skimmerge/table/record_image.h"

namespace skimmerge {

// Record r (from 1) of the open table; false on a failed or short read.
bool read_record(const ScenarioTable& t, std::int64_t r, RecordImage& rec);
bool write_record(const ScenarioTable& t, std::int64_t r, const RecordImage& rec);
// Records first .. first + n - 1 as raw bytes (n strides).
bool read_records(const ScenarioTable& t, std::int64_t first, std::int64_t n, std::vector<std::uint8_t>& buf);
bool write_records(const ScenarioTable& t, std::int64_t first, std::int64_t n, const std::vector<std::uint8_t>& buf);
// Loads a record image from / stores it into one stride of raw bytes.
void load_image(TableForm form, const std::uint8_t* bytes, RecordImage& rec);
void store_image(const RecordImage& rec, std::uint8_t* bytes);

// Opens the table (text name in SCENFILENAME), decides its form, writes the
// stop and trip lists of a binary table, builds the scenario index, copies
// the table with its census-block fields and replaces it, and leaves it open
// for direct access.
void prepare_scenario_table(LOSMERGE& run);

}  // namespace skimmerge
