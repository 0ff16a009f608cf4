// Whole growth runs on small generated projects, in process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <map>

#include "common/zonepair/fixed_field.h"
#include "fixture.h"
#include "growth/run.h"
#include "growth/special_markets.h"

namespace zp = common::zonepair;
using growth_test::Project;
using growth_test::ZoneRow;

namespace {

const std::string Z1 = "170310000001", Z2 = "170310000002", Z3 = "170430000003", Z4 = "170430000004";
const std::string UNKNOWN = "179990000099";

std::vector<ZoneRow> zones(bool clone4 = false) {
  return {{Z1, 100, 110, 120, 100, 110, 150, 1, 41.90f, -87.60f, ""},
          {Z2, 100, 110, 120, 100, 110, 150, 1, 41.95f, -87.65f, ""},
          {Z3, 100, 100, 100, 100, 100, 100, 2, 41.70f, -88.00f, ""},
          {Z4, 100, 100, 100, 100, 100, 100, 2, 41.75f, -88.05f, clone4 ? Z1 : ""}};
}

// The district file lists every zone of the project: UNKNOWN too, a zone
// without factors, whose records are grown by the catch-all zone.
std::vector<ZoneRow> with_unknown(std::vector<ZoneRow> zs) {
  zs.push_back({UNKNOWN, 0, 0, 0, 0, 0, 0, 2, 41.80f, -87.90f, ""});
  return zs;
}

std::vector<growth_test::PairRow> pairs() {
  using growth_test::pair;
  return {pair(Z1, Z1, 10, 20, 30), pair(Z1, Z2, 5, 5, 10), pair(Z2, Z1, 8, 12, 20), pair(Z2, Z3, 3, 3, 4),
          pair(Z3, Z1, 6, 6, 8),    pair(Z3, Z4, 10, 10, 20), pair(Z4, Z3, 4, 8, 8),  pair(UNKNOWN, Z1, 1, 1, 2)};
}

struct Recorder {
  std::vector<std::string> messages, log, warnings;
  void attach(growth::GrowthRun& run) {
    run.hooks.message = [this](std::string_view t) { messages.emplace_back(t); };
    run.hooks.log_line = [this](std::string_view t) { log.emplace_back(t); };
    run.hooks.warning = [this](std::string_view t) { warnings.emplace_back(t); };
  }
};

void grow(const std::string& ctl, Recorder* rec = nullptr) {
  growth::GrowthRun run;
  if (rec) rec->attach(run);
  run.PARMFILENAME = ctl;
  growth::grow(run);
}

// The dictionary copy: the input's lines without trailing blanks.
void expect_dictionary_copy(const std::string& out, const std::string& in) {
  auto expected = growth_test::read_lines(in);
  for (auto& l : expected) l = std::string(common::zonepair::fixed::rtrim(l));
  EXPECT_TRUE(growth_test::read_lines(out) == expected) << out;
}

std::map<std::string, double> attraction_sums(const std::vector<zp::ZONE2ZONERECORD>& recs) {
  std::map<std::string, double> s;
  for (const auto& r : recs) s[std::string(r.a_zone())] += r.INFLOAT1[zp::fi::JTW_All_ALL];
  return s;
}

zp::SPECMKT4YRECORD special(const std::string& p, const std::string& a, float base) {
  zp::SPECMKT4YRECORD r;
  zp::set_text(r.P_ZONE, p);
  zp::set_text(r.A_ZONE, a);
  r.SPECIALFLAG = 7;
  for (int n = 1; n <= 72; ++n) r.SMVAL[static_cast<std::size_t>(n - 1)] = base + static_cast<float>(n);
  return r;
}

}  // namespace

