// The census-to-auto zone equivalence and the planning agency's auto skim:
// read into memory when the table of auto zone pairs fits, otherwise spread
// over the zone-to-zone records by a direct pass after the transit merge.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "skimmerge/run/losmerge_state.h"
#include "skimmerge/table/record_image.h"

namespace skimmerge {

// One auto skim line: origin and destination auto zones (truncated), then
// distance and time of the four years, the later years filled from year 1.
struct AutoSkimLine {
  double origin = 0, destination = 0;
  std::array<float, 8> values{};  // distance, time of year 1, then years 2..4
  int count = 0;                  // numbers the line held (up to 10)
};
// False when a value is not a number (FIELDC then holds the split line).
bool parse_auto_skim_line(std::string_view line, AutoSkimLine& out, std::string& FIELDC);

// Reads the equivalence (a missing file asks whether to go on).
void read_auto_equivalence(LOSMERGE& run);
// Warns of the table's production zones that the equivalence does not list.
void check_equivalence_covers_table(LOSMERGE& run);
// Allocates the in-memory table and, when held, reads the auto skim into it.
void load_auto_skim_in_memory(LOSMERGE& run);
// Fills the ten auto fields of a record from the in-memory table.
void FILLAUTOCOLUMNS(const LOSMERGE& run, RecordImage& rec);
// After the transit merge: frees the table, or runs the direct pass.
void finish_auto_skim(LOSMERGE& run);

// Writes the ten auto fields of a record from eight values.
void set_auto_fields(RecordImage& rec, const float* values);

}  // namespace skimmerge
