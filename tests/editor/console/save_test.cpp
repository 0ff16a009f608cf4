// "Save and Exit": the parameter file's lines and value forms, the pages'
// validation on save, file sets without a service day, and the file replaced
// safely (read-only files, links, permission bits).
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <filesystem>

#include "common/service_day.h"
#include "common/text.h"
#include "editor_fixture.h"

namespace {

using namespace editor_test;
namespace fs = std::filesystem;

// Runs "Save and Exit", which ends the program; returns its exit status.
int save(Editor& t) {
  // RUNIT ends a successful save by throwing EditorEnd with the exit status. A plain return means
  // that the editor stays open, which counts as a failure for callers of this helper.
  try {
    parmpad::RUNIT(t.e);
  } catch (const parmpad::EditorEnd& end) {
    return end.exit_code;
  }
  ADD_FAILURE() << "the save did not end the program";
  // No caller accepts -1, so a save that returned cannot pass for exit status 0.
  return -1;
}

// Saves first and then reads the file from the editor's own folder. The check does not stop the
// test: after a failed save the lines are those of the file still on disk, so callers check the
// count or emptiness before they index.
std::vector<std::string> saved_lines(Editor& t) {
  EXPECT_EQ(save(t), 0);
  return tarvo_test::read_crlf_lines(t.dir / "project.ctl");
}

// Whole lines are compared, so "TARVOHBWLINK1=" matches a blank value and not a filled one.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The names of the folder's files.
std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // The order of a directory iterator is unspecified; sorting lets callers compare with a fixed
  // list and notice a stray file.
  std::sort(names.begin(), names.end());
  return names;
}

// The sample project's parameter file as its generator writes it; empty when
// python3 is not there to write it.
std::string sample_parameter_file(const TempFolder& dir) {
  const std::string ctl = dir / "sample.ctl";
  if (!tarvo_test::write_sample_parameter_file(ctl)) return {};
  return read_file(ctl);
}

// Reads through the program's own reader, so that two files can be compared by the values they
// give and not only by their bytes.
parmfile::PARAMETERSET read_set(const std::string& path) {
  parmfile::PARAMETERSET p;
  parmfile::ReadOutcome r = parmfile::TARVOREADCTLSUB(p, path, {});
  EXPECT_TRUE(r.ok()) << path;
  return p;
}

TEST(EditorSaveFile, TheSampleFileSavedUnchangedKeepsItsBytesAndReadsBackToTheSameSet) {
  TempFolder source;
  const std::string sample = sample_parameter_file(source);
  // An empty text means that the generator could not run, which says nothing about the editor, so
  // the test is skipped and not failed.
  if (sample.empty()) GTEST_SKIP() << "python3 cannot write the sample's parameter file";
  const parmfile::PARAMETERSET before = read_set(source / "sample.ctl");

  Editor t(sample);
  ASSERT_EQ(t.status, -1);
  t.show();
  EXPECT_EQ(save(t), 0);
  EXPECT_EQ(t.boxes(), "");
  // The generator writes the editor's 679 lines in their order and forms.
  EXPECT_EQ(read_file(t.dir / "project.ctl"), sample);
  // Equal sets show that the reader finds the same values in the saved file as in the generated
  // one.
  EXPECT_TRUE(read_set(t.dir / "project.ctl") == before);
  // Only the log and the parameter file may remain: a working file left over from the save would
  // show up here.
  EXPECT_EQ(files_in(t.dir.path), (std::vector<std::string>{"parmpad.log", "project.ctl"}));
}