TEST(GrowthRun, DistrictLevelBinaryTableGrowsToTheAttractionGoals) {
  Project p;
  p.write_factors(zones());
  p.write_districts(with_unknown(zones()));
  p.write_binary_table(pairs());
  Recorder rec;
  grow(p.write_control("z2z.asc", "grown.asc", {"FactorLevel=District"}), &rec);

  auto in = growth_test::read_binary_table(p.path("z2z.bin"));
  auto out = growth_test::read_binary_table(p.path("grown.bin"));
  ASSERT_EQ(out.size(), in.size());
  // District 1 employment grows by 1.5, district 2 stays: after the last
  // (column) sweep every work zone carries its base column total times that.
  auto before = attraction_sums(in), after = attraction_sums(out);
  EXPECT_NEAR(after[Z1], before[Z1] * 1.5, 1e-3);
  EXPECT_NEAR(after[Z2], before[Z2] * 1.5, 1e-3);
  EXPECT_NEAR(after[Z3], before[Z3], 1e-3);
  EXPECT_NEAR(after[Z4], before[Z4], 1e-3);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto& r = out[i];
    float all = r.INFLOAT1[zp::fi::JTW_All_ALL];
    EXPECT_NEAR(r.INFLOAT1[zp::fi::JTW_NM_0 + 3] + r.INFLOAT1[zp::fi::JTW_NM_0 + 7] + r.INFLOAT1[zp::fi::JTW_NM_0 + 11],
                all, 1e-3 * all + 1e-4);
    // Run year 4: the 20-year auto skim, and bus times longer by the auto delay (16 - 10).
    EXPECT_EQ(r.INFLOAT1[zp::fi::SKIM_AUTO_DIST], 8.0f);
    EXPECT_EQ(r.INFLOAT1[zp::fi::SKIM_AUTO_TIME], 16.0f);
    EXPECT_EQ(r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(2, 1, 2, 7))], 16.0f);
    // Everything else passes through.
    EXPECT_EQ(r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(0, 0, 0, 9))], 2.25f);
    EXPECT_EQ(r.ININTEGER1, in[i].ININTEGER1);
    EXPECT_EQ(r.ININTEGER2, in[i].ININTEGER2);
    EXPECT_EQ(r.YEAR, in[i].YEAR);
  }
  // Companions of the grown table.
  EXPECT_EQ(growth_test::read_lines(p.path("grown.asc")),
            (std::vector<std::string>{"See binary zone2zone file", p.path("grown.bin")}));
  expect_dictionary_copy(p.path("grown.dcb"), p.path("z2z.dcb"));
  EXPECT_EQ(growth_test::read_lines(p.path("grownSTOPList.txt")),
            (std::vector<std::string>{"1,STOP A", "", "2,STOP B"}));
  EXPECT_TRUE(std::filesystem::exists(p.path("grownTRIPList.txt")));
  // The record whose zone is not in the zone table is counted in the log.
  int counted = 0;
  for (const auto& m : rec.messages) counted += m.find("1 records with a zone key not in the zone table") != std::string::npos;
  EXPECT_EQ(counted, 2);
  std::string report = growth_test::read_file(p.path("grow.prn"));
  EXPECT_NE(report.find("CTPP District-District Percent growth after factoring"), std::string::npos);
  EXPECT_NE(report.find(" Production Balancing Factor="), std::string::npos);
  // Outputs put in place from temporary files keep the permissions of any new file.
  std::ofstream(p.path("plain.txt")) << "x";
  EXPECT_EQ(std::filesystem::status(p.path("grown.bin")).permissions(),
            std::filesystem::status(p.path("plain.txt")).permissions());
  // No scratch copies are left behind.
  for (const auto& e : std::filesystem::directory_iterator(p.dir))
    EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST(GrowthRun, ZoneLevelCloneZoneTakesItsGroupsPattern) {
  Project p;
  p.write_factors(zones(true));
  p.write_districts(with_unknown(zones(true)));
  p.write_text_table(pairs());
  grow(p.write_control("z2zt.asc", "grownt.asc", {}));
  auto lines = growth_test::read_lines(p.path("grownt.asc"));
  auto in = growth_test::read_lines(p.path("z2zt.asc"));
  ASSERT_EQ(lines.size(), in.size());
  std::map<std::pair<std::string, std::string>, float> all;
  for (const auto& l : lines) {
    ASSERT_EQ(l.size(), zp::kTextRecordLength);
    zp::ZONE2ZONERECORD r;
    ASSERT_TRUE(zp::parse_text(l, r));
    all[{std::string(r.p_zone()), std::string(r.a_zone())}] = r.INFLOAT1[zp::fi::JTW_All_ALL];
  }
  // Zone 4 now produces like zone 1, which sends nothing to zone 3.
  EXPECT_LT((all[{Z4, Z3}]), 0.01f);
  EXPECT_GT((all[{Z1, Z1}]), 1.0f);
  expect_dictionary_copy(p.path("grownt.dct"), p.path("z2zt.dct"));
  std::string report = growth_test::read_file(p.path("grow.prn"));
  for (const char* s : {"Closest Zones", " Cloning Report - Population and Production Information to Generate Goals",
                        "Number of cloned Zones    1", "CTPP and Factor Summary by Zone - AFTER Factoring"})
    EXPECT_NE(report.find(s), std::string::npos) << s;
}

