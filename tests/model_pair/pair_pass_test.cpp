// The zone-pair pass on small tables: records found, dropped and excluded,
// census summaries by district and class, the debug pair's trace, the two
// table forms giving one market, and tables cut short or unreadable; the
// mode choice on several threads against one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "model/inputs/startup_steps.h"
#include "model/stations/path_stations.h"
#include "tests/model_pair/pair_fixture.h"
#include "tests/same_bytes.h"

namespace model_pair_test {
namespace {

constexpr float kLat = 37.80f, kLon = -122.27f;
// Degrees of latitude per mile on the shell's earth.
constexpr double kDegPerMile = 180.0 / (3963.0 * 3.14159265358979);

const std::vector<Zone> kZones = {
    {"060010000101", 1, kLat, kLon},
    {"060010000102", 2, static_cast<float>(kLat + 2.5 * kDegPerMile), kLon},
    {"060010000103", 2, kLat, kLon + 0.1f, 'Y'},
};

// Attraction-major, as the census extraction writes: not in key order.
std::vector<zp::ZONE2ZONERECORD> market_records() {
  std::vector<zp::ZONE2ZONERECORD> v;
  v.push_back(pair_record("060010000102", "060010000101"));
  set_flows(v.back(), 1, 2, 10);
  set_flows(v.back(), 2, 1, 20);
  v.push_back(pair_record("060010000101", "060010000101"));
  set_flows(v.back(), 1, 0, 5);
  v.push_back(pair_record("060010000101", "060010000102"));
  set_flows(v.back(), 3, 3, 30);
  v.push_back(pair_record("060010000101", "060019999999"));  // unknown attraction zone
  set_flows(v.back(), 1, 100, 100);
  v.push_back(pair_record("060010000103", "060010000101"));  // excluded production zone
  set_flows(v.back(), 1, 100, 100);
  return v;
}

TEST(PairPass, BinaryTableGivesCensusSummariesByDistrictAndClass) {
  PairRun run(kZones);
  run.mc.control.SUMMARYTYPE = 2;  // classes by auto distance
  run.write_binary(market_records());
  ASSERT_EQ(run.read(), "");
  EXPECT_EQ(run.mc.market.records, 5);
  EXPECT_EQ(run.mc.market.dropped, 1);

  // Productions and attractions of all classes (o = 4): transit, all modes.
  EXPECT_FLOAT_EQ(run.P(4, 1, 1), 3);
  EXPECT_FLOAT_EQ(run.P(4, 1, 2), 35);
  EXPECT_FLOAT_EQ(run.P(4, 2, 1), 3);
  EXPECT_FLOAT_EQ(run.P(4, 2, 2), 30);
  EXPECT_FLOAT_EQ(run.A(4, 1, 2), 35);
  EXPECT_FLOAT_EQ(run.A(4, 2, 2), 30);
  EXPECT_FLOAT_EQ(run.PA(4, 2, 1, 2), 30);
  EXPECT_FLOAT_EQ(run.PA(4, 1, 1, 2), 5);
  EXPECT_FLOAT_EQ(run.PA(1, 2, 1, 1), 2);
  EXPECT_FLOAT_EQ(run.PA(3, 1, 2, 2), 30);
  EXPECT_FLOAT_EQ(run.PA(2, 1, 2, 2), 0);  // class 2 of that pair has no flows

  // Summary classes by auto distance: the 2.5-mile pairs sit in class 3 (the
  // table has no auto distance, so the straight line stands in), the
  // intrazonal pair (no area) at 0.5 miles in class 1.
  const auto& cs = run.mc.market.census;
  EXPECT_FLOAT_EQ(cs.CTPPSUMMARY(Scenario::Existing, Own::All, 3, 2), 60);
  EXPECT_FLOAT_EQ(cs.CTPPSUMMARY(Scenario::Existing, Own::All, 3, 5), 60);
  EXPECT_FLOAT_EQ(cs.CTPPSUMMARY(Scenario::Existing, Own::All, 1, 2), 5);
  EXPECT_FLOAT_EQ(cs.CTPPSUMMARYTOTAL(Scenario::Existing, Own::All, 2), 65);
  EXPECT_FLOAT_EQ(cs.CTPPSUMMARYTOTAL(Scenario::Existing, Own::All, 4), 6);

  const auto report = run.report();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0], "Warning: dropping CTPP record BAS060010000101     -BAS060019999999     ");
}

