// The control files the batch steps write for their programs: the census
// extraction's named groups, one file per path-builder part, the growth
// files and the model's file. Each writer returns the lines; the file is
// written whole by write_control_file, so a reader never meets half a file.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "common/control_line.h"
#include "common/fortran_format.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace {

// Indexed by the scenario number 0 to 2 that the path builder derives from its part number. The
// code ends the export folder's name, so part 9 (scenario 1, block 3) exports to PK_FG_NOBL/.
const char* const kCode[3] = {"EXST", "NOBL", "BLD-"};

// A parameter text read as a number; blank or unreadable counts as 0.
double number(std::string_view text) {
  const std::string t = common::trim(text);
  if (t.empty()) return 0;
  // Text that is blank and text that can't be read both come out as 0, so a caller can't tell them
  // from a real zero. The bias code at the end of the model's file tests for blank itself for that
  // reason.
  return common::read_f(t).value_or(0);
}

std::string geo(const TARVOMENUGLOBALS& m) { return common::pad(m.parms.PARMGEOGRAPHYTYPE, 2); }

// The index counts from 0. The slots read here are 17 (the year text used for scenario 0), 22 and
// 25 (flags that start with T), 23 (target ridership) and 24 (the fallback for the fourth HBW
// linked-trip target).
const std::string& yrdef(const TARVOMENUGLOBALS& m, int index0) { return m.YRDEFVAR[index0]; }

// Compares text, not value: only -99.99 with optional trailing blanks is the mark. A blank
// parameter, or one written -99.990, counts as set, and its key is still written.
bool not_set(std::string_view text) { return common::rtrim(text) == "-99.99"; }

// The lines of a file when it opens (a missing file gives none); each line
// passed through `form`.
template <typename Form>
void append_file(std::vector<std::string>& out, const std::string& path, Form form) {
  const std::string native = platform::find_input(path);
  if (!platform::file_exists(native)) return;
  std::ifstream in(native, std::ios::binary);
  // Lines longer than 5000 characters are cut before `form` sees them. Empty lines are passed on
  // too, so they reach the control file as empty lines.
  std::string line;
  while (platform::read_line(in, line)) out.push_back(form(line.substr(0, 5000)));
}

}  // namespace

// Moves leading blanks to the end instead of dropping them, so the length stays that of the
// right-trimmed text: two blanks, AB and two more blanks give AB plus two blanks. All-blank text
// gives an empty string. Use common::trim where trailing blanks must not follow the value.
std::string left_adjusted(std::string_view text) {
  const std::string t = common::rtrim(text);
  const std::size_t lead = t.find_first_not_of(' ');
  if (lead == std::string::npos) return "";
  return t.substr(lead) + std::string(lead, ' ');
}

// Writes all lines to a sibling file ending in .new and then renames it over the target. False
// means that the file could not be opened, written or renamed; when opening or writing fails, the
// target has not been touched.
bool write_control_file(const std::string& path, const std::vector<std::string>& lines) {
  const std::string temp = path + ".new";
  {
    // Binary mode keeps the \r\n below as exactly two bytes; text mode on Windows would turn it
    // into \r\r\n. Truncation discards a .new file left by an earlier run.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& l : lines) out << l << "\r\n";
    // Flushing here brings a write error, such as a full disk, to light while it can still be
    // tested. Without it the error might appear only when the destructor closes the stream, and a
    // short file would be renamed into place.
    out.flush();
    if (!out) {
      platform::delete_file(temp);
      return false;
    }
  }
  // The inner block has ended, so the stream is closed by now. Keep the rename outside it, because
  // Windows normally refuses to rename a file that is still open.
  return platform::rename_file(temp, path);
}