TEST(GrowthRun, TextTableKeepsRecordsTooLargeForItsColumns) {
  Project p;
  auto zs = zones();
  for (auto& z : zs) z.emp_run = z.emp_base * 200000;  // attractions grow far past what 8 columns hold
  p.write_factors(zs);
  p.write_districts(with_unknown(zs));
  p.write_text_table(pairs());
  Recorder rec;
  grow(p.write_control("z2zt.asc", "grownt.asc", {"FactorLevel=District"}), &rec);
  auto in = growth_test::read_lines(p.path("z2zt.asc"));
  auto out = growth_test::read_lines(p.path("grownt.asc"));
  ASSERT_EQ(out.size(), in.size());
  // Every record here would overflow: all keep their flows as read (columns 169-296), while
  // the skims still move to the run year.
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(out[i].substr(168, 128), in[i].substr(168, 128)) << i;
    EXPECT_EQ(out[i].substr(296, 16), "    8.00   16.00") << i;
  }
  ASSERT_EQ(rec.log.size(), 2 * in.size());
  EXPECT_EQ(rec.log[0].substr(0, 28 + 36), "Factoring error for record: EXST    " + Z1 + "   0" + Z1);
  EXPECT_EQ(rec.log[0].size(), 28u + 296u);
  EXPECT_EQ(rec.log[1].size(), 20u + 16u * 18u);
  ASSERT_EQ(rec.warnings.size(), 1u);
  EXPECT_EQ(rec.warnings[0], "*** WARNING          8 records with more than 99,999 on a single interchange, likely problem "
                             "with CTPP or MPO forecasts--look at log file");
}

TEST(GrowthRun, SpecialMarketsDirectCopyWritesTheOneYearTable) {
  Project p;
  p.write_factors(zones());
  p.write_districts(with_unknown(zones()));
  p.write_binary_table(pairs());
  std::array<int, 72> status{};
  status[72 - 1] = 1;  // a 20-year field supplied by the input
  p.write_special({special(Z1, Z2, 0), special(Z3, UNKNOWN, 100)}, status);
  grow(p.write_control("z2z.asc", "grown.asc",
                       {"SpecialMktsInFilename=" + p.path("spec4"), "SpecialMktsOutFilename=" + p.path("spec20")}));
  std::string bytes = growth_test::read_file(p.path("spec20.bin"));
  ASSERT_EQ(bytes.size(), 200u);
  EXPECT_EQ(bytes.substr(0, 24), Z1 + Z2);
  EXPECT_EQ(bytes[24], 7);  // the flag as read
  auto recs = growth_test::read_special_table(p.path("spec20.bin"));
  // Run year 4: fields 19-24, 43-48 and 67-72.
  EXPECT_EQ(recs[0].VALUES[0], 19.0f);
  EXPECT_EQ(recs[0].VALUES[6], 43.0f);
  EXPECT_EQ(recs[1].VALUES[17], 172.0f);
  EXPECT_EQ(growth_test::read_file(p.path("spec20hold.bin")), "");
  auto dict = growth_test::read_lines(p.path("spec20.dcb"));
  EXPECT_EQ(dict, zp::specmkt_dictionary_lines());
  EXPECT_EQ(growth_test::read_file(p.path("spec20hold.dcb")), growth_test::read_file(p.path("spec20.dcb")));
  EXPECT_FALSE(std::filesystem::exists(p.path("spec20.skr")));
}

