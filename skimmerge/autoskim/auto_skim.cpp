#include "skimmerge/autoskim/auto_skim.h"
#include <cerrno>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "common/fortran_format.h"
#include "common/line_check.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "skimmerge/parse/parseit.h"
#include "skimmerge/table/scenario_table.h"

namespace skimmerge {

namespace {

// Auto zones up to which repeated pairs are counted (a bit per pair: 32 MB).
constexpr std::int32_t kMaxCountedAutoZones = 16384;

std::string auto_skim_name(const LOSMERGE& run) {
  return common::rtrim(run.names.SCENPATH) + "inputs\\" + "TARVO_PATH_" + "AUTO_SKIM.CSV";
}

// The "no auto skim" question; a No ends the run without success.
void ask_no_auto_skim(LOSMERGE& run) {
  const auto answer = platform::ui::backend().message_box("Question", " *** Warning--- no auto skim, OK to continue? ",
                                                          platform::ui::Icon::Question, platform::ui::Buttons::YesNo);
  if (answer == platform::ui::Answer::No) {
    message(run, " No auto skim: run stopped at the planner's request");
    throw common::ProgramEnd{common::kExitCancelled, true};
  }
  message(run, " No auto skim: auto distance and time stay 0");
}

// Auto zone number of a value, 0 when outside 1..N.
std::int32_t zone_of(double v, std::int32_t N) {
  if (!(v >= 1.0) || !(v < static_cast<double>(N) + 1.0)) return 0;
  return static_cast<std::int32_t>(v);
}

// Reads every line of the auto skim, calling take(line) for each.
template <typename Take>
bool for_each_auto_line(LOSMERGE& run, Take take) {
  const std::string name = auto_skim_name(run);
  message(run, "Processing Auto skimfilename>" + name + "<");
  std::ifstream in(input_path(name), std::ios::binary);
  if (!in) return false;
  message(run, "  input record:" + iw(0, 10));
  std::string line, FIELDC;
  long count = 0;
  std::int64_t pairs = 0;
  const std::int32_t N = std::max<std::int32_t>(run.equivalence.N, 0);
  // The auto zones the census zones use, which need not be numbered 1..N
  // without gaps.
  std::vector<char> used(static_cast<std::size_t>(N) + 1, 0);
  for (const auto& e : run.equivalence.by_auto) used[static_cast<std::size_t>(e.zone)] = 1;
  const std::int64_t zones = std::count(used.begin(), used.end(), 1);
  // A pair given again replaces the earlier line's values, as the skim's
  // rules say; the lines that do are counted (for tables of up to
  // kMaxCountedAutoZones zones, whose pairs a bit each can mark).
  const bool counting = N <= kMaxCountedAutoZones;
  std::vector<bool> given(counting ? static_cast<std::size_t>(N) * static_cast<std::size_t>(N) : 0, false);
  std::int64_t repeats = 0;
  std::string first_repeat;
  AutoSkimLine v;
  while (read_input_line(run, in, line, name, count)) {
    if (count % 1000 == 0) message(run, "+ input record:" + iw(count, 10));
    if (!parse_auto_skim_line(line, v, FIELDC))
      fail(run, " Auto Skimfile has non-numeric zone, distance, or time data:" + FIELDC.substr(0, 50) + " (line " +
                    std::to_string(count) + " of " + name + ")");
    if (common::trim(line).empty()) continue;
    // Two zones, then distance and time in pairs: another count is a line cut short.
    if (v.count < 4 || v.count % 2 != 0)
      fail(run, " " + common::line_message(name, count, std::to_string(v.count) +
                                                             " numbers where a line holds two zones and pairs of distance and time"));
    const std::int32_t o = zone_of(v.origin, N), d = zone_of(v.destination, N);
    // Miles and minutes of a drive: a negative or endless one is damage.
    if (o != 0 && d != 0 && used[static_cast<std::size_t>(o)] && used[static_cast<std::size_t>(d)])
      for (const float x : v.values)
        if (!(x >= 0.0f && std::isfinite(x)))
          fail(run, " " + common::line_message(name, count,
                                               "a distance or time that is not a number of 0 or more: " +
                                                   common::trim(line)));
    if (counting && o != 0 && d != 0) {
      const std::size_t cell = static_cast<std::size_t>(o - 1) * static_cast<std::size_t>(N) + static_cast<std::size_t>(d - 1);
      if (given[cell]) {
        if (repeats++ == 0)
          first_repeat = "zones " + std::to_string(o) + " to " + std::to_string(d) + " again on line " + std::to_string(count);
        take(v);
        continue;  // a pair once, however often given
      }
      given[cell] = true;
    }
    if (o != 0 && d != 0 && o != d && used[static_cast<std::size_t>(o)] && used[static_cast<std::size_t>(d)]) ++pairs;
    take(v);
  }
  if (repeats > 0)
    message(run, " *** Warning--- " + std::to_string(repeats) + " lines of the auto skim " + name +
                     " give a zone pair again (first: " + first_repeat + "): the later line's values are kept");
  // The skim is a full table of the agency's zones: fewer pairs of the zones
  // in use is a file cut short, whose missing pairs would keep no auto
  // distance or time. (Intrazonal pairs are not counted.)
  if (pairs < zones * (zones - 1))
    fail(run, " Auto skim " + name + " holds " + std::to_string(pairs) + " pairs of different auto zones where the " +
                  std::to_string(zones) + " auto zones of the equivalence need " + std::to_string(zones * (zones - 1)) +
                  ": the file is cut short");
  return true;
}

}  // namespace

bool parse_auto_skim_line(std::string_view line, AutoSkimLine& out, std::string& FIELDC) {
  PARSEIT(line, FIELDC);
  // Free-format reading of the split fields: numbers in the order they
  // stand, blanks between them; missing values are 0.
  std::array<double, 10> v{};
  std::size_t n = 0, p = 0;
  while (n < v.size()) {
    while (p < FIELDC.size() && FIELDC[p] == ' ') ++p;
    if (p >= FIELDC.size()) break;
    std::size_t e = p;
    while (e < FIELDC.size() && FIELDC[e] != ' ') ++e;
    const auto x = common::read_f(std::string_view(FIELDC).substr(p, e - p));
    if (!x) return false;
    v[n++] = *x;
    p = e;
  }
  out.count = static_cast<int>(n);
  out.origin = static_cast<float>(v[0]);
  out.destination = static_cast<float>(v[1]);
  for (std::size_t i = 0; i < 8; ++i) out.values[i] = static_cast<float>(v[i + 2]);
  for (std::size_t y = 1; y < 4; ++y) {
    if (out.values[2 * y] == 0.0f) out.values[2 * y] = out.values[0];
    if (out.values[2 * y + 1] == 0.0f) out.values[2 * y + 1] = out.values[1] * 1.0f;
  }
  return true;
}

void load_auto_skim_in_memory(LOSMERGE& run) {
  auto& t = run.autoskim;
  t.N = std::max<std::int32_t>(run.equivalence.N, 0);
  const unsigned long long bytes = static_cast<unsigned long long>(t.N) * static_cast<unsigned long long>(t.N) * 32ULL;
  t.held = false;
  if (t.N > 0 && bytes > run.auto_table_limit) return;  // the direct pass serves
  // calloc: zero pages are mapped lazily, so an unused table costs nothing.
  void* p = std::calloc(std::max<unsigned long long>(bytes, 1), 1);
  if (!p) return;
  t.values = std::unique_ptr<float, void (*)(void*)>(static_cast<float*>(p), std::free);
  t.held = true;
  const bool found = for_each_auto_line(run, [&](const AutoSkimLine& v) {
    const std::int32_t o = zone_of(v.origin, t.N), d = zone_of(v.destination, t.N);
    if (o == 0 || d == 0) return;
    std::copy(v.values.begin(), v.values.end(), t.pair(o, d));
  });
  // A missing auto skim leaves the zero table: the merge still runs.
  if (!found) ask_no_auto_skim(run);
}

void set_auto_fields(RecordImage& rec, const float* v) {
  if (rec.form == TableForm::Binary) {
    rec.set_f32(169, v[0]);
    rec.set_f32(173, v[1]);
    for (std::size_t i = 0; i < 8; ++i) rec.set_f32(1689 + 4 * i, v[i]);
    return;
  }
  rec.put(297, f8_2(v[0]) + f8_2(v[1]));
  for (std::size_t i = 0; i < 8; ++i) rec.put(2569 + 8 * i, f8_2(v[i]));
}

void FILLAUTOCOLUMNS(const LOSMERGE& run, RecordImage& rec) {
  const auto& eq = run.equivalence;
  const std::int32_t p = eq.auto_zone(rec.p_zone());
  const std::int32_t a = eq.auto_zone(rec.a_zone());
  const std::int32_t N = run.autoskim.N;
  if (p < 1 || p > N || a < 1 || a > N) return;
  set_auto_fields(rec, run.autoskim.pair(p, a));
}

namespace {

void mismatch_report(LOSMERGE& run, const std::string& key24, const RecordImage& rec) {
  std::string j = "  Error-- skim records:", i = "  Scen rec by skimfile:";
  for (int s = 0; s < kSkimSets; ++s)
    for (int a = 0; a < kAccessTypes; ++a) {
      j += iw(run.JSKIMREC[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)], 11);
      i += iw(run.ISKIMREC[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)], 11);
    }
  message(run, j);
  message(run, i);
  fail(run, " mismatched keys>" + key24 + "<>" + std::string(rec.p_zone()) + std::string(rec.a_zone()) + "<");
}

