/*
 * Checks how control file lines become the settings in run.c, and which lines stop the run. Single
 * lines go straight to apply_control_line, while whole files are written to a project folder and
 * read by read_control_file through PARMFILENAME. Refused input arrives as a Fatal, whose text,
 * and second for the field status file, are compared word for word. Settings build up in the
 * GrowthRun from line to line, so a check that needs the starting values takes a new one.
 */
#include "growth/control_file.h"

#include <gtest/gtest.h>

#include "fixture.h"

using growth::Fatal;
using growth::GrowthRun;

namespace {
// Applies the lines in order to one run, so a later line can replace what an earlier one set.
void with_lines(GrowthRun& run, const std::vector<std::string>& lines) {
  for (const auto& l : lines) growth::apply_control_line(run, l);
}
}  // namespace

TEST(ControlFile, KeysAreNormalisedAndSwitchesOnlyTurnOn) {
  GrowthRun run;
  with_lines(run, {"Factor Level=district", "FactorLevel=Zone", "Balance= both ", "SPECIALMKTSONLY=true",
                              "GeographyType=ac", "AutoDelayBusAdjFrac=0.5", "NSpecialIterations=0",
                              "! Balance=Productions", "*Balance=Productions", "   !Balance=Productions",
                              "=Productions", "Balance Productions", "  *x=1", "SpecialSESmooth=skip"});
  EXPECT_EQ(run.c.FACTORLEVEL, 2);
  // Set by "Balance= both ", blanks and all. The commented-out Balance lines and the one without
  // an equals sign come later, so obeying one of them would show here as another value.
  EXPECT_EQ(run.c.BALANCE, 3);
  EXPECT_TRUE(run.c.SPECIALMKTSONLY);
  EXPECT_EQ(run.c.BaseYearLabel, "Y2000");
  EXPECT_FLOAT_EQ(run.c.AUTODELAYBUSADJFRAC, 0.5f);
  EXPECT_EQ(run.c.NSPECIALITERATIONS, 0);
  // The value skip turns this switch on too.
  EXPECT_TRUE(run.c.SPECIALSESMOOTH);

  // A new run is needed: SPECIALMKTSONLY is already on in the first one, and a line that fails to
  // turn it on could not be seen there.
  GrowthRun other;
  with_lines(other, {"SPECIALMKTSONLY= TRUE", "GeographyType=A2", "AutoDelayBusAdjFrac=",
                                "SpecialMktsOutFilename=  /tmp/x/SpecOPEN", "SpecialMktsOutFilename="});
  // "= TRUE", with a blank and in capitals, leaves the switch off, where "=true" turned it on
  // above.
  EXPECT_FALSE(other.c.SPECIALMKTSONLY);
  EXPECT_EQ(other.c.BaseYearLabel, "Y2015");
  // An empty value is read as 0 here, not refused.
  EXPECT_FLOAT_EQ(other.c.AUTODELAYBUSADJFRAC, 0.0f);
  EXPECT_TRUE(other.c.DOSPECIALMKTS);  // never cleared once set
  EXPECT_EQ(other.c.SPECIALMKTSOUTFILENAME, "");
}

TEST(ControlFile, RunYearIsClampedAndBadValuesAreFatal) {
  growth_test::Project p;
  struct Case {
    std::string value;
    int expected;
  };
  // Years outside 1 to 4 move to the nearer end: 0 and -2 become 1, and 9 becomes 4. The blank
  // before 3 does no harm.
  for (const Case& c : {Case{"0", 1}, Case{"-2", 1}, Case{"9", 4}, Case{" 3", 3}}) {
    std::string ctl = p.path("c.ctl");
    std::FILE* f = std::fopen(ctl.c_str(), "wb");
    std::fprintf(f, "OutputZone2ZoneFilename=grown.asc\r\nRunYearOption=%s\r\n", c.value.c_str());
    std::fclose(f);
    GrowthRun run;
    run.PARMFILENAME = ctl;
    growth::read_control_file(run);
    EXPECT_EQ(run.c.RUNYEAROPTION, c.expected) << c.value;
  }
  struct Bad {
    std::string line, message;
  };
  // 2.0 is refused although its value is whole, and 40000 is refused in the same words. In the
  // last message the value is set right in 70 characters: 66 blanks and the 4 of "half".
  for (const Bad& b : {Bad{"RunYearOption=2.0", " Input conversion error: RUNYEAROPTION value is not an integer: 2.0"},
                       Bad{"NIterations=40000", " Input conversion error: NITERATIONS value is not an integer: 40000"},
                       Bad{"Balance=prod", "Balance control must equal Productions, Attractions, or Both"},
                       Bad{"AutoDelayBusAdjFrac=half",
                           " AutoDelayBusAdjFrac not coded as a real number: " + std::string(66, ' ') + "half"}}) {
    GrowthRun run;
    try {
      growth::apply_control_line(run, b.line);
      // Reached when the line was accepted; without it a missing Fatal would pass unnoticed.
      ADD_FAILURE() << b.line;
    } catch (const Fatal& f) {
      EXPECT_EQ(f.text, b.message);
    }
  }
  GrowthRun missing;
  missing.PARMFILENAME = p.path("none.ctl");
  EXPECT_THROW(growth::read_control_file(missing), Fatal);
}

