// The control file: key matching, value forms, derived defaults, switches,
// scenario blocks, the override lines appended at the end and the checks
// that follow the two passes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "frame_fixture.h"
#include "model/control/control_file.h"
#include "model/market/census_flows.h"

namespace {

using namespace tarvo::model;
using frame_test::FrameRun;

const std::string kHead = "City1=Y2020 EXISTING\n";

// Writes the text as the control file and reads it; returns the run's
// closing message ("" when the file was read).
std::string read(FrameRun& r, const std::string& text, const std::string& name = "TARVOCtl.ctl") {
  // The file is written under the same name the run is then pointed at, so a test about a file
  // that cannot be opened, or one named differently, has to do these steps itself.
  tarvo_test::write_file(r.dir / name, text);
  r.mc.PARMFILENAME = r.dir / name;
  // Only a ProgramEnd is turned into a message by ended_with; another exception passes through and
  // fails the test.
  return r.ended_with([&] { read_control_file(r.mc); });
}

// The three marked lines all come after the good one and carry other values, so if "!", "*" or a
// leading "=" did not disable a line, the last-line rule would give -0.5, -0.6 or -0.7 instead of
// -0.03.
TEST(ControlFile, KeysMatchByNameWithBlanksAndCaseIgnoredAndTheLastLineWins) {
  FrameRun r;
  ASSERT_EQ(read(r, kHead +
                        "ivtt coefficient = -0.03\n"
                        "! IVTTCoefficient=-0.5\n"
                        "* IVTTCoefficient=-0.6\n"
                        "=IVTTCoefficient=-0.7\n"
                        "AutoTimeFactor=1.5\n"
                        "AutoTimeFactorX=1.25\n"          // prefix: also sets AUTOTIMEFACTOR
                        "NestCoefficient-Transit=0.9\r\n"
                        "NestCoefficient-Transit=0.8\n"),  // later line wins
            "");
  const ControlSettings& c = r.mc.control;
  EXPECT_DOUBLE_EQ(c.IVTTCOEFFICIENT, -0.03);
  // AutoTimeFactorX is matched by its beginning, so it counts as a later line of AutoTimeFactor
  // and 1.25 replaces 1.5.
  EXPECT_DOUBLE_EQ(c.AUTOTIMEFACTOR, 1.25);
  // The first of the two lines ends in CR LF and the second in LF; both are read, and 0.8 stands
  // because it comes last.
  EXPECT_DOUBLE_EQ(c.NESTCOEFFTRANSIT, 0.8);
  EXPECT_EQ(c.NCITY, 1);
  EXPECT_EQ(c.CITYNAME(Scenario::Existing), "Y2020 EXISTING");
}

TEST(ControlFile, ValueFormsAndDerivedDefaults) {
  // lines is what follows kHead in the file; check gets the settings after a successful read, with
  // defaults and derived values already filled in.
  struct Case {
    std::string lines;
    std::function<void(const ControlSettings&)> check;
  };
  // Order inside a case can matter: the two QUORIX cases hold the same lines in opposite order and
  // give 3 when the ASCII line is last, 1 when the OUTPUT line is last.
  const std::vector<Case> cases = {
      // A positive coefficient (or none) becomes -0.025.
      {"IVTTCoefficient=0.03\n", [](const ControlSettings& c) { EXPECT_DOUBLE_EQ(c.IVTTCOEFFICIENT, -0.025); }},
      {"", [](const ControlSettings& c) { EXPECT_DOUBLE_EQ(c.IVTTCOEFFICIENT, -0.025); }},
      // Only the first 10 characters of a real are read.
      {"IVTTCoefficient=-0.0300000009\n", [](const ControlSettings& c) { EXPECT_DOUBLE_EQ(c.IVTTCOEFFICIENT, -0.03); }},
      // A repeated minimum PNR adjustment adds again.
      {"KPNRADDMINADJ11=5\nKPNRADDMINADJ11=5\n",
       [](const ControlSettings& c) {
         // The built-in 100 plus 5 plus 5. The case below gives the key once and gets 105, which
         // shows that this key adds to its value where others overwrite it.
         EXPECT_DOUBLE_EQ(c.KPNRMIN(1, 1), 110.0);
         // The other entry keeps its built-in 70, so the adjustment reaches only the index pair
         // named by the digits 11.
         EXPECT_DOUBLE_EQ(c.KPNRMIN(2, 1), 70.0);
       }},
      // The mode constants of a calibration run, entered by purpose and cars;
      // KPNRADDMINADJ, which begins like KPNR, keeps its own key.
      {"KKNR(1,2)=-0.35\nKPNR(3,1)=-1.2\nKAUTO(2,3)=0.4\nKWALKMODE(1,1)=0.1\nKWLK(2,2)=0.05\n"
       "KPNRADDMINADJ11=5\n",
       [](const ControlSettings& c) {
         // The first index is the purpose and the second the car class counted from 1, so (1,2) is
         // HBW with one car and (3,1) below is NHB with no car.
         EXPECT_DOUBLE_EQ(c.KKNR(Purpose::HBW, Own::One), -0.35);
         EXPECT_DOUBLE_EQ(c.KPNR(Purpose::NHB, Own::Zero), -1.2);
         EXPECT_DOUBLE_EQ(c.KAUTO(Purpose::HBO, Own::TwoPlus), 0.4);
         EXPECT_DOUBLE_EQ(c.KWALKMODE(Purpose::HBW, Own::Zero), 0.1);
         EXPECT_DOUBLE_EQ(c.KWLK(Purpose::HBO, Own::One), 0.05);
         // 100 + 5: the longer key was taken by its own rule. Had it matched as KPNR, the HBW
         // no-car constant checked next would no longer be 0.
         EXPECT_DOUBLE_EQ(c.KPNRMIN(1, 1), 105.0);
         EXPECT_DOUBLE_EQ(c.KPNR(Purpose::HBW, Own::Zero), 0.0);
         EXPECT_DOUBLE_EQ(c.KKNR(Purpose::HBW, Own::Zero), 0.0);
         // The All class stays 0 although a single class of HBW was set; constants are not summed
         // or copied into it.
         EXPECT_DOUBLE_EQ(c.KKNR(Purpose::HBW, Own::All), 0.0);
       }},
      // The factor key begins like the boundary key and must not set it.
      {"AUTOTOOVTTTIMEFACT=3\n",
       [](const ControlSettings& c) {
         EXPECT_DOUBLE_EQ(c.AUTOOVTTFACT, 3.0);
         // Still the built-in 45. A match on the shorter key AUTOTOOVTTTIME would have put 3 here.
         EXPECT_DOUBLE_EQ(c.AUTOOVTTTIME, 45.0);
       }},
      {"TRANSITTRIPFACTORPDIST(7)=1.2\nTRANSITTRIPFACTORPDIST(0)=1.7\nTRANSITTRIPFACTORPDIST(100)=1.7\n",
       [](const ControlSettings& c) {
         EXPECT_DOUBLE_EQ(c.TRANSITTRIPFACTORPDIST(District{7}), 1.2);
         // Districts 6 and 8 border the one that was set, and 1 and 99 border the refused indexes
         // 0 and 100, so a value stored one place off would show up as 1.2 or 1.7.
         for (int d : {1, 6, 8, 99}) EXPECT_DOUBLE_EQ(c.TRANSITTRIPFACTORPDIST(District(d)), 1.0);
       }},
      {"QUORIX_OUTPUT=TRUE\nQUORIX_ASCII=true\n", [](const ControlSettings& c) { EXPECT_EQ(c.QUORIXFORM, 3); }},
      {"QUORIX_ASCII=true\nQUORIX_OUTPUT=TRUE\n", [](const ControlSettings& c) { EXPECT_EQ(c.QUORIXFORM, 1); }},
      // Both bias key forms; the last index is the access mode.
      {"RawBusBias(1,2,3)=31\nRAWBUSBIAS213=41\nRawFGBBias(3,3,1)=7\n",
       [](const ControlSettings& c) {
         // (1,2,3) is purpose 1, car class 2, access 3. The form without brackets, 213 on the next
         // line, is split digit by digit in the same order: purpose 2, car class 1, access 3.
         EXPECT_DOUBLE_EQ(c.RAWBUSBIAS(Purpose::HBW, Own::One, Access::PNR), 31.0);
         EXPECT_DOUBLE_EQ(c.RAWBUSBIAS(Purpose::HBO, Own::Zero, Access::PNR), 41.0);
         // Entries not named keep their built-in values. Those of RAWFGBBIAS below differ by car
         // class and by access mode (0, 7.5 and 15), so swapped indexes would be noticed.
         EXPECT_DOUBLE_EQ(c.RAWBUSBIAS(Purpose::HBW, Own::Zero, Access::Walk), 20.0);
         EXPECT_DOUBLE_EQ(c.RAWFGBBIAS(Purpose::NHB, Own::TwoPlus, Access::Walk), 7.0);
         EXPECT_DOUBLE_EQ(c.RAWFGBBIAS(Purpose::HBW, Own::Zero, Access::Walk), 0.0);
         EXPECT_DOUBLE_EQ(c.RAWFGBBIAS(Purpose::HBW, Own::One, Access::Walk), 7.5);
         EXPECT_DOUBLE_EQ(c.RAWFGBBIAS(Purpose::HBW, Own::Zero, Access::KNR), 15.0);
       }},
      // Circuity marks become their defaults.
      {"", [](const ControlSettings& c) {
         EXPECT_DOUBLE_EQ(c.PNRCIRCPNRTIMEFACTOR, 1.0);
         EXPECT_DOUBLE_EQ(c.PNRCIRCPNRTIMECONSTANT, 0.0);
         EXPECT_DOUBLE_EQ(c.PNRCIRCTRANTIMEFACTOR, 0.9);
         EXPECT_DOUBLE_EQ(c.CIRCUITYTHRESHOLD, 0.0);
         EXPECT_DOUBLE_EQ(c.CIRCUITYMINIMUM, 0.1);
         // Built-in values of open settings come from the one table.
         EXPECT_DOUBLE_EQ(c.PURPOSERATIOA(Purpose::NHB), 1.0);
         EXPECT_DOUBLE_EQ(c.PURPOSERATIOMAX(Purpose::NHB), 1.0);
         EXPECT_DOUBLE_EQ(c.PURPOSERATIOA(Purpose::HBO), 12.0);
         EXPECT_DOUBLE_EQ(c.NESTCOEFFWALKTRANSIT, 1.0);
         EXPECT_DOUBLE_EQ(c.WALKPEFPERCEIVEDFACTOR(2, 1), 120.0);
         EXPECT_DOUBLE_EQ(c.PNRKADJ(District{5}, District{9}), 0.0);
         // The built-in value depends on the first index: row 3 holds the not-given mark while row
         // 99 holds a real figure, so code reading this setting has to test for kNotGiven.
         EXPECT_DOUBLE_EQ(c.DENSITYCONSTANTKNRACC(3, 1), kNotGiven);
         EXPECT_DOUBLE_EQ(c.DENSITYCONSTANTKNRACC(99, 1), 250000.0);
       }},
      {"VOT=15\n", [](const ControlSettings& c) { EXPECT_DOUBLE_EQ(c.COSTFACTOR, 4.0); }},
      {"VOT=-1\n", [](const ControlSettings& c) { EXPECT_DOUBLE_EQ(c.COSTFACTOR, 0.0); }},
      {"VOT=0\n", [](const ControlSettings& c) { EXPECT_DOUBLE_EQ(c.COSTFACTOR, 5.0); }},
      {"PNRFACT=7\n", [](const ControlSettings& c) { EXPECT_DOUBLE_EQ(c.PNRFACT, 3.0); }},
      {"PCTdensityconstantpnracc(99,1)=-99.99\nPNRTransitShortIVTT(99,1)=12\nPNRKADJ=3,4,0.5\n",
       [](const ControlSettings& c) {
         // A -99.99 in the file is the same as giving no value, and it replaces whatever the entry
         // held before.
         EXPECT_DOUBLE_EQ(c.PCTDENSITYCONSTANTPNRACC(99, 1), kNotGiven);
         EXPECT_DOUBLE_EQ(c.PNRTRANSITSHORTIVTT(99, 1), 12.0);
         // This key carries its two districts in the value, not in brackets: 3,4,0.5 is district
         // 3, district 4 and the adjustment.
         EXPECT_DOUBLE_EQ(c.PNRKADJ(District{3}, District{4}), 0.5);
       }},
      {"GroupCalibrationType= 7\n",
       [](const ControlSettings& c) {
         // The blank after the equals sign does not spoil the number.
         EXPECT_EQ(c.G4GTYPE, 7);
         EXPECT_DOUBLE_EQ(c.G4GPARAM(1), 1.4);
       }},
      {"GroupCalibrationType=12\n", [](const ControlSettings& c) { EXPECT_EQ(c.G4GFLAG, 1); }},
      {"GroupCalibrationType=xx\n", [](const ControlSettings& c) { EXPECT_EQ(c.G4GTYPE, 1); }},
      {"NoDistAdjust=TRUE\n", [](const ControlSettings& c) { EXPECT_DOUBLE_EQ(c.AUTOOVTTFACT, 1.0); }},
      {"SpecialMktsFilename1=  stem/Imported2020  \nSpecialMktsFilename2=\n",
       [](const ControlSettings& c) {
         EXPECT_EQ(c.DOSPECIALMKTS, 1);
         // Blanks around the name are trimmed first and .bin is added afterwards; the other way
         // round, the extension would be parted from the name by the two trailing blanks.
         EXPECT_EQ(c.SPECIALMKTSFILENAME(Scenario::Existing), "stem/Imported2020.bin");
         EXPECT_EQ(c.SPECIALMKTSFILENAME(Scenario::NoBuild), "");
       }},
  };
  // A new FrameRun for each case keeps one case's settings from standing in for another's
  // defaults.
  for (const Case& k : cases) {
    FrameRun r;
    ASSERT_EQ(read(r, kHead + k.lines), "") << k.lines;
    // The checks are lambdas, so a failure in one reports only the line inside the lambda; the
    // trace adds the control lines of the case. It follows the read because that assertion already
    // prints them.
    SCOPED_TRACE(k.lines);
    k.check(r.mc.control);
  }
}

// A City line opens a block, and the scenario keys after it belong to that scenario until the next
// City line. The blocks stand in the order 1, 3, 2 to show that the number decides the scenario,
// not the position.
TEST(ControlFile, ScenarioBlocksStoreIntoTheirScenario) {
  FrameRun r;
  ASSERT_EQ(read(r, "City1=Y2020 EXISTING\nInputZoneFile=z1.asc\nInputStationFile=s1.asc\nTargetRidership=5000\n"
                    "City3=Y2040 BUILD\nInputZoneFile=z3.asc\nCalibrationCity=False\nFGType0Discount=0.25\n"
                    "City2=Y2040 NO-BUILD\nInputZoneFile=z2.asc\nCalibrationCity=true\n"),
            "");
  const ControlSettings& c = r.mc.control;
  EXPECT_EQ(c.NCITY, 3);
  EXPECT_EQ(c.INPUTZONEFILENAME(Scenario::Existing), "z1.asc");
  // z2.asc comes from the last block in the file. Storing blocks in the order read would have put
  // z3.asc here.
  EXPECT_EQ(c.INPUTZONEFILENAME(Scenario::NoBuild), "z2.asc");
  EXPECT_EQ(c.INPUTZONEFILENAME(Scenario::Build), "z3.asc");
  EXPECT_EQ(c.STATIONFILEFLAG(Scenario::Existing), 1);
  // The flag follows the presence of an InputStationFile line in the scenario's own block, and the
  // first block's line does not carry over.
  EXPECT_EQ(c.STATIONFILEFLAG(Scenario::NoBuild), 0);
  EXPECT_EQ(c.TARGETRIDERSHIP(Scenario::Existing), 5000);
  EXPECT_EQ(c.CALIBRATIONCITYFLAG(Scenario::Existing), 1);  // no line: takes part, as the menu's file has it
  EXPECT_EQ(c.CALIBRATIONCITYFLAG(Scenario::NoBuild), 1);
  EXPECT_EQ(c.CALIBRATIONCITYFLAG(Scenario::Build), 0);
  EXPECT_DOUBLE_EQ(c.KFGDISCOUNTTYPE0(Scenario::Build), 0.25);
}

TEST(ControlFile, BadInputEndsTheRunWithItsMessage) {
  // text is the whole file here, without kHead put in front, because several cases are about the
  // City lines themselves.
  struct Case {
    std::string text;
    std::string message;
    bool boxed;
  };
  // The expected texts show how values are reported: keys in upper case, reals with four decimals,
  // whole numbers plain. A scenario key before the first City line gets the out-of-range city
  // message, as no scenario is open yet. Equal circuity values are refused too, so the minimum
  // must be strictly above the threshold. The NUL case passes its length, 7, to std::string;
  // without it the text would stop at the NUL and become the cut-short case above it.
  const std::vector<Case> cases = {
      {"City4=Other\n", "Out-of-range city code on input control record", true},
      {"City0=Other\n", "Out-of-range city code on input control record", true},
      {"CityX=Other\n", "Non-numeric city code on input control record (beginning in column 5)", true},
      {"InputZoneFile=z.asc\nCity1=Y\n", "Out-of-range city code on input control record", true},
      {kHead + "VOT=abc\n", "Error reading control file record VOT=abc", true},
      {kHead + "RunYearOption=2.5\n", "Error reading control file record RUNYEAROPTION=2.5", true},
      {kHead + "StationCalibration=yes\n",
       "***Error: StationCalibration control must equal true or false instead of yes", false},
      {kHead + "NoNHBAdjust=1\n", "***Error: NoNHBAdjust control must equal true or false instead of 1", false},
      {kHead + "NoDistAdjust=0\n", "***Error: NoDISTAdjust control must equal true or false instead of 0", false},
      {kHead + "CalibrationCity=maybe\n",
       "***Error: CalibrationCity control must equal true or false instead of maybe", false},
      {kHead + "NOFULLFG_IF_RT0=sometimes\n",
       "***Error: NOFULLFG_IF_RT0 control must equal true, FGO_Only or false instead of sometimes", false},
      // Coefficients that later divide or take logarithms.
      {kHead + "IVTTCoefficient=0\n", "Control file key IVTTCOEFFICIENT must be negative, not 0.0000", true},
      {kHead + "NestCoefficient-Transit=0\n",
       "Control file key NESTCOEFFICIENT-TRANSIT must be above 0 and at most 1, not 0.0000", true},
      {kHead + "NestCoefficient-PNR-Transit=1.5\n",
       "Control file key NESTCOEFFICIENT-PNR-TRANSIT must be above 0 and at most 1, not 1.5000", true},
      {kHead + "CircuityMinimum=0.05\nCircuityThreshold=0.05\n",
       "Control file key CIRCUITYMINIMUM (0.0500) must be above CIRCUITYTHRESHOLD (0.0500)", true},
      {"City1=A\nCity2=B\nCity3=C\nApplicationType=3\n",
       "A calibration set-up (ApplicationType 1 to 4) takes at most two scenarios; the control file has 3", true},
      {"IVTTCoefficient=-0.03\n", "The control file names no scenario (no CITY1 line)", true},
      {kHead + "SummaryType=99\n", "Control file key SUMMARYTYPE must be 1 to 5, not 99", true},
      // A type of no set-up, and counts and ratios that cannot be 0 or less.
      {kHead + "ApplicationType=7\n", "Control file key APPLICATIONTYPE must be 0 to 4, not 7", true},
      {kHead + "ApplicationType=-1\n", "Control file key APPLICATIONTYPE must be 0 to 4, not -1", true},
      {kHead + "NCALDISTCONST=0\n", "Control file key NCALDISTCONST must be 1 or more, not 0", true},
      {kHead + "UNL-to-LNKRatio=0\n", "Control file key UNL-TO-LNKRATIO must be above 0, not 0.0000", true},
      // A mode constant of a purpose or car class the model lacks (the
      // override file's lines are appended after the menu's).
      {kHead + "VOT=1\nKAUTO(4,1)=-1\n",
       "Control file line 3: KAUTO(4,1) has an index outside 1 to 3 (purpose, car class)", true},
      {kHead + "KKNR(1,0)=9\n", "Control file line 2: KKNR(1,0) has an index outside 1 to 3 (purpose, car class)",
       true},
      // A file cut short in its last line, or holding a NUL byte.
      {kHead + "VOT=1", "Control file: Input file cut short (line 2 has no line end): ", true},
      {kHead + std::string("VOT=1\0\n", 7), "Control file: Input file holds a NUL byte in line 2: ", true},
  };
  for (const Case& k : cases) {
    FrameRun r;
    // Messages about the file itself end with its path, which is known only once this case's
    // temporary folder exists, so it is added here. The 14 characters compared include the colon
    // and the blank, which keeps "Control file key" and "Control file line" messages as they are.
    const std::string named = k.message.substr(0, 14) == "Control file: " ? k.message + (r.dir / "TARVOCtl.ctl")
                                                                               : k.message;
    EXPECT_EQ(read(r, k.text), named) << k.text;
    // The message alone would not prove how the run ended; the shell must also have been given
    // status 9.
    EXPECT_EQ(r.g.RUNSTATUS, 9) << k.text;
  }
  // Done outside the table because read() would create the file first.
  FrameRun r;
  r.mc.PARMFILENAME = r.dir / "missing.ctl";
  EXPECT_EQ(r.ended_with([&] { read_control_file(r.mc); }), "Error Opening Control File: " + (r.dir / "missing.ctl"));
}

// Values the run replaces by its own rule go on, each named for the log and
// the report's head; a BOM and CR CR LF line ends read as the clean file.
TEST(ControlFile, ReplacedValuesAreNamedAndHarmlessBytesIgnored) {
  // One file carries both kinds of stray bytes and two values to be replaced, so cleaning the
  // bytes and naming the values are tested together.
  FrameRun r;
  // The BOM is a literal of its own because a hex escape takes in as many hex digits as follow it,
  // and the C of City1 is one.
  ASSERT_EQ(read(r, "\xEF\xBB\xBF" "City1=Y2020 EXISTING\r\r\nVOT=-5\r\r\nGroupCalibrationType=ZZ\r\r\n"), "");
  EXPECT_EQ(r.mc.control.CITYNAME(Scenario::Existing), "Y2020 EXISTING");
  // A negative VOT yields a cost factor of 0, so cost drops out where the factor is applied; that
  // is why the replacement gets a note.
  EXPECT_EQ(r.mc.control.COSTFACTOR, 0.0);
  EXPECT_EQ(r.mc.control.G4GTYPE, 1);
  ASSERT_EQ(r.mc.drops.control_replaced.size(), 2u);
  // GroupCalibrationType is listed first although VOT stands first in the file: the notes do not
  // follow the order of the lines.
  EXPECT_EQ(r.mc.drops.control_replaced[0], "GroupCalibrationType=ZZ is no calibration type: type 1 is used");
  // Only the first 10 characters are compared, which cover the key and the value with two
  // decimals; the wording after the colon is left free.
  EXPECT_EQ(r.mc.drops.control_replaced[1].substr(0, 10), "VOT=-5.00:");
  FrameRun ok;
  // 07 counts as type 7, so a leading zero draws no note.
  ASSERT_EQ(read(ok, kHead + "VOT=15\nGroupCalibrationType=07\n"), "");
  EXPECT_TRUE(ok.mc.drops.control_replaced.empty());
}

// Every value the run does not use as given is named, once per key: the
// line read last of a key decides.
TEST(ControlFile, EachValueTheRunReplacesIsCounted) {
  // notes is the full list expected, in the order the run gives it; an empty list means that the
  // values were used as they stand.
  struct Case {
    std::string lines;
    std::vector<std::string> notes;
  };
  // The last case sits on the limits: PNRFact=3 and 0.5 and RunYearOption=4 are still in range.
  // Its PNRFact=0.1 would be replaced by itself, but the 0.5 after it decides and no note remains.
  // These are numbers that can be read but lie out of range; RunYearOption=2.5, which is no whole
  // number, ends the run instead.
  const std::vector<Case> cases = {
      {"IVTTCoefficient=0.03\n", {"IVTTCOEFFICIENT=0.0300 is out of its range: -0.0250 is used"}},
      {"CircuityThreshold=-1\nPNRCircPNRTimeConstant=-20\n",
       {"PNRCIRCPNRTIMECONSTANT=-20.0000 is out of its range: 0.0000 is used",
        "CIRCUITYTHRESHOLD=-1.0000 is out of its range: 0.0000 is used"}},
      {"PNRFact=9\n", {"PNRFACT=9.0000 is outside 0.5 to 3.0: 3.0000 is used"}},
      {"RunYearOption=9\n", {"RUNYEAROPTION=9 is outside 0 to 4: year option 4 is used"}},
      {"Quorix_Output=yes\n", {"QUORIX_OUTPUT=yes is neither TRUE nor FALSE: the setting is left as it was"}},
      {"CTPPCalibrationType=07\n",
       {"CTPPCalibrationType=07 is no census calibration type: attraction districts only are calibrated (01)"}},
      {"ALTKNRFLAG=3\n", {"ALTKNRFLAG=3 is neither 0 nor 1: 0 (off) is used"}},
      {"SpecialMktsType=Specail\nSpecialMktsFilename1=sm\n",
       {"SpecialMktsType=SPECAIL is no special-market type: no pair is taken as a special market"}},
      // Values in range, and a later line that takes an earlier one back.
      {"IVTTCoefficient=-0.03\nPNRFact=3\nRunYearOption=4\nQuorix_Output=false\nCTPPCalibrationType=02\n"
       "ALTKNRFLAG=0\nSpecialMktsType=None\nSpecialMktsFilename1=sm\nPNRFact=0.1\nPNRFact=0.5\n"
       "TARVOProjectNoThru=y\nTARVOProjectNoThru=TRUE\n",
       {}},
  };
  for (const Case& k : cases) {
    FrameRun r;
    ASSERT_EQ(read(r, kHead + k.lines), "") << k.lines;
    // The whole list is compared, so an extra note fails the case as surely as a lost one.
    EXPECT_EQ(r.mc.drops.control_replaced, k.notes) << k.lines;
  }
}

// A constant beyond what a calibration gives is taken but told, with its
// line; a later line of the key within the bound takes the note back.
TEST(ControlFile, ModeConstantsBeyondACalibrationsAreNamed) {
  // The values lie around the bound of 10: 10.5 is named, -10 is not because the bound itself is
  // allowed, and the 40 is forgotten once 0.5 is read for the same key.
  FrameRun r;
  ASSERT_EQ(read(r, kHead + "KAUTO(1,1)=-9999\nKPNR(2,3)=10.5\nKKNR(1,2)=-10\nKWLK(3,3)=40\nKWLK(3,3)=0.5\n"), "");
  // The note changes nothing in the calculation; the constant goes in as -9999.
  EXPECT_DOUBLE_EQ(r.mc.control.KAUTO(Purpose::HBW, Own::Zero), -9999.0);
  EXPECT_EQ(r.mc.drops.far_constants,
            (std::vector<std::string>{
                "KAUTO(1,1)=-9999.0000 (line 2): beyond 10 in size, more than a calibration gives; taken as given",
                "KPNR(2,3)=10.5000 (line 3): beyond 10 in size, more than a calibration gives; taken as given"}));
  // Far constants have a list of their own, since control_replaced is for values the run did not
  // use as given.
  EXPECT_TRUE(r.mc.drops.control_replaced.empty());
}

// Tests both sides of the limit: exactly kMaxExcludedZones records are read, and one more ends the
// run.
TEST(ControlFile, TooManyExclusionsEndTheRun) {
  std::string text = kHead;
  // Starting at 100000 keeps the zone codes different and equally long, 17031 plus six digits, for
  // limits up to 900000.
  for (int i = 0; i < kMaxExcludedZones; ++i) text += "Exclude=17031" + std::to_string(100000 + i) + "\n";
  FrameRun ok;
  EXPECT_EQ(read(ok, text), "");
  EXPECT_EQ(ok.mc.control.EXCLUDEZONE.size(), static_cast<std::size_t>(kMaxExcludedZones));
  // The first record is still in front, so the list keeps the order of the file and codes are
  // stored as text.
  EXPECT_EQ(ok.mc.control.EXCLUDEZONE.front(), "17031100000");
  FrameRun over;
  EXPECT_EQ(read(over, text + "Exclude=17031999999\n"), "Too many TAZ exclusion records in control file");
}

// The override relies on nothing but the last-line rule: its lines are simply put after the
// menu's, so they must remain at the end of the file.
TEST(ControlFile, TheOverrideAppendedAtTheEndWins) {
  FrameRun r;
  const std::string menu = kHead + "IVTTCoefficient=-0.030\nAutoOVTTFact=1.0000\nStationCalibration=true\n";
  const std::string override_lines = "IVTTCoefficient=-0.045\nStationCalibration=false\nAUTOTOOVTTTIMEFACT=2.5\n";
  ASSERT_EQ(read(r, menu + override_lines), "");
  EXPECT_DOUBLE_EQ(r.mc.control.IVTTCOEFFICIENT, -0.045);
  EXPECT_FALSE(r.mc.control.STATIONCALIBRATION);
  // The appended name of the factor wins over the menu's AutoOVTTFact,
  // whichever name the setting has.
  EXPECT_DOUBLE_EQ(r.mc.control.AUTOOVTTFACT, 2.5);
  // The reverse of the check above: AUTOTOOVTTTIME is the beginning of AUTOTOOVTTTIMEFACT, and
  // setting the time to 30 must leave the factor at 1.
  FrameRun t;
  ASSERT_EQ(read(t, kHead + "AutoOVTTTime=45.000\nAutoOVTTFact=1.0000\nAUTOTOOVTTTIME=30\n"), "");
  EXPECT_DOUBLE_EQ(t.mc.control.AUTOOVTTTIME, 30.0);
  EXPECT_DOUBLE_EQ(t.mc.control.AUTOOVTTFACT, 1.0);
}

// The last block of this layout is the build scenario's, so storing an appended target in
// whichever block was opened last would give it to the wrong scenario.
TEST(ControlFile, AnAppendedTargetReachesTheExistingScenarioAsInsideItsBlock) {
  // The menu's layout: targets in the existing scenario's block, the two
  // other blocks, then the tail; the planner's lines come last.
  const auto control = [](const std::string& in_block1, const std::string& in_block3, const std::string& appended) {
    // Builds the menu's file with three places for extra lines: inside the first block, inside the
    // third, and after the tail. The blank TargetHBW1LinkedTrips line is part of the layout and
    // must read without ending the run; a filled line later in the file replaces it.
    return "City1=Y2020 EXISTING\nInputZoneFile=z1.asc\nTargetRidership=96000\nTargetHBW1LinkedTrips=\n"
           "TargetHBWLinkedTrips=36000.0000\n" + in_block1 +
           "HBO:HBW-0Car=1.0980\nFGType0Discount=0.0000\nCalibrationCity=True\n"
           "City2=Y2040 NO-BUILD\nInputZoneFile=z2.asc\nHBWGen-0Car=1.6400\nCalibrationCity=False\n"
           "City3=Y2040 BUILD\nInputZoneFile=z3.asc\n" + in_block3 + "CalibrationCity=False\n"
           "StationCalibration=true\nCTPPCalibrationType=01\n" + appended;
  };
  FrameRun inside, appended;
  ASSERT_EQ(read(inside, control("TargetHBW1LinkedTrips=10000\n", "", "")), "");
  ASSERT_EQ(read(appended, control("", "", "TargetHBW1LinkedTrips=10000\nTargetRidership=50000\n")), "");
  // Goes one step beyond the stored setting: both runs' targets are applied to the same made-up
  // totals, so the two files are compared by their effect on the trip factors.
  const auto adjusted = [](FrameRun& r) {
    MarketTotals t;
    for (int o = 1; o <= 3; ++o) {
      // Flows of 1000, 2000 and 3000 for the three car classes make a mix-up visible: the 10000
      // target gives a factor of 5 on the one-car flow but 10 on the no-car flow.
      t.JTWTOTSPECTRN(static_cast<Own>(o)) = 1000.0f * static_cast<float>(o);
      // Starts at 1.5 so that a factor left alone cannot pass for the expected 5.
      t.PERSONTRIPFACTOR(Purpose::HBW, static_cast<Own>(o)) = 1.5f;
      t.TRANSITTRIPFACTOR(Purpose::HBW, static_cast<Own>(o)) = 1.0f;
    }
    const auto lines = adjust_person_trip_factors(t, 1, r.mc.control.TARGETLINKEDTRIPS);
    // The factor is read after the call because the adjustment changes t in place.
    return std::pair{lines, t.PERSONTRIPFACTOR(Purpose::HBW, Own::One)};
  };
  const auto want = adjusted(inside), got = adjusted(appended);
  EXPECT_FLOAT_EQ(want.second, 5.0f);  // 10000 / (2000 x 1), the 1-car flows
  // The lines returned by the adjustment must agree as well, which catches a difference in a car
  // class whose factor is not compared.
  EXPECT_EQ(got.first, want.first);
  EXPECT_EQ(got.second, want.second);
  // In both layouts the build scenario must be left without a target, or an appended line would
  // have been stored twice.
  for (FrameRun* r : {&inside, &appended}) {
    const ControlSettings& c = r->mc.control;
    EXPECT_DOUBLE_EQ(c.TARGETLINKEDTRIPS(Scenario::Build, Purpose::HBW, Own::One), 0.0);
    EXPECT_EQ(c.TARGETRIDERSHIP(Scenario::Build), 0);
  }
  // The appended 50000 replaces the 96000 given inside the first block.
  EXPECT_EQ(appended.mc.control.TARGETRIDERSHIP(Scenario::Existing), 50000);
  // A target inside a later block stays that scenario's.
  FrameRun block3;
  ASSERT_EQ(read(block3, control("", "TargetRidership=70000\n", "")), "");
  EXPECT_EQ(block3.mc.control.TARGETRIDERSHIP(Scenario::Build), 70000);
  // The first block's own target must survive the one in the third.
  EXPECT_EQ(block3.mc.control.TARGETRIDERSHIP(Scenario::Existing), 96000);
}

TEST(ControlFile, UnknownKeysAreListedOnceAndTheMenusOwnExtrasAreQuiet) {
  // Mixes keys the model reads, extras that the menu writes, comment lines with and without
  // indent, and two truly unknown keys, one of them given twice with different values.
  const std::vector<std::string> lines = {
      "City1=Y2020 EXISTING", "IVTTCoeficient=-0.03",  // mistyped
      "ApplicationMode=true", "HBO:HBW-0Car=1.098", "NHB:HB -2Car=0.234", "HBW-to-TOTRatio=0.5",
      "G4GFACTORBOUND=5", "AltKNRFGbusweight=8", "KNRUsageAdj=1.1", "!Comment=1", "  !Indented=1",
      "Frobnicate=2", "IVTTCoeficient=-0.04", "Quorix_OUTPUT=TRUE", "RAWBUSBIAS(1,1,1)=3"};
  // Unknown keys come back in upper case, in the order first met, and the repeated one appears
  // once.
  EXPECT_EQ(unknown_control_keys(lines), (std::vector<std::string>{"IVTTCOEFICIENT", "FROBNICATE"}));

  FrameRun r;
  // The same lines now go through a real file, to show that the reader fills unknown_keys with the
  // same result and that an unknown key does not end the run.
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  ASSERT_EQ(read(r, text), "");
  EXPECT_EQ(r.mc.control.unknown_keys, (std::vector<std::string>{"IVTTCOEFICIENT", "FROBNICATE"}));
  // KNRUsageAdj=1.1 is used, not just tolerated: 0.25 + 0.9 x 0.75 = 0.925.
  EXPECT_DOUBLE_EQ(r.mc.control.KNRUSAGEADJ(3), 0.25 + (2.0 - 1.1) * 0.75);
  // A setting's key with an index the setting lacks: the line is dropped,
  // and listed with them.
  FrameRun skipped;
  ASSERT_EQ(read(skipped, kHead + "TRANSITTRIPFACTORPDIST(0)=1.7\nRAWBUSBIAS(4,1,1)=3\nRAWBUSBIAS(4,1,1)=4\n"), "");
  // The repeated bias line is listed once, with its index, and ahead of the trip factor key that
  // stands before it in the file, so this list should not be read as file order.
  EXPECT_EQ(skipped.mc.control.unknown_keys,
            (std::vector<std::string>{"RAWBUSBIAS(4,1,1)", "TRANSITTRIPFACTORPDIST(0)"}));
}

// The sample project's control file, filled as the sample writes it, reads
// without an unknown key: the model and the menu's file stay in step.
TEST(ControlFile, TheSampleControlFileReadsWithoutUnknownKeys) {
  const std::string templ = tarvo_test::read_file(TARVO_SOURCE_DIR "/examples/sample/templates/TARVOCtl.ctl");
  // Stops here when the template gave no text, so the cause is not hidden behind a message about
  // scenarios.
  ASSERT_FALSE(templ.empty());
  // Each ${NAME} placeholder becomes 1, which serves as a number and as a piece of a file name. It
  // would not do for a switch such as NoNHBAdjust, which accepts only true or false and ends the
  // run on 1.
  const std::string filled = std::regex_replace(templ, std::regex(R"(\$\{[A-Za-z0-9_]+\})"), "1");
  FrameRun r;
  ASSERT_EQ(read(r, filled), "");
  // front() is evaluated only when the expectation fails, and then the list has at least one
  // entry.
  EXPECT_TRUE(r.mc.control.unknown_keys.empty()) << r.mc.control.unknown_keys.front();
  EXPECT_EQ(r.mc.control.NCITY, 3);
  EXPECT_TRUE(r.mc.control.STATIONCALIBRATION);
  EXPECT_EQ(r.mc.control.QUORIXFORM, 1);
  EXPECT_EQ(r.mc.control.ROUTECOUNTFLAG, 1);
  // Only the end of the name is looked for, because the part before it depends on what the
  // placeholders were filled with.
  EXPECT_NE(r.mc.control.INPUTPKTRIPGROUPSTOPSFILENAME(Scenario::Build).find("BLD-trip_group_stops.txt"),
            std::string::npos);
}

// Writes the file directly, since read() would use one spelling for both the file and the setting.
// The test tells something only where the file system distinguishes letter case; elsewhere the
// file opens anyway.
TEST(ControlFile, AControlFileNamedInAnotherLetterCaseIsFound) {
  FrameRun r;
  tarvo_test::write_file(r.dir / "TARVOCtl.ctl", kHead);
  r.mc.PARMFILENAME = r.dir / "tarvoctl.CTL";
  EXPECT_EQ(r.ended_with([&] { read_control_file(r.mc); }), "");
  EXPECT_EQ(r.mc.control.NCITY, 1);
}

}  // namespace
