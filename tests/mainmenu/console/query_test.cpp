// The zone-to-zone query report, with the real writers of the grown tables
// and of the path builder's binary skims.
#include "common/fortran_format.h"
#include "common/text.h"
#include "common/zonepair/zone2zone_record.h"
#include "menu_fixture.h"
#include "pathbuilder/output/skim_set_files.h"
#include "platform/env.h"

namespace {

using namespace menu_test;
namespace zp = common::zonepair;

// Both zones have 12 characters, the width trip_line pads to, so they fill the field without
// blanks.
const std::string kFrom = "340010001001", kTo = "340010002002";

// ASSERT macros need a function that returns void, and a failure here leaves only this function,
// not the calling test. An empty list gives an empty table.
void write_grown(const std::string& bin, const std::vector<zp::ZONE2ZONERECORD>& records) {
  std::FILE* f = std::fopen(bin.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  for (const auto& r : records) ASSERT_TRUE(zp::write_binary(f, r));
  std::fclose(f);
}

// Fields that aren't set keep their defaults, which the report prints as 0.00.
zp::ZONE2ZONERECORD pair_record(const std::string& from, const std::string& to) {
  zp::ZONE2ZONERECORD r;
  zp::set_text(r.P_ZONE, from);
  zp::set_text(r.A_ZONE, to);
  return r;
}

// The dictionary beside the data tells the reader whether records are 120 or 116 bytes long. The
// reversed pair is written first with an access time of 99, so a reader that takes the first
// record or swaps the zones prints the wrong value.
void write_skims(const std::string& root, bool fare, float access, float fare_value) {
  write_file(root + ".dcb", pathbuilder::skim_dictionary_text(fare));
  pathbuilder::SKIMRECORD other, hit;
  other.ITAZ = kTo;
  other.JTAZ = kFrom;
  other.ACC_TIME = 99;
  hit.ITAZ = kFrom;
  hit.JTAZ = kTo;
  hit.ACC_TIME = access;
  hit.N__BOARD = 2;
  hit.FARE = fare_value;
  std::FILE* f = std::fopen((root + ".bin").c_str(), "wb");
  for (const auto* r : {&other, &hit}) {
    const auto bytes = pathbuilder::pack_skim_record(*r);
    // Without fares only the first 116 packed bytes are written, which cuts the fare off. The fare
    // passed in then never reaches the file.
    std::fwrite(bytes.data(), 1, fare ? 120 : 116, f);
  }
  std::fclose(f);
}

// One model trip-table line: column k (0 to 83) of the trips holds k + 0.25.
std::string trip_line(const std::string& from, const std::string& to) {
  // The trips start after 42 characters: 4 for the leading number, 12 for each zone, 6 for the two
  // small numbers and 8 for the decimal value. Each of the 84 columns is 10 wide and has its own
  // value, so a column read from the wrong place is noticed.
  std::string line = "001 " + common::pad(from, 12) + common::pad(to, 12) + "  1  2" + common::format_f(5.5, 8, 2);
  for (int k = 0; k < 84; ++k) line += common::format_f(k + 0.25, 10, 2);
  return line;
}

// Gives column k exactly as trip_line writes it, for building the expected report lines.
std::string ten(int k) { return common::format_f(k + 0.25, 10, 2); }

// The names are set by hand instead of through REFRESH, so these tests need no parameter file. As
// the paths are built from t, it has to be declared first.
struct Query : ::testing::Test {
  Menu t{"", ""};
  std::string out = t / "OutputData/", reports = t / "Reports/";
  void SetUp() override {
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(reports);
    std::filesystem::create_directories(t / "Skims");
    auto& m = t.m;
    // The query and results names still hold "xxxx". The run puts the chosen year there, which is
    // why report() looks for a file with 2045 in its name.
    m.TARVOOUTPUTQUERY = reports + "TZ_EX#NB#BD_TARVOYxxxxQuery.prn";
    m.TARVOOUTPUTDATANAME = out + "TZ_EX#NB#BD_TARVOYxxxxResults";
    for (int s = 0; s < 3; ++s) m.ZONE2ZONEFILENAME[s] = out + "z2z" + std::to_string(s) + ".asc";
    // These slots hold the years. With control 1103 checked, the run uses the 2045 of slot 20,
    // while the existing scenario's grown table keeps the 2019 of slot 17.
    m.YRDEFVAR[17] = "2019";
    m.YRDEFVAR[18] = "2025";
    m.YRDEFVAR[20] = "2045";
    m.GROWNZ2ZFILENAME[0] = out + "TZ_EX_Zone2ZoneY2019EXST.asc";
    m.GROWNZ2ZFILENAME[1] = out + "TZ_NB_Zone2ZoneY2045NOBL.asc";
    m.GROWNZ2ZFILENAME[2] = out + "TZ_BD_Zone2ZoneY2045BLD-.asc";
    // Each part name ends in an underscore and the skim's own name follows directly, as in
    // Skims/part7_WLKskim.
    for (int q = 1; q <= 18; ++q) m.SKEDNETOUTPUTFILENAME[q - 1] = t / ("Skims/part" + std::to_string(q) + "_");
    t.window->set_text(1011, kFrom);
    t.window->set_text(1012, kTo);
    t.window->set_checked(1103, true);  // 20 Year
  }
  std::string report() { return read_file(reports + "TZ_EX#NB#BD_TARVOY2045Query.prn"); }
};

TEST_F(Query, WritesEachScenarioFromItsTablesSkimsAndTrips) {
  auto& m = t.m;
  // Existing: the pair is in the current year's table.
  write_file(m.GROWNZ2ZFILENAME[0], "text form");
  auto hit = pair_record(kFrom, kTo);
  hit.INFLOAT1[28] = 12.5f;
  hit.INFLOAT1[29] = 1.0e8f;  // does not fit F10.2
  hit.INFLOAT1[32] = 3.25f;
  hit.INFLOAT1[33] = 7.5f;
  hit.INFLOAT1[34] = 1.5f;   // peak walk access time of the all-transit path
  hit.INFLOAT1[88] = 0.75f;  // peak walk access time of the fixed-guideway path
  // The wanted pair stands between its reverse and an empty duplicate. The values expected below
  // therefore prove that both zones are compared in order and that the first match counts.
  write_grown(out + "TZ_EX_Zone2ZoneY2019EXST.bin", {pair_record(kTo, kFrom), hit, pair_record(kFrom, kTo)});
  write_file(out + "TZ_EX#NB#BD_TARVOY2045ResultsHBWEXST.asc",
             trip_line(kTo, kFrom) + "\n" + trip_line(kFrom, kTo) + "\n");
  // No-build: the pair is not in its table; its skims come from the path builder.
  write_file(m.GROWNZ2ZFILENAME[1], "text form");
  // The table exists but holds only the reversed pair, so the report has to turn to the skim files
  // for this scenario.
  write_grown(out + "TZ_NB_Zone2ZoneY2045NOBL.bin", {pair_record(kTo, kFrom)});
  write_skims(m.SKEDNETOUTPUTFILENAME[6] + "WLKskim", true, 4.0f, 2.75f);   // part 7: peak, all transit
  write_skims(m.SKEDNETOUTPUTFILENAME[6] + "KNRskim", false, 6.0f, 9.0f);   // without fares
  // Again only the reversed pair, which must lead to the message that no trip record matches.
  write_file(out + "TZ_EX#NB#BD_TARVOY2045ResultsHBWNOBL.asc", trip_line(kTo, kFrom) + "\n");
  // Build: no grown table at all.

  tarvomenu::Z2ZQUERYRUN(t.m);
  // Only the build table is reported, and the missing trip files bring no box. The path is cut to
  // 96 characters, so the expected text must be cut the same way.
  EXPECT_EQ(t.boxes(), "Note...: Z2Z file not available: " + tarvomenu::cut(m.GROWNZ2ZFILENAME[2], 96) + "\n");
  EXPECT_EQ(m.TARVOOUTPUTQUERY, reports + "TZ_EX#NB#BD_TARVOY2045Query.prn");
  const std::string r = report();
  std::vector<std::string> lines;
  // Splits the report at each CR LF. A line ending in a bare LF at the end of the file would leave
  // a rest without a separator, and the assertion stops the test there.
  for (std::size_t at = 0; at < r.size();) {
    const std::size_t end = r.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);  // every line ends in CR LF
    lines.push_back(r.substr(at, end - at));
    at = end + 2;
  }
  // Compares whole lines, trailing blanks included.
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_EQ(lines[0], "TARVO Query File - Year2045");
  EXPECT_EQ(lines[1], " ");
  EXPECT_EQ(lines[2], std::string(91, '-'));
  EXPECT_EQ(lines[4], "Z2Z information-- Existing");
  EXPECT_EQ(lines[7], "File: " + out + "TZ_EX_Zone2ZoneY2019EXST.bin");
  EXPECT_EQ(lines[8], "Production zone      " + kFrom + std::string(8, ' '));
  EXPECT_EQ(lines[11], "CTPP JTW -  0 Car:         12.50");  // the 0-car flow
  // 1.0e8 with two decimals needs 12 characters, so the field of 10 is filled with asterisks, as
  // Fortran does.
  EXPECT_EQ(lines[12], "CTPP JTW -  1 Car:    **********");
  EXPECT_EQ(lines[16], "Auto distance               3.25");
  const std::string peak =
      "Peak transit skims       WLK-TRN    WLK-FG   WLK-BUS   KNR-TRN    KNR-FG   KNR-BUS   PNR-TRN    PNR-FG   PNR-BUS";
  // 112 is a label of 22 characters and nine columns of 10, which gives the offsets used for the
  // skim lines further down.
  ASSERT_EQ(peak.size(), 112u);
  EXPECT_EQ(lines[19], peak);
  EXPECT_EQ(lines[20], "Access time                 1.50      0.75" + std::string(6, ' ') + "0.00" +
                           std::string(6, ' ') + "0.00" + std::string(6, ' ') + "0.00" + std::string(6, ' ') + "0.00" +
                           std::string(6, ' ') + "0.00" + std::string(6, ' ') + "0.00" + std::string(6, ' ') + "0.00");
  // The trips of the pair, columns as the model lays them out.
  const std::string header =
      "Auto Ownership   WLK-TRN    WLK-FG   WLK-BUS   KNR-TRN    KNR-FG   KNR-BUS   PNR-TRN    PNR-FG   PNR-BUS "
      "PersTrips";
  // 114 is a label of 14 characters and ten columns of 10.
  ASSERT_EQ(header.size(), 114u);
  EXPECT_TRUE(has("Trip file: " + out + "TZ_EX#NB#BD_TARVOY2045ResultsHBWEXST.asc"));
  EXPECT_TRUE(has("Person trips by mode for purpose: HBW"));
  EXPECT_TRUE(has(header));
  // The file and the report order the modes differently. For walk access the report shows columns
  // 4, 0 and 8 as all transit, fixed guideway and bus, and the other two access modes lie one and
  // two columns further on. The row for all households starts 60 columns later, so its walk-to-bus
  // cell is column 68 and prints 68.25. Person trips come from columns 80 and 83.
  EXPECT_TRUE(has("0 cars        " + ten(4) + ten(0) + ten(8) + ten(5) + ten(1) + ten(9) + ten(6) + ten(2) +
                  ten(10) + ten(80)));
  EXPECT_TRUE(has("All HHs       " + ten(64) + ten(60) + ten(68) + ten(65) + ten(61) + ten(69) + ten(66) + ten(62) +
                  ten(70) + ten(83)));
  EXPECT_TRUE(has("Trip file: " + out + "TZ_EX#NB#BD_TARVOY2045ResultsTOTEXST.asc"));  // missing: its name only
  // No-build from the skims: fares where the dictionary says 120 bytes.
  EXPECT_TRUE(has("Z2Z information-- No-Build"));
  EXPECT_TRUE(has("No Zone-to-Zone data found--processing skim records"));
  EXPECT_TRUE(has("Production zone " + kFrom + std::string(8, ' ')));
  // The existing scenario has an access time line too, so the search also asks for the 4.00 that
  // only the no-build skim supplies.
  const auto access = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("Access time           ", 0) == 0 && l.find("4.00") != std::string::npos;
  });
  ASSERT_NE(access, lines.end());
  EXPECT_EQ(access->substr(22, 10), "      4.00");  // walk, all transit
  // Offset 52 is the 22 of the label plus three columns of 10, which is the fourth column,
  // KNR-TRN.
  EXPECT_EQ(access->substr(52, 10), "      6.00");  // kiss-and-ride, all transit
  // The fare line stands eight lines below the access time in the same table.
  const std::string fare = *(access + 8);
  EXPECT_EQ(fare.substr(0, 4), "Fare");
  EXPECT_EQ(fare.substr(22, 10), "      2.75");
  EXPECT_EQ(fare.substr(52, 10), "      0.00");  // 116-byte records carry no fare
  EXPECT_TRUE(has(" No matching trip records"));
  // A scenario without a grown table is left out entirely, heading included.
  EXPECT_FALSE(has("Z2Z information-- Build"));
}