TEST(GrowthRun, SpecialMarketsOnlyLeavesTheGrownTableUntouched) {
  Project p;
  p.write_factors(zones(true));
  p.write_districts(with_unknown(zones(true)));
  p.write_binary_table(pairs());
  grow(p.write_control("z2z.asc", "grown.asc", {}));
  const std::vector<std::string> grown = {"grown.asc", "grown.bin", "grown.dcb", "grownSTOPList.txt", "grownTRIPList.txt"};
  std::vector<std::string> before;
  for (const auto& f : grown) before.push_back(growth_test::read_file(p.path(f)));

  std::array<int, 72> status{};
  p.write_special({special(Z1, Z2, 0), special(Z2, Z1, 10), special(Z4, Z3, 20), special(Z3, Z4, 0)}, status);
  grow(p.write_control("z2z.asc", "grown.asc",
                       {"SPECIALMKTSONLY=TRUE", "SpecialMktsInFilename=" + p.path("spec4"),
                        "SpecialMktsOutFilename=" + p.path("spec20"), "NSpecialIterations=3"},
                       "growS.ctl"));
  for (std::size_t i = 0; i < grown.size(); ++i) EXPECT_EQ(growth_test::read_file(p.path(grown[i])), before[i]) << grown[i];

  auto hold = growth_test::read_special_table(p.path("spec20hold.bin"));
  ASSERT_EQ(hold.size(), 4u);
  // Base-year values go out with a fresh flag; zone 4 is a clone of zone 1,
  // so its record takes the clone group's trips.
  EXPECT_EQ(hold[1].VALUES[0], 11.0f);
  EXPECT_EQ(hold[1].VALUES[6], 35.0f);
  EXPECT_EQ(hold[1].SPECIALFLAG, 1);
  EXPECT_EQ(hold[2].VALUES[0], 0.0f);  // zone 1 sends nothing to zone 3
  EXPECT_EQ(growth_test::read_special_table(p.path("spec20.skr")).size(), 4u);
  EXPECT_EQ(growth_test::read_special_table(p.path("spec20.bin")).size(), 4u);
  std::string report = growth_test::read_file(p.path("grow.prn"));
  EXPECT_NE(report.find("Special Markets Summary for Clone Group    1170310000001"), std::string::npos);
  EXPECT_NE(report.find(" Special generator factoring goals  "), std::string::npos);
}

TEST(SpecialMarketFactoring, PassesReachTheGoals) {
  Project p;
  growth::GrowthRun run;
  run.z.resize(3);
  const std::string ids[3] = {Z1, Z2, std::string(growth::kEndZone)};
  for (int i = 1; i <= 3; ++i) {
    run.z.ZoneID[i] = ids[i - 1];
    run.z.keys.emplace_back(ids[i - 1], i);
  }
  std::sort(run.z.keys.begin(), run.z.keys.end());
  run.c.NSPECIALITERATIONS = 10;
  // A pass copy left by an earlier run must play no part.
  std::FILE* stale = std::fopen(p.path("sm.skr").c_str(), "wb");
  std::fputs("stale", stale);
  std::fclose(stale);
  growth::SpecialMarkets sm;
  sm.stem = p.path("sm");
  sm.table = std::make_unique<platform::StagedFile>();
  ASSERT_TRUE(sm.table->open(sm.stem + ".bin"));
  // A 2 x 2 table; every value k is (1 + k) on each cell.
  for (const auto& [a, b] : {std::pair{Z1, Z1}, std::pair{Z1, Z2}, std::pair{Z2, Z1}, std::pair{Z2, Z2}}) {
    zp::SPECMKTRECORD r;
    zp::set_text(r.P_ZONE, a);
    zp::set_text(r.A_ZONE, b);
    r.SPECIALFLAG = 1;
    for (int k = 0; k < 18; ++k) r.VALUES[static_cast<std::size_t>(k)] = 1.0f + static_cast<float>(k);
    zp::write_record(sm.table->get(), r);
  }
  ASSERT_TRUE(sm.table->close());
  sm.SMPGOAL.assign(4, {});
  sm.SMAGOAL.assign(4, {});
  for (std::size_t k = 0; k < 18; ++k) {
    // Consistent goals: productions 3:1, attractions 1:1, both totalling 8 (1 + k).
    double total = 8.0 * (1.0 + static_cast<double>(k));
    sm.SMPGOAL[1][k] = 0.75 * total;
    sm.SMPGOAL[2][k] = 0.25 * total;
    sm.SMAGOAL[1][k] = sm.SMAGOAL[2][k] = 0.5 * total;
  }
  growth::factor_special_markets(run, sm);
  ASSERT_TRUE(sm.table->commit());
  auto recs = growth_test::read_special_table(p.path("sm.bin"));
  ASSERT_EQ(recs.size(), 4u);
  for (std::size_t k = 1; k < 18; k += 2) {  // total values use their own factor
    double a1 = recs[0].VALUES[k] + recs[2].VALUES[k], a2 = recs[1].VALUES[k] + recs[3].VALUES[k];
    double p1 = recs[0].VALUES[k] + recs[1].VALUES[k], p2 = recs[2].VALUES[k] + recs[3].VALUES[k];
    EXPECT_NEAR(a1, sm.SMAGOAL[1][k], 1e-4 * a1);
    EXPECT_NEAR(a2, sm.SMAGOAL[2][k], 1e-4 * a2);
    EXPECT_NEAR(p1, sm.SMPGOAL[1][k], 1e-3 * p1);
    EXPECT_NEAR(p2, sm.SMPGOAL[2][k], 1e-3 * p2);
    // A transit value keeps its share of its total in every record.
    for (const auto& r : recs) EXPECT_NEAR(r.VALUES[k - 1] / r.VALUES[k], static_cast<float>(k) / (k + 1.0f), 1e-5);
  }
  // The input of the last pass stays beside the table.
  EXPECT_EQ(growth_test::read_special_table(p.path("sm.skr")).size(), 4u);
}