// A last line without its line end, as editors leave it, is read like any
// other; one whose value the cut took is refused naming the file and line.
TEST(ControlFile, LastLineWithoutItsEnd) {
  growth_test::Project p;
  struct Case {
    std::string last;
    std::string fault;  // "" when read
  };
  // A comment needs no equals sign, so it may end the file. "RunYearOpt" stands for a cut inside
  // the key, and "RunYearOption= " for one before the value, as a lone blank counts as none.
  for (const Case& c : {Case{"RunYearOption=3", ""}, Case{"! a closing note", ""}, Case{"RunYearOpt", "no \"=\" after its key"},
                        Case{"RunYearOption= ", "no value after its \"=\""}}) {
    const std::string ctl = p.path("c.ctl");
    std::FILE* f = std::fopen(ctl.c_str(), "wb");
    std::fprintf(f, "OutputZone2ZoneFilename=grown.asc\r\n%s", c.last.c_str());
    std::fclose(f);
    GrowthRun run;
    run.PARMFILENAME = ctl;
    try {
      growth::read_control_file(run);
      // Both ways out are checked: a faulty line that is read fails here, and a good line that is
      // refused fails on the text below.
      EXPECT_EQ(c.fault, "") << c.last;
      if (c.last == "RunYearOption=3") {
        EXPECT_EQ(run.c.RUNYEAROPTION, 3);
      }
    } catch (const Fatal& e) {
      EXPECT_EQ(e.text, " File " + ctl + " line 2: the last line has no line end and " + c.fault +
                            ": the file is cut short")
          << c.last;
    }
  }
}

TEST(ControlFile, FieldStatusNeedsSeventyTwoLines) {
  growth_test::Project p;
  std::array<int, 72> status{};
  status[13] = 2;
  p.write_special({}, status);
  GrowthRun run;
  // The value is a stem, trimmed of its blanks: ".bin" is added for the table and
  // "fieldstatus.txt" for the status file.
  growth::apply_control_line(run, "SpecialMktsInFilename= " + p.path("spec4") + " ");
  EXPECT_EQ(run.c.SPECIALMKTSINFILENAME, p.path("spec4") + ".bin");
  EXPECT_EQ(run.c.FIELDSTATUS[13], 2);

  // Cut the file to 71 lines: the premature-end box, then the re-run box.
  auto lines = growth_test::read_lines(p.path("spec4fieldstatus.txt"));
  std::FILE* f = std::fopen(p.path("spec4fieldstatus.txt").c_str(), "wb");
  for (int i = 0; i < 71; ++i) std::fprintf(f, "%s\r\n", lines[static_cast<std::size_t>(i)].c_str());
  std::fclose(f);
  try {
    growth::apply_control_line(run, "SpecialMktsInFilename=" + p.path("spec4"));
    ADD_FAILURE();
  } catch (const Fatal& e) {
    EXPECT_EQ(e.text, " Premature end of field status file: " + p.path("spec4") + "fieldstatus.txt");
    EXPECT_EQ(e.second, " Re-run Cenflow and Losmerge and try again");
  }

  // A 72nd line cut inside its status would read the status as 0; whole, it
  // is read without its line end.
  for (const std::size_t keep : {4u, 5u}) {
    // The first 71 lines are cut to 5 characters and keep their line ends. The last gets 4 or 5
    // characters and no line end, so its length alone decides the result.
    f = std::fopen(p.path("spec4fieldstatus.txt").c_str(), "wb");
    for (int i = 0; i < 72; ++i)
      std::fprintf(f, i < 71 ? "%s\r\n" : "%s", lines[static_cast<std::size_t>(i)].substr(0, i < 71 ? 5 : keep).c_str());
    std::fclose(f);
    try {
      growth::apply_control_line(run, "SpecialMktsInFilename=" + p.path("spec4"));
      // Reading must succeed for 5 characters and fail for 4; the matching check in the handler
      // catches the opposite mix-up.
      EXPECT_EQ(keep, 5u);
    } catch (const Fatal& e) {
      EXPECT_EQ(keep, 4u);
      EXPECT_EQ(e.text, " File " + p.path("spec4") + "fieldstatus.txt line 72: line cut short: 4 characters where its "
                        "fields need 5");
      EXPECT_EQ(e.second, " Re-run Cenflow and Losmerge and try again");
    }
  }
}