TEST_F(Query, ALeadingBlankFindsTheGrownRecordButNoSkimRecord) {
  write_file(t.m.GROWNZ2ZFILENAME[0], "text form");
  auto hit = pair_record(kFrom, kTo);
  hit.INFLOAT1[32] = 3.25f;
  write_grown(out + "TZ_EX_Zone2ZoneY2019EXST.bin", {hit});
  write_file(t.m.GROWNZ2ZFILENAME[1], "text form");
  // An empty table sends the no-build scenario to its skims, where the walk record for the
  // unshifted zone is waiting.
  write_grown(out + "TZ_NB_Zone2ZoneY2045NOBL.bin", {});
  write_skims(t.m.SKEDNETOUTPUTFILENAME[6] + "WLKskim", true, 4.0f, 2.75f);
  t.window->set_text(1011, " " + kFrom);
  tarvomenu::Z2ZQUERYRUN(t.m);
  const std::string r = report();
  EXPECT_NE(r.find("Auto distance               3.25\r\n"), std::string::npos);
  EXPECT_NE(r.find("No Zone-to-Zone data found"), std::string::npos);
  // 4.00 is the access time in that skim record, so its absence shows that the zone with the
  // leading blank didn't match it.
  EXPECT_EQ(r.find("      4.00"), std::string::npos);
}

TEST_F(Query, BlankZonesOrNamesStopBeforeAnyReport) {
  // Zones of blanks alone count as empty. The zone is restored before the second call, so that
  // call gets past the zone check and stops at the missing scenario name instead.
  t.window->set_text(1012, "   ");
  tarvomenu::Z2ZQUERYRUN(t.m);
  t.window->set_text(1012, kTo);
  t.m.ZONE2ZONEFILENAME[1].clear();
  tarvomenu::Z2ZQUERYRUN(t.m);
  EXPECT_EQ(t.boxes(),
            "Note...: Production and Attraction Zones must be non-blank\n"
            "Note...: Parameter File must be specified and complete before running this step\n");
  EXPECT_FALSE(std::filesystem::exists(reports + "TZ_EX#NB#BD_TARVOY2045Query.prn"));
}

// SetUp creates no tables. Each scenario is then skipped, but the report file is still made with
// its title.
TEST_F(Query, AllScenariosMissingLeavesTheTitleLineOnly) {
  tarvomenu::Z2ZQUERYRUN(t.m);
  EXPECT_EQ(report(), "TARVO Query File - Year2045\r\n");
}

}  // namespace