// Inputs that would grow a smaller market, or write where nobody looks,
// without a word: each stops the run with a message naming what is wrong,
// before the grown table is written.
TEST(GrowthRun, DamagedInputsAndAMissingOutputNameStopTheRun) {
  struct Case {
    const char* name;
    std::function<void(Project&, std::string& ctl)> spoil;
    std::string text;  // start of the fatal message
  };
  const std::vector<Case> cases = {
      {"table cut inside a record",
       [](Project& p, std::string&) {
         const std::string bytes = growth_test::read_file(p.path("z2z.bin"));
         std::ofstream(p.path("z2z.bin"), std::ios::binary) << bytes.substr(0, bytes.size() - 100);
       },
       " input zone-to-zone table is not a whole number of 1756-byte records :"},
      {"empty table", [](Project& p, std::string&) { std::ofstream(p.path("z2z.bin"), std::ios::binary); },
       " input zone-to-zone table holds no records :"},
      {"empty factor file", [](Project& p, std::string&) { std::ofstream(p.path("factors.asc"), std::ios::binary); },
       " input factor file has no zone lines :"},
      {"blank factor lines",
       [](Project& p, std::string&) { std::ofstream(p.path("factors.asc"), std::ios::binary) << "\r\n   \r\n"; },
       " input factor file has no zone lines :"},
      {"blank output name",
       [](Project& p, std::string& ctl) { ctl = p.write_control("z2z.asc", "grown.asc", {"OutputZone2ZoneFilename= "}); },
       " output .asc file not valid : OutputZone2ZoneFilename is missing or blank in "},
      {"missing output name",
       [](Project& p, std::string& ctl) {
         std::string text;
         for (const auto& l : growth_test::read_lines(ctl))
           if (l.find("OutputZone2Zone") == std::string::npos) text += l + "\r\n";
         std::ofstream(ctl, std::ios::binary) << text;
       },
       " output .asc file not valid : OutputZone2ZoneFilename is missing or blank in "},
      {"output named as the input table",
       [](Project& p, std::string& ctl) { ctl = p.write_control("z2z.asc", "z2z.asc", {}); },
       " output file is also an input file (OutputZone2ZoneFilename and InputZone2ZoneFilename)"},
      {"output named as the district file",
       [](Project& p, std::string& ctl) { ctl = p.write_control("z2z.asc", "districts.asc", {}); },
       " output file is also an input file (OutputZone2ZoneFilename and HomeDistrictFilename)"},
      {"district file cut in its last clone text",
       [](Project& p, std::string&) {
         const std::string bytes = growth_test::read_file(p.path("districts.asc"));
         std::ofstream(p.path("districts.asc"), std::ios::binary) << bytes.substr(0, bytes.size() - 2 - 6);
       },
       " line 5: the last line has no line end and stops at column 89 of 95: the file is cut short"},
      {"district coordinates that are no degrees",
       [](Project& p, std::string&) {
         auto z = zones();
         z[1].lat = 4195.0f;  // a projected coordinate, or a spoiled one
         p.write_districts(z);
       },
       " line 2: coordinates outside latitude -90..90 and longitude -180..180: 4195.000000, -87.650002"},
      {"district file of another project",
       [](Project& p, std::string&) {
         auto z = zones();
         for (auto& r : z) r.key[4] = '9';
         p.write_districts(z);
       },
       " none of the 4 zones of the factor file "},
  };
  for (const auto& c : cases) {
    Project p;
    p.write_factors(zones());
    p.write_districts(with_unknown(zones()));
    p.write_binary_table(pairs());
    std::string ctl = p.write_control("z2z.asc", "grown.asc", {});
    c.spoil(p, ctl);
    const std::string inputs = growth_test::read_file(p.path("z2z.bin")) + growth_test::read_file(p.path("districts.asc"));
    std::string text;
    try {
      grow(ctl);
    } catch (const growth::Fatal& f) {
      text = f.text;
    }
    EXPECT_NE(text.find(c.text), std::string::npos) << c.name << ": " << text;
    EXPECT_EQ(growth_test::read_file(p.path("z2z.bin")) + growth_test::read_file(p.path("districts.asc")), inputs)
        << c.name;
    EXPECT_FALSE(std::filesystem::exists(p.path("grown.bin"))) << c.name;
    EXPECT_FALSE(std::filesystem::exists(".bin")) << c.name;
    for (const auto& e : std::filesystem::directory_iterator(p.dir))
      EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << c.name << " " << e.path();
  }
}

