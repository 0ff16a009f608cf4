// Survey trip tables: class pairs, unknown zones, stops tied to stations.
#include <gtest/gtest.h>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/inputs/survey_table.h"
#include "model/inputs/zone_inputs.h"
#include "tests/model_inputs/fixture.h"
#include "tests/support/test_files.h"

using namespace tarvo::model;
using namespace model_inputs_test;

namespace {

// A survey line: the pair's keys, the walk, KNR, PNR trips (and a fourth
// value that is not used) of path 1, 0-car, HBW, and surveyed stops.
std::string survey_line(const std::string& p, const std::string& a, float walk, float knr, float pnr,
                        const std::string& stop = "") {
  LineBuilder b;
  b.at(2, p).at(14, a);
  b.num(506, 10, common::format_f(walk, 10, 1)).num(516, 10, common::format_f(knr, 10, 1));
  b.num(526, 10, common::format_f(pnr, 10, 1)).num(536, 10, "999.");
  if (!stop.empty()) b.at(3810, stop);  // path 1, walk, first stop (the alternative KNR layout)
  b.at(4400, " ");
  return b;
}

struct SurveyFixture {
  TempFolder tmp;
  ZoneInputs zones;
  StationInputs stations;
  SummaryClasses classes;
  SurveyInputs survey;
  Captured cap;
  SurveySettings s;

  SurveyFixture(int ncity = 1) {
    std::vector<std::string> d = {LineBuilder().at(19, "360610001000").num(31, 3, "2").num(74, 10, "0"),
                                  LineBuilder().at(19, "360610002000").num(31, 3, "4").num(74, 10, "0")};
    for (int k = 1; k <= ncity; ++k) write_file(tmp / ("d" + std::to_string(k) + ".asc"), d);
    read_district_files({tmp / "d1.asc", tmp / "d2.asc", tmp / "d3.asc"}, ncity, 0, zones, cap.sink());
    setup_summary_classes(1, ncity, 0, zones, classes);
    s.ncity = ncity;
    for (int k = 1; k <= ncity; ++k) {
      stations.city[static_cast<std::size_t>(k - 1)].stations.resize(1);
      stations.city[static_cast<std::size_t>(k - 1)].stations[0].STATIONGTFSTOP = {common::pad("S100", 25), "", "", ""};
      s.names[static_cast<std::size_t>(k - 1)] = tmp / ("s" + std::to_string(k) + ".txt");
      s.flags[static_cast<std::size_t>(k - 1)] = 1;
    }
  }
  void read() { read_survey_tables(s, zones, stations, classes, survey, cap.sink()); }
  float cell(int k, int a, int i, int j) {
    return survey.SURVEYTRIPDATA(static_cast<Scenario>(k), Purpose::HBW, Path::FGO, static_cast<Access>(a), Own::Zero,
                                 static_cast<District>(i), static_cast<District>(j));
  }
};

}  // namespace

TEST(SurveyTable, DistrictPairsUnknownZonesAndStops) {
  SurveyFixture f(2);
  write_file(f.s.names[0], {survey_line("360610001000", "360610002000", 10, 2, 3, "S100"),
                            survey_line("999999999999", "360610002000", 1, 0, 0, "S777"),
                            survey_line("999999999999", "360610001000", 4, 0, 0, "S888")});
  write_file(f.s.names[1], {survey_line("360610001000", "360610001000", 5, 0, 0, "S777")});
  f.read();
  EXPECT_EQ(f.classes.prod_first, 2);
  EXPECT_EQ(f.classes.prod_last, 5);  // "Other"
  EXPECT_FLOAT_EQ(f.cell(1, 1, 2, 4), 10.0f);
  EXPECT_FLOAT_EQ(f.cell(1, 3, 2, 4), 3.0f);
  EXPECT_FLOAT_EQ(f.cell(1, 1, 5, 4), 1.0f);  // unknown zone: the "Other" district
  EXPECT_FLOAT_EQ(f.cell(1, 1, 5, 2), 4.0f);
  EXPECT_FLOAT_EQ(f.cell(2, 1, 2, 2), 5.0f);
  // The fourth value is no access mode: the row total is the three access modes' trips.
  float row = 0.0f;
  for (int a = 1; a <= 3; ++a)
    row += f.survey.SURVEYROWSUM(Scenario::Existing, Purpose::HBW, Path::FGO, static_cast<Access>(a), Own::Zero,
                                 District{2});
  EXPECT_FLOAT_EQ(row, 15.0f);
  // The totals the mode-share analysis compares with the model's: all access
  // modes, all transit, all car classes and purposes.
  const auto& tot = f.survey.SURVEYTOTSUM;
  EXPECT_FLOAT_EQ(tot(Scenario::Existing, Purpose::HBW, Path::FGO, Access::All, Own::Zero), 20.0f);
  EXPECT_FLOAT_EQ(tot(Scenario::Existing, Purpose::All, Path::AllTransit, Access::Walk, Own::All), 15.0f);
  EXPECT_FLOAT_EQ(tot(Scenario::Existing, Purpose::All, Path::AllTransit, Access::All, Own::All), 20.0f);
  EXPECT_FLOAT_EQ(tot(Scenario::Existing, Purpose::HBW, Path::BUS, Access::All, Own::Zero), 0.0f);
  // One warning per unknown key, however often it recurs.
  int warnings = 0;
  for (const auto& l : f.cap.report) warnings += l.find("Survey iZone 999999999999") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  // Stops without a station, listed once under the first scenario that met them.
  EXPECT_EQ(f.survey.STATNOTFOUNDSTAT,
            (std::vector<std::string>{"1" + common::pad("S777", 25), "1" + common::pad("S888", 25)}));
  EXPECT_EQ(input_error([&] {
              f.s.names[0] = f.tmp / "none.txt";
              f.read();
            }),
            "Input survey file not found: " + (f.tmp / "none.txt"));
}

