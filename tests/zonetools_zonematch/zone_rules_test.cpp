// The rules both tools apply after their passes: key normalisation, the
// merge of equal keys, rounding, and ZONEMATCH's coverage verdict.
#include <gtest/gtest.h>

#include "common/shell.h"
#include "tests/common/shell_harness.h"
#include "zonetools/walkfield/block_count.h"
#include "zonetools/zonematch/zone_allocation.h"
#include "zonetools/zonematch/box_index.h"
#include "zonetools/zonematch/zone_key.h"

#include <algorithm>
#include <cmath>

namespace {

using zonetools::KeyRule;
using zonetools::normalise_zone_key;

// Keys come out 12 characters long, with short ones padded. In "06001  12349" the two blanks after
// the county are closed up for every type but TZ, and the last character is either blanked or kept
// in column 12: BG keeps the 9, TR and TZ lose it. AC is the case where the two tools differ,
// since ZoneMatch keeps the 9 and Walkfield blanks it.
TEST(ZoneKey, NormalisedByGeographyType) {
  struct Case {
    const char* key;
    const char* type;
    KeyRule rule;
    const char* want;
  };
  const Case cases[] = {
      {"060010001009", "TZ", KeyRule::ZoneMatch, "06001000100 "},
      {"06001  12349", "TZ", KeyRule::ZoneMatch, "06001  1234 "},  // zone part kept as is
      {"06001  12349", "TR", KeyRule::ZoneMatch, "060011234   "},
      {"06001  12349", "BG", KeyRule::ZoneMatch, "060011234  9"},
      {"06001  12349", "AC", KeyRule::ZoneMatch, "060011234  9"},
      {"06001  12349", "AC", KeyRule::Walkfield, "060011234   "},
      {"06001  12349", "A2", KeyRule::Walkfield, "060011234   "},
      {"0600", "TR", KeyRule::ZoneMatch, "0600        "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(normalise_zone_key(c.key, c.type, c.rule), c.want) << c.key << " " << c.type;
}

TEST(ZoneAllocation, EqualKeysMergeIntoTheLaterRecord) {
  using zonetools::zonematch::ZoneAllocation;
  // The equal keys stand first and last, so the sort has to bring them together before they can
  // merge, keeping sequence 1 ahead of 3.
  std::vector<ZoneAllocation> zones(3);
  zones[0] = {"06001000200 ", 1, 0.25f, {}, 7};
  zones[1] = {"06001000100 ", 2, 0.5f, {}, 8};
  zones[2] = {"06001000200 ", 3, 0.125f, {}, 9};
  zones[0].values[0] = 100.0f;
  zones[2].values[0] = 0.0004f;  // as a 3-decimal text, 0
  zonetools::zonematch::sort_and_merge(zones);
  ASSERT_EQ(zones[0].key, "06001000100 ");
  EXPECT_EQ(zones[1].sequence, 1);
  // The earlier record stays in the list with its share emptied, so the indices of the others do
  // not shift.
  EXPECT_EQ(zones[1].share_sum, 0.0f);
  EXPECT_EQ(zones[2].sequence, 3);
  EXPECT_FLOAT_EQ(zones[2].share_sum, 0.375f);  // 0.25 + 0.125 as stored: 0.375
  // The comparison allows only 4 float steps, about 0.00003 at this size, so an unrounded 100.0004
  // would fail.
  EXPECT_FLOAT_EQ(zones[2].values[0], 100.0f);
  EXPECT_EQ(zones[2].centre_mpo, 9);  // the later record's centre zone
  EXPECT_EQ(zonetools::zonematch::auto_equiv_line(zones[2]), "\"06001000200 \",9         ");
  // The 12-character key and ten values of 14 columns: 12 + 10 * 14 = 152, without a line end.
  EXPECT_EQ(zonetools::zonematch::growth_factor_record(zones[2]).size(), 152u);
}

// Whether a zone gets a record depends on its sum to three decimals, not on the printed count:
// 0.300 prints as 0 but stays, while 0.000 is dropped. The key given twice must also yield a
// single line.
TEST(BlockCount, SumsRoundedHalfUpAndZeroSumsDropped) {
  using zonetools::walkfield::ZoneEntry;
  std::vector<ZoneEntry> entries = {
      {"06001000300 ", 1, zonetools::zonematch::round3(0.0004)},  // rounds to 0.000: no record
      {"06001000200 ", 2, zonetools::zonematch::round3(0.3)},     // a record with 0
      {"06001000100 ", 3, 1.25f},
      {"06001000100 ", 4, 1.25f},                                 // total 2.5: 3
  };
  zonetools::walkfield::sort_and_merge(entries);
  EXPECT_EQ(zonetools::walkfield::block_table_records(entries),
            (std::vector<std::string>{"06001000100          3", "06001000200          0"}));
}

// The limits themselves belong to the milder side: 9 of 10 raises no box and 5 of 10 only warns.
// With no census zones there is no share to work out, so that case has its own warning and the run
// goes on.
TEST(Coverage, WarningUnderNinetyAndErrorUnderHalf) {
  struct Case {
    int census, with;
    const char* box;  // "" when no box
    bool fatal;
  };
  const Case cases[] = {
      {10, 10, "", false},
      {10, 9, "", false},  // exactly 90 %
      {10, 8, "Warning: ***WARNING      2 of     10 CTPP Zones", false},
      {10, 5, "Warning: ***WARNING      5 of     10 CTPP Zones", false},  // exactly half
      {10, 4, "Error: ***ERROR      6 of     10 CTPP Zones", true},
      {0, 0, "Warning: ***WARNING No CTPP Zones were identified in the corridor", false},
  };
  for (const Case& c : cases) {
    // A fresh shell for each case keeps one case's box out of the next one's error text.
    tarvo_test::ShellRun shell;
    common::SHELLGLOBALS g;
    zonetools::zonematch::ZonematchParams p;
    p.report_directory = "/r/";
    std::ostringstream report;
    const zonetools::zonematch::CoverageCounts counts{c.census, c.with, c.census - c.with};
    bool ended = false;
    try {
      // A fatal verdict leaves by throwing ProgramEnd, so a normal return means that the run may
      // go on.
      zonetools::zonematch::judge_coverage(g, p, counts, report);
    } catch (const common::ProgramEnd&) {
      ended = true;
    }
    SCOPED_TRACE(std::to_string(c.census) + " " + std::to_string(c.with));
    EXPECT_EQ(ended, c.fatal);
    const std::string err = shell.err();
    if (*c.box == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err.rfind(c.box, 0), 0u) << err;
    }
    // With 0 of 0 no zone lacks a match, yet the report must not claim that all have one.
    EXPECT_EQ(report.str().find("All CTPP Zones have an MPO Zone") != std::string::npos, c.with == 10);
  }
}

}  // namespace

namespace {

// The index must offer every rectangle a full scan would find, in id order.
TEST(BoxIndex, OffersEveryMeetingRectangleInIdOrder) {
  std::vector<std::array<double, 4>> boxes;
  std::uint32_t seed = 12345;
  auto next = [&] {
    // Unsigned arithmetic wraps at 32 bits, so the fixed seed gives the same boxes and queries on
    // every run. The top 24 bits, divided by 2^24, give a value from 0 up to but not including 1.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
  };
  for (int i = 0; i < 400; ++i) {
    // Every 50th box may be up to 10 wide, so some span much of the area while the rest stay
    // small.
    const double x = next() * 10, y = next() * 10, w = next() * (i % 50 == 0 ? 10 : 0.5), h = next() * 0.5;
    // Every 7th box has its corners swapped, so the index may not rely on the minimum coming
    // first.
    boxes.push_back(i % 7 == 0 ? std::array<double, 4>{x + w, y + h, x, y} : std::array<double, 4>{x, y, x + w, y + h});
  }
  boxes.push_back({1.0, 1.0, 1.0, 1.0});                 // a point
  boxes.push_back({NAN, 0.0, 1.0, 1.0});                 // unplaceable: always offered
  const zonetools::BoxIndex index(boxes);
  std::vector<std::uint32_t> got;
  for (int q = 0; q < 200; ++q) {
    const double x = next() * 11 - 0.5, y = next() * 11 - 0.5, w = next() * 2, h = next() * 2;
    // The same vector serves every query, so results left over from the query before would upset
    // the order checked next.
    index.query(x, y, x + w, y + h, got);
    ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
    for (std::uint32_t id = 0; id < boxes.size(); ++id) {
      const auto& b = boxes[id];
      const bool meets = std::max(b[0], b[2]) >= x && std::min(b[0], b[2]) <= x + w &&
                         std::max(b[1], b[3]) >= y && std::min(b[1], b[3]) <= y + h;
      // The NaN box is last and fails every comparison in meets, so it is asked for by id. Only
      // missing boxes fail the test; the index may offer extra ones.
      if (meets || id == boxes.size() - 1) {
        EXPECT_TRUE(std::binary_search(got.begin(), got.end(), id)) << "query " << q << " box " << id;
      }
    }
  }
  // Touching counts as meeting.
  index.query(1.0, 1.0, 1.0, 1.0, got);
  // Id 400 is the point box, added after the 400 random ones; here both it and the query have zero
  // size.
  EXPECT_TRUE(std::binary_search(got.begin(), got.end(), 400u));
}

}  // namespace