TEST(PairPass, DebugPairTracesItsMarketAndPersonTrips) {
  PairRun run(kZones);
  run.mc.control.DEBUGTAZI = "060010000102";
  run.mc.control.DEBUGTAZJ = "060010000101";
  run.mc.totals.PERSONTRIPFACTOR(Purpose::HBW, Own::Zero) = 1.5f;
  run.write_binary(market_records());
  ASSERT_EQ(run.read(), "");
  const auto& t = run.mc.market.trace;
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0].rfind("Debug: Zone pair market for 060010000102 060010000101 iteration  1", 0), 0u);
  const auto has = [&](const std::string& s) {
    return std::find(t.begin(), t.end(), s) != t.end();
  };
  EXPECT_TRUE(has("    districts (p,a)                    2         1"));
  // HBW in the peak: flow x generation rate x local adjustment x period factor x ratio 1.
  EXPECT_TRUE(has("    person trips own,period:    1  1       15.0000"));
  EXPECT_TRUE(has("    person trips own,period:    2  1       20.0000"));
  // Class 3 has no flows and the pair is no key-zone pair: not worked.
  for (const auto& l : t) EXPECT_EQ(l.find("own,period:    3"), std::string::npos) << l;
  // The trace goes to the results report as well.
  const auto report = run.report();
  EXPECT_NE(std::find(report.begin(), report.end(), t[0]), report.end());

  // Other purposes do not trace.
  run.mc.market.trace.clear();
  ASSERT_EQ(run.read(Purpose::HBO), "");
  EXPECT_TRUE(run.mc.market.trace.empty());
}

TEST(PairPass, TextTableGivesTheSameMarketAsBinary) {
  PairRun bin(kZones), text(kZones);
  for (PairRun* r : {&bin, &text}) r->mc.control.SUMMARYTYPE = 2;
  bin.write_binary(market_records());
  text.write_text(market_records());
  ASSERT_EQ(bin.read(), "");
  ASSERT_EQ(text.read(), "");
  EXPECT_EQ(text.mc.market.records, 5);
  const auto& a = bin.mc.market.census;
  const auto& b = text.mc.market.census;
  ASSERT_EQ(a.CTPPDISTRICTPA.size(), b.CTPPDISTRICTPA.size());
  EXPECT_TRUE(std::equal(a.CTPPDISTRICTPA.data(), a.CTPPDISTRICTPA.data() + a.CTPPDISTRICTPA.size(),
                         b.CTPPDISTRICTPA.data()));
  EXPECT_TRUE(std::equal(a.CTPPSUMMARY.data(), a.CTPPSUMMARY.data() + a.CTPPSUMMARY.size(), b.CTPPSUMMARY.data()));
  EXPECT_FLOAT_EQ(text.P(4, 1, 2), 35);
}

// The control file names a text table where an earlier binary run of the
// same name left its ".bin": start-up keeps the name, and the pass reads the
// text table, not the older binary one (here cut inside a record).
TEST(PairPass, TextTableIsReadAsNamedNotTheBinaryBesideIt) {
  PairRun run(kZones);
  run.mc.control.SUMMARYTYPE = 2;
  run.write_binary({market_records()[0], market_records()[2]}, 100);
  run.write_text(market_records());
  run.mc.inputs.list(1).Z2ZOLDORNEW = 0;  // as the start-up finds it
  try {
    read_zone_table_inputs(run.mc);
  } catch (const ModelRunEnded& e) {
    FAIL() << e.message;
  }
  EXPECT_EQ(run.mc.inputs.list(1).Z2ZOLDORNEW, 1);
  EXPECT_EQ(run.mc.control.INPUTCTPPSKIMFILENAME(Scenario::Existing), run.table);
  ASSERT_EQ(run.read(), "");
  EXPECT_EQ(run.mc.market.records, 5);
  EXPECT_FLOAT_EQ(run.P(4, 1, 2), 35);
}

// A text table's project flags are set by the loads alone (at a new station
// or section): a pair starts with none, whatever the pair before it marked,
// on one thread and on several.
TEST(PairPass, TextTablePairsStartWithoutProjectFlags) {
  for (int threads : {1, 3}) {
    PairRun run(kZones);
    run.mc.threads = threads;
    run.write_text(market_records());
    // As the loads of the pair before left them.
    for (int path = 1; path <= 3; ++path)
      for (int acc = 1; acc <= 3; ++acc) run.mc.stations.PROJECTFLAG(1, path, acc, 1) = 1;
    ASSERT_EQ(run.read(), "") << threads;
    const auto& f = run.mc.stations.PROJECTFLAG_;
    EXPECT_EQ(std::count(f.begin(), f.end(), 0), static_cast<long>(f.size())) << threads;
  }
}