TEST(EditorSaveFile, LinesValueFormsAndASecondSaveGivingTheSameBytes) {
  // The text outlives the block, because the first editor has to be gone before the second one
  // opens what it wrote.
  std::string first;
  {  // one editor at a time: each installs its own console
    // Comments, unknown keys, an old factor key, a project's own district name,
    // a suburb flag and values the pages never show.
    Editor t(
        "! written by hand\nRunTitle=Corridor = study\t\nSystemName=  Metro\nDistrictName=Zones\n"
        "SuburbCBDFlag=3\nStateCode(1)=NY\nMPOCODE=0\nUNKNOWNKEY=5\nCOMPARISONFILECONTROL=x.ctl\n"
        "HBWTOTRATIO=0.25\nGTFFileDataPrefix(10)=Project/\nGTFCalendarDay(2)=20240515\n"
        "GTFFileDataPrefix(60)=Last/\nGTFCalendarDay(60)=20240516\nRouteIDColumnsBeg(60)=7\n"
        "RouteIDColumnsEnd(60)=3\nRouteIDColumnsBeg(49)=7\nRouteIDColumnsEnd(49)=3\n"
        "251PNRDensity71=-99.99\n251PNRSHORTPEN41=12\n251PNRMaxDen=-99.99\n");
    ASSERT_EQ(t.status, -1);
    t.show();
    const std::vector<std::string> lines = saved_lines(t);
    // The number of lines does not depend on the input: keys missing from the file are written
    // too, and unknown ones add nothing.
    ASSERT_EQ(lines.size(), 679u);
    EXPECT_EQ(t.boxes(), "");
    const std::vector<std::string> head(lines.begin(), lines.begin() + 13);
    // A line is split at its first equals sign, so the title keeps its second one and its closing
    // tab, and the system name keeps its leading blanks. State numbers are derived from the codes:
    // NY gives 36 and a blank code 00. The suburb flag is written as 0 although the file said 3.
    EXPECT_EQ(head, (std::vector<std::string>{
                        "RunTitle=Corridor = study\t", "GeographyType=TZ", "SystemName=  Metro",
                        "DistrictName=Zones", "StateCode(1)=NY", "StateCode(2)=", "StateCode(3)=",
                        "StateNumber(1)=36", "StateNumber(2)=00", "StateNumber(3)=00", "MPOCODE=0",
                        "MPONAME=0    (Not Located in an MPO (Cannot use TZ or BG for Geography Type)",
                        "SuburbCBDFlag=0"}));
    // Entry n fills lines 14 + 9(n - 1) to 22 + 9(n - 1).
    EXPECT_EQ(lines[13], "GTFFileDataPrefix(1)=");
    // Indexes count from 0, so entry 10 starts at 13 + 81 = 94, and its service day stands two
    // lines further on, at 96.
    EXPECT_EQ(lines[13 + 9 * 9], "GTFFileDataPrefix(10)=Project/");
    EXPECT_EQ(lines[13 + 9 * 9 + 2], "GTFCalendarDay(10)=20240515");
    EXPECT_EQ(lines[13 + 9 * 59 + 2], "GTFCalendarDay(60)=20240516");
    // A column's day goes to its three entries; positions are made canonical
    // for existing entries at start-up, others are written as read.
    EXPECT_EQ(lines[13 + 9 * 1 + 2], "GTFCalendarDay(2)=20240515");
    // Entry 49 is an existing one, so its end 3 was raised to its start 7. Entry 60 is a build
    // entry with the same 7 and 3, and keeps both.
    EXPECT_EQ(lines[13 + 9 * 48 + 4], "RouteIDColumnsEnd(49)=7");
    EXPECT_EQ(lines[13 + 9 * 59 + 3], "RouteIDColumnsBeg(60)=7");
    EXPECT_EQ(lines[13 + 9 * 59 + 4], "RouteIDColumnsEnd(60)=3");
    // A build entry on a page never shown keeps the positions the file gave
    // it: none, so its lines end with the equals sign.
    EXPECT_EQ(lines[13 + 9 * 59 + 8], "StopIDColumnsEnd(60)=");
    // The 13 head lines and 60 entries of 9 lines fill indexes 0 to 552, so the factors begin at
    // 553.
    EXPECT_EQ(lines[553], "TARVOHBOHBW1=    1.0980");
    EXPECT_EQ(lines[564], "HBWTOTRATIO=    0.2500");
    // This key was not in the file and gets the reader's default, while the goal at index 583 has
    // none and stays blank.
    EXPECT_EQ(lines[565], "UNLLNKRATIO=    1.4000");
    EXPECT_EQ(lines[583], "TARVOHBWLINK1=");
    EXPECT_EQ(lines[595], "TARVOOpMode=1 (Synthetic)");
    EXPECT_EQ(lines[597], "ProjectTripType=0");
    // This value and the one at index 630 are written as 99.00 whatever the file gave, here -99.99
    // and 12. The maximum density keeps its -99.99, which is also what a missing setting gets, as
    // the last line shows.
    EXPECT_EQ(lines[611], "251PNRDensity71=99.00");
    EXPECT_EQ(lines[619], "251PNRMaxDen=-99.99");
    EXPECT_EQ(lines[630], "251PNRSHORTPEN41=99.00");
    EXPECT_EQ(lines[678], "251LongAutoTimeFac=-99.99");
    for (const std::string& l : lines) {
      EXPECT_EQ(l.find("UNKNOWNKEY"), std::string::npos);
      EXPECT_EQ(l.find("COMPARISONFILECONTROL"), std::string::npos);
      EXPECT_NE(l[0], '!');
  }

  // The bytes are taken while the editor and its folder still exist.
  first = read_file(t.dir / "project.ctl");
  }
  // What the editor wrote, opened and saved again, is written alike.
  Editor again(first);
  ASSERT_EQ(again.status, -1);
  again.show();
  // Everything the first save normalised, derived or filled in is now input, so equal bytes prove
  // that a save does not alter its own output.
  EXPECT_EQ(save(again), 0);
  EXPECT_EQ(read_file(again.dir / "project.ctl"), first);
}