// Zones one file names and the other does not are the rules' defaults (no
// district, the catch-all zone's factors), told with their count and the
// first of them.
TEST(GrowthRun, ZonesMissingFromTheFactorOrDistrictFileAreToldWithTheFirstOnes) {
  Project p;
  p.write_factors(zones());
  auto listed = zones();
  listed.pop_back();  // Z4 has no district line
  listed.push_back({UNKNOWN, 0, 0, 0, 0, 0, 0, 3, 41.8f, -87.9f, ""});  // a zone without factors
  p.write_districts(listed);
  // A whole last line without its line end, as some editors leave it, is read.
  const std::string bytes = growth_test::read_file(p.path("districts.asc"));
  std::ofstream(p.path("districts.asc"), std::ios::binary) << bytes.substr(0, bytes.size() - 2);
  p.write_binary_table(pairs());
  Recorder rec;
  grow(p.write_control("z2z.asc", "grown.asc", {}), &rec);
  const auto said = [&](const std::string& text) {
    return std::any_of(rec.messages.begin(), rec.messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(said(" WARNING: 1 zones of the factor file are not in the district file " + p.path("districts.asc") +
                   " (first: " + Z4 + ")"));
  EXPECT_TRUE(said(" WARNING: 1 of the 4 zones of the district file " + p.path("districts.asc") +
                   " are not in the factor file " + p.path("factors.asc") + " (first: " + UNKNOWN +
                   "): their records are grown by zone 999999999999"));
}

// A killed run leaves its temporary files beside the outputs: the next run
// removes them (only names of its own outputs) and completes.
TEST(GrowthRun, LeftoverTemporaryFilesOfTheOutputsAreRemoved) {
  Project p;
  p.write_factors(zones());
  p.write_districts(with_unknown(zones()));
  p.write_binary_table(pairs());
  const std::string ctl = p.write_control("z2z.asc", "grown.asc", {});
  const std::vector<std::string> leftovers = {"grown.bin.tmp-Ab12Cd", "grown.dcb.tmp-000000", "grown.asc.tmp-zzzzzz",
                                              "grownSTOPList.txt.tmp-a1b2c3"};
  const std::vector<std::string> others = {"other.bin.tmp-Ab12Cd", "grown.bin.tmp-toolong7", "grown.bin.keep"};
  for (const auto& n : leftovers) std::ofstream(p.path(n)) << "partial";
  for (const auto& n : others) std::ofstream(p.path(n)) << "someone else's";
  Recorder rec;
  grow(ctl, &rec);
  for (const auto& n : leftovers) EXPECT_FALSE(std::filesystem::exists(p.path(n))) << n;
  for (const auto& n : others) EXPECT_TRUE(std::filesystem::exists(p.path(n))) << n;
  EXPECT_TRUE(std::find(rec.messages.begin(), rec.messages.end(),
                        " removed 4 temporary file(s) left by an earlier run that was stopped") != rec.messages.end());
}
