#include <algorithm>
#include <fstream>

#include "common/text.h"
#include "common/csv/read_field.h"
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
  std::string line;
  while (platform::read_line(in, line)) {
    const std::string field = std::string(csvfields::losmerge::READFIELDC(run.shell, 1, line, name).view());
    std::string key = common::pad(field, 13);
    key = key[0] == '"' ? key.substr(1, 12) : key.substr(0, 12);
    const std::int32_t zone = csvfields::losmerge::READFIELDI(run.shell, 2, line, name);
    if (zone < 1 || zone > kMaxAutoZone) continue;
    if (eq.by_census.size() == static_cast<std::size_t>(kMaxEquivRecords))
      fail(run, " maximum number of zone equivalency records exceeded " + iw(kMaxEquivRecords, 10));
    eq.N = std::max(eq.N, zone);
    eq.by_census.push_back({key, zone});
    eq.by_auto.push_back({zone, 0, key});
  }
  std::sort(eq.by_census.begin(), eq.by_census.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });
  std::sort(eq.by_auto.begin(), eq.by_auto.end(),
            [](const auto& a, const auto& b) { return a.zone != b.zone ? a.zone < b.zone : a.key < b.key; });
  std::int32_t previous = 0, k = 0;
  for (auto& e : eq.by_auto) {
    k = e.zone == previous ? k + 1 : 1;
    previous = e.zone;
    e.sequence = k;
  }
}

}  // namespace skimmerge
