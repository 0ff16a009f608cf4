/*
 * Reads the file that ties 12-character census zone keys to auto zone numbers and keeps it on the
 * run as sorted lists: the keys read, and the usable pairs ordered by census key and by auto zone.
 * The auto skim code sizes its table from the highest usable number, N, and finds the census zones
 * of an auto zone in the by-zone list. The coverage check compares the key list with the table
 * index, so both must be filled before it runs; it only warns.
 */
#include <algorithm>
#include <fstream>

#include "common/text.h"
#include "common/csv/field_locate.h"
#include "common/csv/read_field.h"
#include "common/line_check.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "skimmerge/autoskim/auto_skim.h"

namespace skimmerge {

void read_auto_equivalence(LOSMERGE& run) {
  auto& eq = run.equivalence;
  const std::string name = common::rtrim(run.names.SCENPATH) + "OutputData\\" + common::pad(run.names.GEOTYPE, 2) +
                           "_TARVO_PATH_" + "AUTO_EQUIV.csv";
  message(run, "Processing Auto equivfilename>" + name + "<");
  eq = AutoEquivalence();
  std::ifstream in(input_path(name), std::ios::binary);
  if (!in) {
    const auto answer = platform::ui::backend().message_box(
        "Question", " *** Warning--- no auto equivalency, OK to continue? ", platform::ui::Icon::Question,
        platform::ui::Buttons::YesNo);
    if (answer == platform::ui::Answer::No) {
      message(run, " No auto equivalency: run stopped at the planner's request");
      throw common::ProgramEnd{common::kExitCancelled, true};
    }
    message(run, " No auto equivalency: auto distance and time stay 0");
    return;
  }
  eq.read = true;
  eq.name = name;
  std::string line;
  long line_no = 0;
  while (read_input_line(run, in, line, name, line_no)) {
    if (common::trim(line).empty()) continue;
    const std::string field = std::string(csvfields::losmerge::READFIELDC(run.shell, 1, line, name).view());
    // Padding to 13 gives even a short field a full 12-character key, with or without an opening
    // quote.
    std::string key = common::pad(field, 13);
    key = key[0] == '"' ? key.substr(1, 12) : key.substr(0, 12);
    // A line cut before its auto zone would read as zone 0, "no auto zone".
    if (csvfields::locate_field(line, 2).empty())
      fail(run, " " + common::line_message(name, line_no, "no auto zone after the census zone"));
    std::int32_t zone = 0;
    try {
      zone = csvfields::losmerge::READFIELDI(run.shell, 2, line, name);
    } catch (const common::ProgramEnd&) {
      message(run, " at line " + std::to_string(line_no) + " of " + name);
      throw;
    }
    // Listed before the range test, so a census zone given auto zone 0 counts as covered and
    // raises no warning later.
    eq.listed.push_back(key);
    if (zone < 1 || zone > kMaxAutoZone) continue;
    if (eq.by_census.size() == static_cast<std::size_t>(kMaxEquivRecords))
      fail(run, " maximum number of zone equivalency records exceeded " + iw(kMaxEquivRecords, 10));
    eq.N = std::max(eq.N, zone);
    eq.by_census.push_back({key, zone});
    eq.by_auto.push_back({zone, 0, key});
  }
  if (eq.listed.empty()) fail(run, " Auto equivalence file holds no zone lines: " + name);
  std::sort(eq.listed.begin(), eq.listed.end());
  std::sort(eq.by_census.begin(), eq.by_census.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });
  // Groups the census zones of an auto zone together, as the range search in the auto skim pass
  // needs.
  std::sort(eq.by_auto.begin(), eq.by_auto.end(),
            [](const auto& a, const auto& b) { return a.zone != b.zone ? a.zone < b.zone : a.key < b.key; });
  // Numbers the census zones within each auto zone from 1: zones 5, 5, 8 get 1, 2, 1. Starting at
  // 0 matches no stored zone.
  std::int32_t previous = 0, k = 0;
  for (auto& e : eq.by_auto) {
    k = e.zone == previous ? k + 1 : 1;
    previous = e.zone;
    e.sequence = k;
  }
}

void check_equivalence_covers_table(LOSMERGE& run) {
  const auto& eq = run.equivalence;
  if (!eq.read) return;
  // Zones without data of the planning agency are left out of the
  // equivalence, so a zone missing is no error; but a file cut short shows
  // here, and the pairs of these zones keep no auto distance or time.
  std::int64_t missing = 0;
  std::string first;
  const auto& entries = run.index.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The first 12 characters are the production zone; skipping repeats counts a zone once as long
    // as its entries stand together.
    if (i > 0 && std::equal(entries[i].key.begin(), entries[i].key.begin() + 12, entries[i - 1].key.begin())) continue;
    const std::string key(entries[i].key.data(), 12);
    if (std::binary_search(eq.listed.begin(), eq.listed.end(), key)) continue;
    if (missing++ == 0) first = key;
  }
  if (missing > 0)
    message(run, " WARNING: " + std::to_string(missing) + " production zones of the zone-to-zone table (first " + first +
                     ") are not in the auto equivalence file " + eq.name + ": their pairs get no auto distance or time");
}

}  // namespace skimmerge