TEST(EditorSaveFile, ThePagesAreValidatedAndTheirSelectionsMatchedOnSave) {
  enum Page { Main, Pnr, Calib };
  struct Case {
    Page page;
    int control;
    const char* text;  // "on" for a check box
    std::vector<std::string> want;
  };
  // A factor out of range returns to its default: 2 passes for control 1117, 2.01 gives 1.4. A
  // goal may stay blank, but a bad one becomes 0. Numbers are ten wide with four decimals, and
  // large ones give up decimals to fit: 50000000 is written as 50000000.0. Lists use the leading
  // code in capitals, so "Alaska" is read as AL with number 01, and a leading blank before 381
  // leaves no code. The marker -99.99 is compared as text, so an added blank or digit sends it
  // through validation.
  const Case cases[] = {
      // Main page: always-validated fields, goals validated unless blank.
      {Main, 1117, "", {"UNLLNKRATIO=    1.4000"}},
      {Main, 1117, "2", {"UNLLNKRATIO=    2.0000"}},
      {Main, 1117, "2.01", {"UNLLNKRATIO=    1.4000"}},
      {Main, 1117, "1.23456789012", {"UNLLNKRATIO=    1.2346"}},
      {Main, 1123, "", {"FGOTHERFACTOR=    0.0000"}},
      {Main, 1091, "", {"TARVOHBWGEN1=    1.6400"}},
      {Main, 1129, "-10", {"AUTOTIMECONSTANT=  -10.0000"}},
      {Main, 1129, "-10.5", {"AUTOTIMECONSTANT=    0.0000"}},
      {Main, 1094, "", {"TARVOHBWLINK1="}},
      {Main, 1094, "0", {"TARVOHBWLINK1=    0.0000"}},
      {Main, 1094, "12345", {"TARVOHBWLINK1=12345.0000"}},
      {Main, 1094, "50000000", {"TARVOHBWLINK1=50000000.0"}},
      {Main, 1094, "60000000", {"TARVOHBWLINK1=    0.0000"}},
      {Main, 1094, "-1", {"TARVOHBWLINK1=    0.0000"}},
      {Main, 1094, "abc", {"TARVOHBWLINK1=    0.0000"}},
      {Main, 1105, "2 (Special Markets) extra", {"TARVOOpMode=2 (Special Markets)"}},
      {Main, 1009, "trips2024", {"ImportTripFilename=trips2024"}},
      {Main, 1000, "on", {"ProjectTripType=1"}},
      // Lists: only the leading code counts.
      {Main, 1057, "tracts", {"GeographyType=TR"}},
      {Main, 1057, "Not Defined", {"GeographyType=TZ"}},
      {Main, 1059, "ny", {"StateCode(1)=NY", "StateNumber(1)=36"}},
      {Main, 1059, "Alaska", {"StateCode(1)=AL", "StateNumber(1)=01"}},
      {Main, 1060, "", {"StateCode(2)=", "StateNumber(2)=00"}},
      {Main, 1062, "381", {"MPOCODE=381", "MPONAME=381  (AK-Anchorage [Anchorage MATS])"}},
      {Main, 1062, " 381", {"MPOCODE=", "MPONAME="}},
      {Main, 1090, "5", {"GROUPCALIBTYPE=5"}},
      {Main, 1102, "ab", {"CTPPCALIBTYPE=ab"}},
      // Park-and-ride settings: "-99.99" exactly is left alone.
      {Pnr, 1102, "-99.99", {"251PNRMaxDen=-99.99"}},
      {Pnr, 1102, " -99.99", {"251PNRMaxDen=20000.0000"}},
      {Pnr, 1107, "", {"251PNRDensity11=    0.0000"}},
      {Pnr, 1109, "", {"251PNRDensity21=   25.0000"}},
      {Pnr, 1103, "abc", {"251PNRMaxShr=    0.2500"}},
      {Pnr, 1105, "0.75", {"251PNRBackMatters=    0.7500"}},
      {Pnr, 1105, "0.7", {"251PNRBackMatters=    1.0000"}},
      {Pnr, 1123, "0.5", {"251CIRCUITYTTFACTOR=    0.5000"}},
      {Pnr, 1130, "on", {"251SHORTPNRAUTORULE=1"}},
      // Calibration settings, single precision at the bounds.
      {Calib, 1132, "-99.990", {"251HBW0CarMinConst=   -2.4000"}},
      {Calib, 1132, "-3", {"251HBW0CarMinConst=   -3.0000"}},
      {Calib, 1152, "0.03", {"2511CarLowShareP=    0.0300"}},
      {Calib, 1156, "0.1", {"2510CarLowShareMultP=    0.1000"}},
      {Calib, 1133, "4.56789", {"251HBW0carMaxConst=    4.5679"}},
      {Calib, 1167, "", {"2510BusBiasMinutes=    0.0000"}},
      {Calib, 1158, "7", {"2511CarLowShareMultP=    1.0000"}},  // hidden, still validated
      {Calib, 1102, "on", {"251IGNORPCONSTANTSPNR=1"}},
  };
  for (const Case& c : cases) {
    // Names the control and the typed text in a failure, as the cases share one body.
    SCOPED_TRACE(std::to_string(c.control) + " '" + c.text + "'");
    Editor t("RunTitle=x\n");
    ASSERT_EQ(t.status, -1);
    t.show();
    // Control numbers are unique only within a dialog: 1102 is a different field on each of the
    // three, so the page has to choose the dialog.
    ui::Dialog* d = c.page == Main ? t.e.dialog : c.page == Pnr ? t.e.dialog108 : t.e.dialog109;
    if (std::string(c.text) == "on") d->set_checked(c.control, true);
    else d->set_text(c.control, c.text);
    const std::vector<std::string> lines = saved_lines(t);
    // A blanked field still gets its line; only the value after the equals sign is empty.
    ASSERT_EQ(lines.size(), 679u);
    for (const std::string& w : c.want) EXPECT_TRUE(has_line(lines, w)) << w;
  }
}