TEST(SurveyTable, BandsOfTheOtherSummaryTypes) {
  EXPECT_EQ(band(80.0, {40, 60, 80, 100, 120, 140}), 3);
  EXPECT_EQ(band(80.5, {40, 60, 80, 100, 120, 140}), 4);
  EXPECT_EQ(band(500.0, {40, 60, 80, 100, 120, 140}), 7);
  EXPECT_EQ(band(std::nullopt, {40, 60, 80, 100, 120, 140}), 8);  // "Other"
  SurveyFixture f;
  f.s.summary_type = 3;
  setup_summary_classes(3, 1, 0, f.zones, f.classes);
  EXPECT_EQ(f.classes.prod_last, 5);
  EXPECT_EQ(f.classes.attr_last, 9);
  EXPECT_EQ(f.classes.SUMMARYNAME[0][5], "OtherD<100");
  // A divisor of 0 gives density 0: production class 1.
  std::string line = survey_line("360610001000", "999999999999", 6, 0, 0);
  line.replace(2001, 8, "   5000.");
  line.replace(1945, 8, "      0.");
  line.replace(1993, 8, "  45000.");
  write_file(f.s.names[0], {line});
  f.read();
  EXPECT_FLOAT_EQ(f.cell(1, 1, 1, 3), 6.0f);  // attraction class from columns 1994-2001
}

TEST(SurveyTable, ReadThroughTheCheckedLinesBomAndDoubledCrAlikeDamageNamed) {
  const std::string a = survey_line("360610001000", "360610002000", 10, 2, 3);
  const std::string b = survey_line("360610002000", "360610001000", 4, 0, 0);
  // A byte-order mark, CR CR LF line ends and a last line without its end
  // give the same trips.
  for (const std::string& bytes : {a + "\n" + b + "\n", "\xEF\xBB\xBF" + a + "\r\r\n" + b + "\r\r\n", a + "\n" + b}) {
    SurveyFixture f;
    tarvo_test::write_file(f.s.names[0], bytes);
    f.read();
    EXPECT_FLOAT_EQ(f.cell(1, 1, 2, 4), 10.0f);
    EXPECT_FLOAT_EQ(f.cell(1, 1, 4, 2), 4.0f);
  }
  // Damage that would lose or shift trips ends the run naming the file and line.
  const std::pair<std::string, std::string> damaged[] = {
      {a + "\n" + b.substr(0, 2000),
       "Input file cut short (line 2, no line end, shorter than the lines before): "},
      {a + "\n" + b.substr(0, 30) + std::string(1, '\0') + b.substr(31) + "\n", "Input file holds a NUL byte in line 2: "},
      {a + "\n" + b + std::string(1000, ' ') + "\n", "Input file line 2 is longer than 5000 characters: "},
      {"", "Input file has no records: "},
  };
  for (const auto& [bytes, error] : damaged) {
    SurveyFixture f;
    tarvo_test::write_file(f.s.names[0], bytes);
    EXPECT_EQ(input_error([&] { f.read(); }), error + f.s.names[0]);
  }
}
