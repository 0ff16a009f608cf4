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
  // (with a pair of known zones: a survey mostly outside the project is refused)
  write_file(f.s.names[0], {line, survey_line("360610001000", "360610002000", 10, 0, 0)});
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

namespace {

// A survey line of the fixture's two zones whose walk trips of path 1, 0-car,
// HBW stand in columns 506-515 as written.
std::string walk_field(const std::string& text, const std::string& p = "360610001000") {
  std::string line = survey_line(p, "360610002000", 0, 1, 0);
  line.replace(505, 10, text);
  return line;
}

}  // namespace

// A value no survey holds ends the run naming the file, the line and the
// field; text that is no number leaves its group out, counted.
TEST(SurveyTable, ValuesNoSurveyHoldsAreRefusedNamingLineAndField) {
  const std::pair<std::string, std::string> refused[] = {
      {"     -50.0", "-50.0, negative: "},
      {"       NaN", "NaN, not finite: "},
      {"      -inf", "-inf, not finite: "},
      {"    1e9999", "1e9999, not finite: "},
      {" 9999999.0", "9999999.0, over 1000000: "},
  };
  for (const auto& [text, error] : refused) {
    SurveyFixture f;
    write_file(f.s.names[0], {survey_line("360610001000", "360610002000", 10, 2, 3), walk_field(text)});
    EXPECT_EQ(input_error([&] { f.read(); }),
              "Survey line 2 cols 506-515 (path 1 cars 1 purpose 1 walk): " + error + f.s.names[0])
        << text;
  }
  SurveyFixture f;
  write_file(f.s.names[0], {survey_line("360610001000", "360610002000", 10, 2, 3), walk_field("       abc")});
  f.read();
  const SurveyInputs::Read& r = f.survey.read[0];
  EXPECT_EQ(r.records, 2);
  EXPECT_EQ(r.groups_unread, 1);
  EXPECT_DOUBLE_EQ(r.trips, 15.0);
  EXPECT_FLOAT_EQ(f.cell(1, 2, 2, 4), 2.0f);  // the unread group adds nothing
}

// A value a hundred times the survey's median is told with its line; the
// run goes on with it.
TEST(SurveyTable, AValueFarBeyondTheOthersIsNamed) {
  SurveyFixture f;
  std::vector<std::string> lines(30, survey_line("360610001000", "360610002000", 10, 10, 20));
  lines.push_back(walk_field("    1001.0"));
  lines.push_back(walk_field("    1000.0"));
  write_file(f.s.names[0], lines);
  f.read();
  const SurveyInputs::Read& r = f.survey.read[0];
  EXPECT_EQ(r.far_count, 1);
  EXPECT_EQ(r.far_values, (std::vector<std::string>{"line 31: 1001.0 trips (the survey's median value 10.0)"}));
}

// Zones the district file lacks are counted in full (the report lists only
// the first 51) with the share of the trips they carry; a survey most of
// whose trips lie outside the project is refused.
TEST(SurveyTable, ZonesOutsideTheProjectAreCountedAndAMajorityRefused) {
  SurveyFixture f;
  std::vector<std::string> lines = {survey_line("360610001000", "360610002000", 200, 0, 0)};
  for (int i = 0; i < 60; ++i) lines.push_back(survey_line("4800" + std::to_string(10000000 + i), "360610002000", 1, 0, 0));
  write_file(f.s.names[0], lines);
  f.read();
  EXPECT_EQ(f.survey.BADSURVEYTAZ.size(), 51u);
  EXPECT_EQ(f.survey.read[0].zones_unknown, 60);
  EXPECT_DOUBLE_EQ(f.survey.read[0].trips_unknown, 60.0);
  lines[0] = survey_line("360610001000", "360610002000", 59, 0, 0);
  write_file(f.s.names[0], lines);
  EXPECT_EQ(input_error([&] { f.read(); }),
            "Survey trips 50.4 % outside the project (60 zones not in the district file): " + f.s.names[0]);
}

// A calibration set-up holds the survey's trips to the linked trips its
// targets give: refused beyond 2/3 to 3/2 of them, told beyond 4/5 to 5/4;
// an ordinary run does not compare them.
TEST(SurveyTable, ACalibrationSurveyIsHeldToTheTargetsLinkedTrips) {
  // The sample's targets: home-based work 36,400 linked trips, the other
  // purposes their shares of the 96,800 boardings at 1.4 boardings a trip.
  EXPECT_NEAR(survey_expansion_target({36400, 0, 0}, 96800, 1.4), 36400 + (1 - 0.527) * 96800 / 1.4, 0.5);
  EXPECT_DOUBLE_EQ(survey_expansion_target({100, 200, 300}, 0, 1.4), 600.0);
  EXPECT_DOUBLE_EQ(survey_expansion_target({100, 200, 0}, 0, 1.4), 0.0);  // a purpose without a target
  struct Case {
    int application_type;
    double trips;
    std::string error;
    std::size_t notes;
  };
  const Case cases[] = {
      {4, 100, "", 0},   {4, 121, "", 0},  {4, 79, "", 1},   {4, 130, "", 1},
      {4, 60, "Survey total off: 60 trips, 60.0 % of the targets' 100 linked trips: ", 0},
      {2, 200, "Survey total off: 200 trips, 200.0 % of the targets' 100 linked trips: ", 0},
      {0, 50, "", 0},
  };
  for (const Case& k : cases) {
    SurveyFixture f;
    f.s.application_type = k.application_type;
    f.s.expand_to[0] = 100;
    setup_summary_classes(1, 1, k.application_type, f.zones, f.classes);
    write_file(f.s.names[0], {survey_line("360610001000", "360610002000", static_cast<float>(k.trips), 0, 0)});
    EXPECT_EQ(input_error([&] { f.read(); }), k.error.empty() ? "" : k.error + f.s.names[0]) << k.trips;
    EXPECT_EQ(f.survey.total_notes.size(), k.notes) << k.trips;
  }
}

// A spreadsheet's quotes around a zone key or a stop name the same zone and
// stop.
TEST(SurveyTable, QuotedKeysAndStopsReadAsTheirText) {
  SurveyFixture f;
  std::string line = survey_line("\"360610001\"", "360610002000", 10, 0, 0, "\"S100\"");
  write_file(f.s.names[0], {line});
  f.zones = ZoneInputs{};
  std::vector<std::string> d = {LineBuilder().at(19, "360610001").num(31, 3, "2").num(74, 10, "0"),
                                LineBuilder().at(19, "360610002000").num(31, 3, "4").num(74, 10, "0")};
  write_file(f.tmp / "d1.asc", d);
  read_district_files({f.tmp / "d1.asc", f.tmp / "d2.asc", f.tmp / "d3.asc"}, 1, 0, f.zones, f.cap.sink());
  setup_summary_classes(1, 1, 0, f.zones, f.classes);
  f.read();
  EXPECT_FLOAT_EQ(f.cell(1, 1, 2, 4), 10.0f);
  EXPECT_TRUE(f.survey.BADSURVEYTAZ.empty());
  EXPECT_TRUE(f.survey.STATNOTFOUNDSTAT.empty());
}