TEST(EditorSaveFile, TheFileSetPageInViewAndTheFirstPagesPositionsOnSave) {
  Editor t("GTFFileDataPrefix(5)=NoBuild/\nGTFFileDataSuffix(5)=Z\nGTFCalendarDay(5)=20190101\n"
           "GTFFileDataPrefix(1)=Exist/\nGTFCalendarDay(1)=20240515\n");
  ASSERT_EQ(t.status, -1);
  t.show();
  t.main().set_text(1065, "ab");  // page 1: made canonical
  // The one suffix field of column 1 also replaces the Z that the file gave entry 5.
  t.main().set_text(1023, "S");
  parmpad::RUNRIGHT(t.e);
  // Two turns lead from entry 1 past 13 to 25, so column 1 now stands for entries 25, 29 and 33.
  parmpad::RUNRIGHT(t.e);
  t.main().set_text(1065, "ab");  // page 3 is in view: written as typed
  t.main().set_text(1011, "Third/");
  // The column has no day yet, so its box is ticked; unless it is cleared, the date picked next
  // would be read back as blank.
  t.main().set_checked(1190, false);
  t.main().set_date(1058, 2024, 2, 29);
  const std::vector<std::string> lines = saved_lines(t);
  // Entry 5 had a day of its own, 20190101, but the column showed the day of entry 1 and was read
  // back into all three scenarios.
  for (int n : {1, 5, 9}) {
    SCOPED_TRACE(n);
    const std::string i = "(" + std::to_string(n) + ")=";
    EXPECT_TRUE(has_line(lines, "GTFFileDataSuffix" + i + "S"));
    EXPECT_TRUE(has_line(lines, "GTFCalendarDay" + i + "20240515"));
    EXPECT_TRUE(has_line(lines, "RouteIDColumnsBeg" + i + "1"));
  }
  // Folders have a field for each entry, so this one survives where the suffix and the day were
  // overwritten.
  EXPECT_TRUE(has_line(lines, "GTFFileDataPrefix(5)=NoBuild/"));
  for (int n : {25, 29, 33}) {
    SCOPED_TRACE(n);
    const std::string i = "(" + std::to_string(n) + ")=";
    EXPECT_TRUE(has_line(lines, "RouteIDColumnsBeg" + i + "ab"));
    EXPECT_TRUE(has_line(lines, "GTFCalendarDay" + i + "20240229"));
  }
  EXPECT_TRUE(has_line(lines, "GTFFileDataPrefix(25)=Third/"));
  EXPECT_EQ(t.boxes(), "");
}