TEST(PairPass, EveryPurposeReadsTheWholeTableAgain) {
  PairRun run(kZones);
  run.write_binary(market_records());
  for (Purpose p : {Purpose::HBW, Purpose::HBO, Purpose::NHB}) {
    ASSERT_EQ(run.read(p), "");
    EXPECT_EQ(run.mc.market.records, 5);
  }
  EXPECT_EQ(run.mc.calib.zone_table_reads.size(), 3u);
}

TEST(PairPass, TablesCutShortOrUnreadableEndTheRunNamingFileAndRecord) {
  {
    PairRun run(kZones);
    run.write_binary(market_records(), 100);
    EXPECT_EQ(run.read(), "Input CTPPSkim file cut short: " + binary_table_name(run.table) + " record 5");
  }
  {
    PairRun run(kZones);
    run.write_text(market_records());
    std::ifstream in(run.table, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    const std::size_t second = s.find('\n') + 1;
    s.replace(second + zp::text_column_of_float(30) - 1, 8, "  x1.00 ");
    in.close();
    std::ofstream(run.table, std::ios::binary) << s;
    const std::string msg = run.read();
    EXPECT_EQ(msg.rfind("Error reading CTPPSkim field ", 0), 0u) << msg;
    EXPECT_NE(msg.find(" in " + run.table + " record 2"), std::string::npos) << msg;
  }
  {
    PairRun run(kZones);
    run.mc.inputs.list(1).Z2ZOLDORNEW = 2;
    EXPECT_EQ(run.read(), "Input CTPPSkim file not found: " + binary_table_name(run.table));
  }
}

// A stop or trip number past the lists' numbers, or a project flag other
// than 0 or 1, is damage: the run ends naming the field, file and record
// instead of dropping the leg or multiplying trips by the flag.
TEST(PairPass, BinaryNumbersOutsideTheirRangeEndTheRunNamingFileAndRecord) {
  struct Case {
    int stop_or_trip;  // ININTEGER1 position (0-based), or -1
    std::int32_t number;
    int flag;  // ININTEGER2 position (0-based), or -1
    std::int16_t value;
    std::string field;
  };
  const Case cases[] = {
      {0, 80001, -1, 0, "ININTEGER1(1) = 80001, a stop number outside 0 to 80000,"},
      {150, -1, -1, 0, "ININTEGER1(151) = -1, a trip number outside 0 to 80000,"},
      {-1, 0, 3, 2, "ININTEGER2(4) = 2, a project flag other than 0 or 1,"},
  };
  for (const Case& c : cases) {
    PairRun run(kZones);
    std::vector<zp::ZONE2ZONERECORD> v = market_records();
    if (c.stop_or_trip >= 0) v[2].ININTEGER1[static_cast<std::size_t>(c.stop_or_trip)] = c.number;
    if (c.flag >= 0) v[2].ININTEGER2[static_cast<std::size_t>(c.flag)] = c.value;
    run.write_binary(v);
    EXPECT_EQ(run.read(), "Error reading CTPPSkim field " + c.field + " in " + binary_table_name(run.table) + " record 3");
  }
}

// A text line is a whole record or damage named with its line (blank lines
// counted): one short of its columns would read its lost values as 0.
TEST(PairPass, TextLinesThatAreNoWholeRecordEndTheRunNamingTheLine) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> damage;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"cut short", [](auto& l) { l[3].resize(1500); }, "line 4 is cut short (1500 of 2632 characters): "},
      {"cut in the stop ids", [](auto& l) { l[3].resize(2600); }, "line 4 is cut short (2600 of 2632 characters): "},
      {"two records on one line", [](auto& l) { l[3] += l[4]; }, "line 4 is longer than 5000 characters: "},
      {"NUL byte", [](auto& l) { l[1][100] = '\0'; }, "holds a NUL byte in line 2: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PairRun run(kZones);
    run.write_text(market_records());
    std::vector<std::string> lines;
    for (const auto& r : market_records()) lines.push_back(zp::format_text(r));
    lines.insert(lines.begin() + 2, "");  // a blank line counts as a line
    c.damage(lines);
    std::ofstream out(run.table, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
    out.close();
    EXPECT_EQ(run.read(), "Input CTPPSkim file " + c.message + run.table);
  }
}