// ---------------------------------------------------------------- census
std::vector<std::string> cenflow_control_lines(TARVOMENUGLOBALS& m) {
  // Apostrophes are doubled inside the quoted values; the reader un-doubles them.
  const auto quoted = [](std::string_view text) {
    std::string q;
    for (char c : text) {
      q += c;
      if (c == '\'') q += '\'';
    }
    // O'Hare becomes 'O''Hare', so an apostrophe in a path or title doesn't end the value early.
    return "'" + q + "'";
  };
  // Each group opens with & and its name and closes with a line holding only a slash. New keys
  // must go between those two lines of the right group.
  std::vector<std::string> l{"&InputFiles"};
  if (m.IMPORTMODE >= 2 && m.IMPORTMODE <= 4) {
    l.push_back("  SpecialMktsFilename=" + quoted(common::trim(m.IMPORTFILENAME)));
    l.push_back("  SpecialMktsOutFilename=" + quoted(common::trim(m.IMPORTOUTPUTNAME)));
    // Modes 2, 3 and 4 pick entries 0, 1 and 2; the range test above keeps the index valid. All
    // labels are 11 characters wide. The model's file spells mode 4 differently, as TYPE2 SPEC, so
    // the two lists can't simply be shared.
    static const char* const type[3] = {"Special    ", "Incremental", "Type_2_Spec"};
    l.push_back(std::string("  SpecialMktsType=") + type[m.IMPORTMODE - 2]);
  } else {
    l.push_back("  SpecialMktsType=None");
  }
  for (int i = 0; i < 3; ++i) {
    // Counts only the names that are filled in, so the subscripts have no gaps. If the first and
    // third names of row 0 are set, they are written as ctpp1file(1) and ctpp1file(2).
    int n = 0;
    for (int j = 0; j < 3; ++j) {
      const std::string name = common::trim(m.CTPPFILENAME2[i][j]);
      if (name.empty()) continue;
      ++n;
      l.push_back("  ctpp" + std::to_string(i + 1) + "file(" + std::to_string(n) + ")=" + quoted(name));
    }
  }
  l.push_back("/");
  l.push_back(" ");
  l.push_back("&Parms");
  l.push_back("  ScaleFac=1.0");
  l.push_back("  GeographyType=" + geo(m));
  l.push_back("  ScenarioLabelx=" + common::trim(m.SCENARIOFILELABEL[0]));
  l.push_back("  ScenarioLabeln=" + common::trim(m.SCENARIOFILELABEL[1]));
  l.push_back("  ScenarioLabelb=" + common::trim(m.SCENARIOFILELABEL[2]));
  l.push_back("  RunTitle=" + quoted(common::rtrim(m.parms.PARMRUNTITLE)));
  for (const char* c : {"  DirRteMiles=0.0", "  TrainRevMiles=0.0", "  TrainRevHours=0.0", "  AvgSpeed=0.0",
                        "  TrainsPerDayPerDirection=0.0"})
    l.push_back(c);
  // Only the last decimal digit of the flag is passed on, so 11 is written as 1.0.
  l.push_back("  SuburbCBDFlag=" + std::to_string(m.parms.PARMSUBURBCBDFLAG % 10) + ".0");
  // Must run before the generation and linked-trip texts are read below, so that the lines carry
  // the replaced factors. The model's writer makes the same check, so the two files agree
  // whichever is written first.
  if (has_old_trip_factors(m.parms)) replace_old_trip_factors(m.parms);
  const std::string* gen[3] = {&m.parms.PARMTARVOHBWGEN1, &m.parms.PARMTARVOHBWGEN2, &m.parms.PARMTARVOHBWGEN3};
  for (int k = 0; k < 3; ++k) l.push_back("  HBWGen(" + std::to_string(k + 1) + ")=" + common::trim(*gen[k]));
  const std::string* link[4] = {&m.parms.PARMTARVOHBWLINK1, &m.parms.PARMTARVOHBWLINK2, &m.parms.PARMTARVOHBWLINK3,
                                &m.parms.PARMTARVOHBWLINK4};
  for (int k = 0; k < 4; ++k) {
    std::string v = common::trim(*link[k]);
    // Only the fourth target has a fallback, the year-definition slot 24. A target that is still
    // blank gets no line here, whereas the model's file writes the bare key.
    if (k == 3 && v.empty()) v = common::trim(yrdef(m, 24));
    if (!v.empty()) l.push_back("  TargHBWTrnTrp(" + std::to_string(k + 1) + ")=" + v);
  }
  // The flags are stored in scenario order (existing, no-build, build) but written in another, so
  // the indexes run 2, 0, 1.
  l.push_back(std::string("ExtractBuild=") + (m.SELEXTRACT[2] ? "1" : "0"));
  l.push_back(std::string("ExtractCurrent=") + (m.SELEXTRACT[0] ? "1" : "0"));
  l.push_back(std::string("ExtractNoBuild=") + (m.SELEXTRACT[1] ? "1" : "0"));
  l.push_back("/");
  l.push_back(" ");
  return l;
}

