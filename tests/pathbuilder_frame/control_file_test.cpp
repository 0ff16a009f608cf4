/*
 * Checks how the lines of a control file become run settings, from single keys up to a complete
 * menu-written file. Lines go one at a time through apply_control_line into one RUNSETTINGS, and
 * finish_control_file then resolves the roots against the control file's folder. Line order
 * counts: a later value replaces an earlier one, and a GTFRoot line decides which feed the
 * per-feed keys after it belong to. Rejected input arrives as a ControlError, whose messages are
 * compared as a complete list. Clock times and speed limits come from a further step,
 * set_derived_values, which has to follow the other two.
 */
#include <gtest/gtest.h>

#include <functional>

#include "pathbuilder/control/control_file.h"
#include "pathbuilder/gtfs/date_time.h"

namespace {

using pathbuilder::ControlError;
using pathbuilder::RUNSETTINGS;

// Given to apply_control_line as its date packer and also used for the expected values, so the
// tests compare dates without depending on the packed layout. The time of day is midnight.
std::int64_t pack(int y, int m, int d) { return pathbuilder::gtfs::PACKTIMEQQ8(y, m, d, 0, 0, 0); }

// Starts from fresh default settings on each call, so nothing carries over between cases. A
// ControlError passes through to the caller, and the derived values are not set here.
RUNSETTINGS read(const std::vector<std::string>& lines, const std::string& dir = "/p/scratch/") {
  RUNSETTINGS s;
  for (const auto& l : lines) pathbuilder::apply_control_line(s, l, pack);
  pathbuilder::finish_control_file(s, dir);
  return s;
}

// An empty result means the lines were accepted. Exceptions other than ControlError are not
// caught, so they fail the test instead of passing as a message list.
std::vector<std::string> errors_of(const std::vector<std::string>& lines) {
  try {
    read(lines);
  } catch (const ControlError& e) {
    return e.messages;
  }
  return {};
}

// The predicate sees the complete settings, so a case can also check that a neighbouring value
// stayed as it was, as the mode flag case does with mode 2.
struct ValueCase {
  std::vector<std::string> lines;
  std::function<bool(const RUNSETTINGS&)> holds;
  const char* what;
};

TEST(ControlFile, ValuesDefaultsAndLimits) {
  // Numbered keys are stored in two ways. Mode flags use the mode itself as index, so ModeUseFlag3
  // is MODEUSEFLAG[3]. Break points, warn speeds and PNR limits count from 1 in the file and from
  // 0 in memory, so WarnSpeed(7) lands in WARNSPEED[6]. PEFBreak3 with PEFFactor2 gives NPEF 3,
  // the larger of the two indexes, even though lower ones were not given.
  const std::vector<ValueCase> cases = {
      {{}, [](auto& s) { return s.WALKSPEED == 3.0f && s.SKIMFORMAT == 2 && s.PATHTYPE == 2 && s.NFEEDS == 1; },
       "defaults, one implied feed"},
      {{" walk speed = 4"}, [](auto& s) { return s.WALKSPEED == 4.0f; }, "blanks and case in keys"},
      {{"WalkSpeed=2.5", "WalkSpeed=3.5"}, [](auto& s) { return s.WALKSPEED == 3.5f; }, "a later line wins"},
      {{"CSVSkim=True"}, [](auto& s) { return s.SKIMFORMAT == 2; }, "CSVSkim must be exactly TRUE"},
      {{"CSVSkim=TRUE"}, [](auto& s) { return s.SKIMFORMAT == 1; }, "CSV skims"},
      {{"TersePaths= true  "}, [](auto& s) { return s.TERSEPATHS; }, "blanks around a switch word"},
      {{"ModeUseFlag3=FALSE"}, [](auto& s) { return s.MODEUSEFLAG[3] == 0 && s.MODEUSEFLAG[2] == 1; }, "mode flag"},
      {{"AccessTypeHigh=9"}, [](auto& s) { return s.ACCESSTYPEHIGH == 5; }, "access type limited"},
      {{"MaxBoard=0"}, [](auto& s) { return s.MAXBOARD == 1; }, "MaxBoard limited at the end"},
      {{"nTimeSamples=25"}, [](auto& s) { return s.NTIMESAMPLES == 20; }, "samples limited"},
      {{"!WalkSpeed=9", "*WalkSpeed=9", "no equals sign", "=5", "  !ExportOnly=true"},
       [](auto& s) { return s.WALKSPEED == 3.0f && s.EXPORTONLY == 0; }, "comments and lines without a key"},
      {{"runone=true", "person_trips=true"}, [](auto& s) { return s.PERSON_TRIPS && !s.RUNONE; },
       "person trips clears RunOne"},
      {{"PEFBreak3=150", "PEFFactor2=1.1"}, [](auto& s) { return s.NPEF == 3 && s.PEFBREAK[2] == 150.0f; },
       "PEF count follows the highest index"},
      {{"WarnSpeed(7)=80."}, [](auto& s) { return s.WARNSPEEDGIVEN && s.WARNSPEED[6] == 80.0f; }, "warn speed"},
      {{"PNRLimit(1)=25.0"}, [](auto& s) { return s.PNRLIMIT[0] == 25.0f; }, "PNR limit"},
      {{"WaitCalcType=Freq-Wait1/Start-WaitX"}, [](auto& s) { return s.WAITCALCTYPE == 2; }, "wait choice"},
      {{"debug=full", "pathtype=time-cost", "SkimRouteDesc=long_name"},
       [](auto& s) { return s.DEBUG == 2 && s.PATHTYPE == 3 && s.SKIMROUTEDESC == 2; }, "choices"},
      {{"TestIcent=060370001234XYZ"}, [](auto& s) { return s.TESTICENT == "060370001234"; },
       "test zone keys keep 12 characters"},
      {{"STOP_Project_Penalty=pen.txt"}, [](auto& s) { return s.PENALTYGIVEN && s.STOP_PROJECT_PENALTY == "pen.txt"; },
       "presence mark"},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.holds(read(c.lines))) << c.what;
}

TEST(ControlFile, PerFeedKeysBeforeAndAfterGtfRoot) {
  // A per-feed key before the first GTFRoot is a default for all feed slots; after a GTFRoot it
  // changes that feed alone. Here 5 goes everywhere first and 7 then replaces it in feed A.
  // GTFRootSuffix works the other way round: it stands before the GTFRoot it belongs to.
  const auto s = read({"TripIDBegCol=5", "GTFRootSuffix=A", "GTFRoot=/feeds/a/", "  GTFCalendarDay=20190305",
                       "  TripIDBegCol=7", "  StopIDBegCol=50", "  StopIDEndCol=10", "GTFRootSuffix=B",
                       "GTFRoot=feed2", "DayType=WKDY"});
  ASSERT_EQ(s.NFEEDS, 2);
  EXPECT_EQ(s.FEED[0].TRIPIDBEGCOL, 7);
  EXPECT_EQ(s.FEED[1].TRIPIDBEGCOL, 5);
  // Slot 19 is the last of the 20 feeds and is not in use here, which shows that the default
  // reaches the unused slots as well.
  EXPECT_EQ(s.FEED[19].TRIPIDBEGCOL, 5);
  EXPECT_EQ(s.FEED[0].STOPIDBEGCOL, 1);  // end before begin: reset
  EXPECT_EQ(s.FEED[0].STOPIDENDCOL, 100);
  EXPECT_EQ(s.FEED[0].CALENDARDAY, pack(2019, 3, 5));
  // 0 means that no calendar day was given; the day of feed A does not carry over to feed B.
  EXPECT_EQ(s.FEED[1].CALENDARDAY, 0);
  EXPECT_EQ(s.FEED[0].GTFROOTSUFFIXOF, 'A');
  EXPECT_EQ(s.FEED[1].GTFROOTSUFFIXOF, 'B');
  // A day type takes the suffix in force at its line, which is B by then.
  EXPECT_EQ(s.DAYTYPESUFFIX.at(0), 'B');
  EXPECT_EQ(s.FEED[0].FEEDROOT, "/feeds/a/");
  EXPECT_EQ(s.FEED[1].FEEDROOT, "/p/scratch/feed2");
}

TEST(ControlFile, RootResolution) {
  struct Case {
    std::string root, dir, expected;
  };
  // The folder is put in front of a bare name only, so "feed1" moves under it while "out/run1"
  // does not. Backslashes become forward slashes, and a path with a drive letter is left where it
  // is. With an empty folder a bare name stays bare.
  const std::vector<Case> cases = {
      {"/data/feed1/", "/p/scratch/", "/data/feed1/"},
      {"feed1", "/p/scratch/", "/p/scratch/feed1"},
      {"out/run1", "/p/scratch/", "out/run1"},           // a folder without a drive stays relative
      {"/x/skims/PK.v2", "/p/", "/x/skims/PK"},          // the extension is dropped
      {"D:\\p\\skims\\PK_TR_EXST", "", "D:/p/skims/PK_TR_EXST"},
      {"name", "", "name"},
  };
  for (const auto& c : cases) EXPECT_EQ(pathbuilder::resolve_root(c.root, c.dir), c.expected) << c.root;

  // Without a control file folder the default output prefix has no path in front, and the implied
  // feed has an empty root.
  const auto blank = read({}, "");
  EXPECT_EQ(blank.OUTPUTPREFIX, "skednet_");
  EXPECT_EQ(blank.FEED[0].FEEDROOT, "");
  // The two prefixes are independent: an absolute OutputRoot is kept as given and does not move
  // the GTFS export, which defaults to a folder beside the control file.
  const auto in_dir = read({"OutputRoot=/s/PK_TR_EXST"}, "/p/scratch/");
  EXPECT_EQ(in_dir.OUTPUTPREFIX, "/s/PK_TR_EXST");
  EXPECT_EQ(in_dir.GTFEXPORTPREFIX, "/p/scratch/outputgtf/");
}

TEST(ControlFile, BadLinesEndTheRunWithTheirMessages) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> messages;
  };
  // The lists must match completely, so an additional message fails a case too. Number and date
  // errors quote the line as written, while word choices quote the value in capitals without
  // blanks. An unknown key gives two messages, the raw line and then the normalized key.
  // ModeUseFlag needs exactly one character after it to be taken as a mode key: X is refused as a
  // mode, but nothing or 10 makes the key unknown. StartHR=99999 already fails as an integer,
  // whereas 48 is read and then fails the hour range.
  const std::vector<Case> cases = {
      {{"WalkSpeed=abc"}, {"Invalid real number in control file: >WalkSpeed=abc"}},
      {{"StrictFreqTimes=yes"}, {"Invalid integer in control file: >StrictFreqTimes=yes"}},
      {{"StartHR=99999"}, {"Invalid integer in control file: >StartHR=99999"}},
      {{"OutputPath=yes please"},
       {"***Error: OutputPath control must equal true or false instead of YESPLEASE"}},
      {{"ModeUseFlagX=TRUE"}, {"***Error: MODEUSEFLAG must refer to a mode between 0 and 9 instead of X"}},
      {{"ModeUseFlag=TRUE"}, {"***Error: unrecognized control: ModeUseFlag=TRUE", "ss1>MODEUSEFLAG<"}},
      {{"ModeUseFlag10=TRUE"}, {"***Error: unrecognized control: ModeUseFlag10=TRUE", "ss1>MODEUSEFLAG10<"}},
      {{"Walk Speeed=3"}, {"***Error: unrecognized control: Walk Speeed=3", "ss1>WALKSPEEED<"}},
      {{"WaitCalcType=sometimes"},
       {"***Error: WaitCalcType control must equal StartTime, Frequency, Freq-Wait1/Start-WaitX, or "
        "User-Wait-Time instead of SOMETIMES"}},
      {{"WaitCostExpFactor=1.5", "WaitCostExponent=0.1"},
       {"***Error: WaitCostExponent must be below 0 when WaitCostExpFactor is not 0 instead of 0.1000"}},
      {{"Wait2CostExpFactor=1.5", "Wait2CostExponent=0"},
       {"***Error: Wait2CostExponent must be below 0 when Wait2CostExpFactor is not 0 instead of 0.0000"}},
      {{"GTFCalendarDay=20191305"}, {"Invalid date in control file: >GTFCalendarDay=20191305"}},
      // Values that would quietly build fewer skims or none.
      {{"nTimeSamples=0"}, {"***Error: nTimeSamples must be 1 or more instead of 0"}},
      {{"nTimeSamples=-3"}, {"***Error: nTimeSamples must be 1 or more instead of -3"}},
      {{"WalkSpeed=0"}, {"***Error: WalkSpeed must be above 0 instead of 0"}},
      {{"WalkSpeed=-2.5"}, {"***Error: WalkSpeed must be above 0 instead of -2.5"}},
      {{"MaxTripMIN="}, {"***Error: MaxTripMIN must be a period length above 0 minutes instead of "}},
      {{"MaxTripMIN=0"}, {"***Error: MaxTripMIN must be a period length above 0 minutes instead of 0"}},
      {{"MaxTripMIN=-60"}, {"***Error: MaxTripMIN must be a period length above 0 minutes instead of -60"}},
      {{"SampleTimeRange=-1"}, {"***Error: SampleTimeRange must be 0 or more minutes instead of -1"}},
      {{"StartHR=48"}, {"***Error: StartHr must be an hour from 0 to 47 instead of 48"}},
      {{"StartHR=-1"}, {"***Error: StartHr must be an hour from 0 to 47 instead of -1"}},
  };
  // A case is labelled with its first line, so for the exponent cases the label shows the factor
  // and not the exponent that is refused.
  for (const auto& c : cases) EXPECT_EQ(errors_of(c.lines), c.messages) << c.lines.front();
  // A zero exponent is fine while its factor is 0.
  EXPECT_TRUE(errors_of({"WaitCostExponent=0"}).empty());
  // The edges of the accepted ranges.
  EXPECT_TRUE(errors_of({"nTimeSamples=1", "SampleTimeRange=0", "StartHR=0", "MaxTripMIN=1", "WalkSpeed=0.1"}).empty());
  // 47 is the last hour accepted; the table above refuses 48.
  EXPECT_TRUE(errors_of({"StartHR=47"}).empty());
}

