// The zone-to-zone input's form, the names derived from the input and output
// table names, the copies of the dictionary and of the stop and trip lists,
// and the opening of both tables.
#pragma once

#include <string>

#include "growth/growth_run.h"

namespace growth {

// Splits off the extension of the base name: "dir/name.asc" -> "dir/name".
std::string strip_extension(const std::string& path);
// The path itself when it exists, else a name in the same folder that equals
// it but for letter case, else the path unchanged.
std::string find_case_insensitive(const std::string& path);

// Ends the run before anything is written when a file the run writes is a
// file it reads (an output named as the input table, say).
void refuse_outputs_over_inputs(const GrowthRun& run);
// Form test, derived names, placeholder of the grown table and the
// "Creating" message. In a special-markets-only run nothing is created.
void prepare_table_names(GrowthRun& run);
// Removes the temporary files of this run's staged outputs that a killed
// earlier run left behind (only those names, only in their folders).
void remove_leftover_temporaries(GrowthRun& run);
// Dictionary and list copies, and the two tables opened.
void open_tables(GrowthRun& run);
// Puts the grown table and its companions in place, all together.
void commit_grown_table(GrowthRun& run);

}  // namespace growth