// ---------------------------------------------------------- path builder
std::vector<std::string> skednet_control_lines(const TARVOMENUGLOBALS& m, int part, bool* district_missing) {
  // The flag is cleared first, so it is true on return only when this call found no district file.
  // The caller may pass null if it doesn't need to know.
  if (district_missing) *district_missing = false;
  const bool test = m.BATCHTESTSCEN != 0;
  // False only for a test run without the test-paths flag. Such a run gets no band buffer line, no
  // zones to print and, for walk type 04, neither the skim nor the shape file.
  const bool paths = !test || m.TESTPATHSFLAG;
  // Parts count from 1 to 18, six blocks for each of three scenarios. Part 16 gives s = 15 / 6 = 2
  // and block = 15 % 6 + 1 = 4, the off-peak FG run of the build scenario.
  const int s = (part - 1) / 6;  // scenario 0..2
  const int block = (part - 1) % 6 + 1;
  const bool peak = block % 2 == 1;
  // Blocks come in peak and off-peak pairs: 1 and 2 are TR, 3 and 4 FG, 5 and 6 Bus. Exactly one
  // of the three flags is true, and the mode weights and flags below depend on that.
  const bool tr = block <= 2, fg = block == 3 || block == 4, bus = block >= 5;
  const auto& p = m.parms;
  const std::string walk_type = cut(p.PARMWALKCONTYPE, 2);

  std::vector<std::string> l;
  l.push_back(std::string(common::kMenuControlHeading));
  l.push_back("SystemName=" + common::trim(p.PARMSYSTEMNAME));
  l.push_back("RunName=" + common::trim(p.PARMRUNTITLE));
  l.push_back("AccessTypeLow=1");
  l.push_back("AccessTypeHigh=3");
  if (paths) l.push_back("BandBufferDistance=1.2");
  for (int g = 1; g <= 5; ++g)
    for (int c = 1; c <= 4; ++c) {
      // The 60 entries form five groups of 12, each with four entries per scenario. Group 2,
      // scenario 1, entry 3 gives n = 12 + 4 + 3 = 19, stored at index 18. All the arrays read
      // below share this numbering.
      const int n = 12 * (g - 1) + 4 * s + c;
      // A blank prefix marks an unused entry, and all nine of its lines are left out.
      if (common::trim(p.PARMGTFFILEDATAPREFIX[n - 1]).empty()) continue;
      l.push_back("GTFRootSuffix=" + common::pad(p.PARMGTFFILEDATASUFFIX[n - 1], 1));
      l.push_back("GTFRoot=" + common::trim(m.GTFFILENAME[n - 1]));
      l.push_back("  GTFCalendarDay=" + common::trim(p.PARMGTFCALENDARDAY[n - 1]));
      l.push_back("  RouteIDBegCol=" + common::trim(p.PARMROUTEIDCOLUMNSBEG[n - 1]));
      l.push_back("  RouteIDEndCol=" + common::trim(p.PARMROUTEIDCOLUMNSEND[n - 1]));
      l.push_back("  StopIDBegCol=" + common::trim(p.PARMSTOPIDCOLUMNSBEG[n - 1]));
      l.push_back("  StopIDEndCol=" + common::trim(p.PARMSTOPIDCOLUMNSEND[n - 1]));
      l.push_back("  TripIDBegCol=" + common::trim(p.PARMTRIPIDCOLUMNSBEG[n - 1]));
      l.push_back("  TripIDEndCol=" + common::trim(p.PARMTRIPIDCOLUMNSEND[n - 1]));
    }
  l.push_back("STOP_Project_Penalty=" + project_folder(m, "OutputData") + "STOP_Project_Penalty.txt");
  if (m.FAREFILEFOUND == 1) l.push_back("TARVO_Fare_Structure=" + common::trim(m.FARESTRUCTUREFILENAME));
  l.push_back("OutputPath=True");
  if (!test) {
    const std::string native = platform::find_input(m.DISTRICTFILENAME);
    if (!platform::file_exists(native)) {
      // The lines returned here are incomplete: they stop before the path name and have no end
      // mark. A caller has to check the flag before it writes them to a file.
      if (district_missing) *district_missing = true;
      return l;
    }
    std::ifstream in(native, std::ios::binary);
    std::string line;
    while (platform::read_line(in, line)) {
      line = line.substr(0, 5000);
      // A line whose first 18 columns are blank names no zone and is skipped. Taking the smaller
      // of 18 and the line's length lets short lines through the same test.
      if (common::trim(line.substr(0, std::min<std::size_t>(18, line.size()))).empty()) continue;
      // The zone is the 12 columns that follow the first 18. The length test is needed because
      // substr throws when its start lies beyond the end of the line; a line that is too short
      // gives a blank zone.
      const std::string zone = common::pad(line.size() > 18 ? line.substr(18, 12) : "", 12);
      // Each zone is listed both as origin and as destination.
      l.push_back("PrintICentroid=" + zone);
      l.push_back("PrintJCentroid=" + zone);
    }
  } else if (m.TESTPATHSFLAG) {
    // A test run prints only the one zone pair chosen for it and doesn't read the district file.
    const std::string o = common::pad(m.TESTORIGZONE, 12), d = common::pad(m.TESTDESTZONE, 12);
    l.push_back("TestIcent=" + o);
    l.push_back("TestJcent=" + d);
    l.push_back("PrintICentroid=" + o);
    l.push_back("PrintJCentroid=" + d);
  }
  l.push_back(std::string("StrictFreqTimes=") + (p.PARM251STRICTFREQ == 1 ? "1" : "0"));

  // In block order, like the folder list further down; both are indexed with block - 1, so a
  // change of block order must be made in both.
  static const char* const names[6] = {"1-Peak TR", "2-OffPeak TR", "3-Peak FG", "4-OffPeak FG", "5-Peak Bus",
                                        "6-OffPeak Bus"};
  l.push_back(std::string("PathName=") + names[block - 1]);
  // Peak runs start at 07:30 and arrive by the 8:00 setting, off-peak runs at 12:30 and 13:00. The
  // HWStart pair differs from the start time only in the peak, where it is 7:00.
  l.push_back(std::string("StartHR=") + (peak ? "07" : "12"));
  l.push_back("StartMIN=30");
  l.push_back(peak ? "HWStartHR=7" : "HWStartHR=12");
  l.push_back(peak ? "HWStartMIN=00" : "HWStartMIN=30");
  l.push_back("ArrivalBasedS2S=True");
  l.push_back(peak ? "ArrivalHR=8" : "ArrivalHR=13");
  l.push_back("ArrivalMIN=00");
  l.push_back("nTimeSamples=7");
  l.push_back("SampleTimeRange=51");

  // Weights, in single precision as the path builder's inputs were tuned.
  const float f0 = static_cast<float>(number(p.PARMFGTYPE0FACTOR));
  const float fo = static_cast<float>(number(p.PARMFGOTHERFACTOR));
  // Takes the least of the three texts, capped at 1000. Because number() turns blank into 0, the
  // texts 4, blank and 6 give 0. The model's writer treats a blank bias as -99.99 instead, so the
  // two can't be merged as they stand.
  const auto smallest = [&](const std::string& a, const std::string& b, const std::string& c) {
    return std::min({1000.0f, static_cast<float>(number(a)), static_cast<float>(number(b)),
                     static_cast<float>(number(c))});
  };
  // The factor slides the weight between 1.0 and 0.8: a factor of 0 gives 1.0, 0.5 gives 0.9 and 1
  // gives 0.8. The same formula serves the other modes with their own factor.
  const float w0 = 1.0f - (1.0f - 0.8f) * f0;
  // The constant is 3 unless path type 1 is chosen; then TR and FG runs use their smallest bias
  // instead. Bus runs keep the 3, but it has no effect there because they write no ConstMode
  // lines.
  float x = 3.0f, b = 0.0f;
  if (p.PARM251FGPATHTYPE == 1) {
    if (tr) {
      x = 0;
      b = smallest(p.PARM2510BUSBIASMINUTES, p.PARM2511BUSBIASMINUTES, p.PARM2512BUSBIASMINUTES);
    } else if (fg) {
      x = 0;
      b = smallest(p.PARM2510FGBBIASMINUTES, p.PARM2511FGBBIASMINUTES, p.PARM2512FGBBIASMINUTES);
    }
  }
  // The constant shrinks as the factor grows. With a factor of 0.25, the default 3 gives 2.25;
  // under path type 1, biases of 4, 5 and 6 give 4 * 0.75 = 3.
  const float c0 = (x + b) * (1.0f - f0);
  // Mode 3 carries the bias without the discount, 4 in that example, and 0 when path type 1 is
  // off. Only TR runs write it.
  const float c3 = p.PARM251FGPATHTYPE == 1 ? x + b : 0.0f;
  const float w1 = 1.0f - (1.0f - 0.8f) * fo;
  // The modes other than 0 and 3 always start from 3, whatever the bias. With a factor of 0.5 this
  // gives 1.5.
  const float c1 = 3.0f * (1.0f - fo);
  const auto f10 = [](float v) { return common::format_f(v, 10, 5); };
  const auto mode = [&](const char* key, int d, const std::string& v) {
    l.push_back(std::string(key) + std::to_string(d) + "=" + v);
  };
  if (tr) {
    // Off-peak runs write mode 4 before mode 3. Only the order of the lines differs; each mode
    // gets its value by the same rule.
    const int order_pk[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8}, order_op[9] = {0, 1, 2, 4, 3, 5, 6, 7, 8};
    for (int d : peak ? order_pk : order_op) mode("ConstMode", d, d == 0 ? f10(c0) : d == 3 ? f10(c3) : f10(c1));
  } else if (fg) {
    // Mode 3 has no constant here, since FG runs switch it off with ModeUseFlag3 below.
    for (int d : {0, 1, 2, 4, 5, 6, 7, 8}) mode("ConstMode", d, d == 0 ? f10(c0) : f10(c1));
  }
  // A huge in-vehicle weight prices a mode out of the paths. Bus runs leave only mode 3 at 1.0; FG
  // runs do the reverse, with 10000 on mode 3 in the peak and 100000 off-peak; TR runs keep every
  // mode usable.
  for (int d = 0; d <= 8; ++d) {
    if (bus) {
      mode("IVTTMode", d, d == 3 ? "1.0" : "100000.0");
    } else if (d == 3) {
      mode("IVTTMode", d, tr ? "1.0" : peak ? "10000.0" : "100000.0");
    } else {
      mode("IVTTMode", d, d == 0 ? f10(w0) : f10(w1));
    }
  }
  // The suffix keeps a test run's output apart from the real run's. The model's file builds its
  // input names from the same roots without the suffix, so it never refers to test output.
  l.push_back("OutputRoot=" + common::trim(m.SKEDNETOUTPUTFILENAME[part - 1]) + (test ? "_TEST" : ""));
  if (fg) l.push_back("ModeUseFlag3=FALSE");
  // Together with the weights above, this leaves mode 3 as the only one a bus run may use.
  if (bus)
    for (int d : {0, 1, 2, 4, 5, 6, 7, 8}) mode("ModeUseFlag", d, "FALSE");
  l.push_back("WalkCost=" + m.WALKCOSTTEXT);
  // Type 03 takes walk distances from the skim file, type 02 from the shape file, and type 04
  // names both when paths are wanted. With other types neither file is named.
  if (walk_type == "03" || (walk_type == "04" && paths)) {
    l.push_back("ZonetoSkimLookup=" + common::trim(m.EQUIVFILENAME));
    l.push_back("AutoSkimFile=" + common::trim(m.AUTOSKIMBINNAME) + ".bin");
  }
  static const double pef_break[4] = {100, 130, 160, 999}, pef_factor[4] = {1.1, 1.1, 1.1, 1.1};
  // With a shape file the factors are written as 1.00 and the walk constant as 0.0; without one
  // they are 1.10 and 0.8. The three settings hang on this one flag and should change together.
  const bool shape = walk_type == "02" || (walk_type == "04" && paths);
  if (shape) l.push_back("WalkShapeFile=" + common::trim(m.WALKCONSHAPEFILENAME));
  for (int k = 0; k < 4; ++k) {
    l.push_back("PEFBreak" + std::to_string(k + 1) + "=" + common::format_f(pef_break[k], 10, 2));
    l.push_back("PEFFactor" + std::to_string(k + 1) + "=" + common::format_f(shape ? 1.0 : pef_factor[k], 10, 2));
  }
  l.push_back(shape ? "WalkConstant=0.0" : "WalkConstant=0.8");
  // A factor of 1 gives 5.0000. The model's file computes GTFBoardCost with the same formula;
  // change both together so that path building and model price a boarding alike.
  l.push_back("BoardCost=" + common::format_f(5.0 * m.BOARDCOSTFACTOR, 8, 4));
  l.push_back("WaitCost=1.00");
  l.push_back("Wait2Cost=1.00");
  l.push_back("WaitMinimum=0.0 ");
  l.push_back("IVTTCost=1.0");
  l.push_back(tr ? "FGBus_Cost_Adjustment=-5.0" : "FGBus_Cost_Adjustment=0.0");
  l.push_back("MaxTripMIN=180");
  l.push_back("WalkLimit=" + common::pad(m.WALKLIMITTEXT, 4));
  l.push_back("XferLimit=0.25");
  l.push_back("WalkSpeed=3.00");
  l.push_back(test && m.TESTPATHSFLAG ? "runone=true" : "runone=false");
  for (const char* c :
       {"person_trips=false", "tersepaths=false", "stoptm_tolerance=0", "stop_tolerance=0", "debug=false",
        "pathtype=cost", "choicetimefactor=1.", "choicecostfactor=3.", "actual-avgwaitcostfactor=0.33",
        "KNRSpeed=25.0", "KNRLimit=3.0", "KNRConstant=1.0", "KNRCost=1.5", "PNRSpeed=25.0", "PNRLimit(1)=25.0",
        "PNRLimit(2)=10.0", "PNRLimit(3)=6.0", "PNRLimit(4)=3.0", "PNRConstant=1.0", "PNRCost=1.5",
        "StartTimeMargin=30.0", "StartTimeMarginCost=0.0 ", "WaitCalcType=StartTime", "ExportRoot=GTFExportTARVO",
        "ImportRoot=GTFImportTARVO"})
    l.push_back(c);
  // The scratch zone root is used only in a test run without test paths, the one case where
  // `paths` is false.
  l.push_back("TAZRoot=" + common::trim(test && !m.TESTPATHSFLAG ? m.SCRATCHROOTNAME : m.ZONEROOTNAME));
  for (const char* c : {"ExportAccessLinks=false", "ImportAccessLinks=false", "!ExportOnly=true",
                        "ExportEstimateOnly=True", "WalkTolerance=0.2", "XferTolerance=0.1", "KNRTolerance=0.0",
                        "PNRTolerance=0.0", "MaxExportRecords=10000"})
    l.push_back(c);
  // Only TR runs export, though the export folder is written for every part.
  l.push_back(tr ? "GTFExport=true" : "GTFExport=false");
  static const char* const folder[6] = {"PK_TR", "OP_TR", "PK_FG", "OP_FG", "PK_BS", "OP_BS"};
  l.push_back("GTFExportRoot=" + project_folder(m, "GTFOutput") + folder[block - 1] + "_" + kCode[s] + "/");
  if (test)
    for (int k = 1; k <= 7; ++k) l.push_back("WarnSpeed(" + std::to_string(k) + ")=80.");
  // Two digits and the terminating null fill the buffer exactly, which is enough for parts 1 to
  // 18. Part 7 reads Skednetoverride07.ctl.
  char two[3];
  std::snprintf(two, sizeof two, "%02d", part);
  // The user's own lines go after all the menu's settings but ahead of the end mark.
  append_file(l, project_folder(m, "Inputs") + "Skednetoverride" + two + ".ctl",
              [](const std::string& line) { return common::trim(line); });
  l.push_back(std::string(common::kMenuControlEnd));
  return l;
}