// The three lists do not react alike when full: too many feeds or day types end the run with a
// message, while surplus print zones are dropped quietly.
TEST(ControlFile, ListLimits) {
  // Twenty roots fill the feed table exactly, and the one added below is the first too many.
  std::vector<std::string> roots(20, "GTFRoot=f/");
  EXPECT_EQ(read(roots).NFEEDS, 20);
  roots.push_back("GTFRoot=f/");
  EXPECT_EQ(errors_of(roots),
            std::vector<std::string>{"***Error: Number of GTFRoot controls exceeds program dimnensions   20"});

  // One zone more than the 2000 kept; read would throw here if the surplus were an error.
  std::vector<std::string> zones(2001, "PrintICentroid=060370001234");
  EXPECT_EQ(read(zones).PRINTICENTROID.size(), 2000u);

  // One line above the limit of 50000.
  std::vector<std::string> days(50001, "DayType=WKDY");
  EXPECT_EQ(errors_of(days),
            std::vector<std::string>{"***Error: Number of day types exceeds program dimensions50000"});
}

// Every line the menu writes for a part must be a key the path builder knows.
TEST(ControlFile, AcceptsTheMenuWrittenFile) {
  // An unknown key raises ControlError, so reading the list without an exception is the main
  // check. A key that the menu starts to write belongs here as well. The spellings are
  // deliberately uneven: indented keys, padded numbers, trailing blanks, mixed case and indexes
  // with or without parentheses.
  const std::vector<std::string> menu = {
      "SystemName=Metro", "RunName=Test run", "AccessTypeLow=1", "AccessTypeHigh=3", "BandBufferDistance=1.2",
      "GTFRootSuffix= ", "GTFRoot=/proj/gtfs/feed1/", "  GTFCalendarDay=20190305", "  RouteIDBegCol=1",
      "  RouteIDEndCol=100", "  StopIDBegCol=1", "  StopIDEndCol=100", "  TripIDBegCol=1", "  TripIDEndCol=100",
      "STOP_Project_Penalty=/proj/outputdata/STOP_Project_Penalty.txt",
      "TARVO_Fare_Structure=/proj/Inputs/TARVO_fare_structure.ctl", "OutputPath=True",
      "PrintICentroid=060370001234", "PrintJCentroid=060370001234", "TestIcent=060370001234",
      "TestJcent=060370005678", "StrictFreqTimes=0", "PathName=2-OffPeak TR", "StartHR=12", "StartMIN=30",
      "HWStartHR=12", "HWStartMIN=30", "ArrivalBasedS2S=True", "ArrivalHR=13", "ArrivalMIN=00", "nTimeSamples=7",
      "SampleTimeRange=51", "ConstMode0=   3.00000", "ConstMode4=   0.00000", "ConstMode3=   0.00000",
      "IVTTMode0=   1.00000", "IVTTMode3=1.0", "OutputRoot=/proj/Skims/OP_TR_EXST", "ModeUseFlag3=FALSE",
      "WalkCost=1.50", "ZonetoSkimLookup=/proj/OutputData/TZ_TARVO_PATH_Auto_Equiv.csv",
      "AutoSkimFile=/proj/OutputData/TARVO_PATH_Auto_Skim.bin", "WalkShapeFile=/proj/Inputs/WalkLinks.shp",
      "PEFBreak1=    100.00", "PEFFactor1=      1.10", "WalkConstant=0.8", "BoardCost=  5.0000", "WaitCost=1.00",
      "Wait2Cost=1.00", "WaitMinimum=0.0 ", "IVTTCost=1.0", "FGBus_Cost_Adjustment=-5.0", "MaxTripMIN=180",
      "WalkLimit=1.0 ", "XferLimit=0.25", "WalkSpeed=3.00", "runone=false", "person_trips=false",
      "tersepaths=false", "stoptm_tolerance=0", "stop_tolerance=0", "debug=false", "pathtype=cost",
      "choicetimefactor=1.", "choicecostfactor=3.", "actual-avgwaitcostfactor=0.33", "KNRSpeed=25.0",
      "KNRLimit=3.0", "KNRConstant=1.0", "KNRCost=1.5", "PNRSpeed=25.0", "PNRLimit(1)=25.0", "PNRLimit(2)=10.0",
      "PNRLimit(3)=6.0", "PNRLimit(4)=3.0", "PNRConstant=1.0", "PNRCost=1.5", "StartTimeMargin=30.0",
      "StartTimeMarginCost=0.0 ", "WaitCalcType=StartTime", "ExportRoot=GTFExportTARVO",
      "ImportRoot=GTFImportTARVO", "TAZRoot=/proj/OutputData/TZ_", "ExportAccessLinks=false",
      "ImportAccessLinks=false", "!ExportOnly=true", "ExportEstimateOnly=True", "FastPaths=false",
      "WalkTolerance=0.2", "XferTolerance=0.1", "KNRTolerance=0.0", "PNRTolerance=0.0",
      "MaxExportRecords=10000", "GTFExport=true", "GTFExportRoot=/proj/GTFOutput/OP_TR_EXST/",
      "WarnSpeed(1)=80.", "WarnSpeed(7)=80."};
  // Declared outside the macro because the assignment happens inside its block and the values are
  // needed afterwards.
  RUNSETTINGS s;
  ASSERT_NO_THROW(s = read(menu, "/proj/scratch/"));
  // The same file with CR LF line ends reads the same.
  std::vector<std::string> crlf;
  // Only the CR is added, as lines split at LF would still carry it.
  for (const auto& l : menu) crlf.push_back(l + "\r");
  RUNSETTINGS c;
  ASSERT_NO_THROW(c = read(crlf, "/proj/scratch/"));
  // Text values are compared because a CR left at the end would become part of a path or name,
  // where no number check would notice it.
  EXPECT_EQ(c.FEED[0].FEEDROOT, s.FEED[0].FEEDROOT);
  EXPECT_EQ(c.OUTPUTPREFIX, s.OUTPUTPREFIX);
  EXPECT_EQ(c.PATHNAME, s.PATHNAME);
  EXPECT_EQ(c.MAXTRIPMIN, 180);
  EXPECT_EQ(s.NFEEDS, 1);
  // A blank suffix is stored as a space character, meaning a feed without a suffix.
  EXPECT_EQ(s.FEED[0].GTFROOTSUFFIXOF, ' ');
  EXPECT_EQ(s.TAZPREFIX, "/proj/OutputData/TZ_");
  // ExportRoot is a bare name in the menu file, so it goes under the control file's folder, unlike
  // the absolute TAZRoot.
  EXPECT_EQ(s.EXPORTPREFIX, "/proj/scratch/GTFExportTARVO");
  EXPECT_EQ(s.CONSTMODE[0], 3.0f);
  EXPECT_EQ(s.BOARDCOST, 5.0f);
  EXPECT_EQ(s.WAITMINIMUM, 0.0f);
  EXPECT_EQ(s.FASTPATHS, 0);
  EXPECT_EQ(s.STOPTM_TOLERANCE, 0.0f);
  EXPECT_EQ(s.ACTUAL_AVGWAITCOSTFACTOR, 0.33f);
  EXPECT_TRUE(s.FAREGIVEN && s.AUTOSKIMGIVEN && s.WALKSHAPEGIVEN);
}

TEST(ControlFile, DerivedValues) {
  // The period starts at 7 * 60 + 30 = 450 minutes and ends at 450 + 180 = 630. The speeds are
  // chosen outside the accepted range on opposite sides: 12 is brought down to 10 and 0.1 is
  // raised to 0.5.
  auto s = read({"StartHR=07", "StartMIN=30", "MaxTripMIN=180", "WalkSpeed=12", "KNRSpeed=0.1"});
  pathbuilder::set_derived_values(s);
  EXPECT_EQ(s.PERIODSTART, 450);
  EXPECT_EQ(s.PERIODEND, 630);
  EXPECT_EQ(s.HWSTART, 450);  // headway window defaults to the period start
  // -99 marks that no arrival time was given.
  EXPECT_EQ(s.ARRIVALTIME, -99);
  EXPECT_EQ(s.WALKSPEED, 10.0f);
  EXPECT_EQ(s.KNRSPEED, 0.5f);
  auto a = read({"ArrivalHR=8", "ArrivalMIN=15"});
  pathbuilder::set_derived_values(a);
  // 8 * 60 + 15 minutes.
  EXPECT_EQ(a.ARRIVALTIME, 495);
}

}  // namespace