// A longer table for the thread runs: the market's pairs `repeats` times,
// each with a walk-access bus path; `fault` gives one pair (record 103) a
// bus time but no boardings.
std::vector<zp::ZONE2ZONERECORD> thread_records(bool fault, int repeats = 40) {
  std::vector<zp::ZONE2ZONERECORD> v;
  for (int i = 0; i < repeats; ++i)
    for (zp::ZONE2ZONERECORD r : market_records()) {
      for (int set : {0, 2}) {
        r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(set, 0, 0, 1))] = 4.0f + static_cast<float>(i % 7);
        r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(set, 0, 0, 4))] = 6.0f;
        r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(set, 0, 0, 7))] = 12.0f + static_cast<float>(i);
        r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(set, 0, 0, 8))] = 1.0f;
      }
      v.push_back(r);
    }
  if (fault) v[102].INFLOAT1[static_cast<std::size_t>(zp::fi::skim(2, 0, 0, 8))] = 0.0f;
  return v;
}

// The mode choice of the segments on worker threads: the report with the
// debug pair's trace and the dropped pairs, and the statistics the segments
// add up in record order, are those of the one-thread run; a segment whose
// skim has times but no boardings ends the run with its message after the
// pairs before it, as on one thread.
TEST(PairPassThreads, FilesTablesAndEndAreThoseOfOneThread) {
  for (bool fault : {false, true}) {
    struct Result {
      std::string end;
      std::vector<std::string> report, trace;
      Table<double, int, Purpose, Own, int, District> nontransit;
      Table<double, int, Purpose, Path, Access, Own, District> transit;
    };
    const auto run_with = [&](int threads) {
      PairRun run(kZones);
      run.mc.threads = threads;
      run.mc.control.DEBUGTAZI = "060010000102";
      run.mc.control.DEBUGTAZJ = "060010000101";
      run.write_binary(thread_records(fault));
      Result r;
      r.end = run.read();
      r.report = run.report();
      r.trace = run.mc.market.trace;
      r.nontransit = run.mc.choice.CONSTANTSTATSNONTRAN;
      r.transit = run.mc.choice.transit.CONSTANTSTATSTRANSIT;
      return r;
    };
    const Result one = run_with(1);
    if (fault) {
      EXPECT_EQ(one.end, "Missing nboard: EXST    060010000101    060010000102");
    } else {
      ASSERT_EQ(one.end, "");
      EXPECT_GT(std::count_if(one.report.begin(), one.report.end(),
                              [](const std::string& l) { return l.rfind("Warning: dropping", 0) == 0; }),
                30);
    }
    ASSERT_GT(one.trace.size(), 40u);
    for (int threads : {2, 4}) {
      const Result many = run_with(threads);
      EXPECT_EQ(many.end, one.end) << threads;
      EXPECT_EQ(many.report, one.report) << threads;
      EXPECT_EQ(many.trace, one.trace) << threads;
      if (!fault) {
        EXPECT_TRUE(same_bytes(many.nontransit, one.nontransit)) << threads;
        EXPECT_TRUE(same_bytes(many.transit, one.transit)) << threads;
      }
    }
  }
}