// ---------------------------------------------------------------- growth
std::vector<std::string> grow_control_lines(const TARVOMENUGLOBALS& m, int s, bool special) {
  std::vector<std::string> l;
  const std::string G = common::trim(geo(m));
  if (special) l.push_back("SPECIALMKTSONLY=TRUE");
  l.push_back("GeographyType=" + geo(m));
  l.push_back("FactorFilename=" + common::trim(m.GROWTHFACTORFILENAME));
  l.push_back("InputZone2ZoneFilename=" + common::trim(m.ZONE2ZONEFILENAME[s]));
  l.push_back("OutputZone2ZoneFilename=" + common::trim(m.GROWNZ2ZFILENAME[s]));
  // Only a capital T in the first column switches this on; a leading blank or a small t leaves the
  // line out.
  if (!yrdef(m, 22).empty() && yrdef(m, 22)[0] == 'T') l.push_back("FactorLevel=District");
  // A special run always states its smoothing: ON unless slot 25 starts with T.
  if (special)
    l.push_back(!yrdef(m, 25).empty() && yrdef(m, 25)[0] == 'T' ? "SPECIALSESMOOTH=SKIP" : "SPECIALSESMOOTH=ON");
  l.push_back("HomeDistrictFilename=" + common::trim(m.DISTRICTFILENAME));
  l.push_back("WorkDistrictFilename=" + common::trim(m.DISTRICTFILENAME));
  l.push_back("Balance=Attractions");
  l.push_back("Printfile=" + common::trim(m.GROWNZ2ZPRINTNAME[s]));
  const std::string base = common::trim(m.IMPORTOUTPUTNAME);
  // The .bin suffix is added only to test for the file; the names written below go without it.
  if (m.IMPORTMODE >= 2 && m.IMPORTMODE <= 4 && file_present(base + ".bin")) {
    // A special run reads the base name with S added. With base SPEC and run year 2030, a special
    // run for scenario 1 reads SPECS and writes SPEC2030.
    l.push_back("SpecialMktsInFilename=" + base + (special ? "S" : ""));
    // Scenario 0 takes its year from slot 17, the others from the run year. The model's file
    // builds SpecialMktsFilename1 and SpecialMktsFilename2 from the same parts, so the naming has
    // to stay the same in both writers.
    const std::string year = common::pad(s == 0 ? yrdef(m, 17) : m.RUNYEARNAME, 4);
    l.push_back("SpecialMktsOutFilename=" + base + year);
  }
  l.push_back("Scratchfile=" + project_folder(m, "Scratch") + "YearscaleScratch.bin");
  // Scenario 0 always gets option 1, whatever the user chose for the run year.
  l.push_back("RunYearOption=" + common::format_i(s == 0 ? 1 : m.RUNYEAROPTION, 2));
  append_file(l, project_folder(m, "Inputs") + (special ? "GrowOverrideS.ctl" : "GrowOverride.ctl"),
              [](const std::string& line) { return left_adjusted(line); });
  (void)G;
  return l;
}

