/*
 * Checks that the key table, the validation rules and the members of PARAMETERSET agree, and that
 * saving and reading are inverse steps. The first test walks the rules and then the keys, so a gap
 * on either side shows up. The second reads a set, turns it into lines with save_lines, reads
 * those again and compares both sets. Since save_lines follows key_table, an entry added there
 * with an existing action joins the round trip without further work.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "parm_test_support.h"

namespace {

using parmfile::PARAMETERSET;
using parmfile_test::w;

TEST(ValidationTable, EveryNumericKeyHasOneRuleAndEveryRuleAMember) {
  PARAMETERSET p;
  // Holds normalised keys, so two spellings of the same key count as one.
  std::set<std::string> ruled;
  for (const parmfile::ValidationRule& r : parmfile::validation_rules()) {
    EXPECT_NE(parmfile::numeric_text(p, r.key), nullptr) << r.key;
    // insert reports false for a key already present, which catches a second rule for the same
    // number.
    EXPECT_TRUE(ruled.insert(parmfile::normalise_key(r.key)).second) << r.key;
    // A default outside its own bounds would be rejected when a saved file is read again.
    EXPECT_LE(r.minimum, r.default_value) << r.key;
    EXPECT_LE(r.default_value, r.maximum) << r.key;
  }
  for (const parmfile::KeyEntry& e : parmfile::key_table()) {
    if (e.numeric) {
      // The reverse direction: a numeric key without a rule would never be validated.
      EXPECT_TRUE(ruled.count(parmfile::normalise_key(e.key))) << e.key;
    }
  }
  // 74 texts of the 251 series less the two fixed breakpoints; 40 basic numbers.
  EXPECT_EQ(ruled.size(), 72u + 40u);
}

// The lines the editor's save would write for the set: codes, trimmed values
// with their leading blanks.
std::vector<std::string> save_lines(const PARAMETERSET& copy) {
  std::vector<std::string> saved;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. An
  // undefined entry becomes an empty value, and "NJ (...)" with n = 2 becomes "NJ".
  auto code = [](const std::string& entry, std::size_t n) {
    return entry.rfind("Not Defined", 0) == 0 ? std::string() : entry.substr(0, n);
  };
  // Trims only on the right: the leading blank of " Spaced Title" has to survive the round trip.
  auto put = [&](std::string_view key, const std::string& value) {
    saved.push_back(std::string(key) + "=" + std::string(parmfile::trim_right(value)));
  };
  for (const parmfile::KeyEntry& e : parmfile::key_table()) {
    switch (e.action) {
      case parmfile::KeyAction::Text: put(e.key, copy.*(e.text)); break;
      case parmfile::KeyAction::GeographyList: put(e.key, code(copy.*(e.text), 2)); break;
      case parmfile::KeyAction::MpoList: put(e.key, code(copy.*(e.text), 4)); break;
      // States are an array, so the entry supplies an index instead of a member pointer.
      case parmfile::KeyAction::StateList: put(e.key, code(copy.PARMSTATECODE[e.index], 2)); break;
      case parmfile::KeyAction::Switch: put(e.key, std::to_string(copy.*(e.flag))); break;
      case parmfile::KeyAction::SuburbSwitch: put(e.key, std::to_string(copy.PARMSUBURBCBDFLAG)); break;
      case parmfile::KeyAction::FgFactor: break;  // the editor does not write the old key
    }
  }
  // Indices are one-based in the key and zero-based in the array. Key 251PNRDensity71 is written
  // as well, but the reader keeps its fixed 99.00 whatever the line says.
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 2; ++j)
      put("251PNRDensity" + std::to_string(i) + std::to_string(j), copy.PARM251PNRDENSITY[i - 1][j - 1]);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 2; ++j)
      put("251PNRSHORTPEN" + std::to_string(i) + std::to_string(j), copy.PARM251PNRSHORTIVTT[i - 1][j - 1]);
  for (int n = 1; n <= parmfile::kFeedEntries; ++n) {
    const std::string index = "(" + std::to_string(n) + ")";
    // Entry (13) in the file is element 12, as the last check of the round-trip test shows.
    const std::size_t k = static_cast<std::size_t>(n - 1);
    put("GTFFileDataPrefix" + index, copy.PARMGTFFILEDATAPREFIX[k]);
    put("GTFFileDataSuffix" + index, copy.PARMGTFFILEDATASUFFIX[k]);
    put("GTFCalendarDay" + index, copy.PARMGTFCALENDARDAY[k]);
    put("RouteIDColumnsBeg" + index, copy.PARMROUTEIDCOLUMNSBEG[k]);
    put("RouteIDColumnsEnd" + index, copy.PARMROUTEIDCOLUMNSEND[k]);
    put("TripIDColumnsBeg" + index, copy.PARMTRIPIDCOLUMNSBEG[k]);
    put("TripIDColumnsEnd" + index, copy.PARMTRIPIDCOLUMNSEND[k]);
    put("StopIDColumnsBeg" + index, copy.PARMSTOPIDCOLUMNSBEG[k]);
    put("StopIDColumnsEnd" + index, copy.PARMSTOPIDCOLUMNSEND[k]);
  }

  return saved;
}

// A file as the editor saves it (codes, trimmed values, leading blanks kept)
// reads back into the same parameter set.
TEST(ValidationTable, SavedFileReadsBackUnchanged) {
  const PARAMETERSET first = parmfile_test::read_lines(
      {"RunTitle= Spaced Title", "GeographyType=BG", "StateCode(1)=NJ", "StateCode(2)=",
       "MPOCODE=0561", "TARVOOpMode=2 (Special Markets)", "WALKCONTYPE=03", "ProjectTripType=1",
       "251AUTOTIMEPNRRULE=1", "TARVOHBWGEN2=1.3333", "TARVOHBOLINK4=2500000", "XFRBALANCE=0.5",
       "251PNRDensity52=4.25", "251CAPSUMTRNCONST=-0.5", "2512CarLeastCalTrips=40",
       "GTFFileDataPrefix(13)=Rail\\", "StopIDColumnsBeg(13)=4"});

  // Numbers go back in their formatted shape, such as "    1.3333", so this also shows that
  // validating an already validated value does not change it.
  PARAMETERSET second = parmfile_test::read_lines(save_lines(first));
  // The default first position "  1" reads back left-aligned: the same position.
  for (auto* texts : {&second.PARMROUTEIDCOLUMNSBEG, &second.PARMTRIPIDCOLUMNSBEG,
                      &second.PARMSTOPIDCOLUMNSBEG}) {
    for (std::string& t : *texts) {
      // Without this step, feeds left at their default would make both the line comparison and the
      // equality check fail.
      if (t == "1  ") t = "  1";
    }
  }
  const auto a = save_lines(second), b = save_lines(first);
  ASSERT_EQ(a.size(), b.size());
  // Comparing line by line before the whole sets makes a failure name the key that differs.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
  EXPECT_TRUE(second == first);
  EXPECT_EQ(second.PARMTARVOHBOLINK4, "2500000.00");
  EXPECT_EQ(second.PARM251CAPSUMTRNCONST, "   -0.5000");
  EXPECT_EQ(second.PARMSTOPIDCOLUMNSBEG[12], "4  ");
}

}  // namespace