// Pairs prepared on the workers, in blocks: what their preparation adds up
// (census summaries and district totals, input-trip tables) keeps the
// table's order and bits, the market after the table is the last record's
// with what it did not set carried from the pairs before it, and a stop
// missing from the stop list in the second block ends the run after the
// pairs before it, as on one thread.
TEST(PairPassThreads, PreparedPairsAddUpInTableOrder) {
  for (bool fault : {false, true}) {
    struct Result {
      std::string end;
      std::vector<std::string> report;
      CensusSummaries census;
      InputTripTables intrips;
      PairMarket market;
    };
    const auto run_with = [&](int threads) {
      PairRun run(kZones);
      run.mc.threads = threads;
      run.mc.control.SUMMARYTYPE = 2;
      run.mc.control.NCALDISTCONST = 2;  // a step before the last: district totals
      std::vector<zp::ZONE2ZONERECORD> recs;
      for (int i = 0; i < 200; ++i)
        for (zp::ZONE2ZONERECORD r : market_records()) {
          // Flows whose float sums depend on their order.
          for (int o = 1; o <= 3; ++o)
            if (r.INFLOAT1[static_cast<std::size_t>(28 + o - 1)] != 0.0f)
              set_flows(r, o, 0.1f * static_cast<float>(i % 13) + 0.37f * o, 3.3f + static_cast<float>(i % 11) / 7.0f);
          recs.push_back(r);
        }
      if (fault) recs[700].ININTEGER1[static_cast<std::size_t>(stop_number_index(1, 1, 1, 1, 1))] = 7;
      run.write_binary(recs);
      Result r;
      r.end = run.read();
      r.report = run.report();
      r.census = run.mc.market.census;
      r.intrips = run.mc.choice.intrips;
      r.market = run.mc.market;
      return r;
    };
    const Result one = run_with(1);
    if (fault) EXPECT_EQ(one.end.rfind("Stop 7 of the zone-to-zone table is not in the stop list", 0), 0u) << one.end;
    else ASSERT_EQ(one.end, "");
    {
      const Result many = run_with(3);
      EXPECT_EQ(many.end, one.end);
      EXPECT_EQ(many.report, one.report);
      if (fault) continue;
      const CensusSummaries &a = many.census, &b = one.census;
      EXPECT_TRUE(same_bytes(a.CTPPDISTRICTPA, b.CTPPDISTRICTPA));
      EXPECT_TRUE(same_bytes(a.CTPPDISTRICTP, b.CTPPDISTRICTP));
      EXPECT_TRUE(same_bytes(a.CTPPDISTRICTA, b.CTPPDISTRICTA));
      EXPECT_TRUE(same_bytes(a.CTPPSUMMARY, b.CTPPSUMMARY));
      EXPECT_TRUE(same_bytes(a.CTPPSUMMARYTOTAL, b.CTPPSUMMARYTOTAL));
      EXPECT_TRUE(same_bytes(a.CTPPDISTRICTTOTAL, b.CTPPDISTRICTTOTAL));
      EXPECT_TRUE(same_bytes(a.CTPPDISTRICTINTRA, b.CTPPDISTRICTINTRA));
      EXPECT_GT(b.CTPPDISTRICTTOTAL(Scenario::Existing, Own::All, 2), 0.0f);
      EXPECT_TRUE(same_bytes(many.intrips.INTRIPDISTRICTA, one.intrips.INTRIPDISTRICTA));
      EXPECT_TRUE(same_bytes(many.intrips.INTRIPDISTRICTPA, one.intrips.INTRIPDISTRICTPA));
      // The last record (an excluded zone) sets its zones only.
      const PairMarket &m = many.market, &o = one.market;
      EXPECT_EQ(m.records, 1000);
      EXPECT_EQ(m.dropped, 200);
      EXPECT_EQ(m.record.P_ZONE, o.record.P_ZONE);
      EXPECT_EQ(m.p_record, o.p_record);
      EXPECT_EQ(m.PDIST, o.PDIST);
      EXPECT_EQ(m.AUTODIST, o.AUTODIST);
      EXPECT_EQ(m.AIRDIST, o.AIRDIST);
      EXPECT_EQ(m.PCLASS, o.PCLASS);
      EXPECT_EQ(m.PT, o.PT);
      EXPECT_EQ(m.PTMARKET, o.PTMARKET);
      EXPECT_NE(o.PT, 0.0f);
    }
  }
}

// Errors while later blocks are read and put in order beside the
// application: a segment that fails in the first block ends the run there
// (the blocks read ahead are dropped), and a table cut short in the third
// block ends it after every pair before, with the report of one thread.
TEST(PairPassThreads, ErrorsEndTheRunInTurnWhileLaterBlocksAreRead) {
  struct Case {
    bool segment_fault;
    std::size_t records;  // the table cut short in its last record
    std::string end;
  };
  const std::vector<Case> cases = {
      {true, 0, "Missing nboard: EXST    060010000101    060010000102"},
      {false, 600, "Input CTPPSkim file cut short: "},
  };
  for (const Case& c : cases) {
    const auto run_with = [&](int threads, std::string& table) {
      PairRun run(kZones);
      run.mc.threads = threads;
      std::vector<zp::ZONE2ZONERECORD> recs = thread_records(c.segment_fault, 200);
      if (c.records) recs.resize(c.records);
      run.write_binary(recs, c.records ? 100 : 0);
      table = binary_table_name(run.table);
      const std::string end = run.read();
      std::vector<std::string> report = run.report();
      report.push_back(end);
      return report;
    };
    std::string table;
    const std::vector<std::string> one = run_with(1, table);
    const std::string end = c.records ? c.end + table + " record 600" : c.end;
    EXPECT_EQ(one.back(), end);
    EXPECT_GT(one.size(), 10u);
    for (int threads : {2, 4}) {
      const std::vector<std::string> many = run_with(threads, table);
      EXPECT_EQ(many.back(), c.records ? c.end + table + " record 600" : c.end) << threads;
      EXPECT_EQ(std::vector<std::string>(many.begin(), many.end() - 1),
                std::vector<std::string>(one.begin(), one.end() - 1))
          << threads;
    }
  }
}

TEST(PairPass, EmptyTableReadsNoPairs) {
  PairRun run(kZones);
  run.write_binary({});
  ASSERT_EQ(run.read(), "");
  EXPECT_EQ(run.mc.market.records, 0);
}

}  // namespace
}  // namespace model_pair_test