TEST(EditorSaveFile, AFileSetInUseWithoutAValidServiceDayIsNamedAndStaysBlank) {
  // Entry 1 has no day, entry 14 (set 6) an impossible one on a page not in
  // view; entry 2 has no day but no folder either.
  Editor t("GTFFileDataPrefix(1)=Exist/\nGTFFileDataPrefix(14)=Six/\nGTFCalendarDay(14)=20230231\n"
           "GTFFileDataPrefix(10)=Project/\nGTFCalendarDay(2)=20240515\n");
  ASSERT_EQ(t.status, -1);
  t.show();
  EXPECT_TRUE(t.main().checked(1190));
  EXPECT_FALSE(t.main().checked(1191));
  // The warning does not stop the save: the file is written and the program ends with status 0.
  const std::vector<std::string> lines = saved_lines(t);
  EXPECT_TRUE(has_line(lines, "GTFCalendarDay(1)="));
  // Page 2 was never shown, so the impossible day is written as the file gave it, yet it is still
  // reported.
  EXPECT_TRUE(has_line(lines, "GTFCalendarDay(14)=20230231"));
  // The day of entry 2 was spread over its column, so the project folder of entry 10 has one and
  // is missing from the warning.
  EXPECT_TRUE(has_line(lines, "GTFCalendarDay(10)=20240515"));
  EXPECT_EQ(t.boxes(),
            "Warning: These GTFS file sets have no valid Schedule Day, and the path step will not run them until "
            "one is chosen: GTF File Set 1, Existing scenario; GTF File Set 6, Existing scenario.\n");
  const std::string log = read_file(t.dir / "parmpad.log");
  // The message about saving the file takes number 1, so the list of sets begins at 2.
  EXPECT_NE(log.find("     2. No valid Schedule Day: GTF File Set 1, Existing scenario"), std::string::npos);

  struct Day {
    const char* text;
    bool valid;
  };
  // The day must exist in the calendar: 29 February passes in 2024 and fails in 2023. The earliest
  // day tried that passes is 1 January 1970, with the day before it refused. "2024-5-1" has the
  // right length of eight, so the digits have to be checked too.
  for (const Day& d : {Day{"20240229", true}, Day{"20230229", false}, Day{"19700101", true},
                       Day{"19691231", false}, Day{"20241301", false}, Day{"2024051", false},
                       Day{"        ", false}, Day{"2024-5-1", false}})
    EXPECT_EQ(common::valid_service_day(d.text), d.valid) << d.text;
  EXPECT_TRUE(common::file_set_ready("        ", ""));
  // Entry 60 is the twelfth on the page that starts at 49, so it is the fourth column, set 16 + 4
  // = 20, in the last scenario.
  EXPECT_EQ(common::file_set_entry_name(60), "GTF File Set 20, Build scenario");
}