// ----------------------------------------------------------------- model
std::vector<std::string> model_control_lines(TARVOMENUGLOBALS& m) {
  auto& p = m.parms;
  std::vector<std::string> l;
  // Writes the key even when the value is blank, leaving nothing after the equals sign. Values
  // that had leading blanks carry them at the end.
  const auto add = [&](const std::string& key, std::string_view value) { l.push_back(key + left_adjusted(value)); };
  const std::string O = project_folder(m, "OutputData");

  l.push_back("TARVOGeographyType=" + geo(m));
  switch (m.IMPORTMODE) {
    case 2: l.push_back("SpecialMktsType=Special    "); break;
    case 3: l.push_back("SpecialMktsType=Incremental"); break;
    case 4: l.push_back("SpecialMktsType=TYPE2 SPEC"); break;
    default: l.push_back("SpecialMktsType=None");
  }
  l.push_back("GroupCalibrationType=" + common::pad(p.PARMGROUPCALIBTYPE, 2));
  if (m.ROUTECOUNTOK) add("RouteCountFilename=", m.ROUTERIDERFILENAME);
  add("RunTitle=", p.PARMRUNTITLE);
  add("BaseYearName=", m.BASEYEARNAME);
  l.push_back("RunYearOption=" + common::format_i(m.RUNYEAROPTION, 2));
  add("RunYearName=", m.RUNYEARNAME);
  add("SystemName=", p.PARMSYSTEMNAME);
  add("OutputReport=", m.TARVOOUTPUTREPORT);
  add("OutputUtilities=", m.TARVOOUTPUTUTILITIES);
  add("InputPopEmp=", m.GROWTHFACTORFILENAME);
  add("OutputPopEmp=", m.TARVOOUTPUTPOPEMP);
  add("OutputData=", m.TARVOOUTPUTDATANAME);
  add("MPOEquiv=", m.EQUIVFILENAME);
  // This block depends on the import's input file, while the growth writer looks for the .bin
  // output.
  if (m.IMPORTMODE >= 2 && m.IMPORTMODE <= 4 && file_present(m.IMPORTFILENAME)) {
    const std::string stem = left_adjusted(m.IMPORTOUTPUTNAME);
    l.push_back("SpecialMktsFilename1=" + stem + common::pad(yrdef(m, 17), 4));
    l.push_back("SpecialMktsFilename2=" + stem + common::pad(m.RUNYEARNAME, 4));
    add("GrowCtlFilename=", m.GROWCTLSFILENAME[3]);
    l.push_back("GrowExeFilename=" + component_path(m, "YEARSCALE"));
    l.push_back("SpecialMktsBaseFile1=" + stem);
    l.push_back("SpecialMktsBaseFile2=" + stem + "S");
  }
  if (p.PARMPROJECTTRIPTYPE == 1) l.push_back("TARVOPROJECTNOTHRU=TRUE");
  l.push_back(
      "!SummaryType 1=geographic districts, 2=auto skim distance, 3=densityranges, 4=PEF, 5= access/egress distance");
  l.push_back("SummaryType=1");
  l.push_back(
      "! Application Type 0=TARVO, Development modes: 1=HBW Application, 2=Total Trip Application 3=HBW "
      "calibration, 4=HBW,HBO,NHB Calibration");
  l.push_back("ApplicationType=0");
  l.push_back("VOT=" + common::format_f(m.VOT, 7, 2));
  if (m.DEBUGZONEFLAG && m.dialog) {
    // The zones are read straight from the open dialog, at most 20 characters each, hence the null
    // test on it above. Both must be filled in, or neither debug line is written.
    const std::string i = common::rtrim(cut(m.dialog->text(resources::menu::kFromZone), 20)),
                      j = common::rtrim(cut(m.dialog->text(resources::menu::kToZone), 20));
    if (!common::trim(i).empty() && !common::trim(j).empty()) {
      l.push_back("debugtazi=" + i);
      l.push_back("debugtazj=" + j);
    }
  }
  l.push_back("GTFBoardCost=" + common::format_f(5.0 * m.BOARDCOSTFACTOR, 8, 4));
  for (const char* c : {"GTFWaitCost=1.00", "MinWaitCost=0.75", "GTFWait2Cost=1.00", "MinWait2Cost=0.75",
                        "IVTTCoefficient=-0.030", "NestCoefficient-NonTransit=0.7000", "NestCoefficient-Transit=0.7000",
                        "NestCoefficient-Walk-Transit=0.5000", "NestCoefficient-KNR-Transit=0.5000",
                        "NestCoefficient-PNR-Transit=0.5000", "AutoOVTTTime=45.000", "AutoOVTTFact=1.0000"})
    l.push_back(c);
  // Both ends of the trip use the text that the path builder's file writes as WalkCost, so walking
  // is weighted alike in both programs.
  l.push_back("AccessWeight=" + m.WALKCOSTTEXT);
  l.push_back("EgressWeight=" + m.WALKCOSTTEXT);
  l.push_back("!");

  // Writes the input files of one city. `pk` is the part number, from 1, of the scenario's peak TR
  // run, and the next part is its off-peak run: 1, 7 and 13 for scenarios 0, 1 and 2. With pk = 7
  // the roots are entries 6 and 7. The names are those roots plus fixed endings, so they must
  // match the OutputRoot given to the path builder.
  const auto common_block = [&](int s, int pk) {
    const std::string pk_root = left_adjusted(m.SKEDNETOUTPUTFILENAME[pk - 1]),
                      op_root = left_adjusted(m.SKEDNETOUTPUTFILENAME[pk]);
    add("InputCTPP&SkimFile=", m.GROWNZ2ZFILENAME[s]);
    l.push_back("InputPKTripGroups=" + pk_root + "trip_groups.txt");
    l.push_back("InputOPTripGroups=" + op_root + "trip_groups.txt");
    l.push_back("InputPKTripGroupStops=" + pk_root + "trip_group_stops.txt");
    l.push_back("InputOPTripGroupStops=" + op_root + "trip_group_stops.txt");
    l.push_back("InputPKStops=" + pk_root + "SKIMstops.txt");
    l.push_back("InputOPStops=" + op_root + "SKIMstops.txt");
    add("InputZoneFile=", m.ZONESUMFILENAME);
    add("InputDistrictFile=", m.DISTRICTFILENAME);
    add("InputDistrictShapeFile=", m.DISTRICTZONESTEM);
    add("InputStationFile=", m.STATIONDATAFILENAME);
  };
  l.push_back("City1=Y" + left_adjusted(m.BASEYEARNAME) + " EXISTING");
  common_block(0, 1);
  add("TargetRidership=", yrdef(m, 23));
  // Has to come before the targets, ratios and generation factors below, which are read from the
  // same parameters.
  if (has_old_trip_factors(p)) replace_old_trip_factors(p);
  add("TargetHBW0LinkedTrips=", p.PARMTARVOHBWLINK1);
  add("TargetHBW1LinkedTrips=", p.PARMTARVOHBWLINK2);
  add("TargetHBW2LinkedTrips=", p.PARMTARVOHBWLINK3);
  // Falls back to the same slot 24 as the census file, so both programs aim at the same total.
  add("TargetHBWLinkedTrips=", common::trim(p.PARMTARVOHBWLINK4).empty() ? yrdef(m, 24) : p.PARMTARVOHBWLINK4);
  add("TargetHBO0LinkedTrips=", p.PARMTARVOHBOLINK1);
  add("TargetHBO1LinkedTrips=", p.PARMTARVOHBOLINK2);
  add("TargetHBO2LinkedTrips=", p.PARMTARVOHBOLINK3);
  add("TargetHBOLinkedTrips=", p.PARMTARVOHBOLINK4);
  add("TargetNHB0LinkedTrips=", p.PARMTARVONHBLINK1);
  add("TargetNHB1LinkedTrips=", p.PARMTARVONHBLINK2);
  add("TargetNHB2LinkedTrips=", p.PARMTARVONHBLINK3);
  add("TargetNHBLinkedTrips=", p.PARMTARVONHBLINK4);
  const auto ratios = [&] {
    add("HBO:HBW-0Car=", p.PARMTARVOHBOHBW1);
    add("HBO:HBW-1Car=", p.PARMTARVOHBOHBW2);
    add("HBO:HBW-2Car=", p.PARMTARVOHBOHBW3);
    add("NHB:HB -0Car=", p.PARMTARVONHBHB1);
    add("NHB:HB -1Car=", p.PARMTARVONHBHB2);
    add("NHB:HB -2Car=", p.PARMTARVONHBHB3);
  };
  ratios();
  add("FGType0Discount=", p.PARMFGTYPE0FACTOR);
  add("FGOtherDiscount=", p.PARMFGOTHERFACTOR);
  add("PNRAddedPenalty=", p.PARMPNRPENALTY);
  add("PNRDensityFactor=", p.PARMPNRDENSITYFACTOR);
  add("PNRBusPenFactor=", p.PARMPNRBUSPENFACTOR);
  add("AutoTimeFactor=", p.PARMAUTOTIMEFACTOR);
  add("AutoTimeConstant=", p.PARMAUTOTIMECONSTANT);
  // City2 is the no-build and City3 the build scenario. Unlike City1 they carry generation factors
  // in place of ridership targets, and they are marked as not being calibration cities.
  for (int s = 1; s <= 2; ++s) {
    l.push_back("City" + std::to_string(s + 1) + "=Y" + left_adjusted(m.RUNYEARNAME) +
                (s == 1 ? " NO-BUILD" : " BUILD"));
    common_block(s, 6 * s + 1);
    ratios();
    add("HBWGen-0Car=", p.PARMTARVOHBWGEN1);
    add("HBWGen-1Car=", p.PARMTARVOHBWGEN2);
    add("HBWGen-2Car=", p.PARMTARVOHBWGEN3);
    add("HBOGen-0Car=", p.PARMTARVOHBOGEN1);
    add("HBOGen-1Car=", p.PARMTARVOHBOGEN2);
    add("HBOGen-2Car=", p.PARMTARVOHBOGEN3);
    add("NHBGen-0Car=", p.PARMTARVONHBGEN1);
    add("NHBGen-1Car=", p.PARMTARVONHBGEN2);
    add("NHBGen-2Car=", p.PARMTARVONHBGEN3);
    add("FGType0Discount=", p.PARMFGTYPE0FACTOR);
    add("FGOtherDiscount=", p.PARMFGOTHERFACTOR);
    add("PNRAddedPenalty=", p.PARMPNRPENALTY);
    l.push_back("CalibrationCity=False");
  }

  // Tail.
  for (const char* c : {"!HBO:HBW overall default ratio is 0.675", "!HBO:HBW-0Car=1.098", "!HBO:HBW-1Car=0.535",
                        "!HBO:HBW-2Car=0.503", "!NHB:HB overall default ratio is 0.212", "!NHB:HB -0Car=0.199",
                        "!NHB:HB -1Car=0.193", "!NHB:HB -2Car=0.234", "StationCalibration=true",
                        "ApplicationMode=true", "NoNHBAdjust=false", "NoDistAdjust=false"})
    l.push_back(c);
  add("CTPPCalibrationType=", p.PARMCTPPCALIBTYPE);
  add("UNL-to-LNKRatio=", p.PARMUNLLNKRATIO);
  add("HBW-to-TOTRatio=", p.PARMHBWTOTRATIO);
  add("KNRUsageAdj=", p.PARMKNRUSEFACTOR);
  l.push_back("Quorix_OUTPUT=TRUE");
  if (p.PARM251FGRULE == 1) l.push_back("NOFULLFG_IF_RT0=TRUE");
  if (p.PARM251AUTOTIMEPNRRULE == 1) {
    add("PNRFACT=", p.PARMAUTOTIMEFACTOR);
    add("PNRCIRCPNRTIMEFACTOR=", p.PARMAUTOTIMEFACTOR);
    add("PNRCIRCPNRTIMECONSTANT=", p.PARMAUTOTIMECONSTANT);
  }
  if (p.PARM251FUTUREAUTOPNRRULE == 1) l.push_back("PNRFUTUREYEARFLAG=1");
  if (p.PARM251SHORTPNRAUTORULE == 1) l.push_back("UseAutoTimeforShortIVTT=TRUE");
  // `tested` decides whether the line appears and `value` is what it says; they are separate
  // because some lines test one cell and write another. Leaving out an unset parameter means that
  // the mark -99.99 is not passed to the model as a number.
  const auto opt = [&](const std::string& key, const std::string& value, const std::string& tested) {
    if (!not_set(tested)) add(key, value);
  };
  const auto& den = p.PARM251PNRDENSITY;
  // The key's subscripts count from 1 and the array's from 0, so key (2,1) comes from den[1][0].
  for (int i = 1; i <= 6; ++i)
    opt("PCTdensityconstantpnracc(" + std::to_string(i) + ",1)=", den[i - 1][0], den[i - 1][0]);
  opt("PCTdensityconstantpnracc(99,1)=", den[5][0], den[6][0]);
  for (int i = 1; i <= 6; ++i)
    opt("PCTdensityconstantpnracc(" + std::to_string(i) + ",2)=", den[i - 1][1], den[i - 1][1]);
  opt("PCTdensityconstantpnracc(99,2)=", den[6][1], den[6][1]);
  const auto one = [&](const char* key, const std::string& v) { opt(key, v, v); };
  one("PNRDENSITYCAP=", p.PARM251PNRMAXDEN);
  one("PNRTRANSHRCAP=", p.PARM251PNRMAXSHR);
  one("circuitymattersfactor=", p.PARM251PNRCIRCMATTERS);
  one("BacktrackMattersFactor=", p.PARM251PNRBACKMATTERS);
  one("circuitythreshold=", p.PARM251CIRCUITYTHRESHOLD);
  one("circuityminimum=", p.PARM251CIRCUITYMINIMUM);
  one("PNRcirctrantimefactor=", p.PARM251CIRCUITYTTFACTOR);
  const auto& sh = p.PARM251PNRSHORTIVTT;
  for (int i = 1; i <= 3; ++i) opt("PNRTransitShortIVTT(" + std::to_string(i) + ",1)=", sh[i - 1][0], sh[i - 1][0]);
  opt("PNRTransitShortIVTT(99,1)=", sh[2][0], sh[3][0]);
  for (int i = 1; i <= 3; ++i) opt("PNRTransitShortIVTT(" + std::to_string(i) + ",2)=", sh[i - 1][1], sh[i - 1][1]);
  opt("PNRTransitShortIVTT(99,2)=", sh[3][1], sh[3][1]);
  one("CapSumTransitConstant=", p.PARM251CAPSUMTRNCONST);
  one("MinConstHBW0car=", p.PARM251HBW0CARMINCONST);
  one("MaxConstHBW0car=", p.PARM251HBW0CARMAXCONST);
  one("MinConstHBO0car=", p.PARM251HBO0CARMINCONST);
  one("MaxConstHBO0car=", p.PARM251HBO0CARMAXCONST);
  one("MinConstNHB0car=", p.PARM251NHB0CARMINCONST);
  one("MaxConstNHB0car=", p.PARM251NHB0CARMAXCONST);
  one("MinConstHBW1car=", p.PARM251HBW1CARMINCONST);
  one("MaxConstHBW1car=", p.PARM251HBW1CARMAXCONST);
  one("MinConstHBO1car=", p.PARM251HBO1CARMINCONST);
  one("MaxConstHBO1car=", p.PARM251HBO1CARMAXCONST);
  one("MinConstNHB1car=", p.PARM251NHB1CARMINCONST);
  one("MaxConstNHB1car=", p.PARM251NHB1CARMAXCONST);
  one("MinConstHBW2car=", p.PARM251HBW2CARMINCONST);
  one("MaxConstHBW2car=", p.PARM251HBW2CARMAXCONST);
  one("MinConstHBO2car=", p.PARM251HBO2CARMINCONST);
  one("MaxConstHBO2car=", p.PARM251HBO2CARMAXCONST);
  one("MinConstNHB2car=", p.PARM251NHB2CARMINCONST);
  one("MaxConstNHB2car=", p.PARM251NHB2CARMAXCONST);
  one("DistrictConst0CarLowShareP=", p.PARM2510CARLOWSHAREP);
  one("DistrictConst0CarLowShareA=", p.PARM2510CARLOWSHAREA);
  one("DistrictConstLowShFacP=", p.PARM2510CARLOWSHAREMULTP);
  one("DistrictConstLowShFacA=", p.PARM2510CARLOWSHAREMULTA);
  // This parameter feeds two keys, this one and the next, so both limits always move together.
  one("DistrictConstLowTrip=", p.PARM2510CARLEASTCALTRIPS);
  one("DistrictConstMinTrip=", p.PARM2510CARLEASTCALTRIPS);
  one("DistrictConst1CarLowShareP=", p.PARM2511CARLOWSHAREP);
  one("DistrictConst1CarLowShareA=", p.PARM2511CARLOWSHAREA);
  one("DistrictConst2CarLowShareP=", p.PARM2512CARLOWSHAREP);
  one("DistrictConst2CarLowShareA=", p.PARM2512CARLOWSHAREA);
  const std::string* bus[3] = {&p.PARM2510BUSBIASMINUTES, &p.PARM2511BUSBIASMINUTES, &p.PARM2512BUSBIASMINUTES};
  const std::string* fgb[3] = {&p.PARM2510FGBBIASMINUTES, &p.PARM2511FGBBIASMINUTES, &p.PARM2512FGBBIASMINUTES};
  // The value depends only on the second subscript, so each bias is written three times, once for
  // each first subscript: RawBusBias(2,3,3) takes the third bias. The temporary key string lives
  // until the call ends, and `one` copies it, so passing its c_str() is fine.
  for (int a = 1; a <= 3; ++a)
    for (int c = 1; c <= 3; ++c)
      one(("RawBusBias(" + std::to_string(a) + "," + std::to_string(c) + ",3)=").c_str(), *bus[c - 1]);
  for (int a = 1; a <= 3; ++a)
    for (int c = 1; c <= 3; ++c)
      one(("RawFGBBias(" + std::to_string(a) + "," + std::to_string(c) + ",3)=").c_str(), *fgb[c - 1]);
  one("G4GFACTORBOUND=", p.PARM251G4GFACTORLIMITBOUND);
  one("G4GFACTORLIMIT=", p.PARM251G4GFACTORLIMITBOUND);
  one("KNRCONSTMULTFGO=", p.PARM251KNRCONSTMULTFGO);
  one("KNRCONSTMULTFGB=", p.PARM251KNRCONSTMULTFGB);
  // This key and the next already stand in the fixed block near the top with 45.000 and 1.0000. A
  // parameter that is set adds a second line for the same key further down, so the order of the
  // two places matters.
  one("AutoOVTTTime=", p.PARM251AUTOTIMEBEGINAC);
  one("AutoOVTTFact=", p.PARM251LONGAUTOTIMEFAC);
  if (p.PARM251FGPATHTYPE == 1) {
    // A bias that is not set reads as its mark, -99.99.
    const auto bias = [](const std::string& t) {
      return static_cast<float>(common::trim(t).empty() ? -99.99 : number(t));
    };
    // Blank and marked biases both count as -99.99, so a single unset one decides the minimum.
    // Biases of 4, 5 and 6 give 4.
    const float mm = std::min({1000.0f, bias(*bus[0]), bias(*bus[1]), bias(*bus[2])});
    const float f = static_cast<float>(number(p.PARMFGTYPE0FACTOR));
    l.push_back("AltKNRFlag2=1");
    l.push_back("AltKNRFGfullweight=0");
    // The part weight is the smallest bias less the type 0 discount: 4 with a factor of 0.25 gives
    // 3.00000, while the bus weight below stays at 4.00000.
    l.push_back("AltKNRFGpartweight=" + common::format_f(mm * (1.0f - f), 10, 5));
    l.push_back("AltKNRFGbusweight=" + common::format_f(mm, 10, 5));
  }
  // The user's lines come last, after every key the menu writes itself.
  append_file(l, project_folder(m, "Inputs") + "TARVOOverride.ctl",
              [](const std::string& line) { return left_adjusted(line); });
  return l;
}

}  // namespace tarvomenu