// Census zones of an auto zone, in key order.
std::pair<std::size_t, std::size_t> census_zones(LOSMERGE& run, double v) {
  const auto& by = run.equivalence.by_auto;
  if (!(v >= 1.0) || !(v < kMaxAutoZone + 1.0)) return {0, 0};
  const auto zone = static_cast<std::int32_t>(v);
  auto lo = std::lower_bound(by.begin(), by.end(), zone, [](const auto& e, std::int32_t z) { return e.zone < z; });
  auto hi = std::upper_bound(lo, by.end(), zone, [](std::int32_t z, const auto& e) { return z < e.zone; });
  if (hi - lo > kMaxCensusPerAutoZone)
    fail(run, " maximum number of ctpp zones per auto skim zone exceeded " + iw(kMaxCensusPerAutoZone, 10));
  return {static_cast<std::size_t>(lo - by.begin()), static_cast<std::size_t>(hi - by.begin())};
}

}  // namespace

void finish_auto_skim(LOSMERGE& run) {
  if (run.autoskim.held) {
    run.autoskim.values.reset();
    run.autoskim.held = false;
    run.table.close();
    return;
  }
  RecordImage rec;
  rec.form = run.table.form;
  const auto& by = run.equivalence.by_auto;
  const bool found = for_each_auto_line(run, [&](const AutoSkimLine& v) {
    const auto [i0, i1] = census_zones(run, v.origin);
    const auto [j0, j1] = census_zones(run, v.destination);
    for (std::size_t i = i0; i < i1; ++i)
      for (std::size_t j = j0; j < j1; ++j) {
        const std::string key24 = by[i].key + by[j].key;
        const std::int32_t r = run.index.find(key24);
        if (r == 0) continue;
        if (!read_record(run.table, r, rec))
          fail(run, " error reading scenario file (autoskim post), record:" + iw(r, 10));
        if (std::string(rec.p_zone()) + std::string(rec.a_zone()) != key24) mismatch_report(run, key24, rec);
        set_auto_fields(rec, v.values.data());
        if (!write_record(run.table, r, rec))
          fail(run, platform::with_cause(" error writing scenario file (autoskim post), record:" + iw(r, 10) + " " +
                                             run.table.path,
                                         errno ? errno : EIO));
      }
  });
  if (!found) ask_no_auto_skim(run);
  run.table.close();
}

}  // namespace skimmerge