TEST(EditorSaveFile, AFileOrFolderThatCannotBeWrittenKeepsTheEditorOpenUntilMended) {
  struct Case {
    const char* name;
    bool folder;  // the folder read-only, else the file
    const char* why;
  };
  for (const Case& c : {Case{"read-only file", false, " cannot be opened for writing (Permission denied)"},
                        Case{"read-only folder", true, " cannot be opened for writing (Permission denied)"}}) {
    SCOPED_TRACE(c.name);
    if (c.folder && ::geteuid() == 0) continue;  // the superuser writes into any folder
    const std::string text = "RunTitle=Kept\n";
    Editor t(text);
    ASSERT_EQ(t.status, -1);
    t.show();
    t.main().set_text(id::kRunTitle, "Edited");
    const std::string blocked = c.folder ? t.dir.path : t.dir / "project.ctl";
    // Both modes keep the read permission, and the folder can still be searched, so the checks
    // below can read the old file while writing is refused.
    ASSERT_EQ(::chmod(blocked.c_str(), c.folder ? 0555 : 0444), 0);
    EXPECT_NO_THROW(parmpad::RUNIT(t.e));  // the editor goes on
    EXPECT_EQ(t.boxes(), "Error: ERROR -- TARVO Control file: " + (t.dir / "project.ctl") + c.why +
                             ". The edits are kept: mend the cause and save again.\n");
    // The refused save must leave the disk untouched and the typed title in its field, since the
    // box promises that the edits are kept.
    EXPECT_EQ(read_file(t.dir / "project.ctl"), text);
    EXPECT_EQ(t.text(id::kRunTitle), "Edited");
    // Mended, the same editor saves the edit.
    ASSERT_EQ(::chmod(blocked.c_str(), c.folder ? 0755 : 0644), 0);
    const std::vector<std::string> lines = saved_lines(t);
    // Indexing an empty list would be undefined, so the test stops here if nothing was read.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "RunTitle=Edited");
    // Neither the refused save nor the successful one may leave a working file behind.
    EXPECT_EQ(files_in(t.dir.path), (std::vector<std::string>{"parmpad.log", "project.ctl"}));
  }
}

TEST(EditorSaveFile, AFileThatCannotBeWrittenCompletelyLeavesTheOldOneWhole) {
  const std::string text = "RunTitle=Kept\n";
  Editor t(text);
  ASSERT_EQ(t.status, -1);
  t.show();
  // A disk that fills up part way: writes past 4 KiB fail.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored, the
  // write fails with EFBIG instead, the "File too large" of the box.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit is lowered, because an ordinary process can raise that again up to the
  // hard one. The 679 lines need far more than 4096 bytes, so the save fails part way and not at
  // the opening.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_NO_THROW(parmpad::RUNIT(t.e));
  ::setrlimit(RLIMIT_FSIZE, &before);
  // The limit and the handler are both restored before the checks, so that a failing check cannot
  // leave them in force for later tests.
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(t.boxes(), "Error: ERROR -- TARVO Control file: " + (t.dir / "project.ctl") +
                           " could not be written completely and was left as it was (File too large). The edits "
                           "are kept: mend the cause and save again.\n");
  // The old text can only survive if the new lines were not written over it directly.
  EXPECT_EQ(read_file(t.dir / "project.ctl"), text);
  EXPECT_EQ(files_in(t.dir.path), (std::vector<std::string>{"parmpad.log", "project.ctl"}));
}

TEST(EditorSaveFile, ALinkIsWrittenThroughToItsTargetWhichKeepsItsMode) {
  TempFolder dir;
  // The parts are set up by hand, because the file opened here has to be a link and not the plain
  // file that the other tests edit.
  ScriptedUi ui("", "");
  ::setenv("TARVOLogfileDirectory", (dir.path + "/").c_str(), 1);
  write_file(dir / "real/target.ctl", "RunTitle=Linked\n");
  // The mode 0640 is given explicitly, so that the check at the end compares with a known value
  // and not with the umask's result.
  ASSERT_EQ(::chmod((dir / "real/target.ctl").c_str(), 0640), 0);
  // A relative target is resolved from the folder of the link, not from the current one.
  fs::create_symlink("real/target.ctl", dir / "link.ctl");
  parmpad::PARMPADGLOBALS e;
  ASSERT_EQ(parmpad::start_up(e, dir / "link.ctl"), -1);
  ::unsetenv("TARVOLogfileDirectory");
  EXPECT_THROW(parmpad::RUNIT(e), parmpad::EditorEnd);
  // Renaming a new file onto the link's own path would have replaced the link, so this shows that
  // the path was resolved first.
  EXPECT_TRUE(fs::is_symlink(dir / "link.ctl"));
  // The 15 characters of the line and its CR LF make 17. The file was created with LF alone, so
  // the CR proves that it was rewritten.
  EXPECT_EQ(read_file(dir / "real/target.ctl").substr(0, 17), "RunTitle=Linked\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "real/target.ctl").c_str(), &st), 0);
  // The mask drops the file type from st_mode and leaves the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The target's folder is checked too, as a working file would most naturally be put beside the
  // file it replaces.
  EXPECT_EQ(files_in(dir / "real"), std::vector<std::string>{"target.ctl"});
}

}  // namespace
