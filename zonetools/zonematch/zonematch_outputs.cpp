/*
 * Opens the output files, describes the growth-factor table and finally puts everything in place
 * under the real names. create must run before the allocation writes to the streams, and commit
 * comes once all writing is done. create leaves both skim members empty; commit handles them only
 * if they have been set by then.
 */
#include "zonetools/zonematch/zonematch_outputs.h"

#include <cerrno>
#include <cstring>

#include "common/table_dictionary.h"
#include "common/text.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::zonematch {

std::string growth_factor_dictionary() {
  common::TableDictionary d;
  d.title = " ";
  d.record_length = 152;
  d.add("FullTAZ", 'C', 12, 12, 0, "Blank");
  // The order must follow ZoneAllocation::values, population first and then employment, because
  // growth_factor_record writes the values without names. The widths add up to the record length:
  // 12 + 10 x 14 = 152.
  const char* names[10] = {"SumLUProductionBase",      "SumLUProductionForecast1", "SumLUProductionForecast2",
                           "SumLUProductionForecast3", "SumLUProductionForecast4", "SumLUAttractionBase",
                           "SumLUAttractionForecast1", "SumLUAttractionForecast2", "SumLUAttractionForecast3",
                           "SumLUAttractionForecast4"};
  for (const char* n : names) d.add(n, 'R', 14, 14, 5, "Sum");
  return common::format_table_dictionary(d);
}

namespace {

std::unique_ptr<platform::AtomicOutput> create_one(common::SHELLGLOBALS& g, const std::string& path) {
  auto out = std::make_unique<platform::AtomicOutput>(path, true);
  if (!out->is_open())
    tool_error(g, " could not create output file: " + path + " (" + std::strerror(errno) + ")");
  return out;
}

void commit_one(common::SHELLGLOBALS& g, std::unique_ptr<platform::AtomicOutput>& out) {
  // An output that was not set is skipped; the reset below makes a second commit pass over it too.
  if (!out) return;
  if (!out->commit())
    tool_error(g, " could not write output file: " + out->target() + " (" + std::strerror(errno) + ")");
  out.reset();
}

}  // namespace

void ZonematchOutputs::create(common::SHELLGLOBALS& g, const ZonematchParams& p) {
  const std::string base = factor_base(p);
  factor_dictionary = create_one(g, base + ".DCT");
  factor_dictionary->stream() << growth_factor_dictionary();
  factor_table = create_one(g, base + ".ASC");
  equiv = create_one(g, env_path(p.equiv_file));
  equiv2 = create_one(g, env_path(p.equiv2_file));
}

void ZonematchOutputs::commit(common::SHELLGLOBALS& g) {
  // The dictionary last: a table is only ever found beside its own dictionary.
  commit_one(g, factor_table);
  commit_one(g, equiv);
  commit_one(g, equiv2);
  commit_one(g, factor_dictionary);
  // The skim table keeps its own error text, so it does not go through commit_one. Its dictionary
  // follows it, as with the factor table.
  if (skim_table) {
    if (!skim_table->commit())
      tool_error(g, " could not write output autoskim file: " + skim_table->target() + " " + skim_table->error());
    skim_table.reset();
  }
  commit_one(g, skim_dictionary);
}

}  // namespace zonetools::zonematch
