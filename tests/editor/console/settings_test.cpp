// The advanced settings dialogs: filled at start-up, opened modeless, the
// Version 2.51/2.52 default loaders and the read-back.
#include "common/text.h"
#include "editor_fixture.h"

namespace {

using namespace editor_test;

TEST(EditorSettings, AFileWithoutTheKeysShowsTheMarkerAndClearBoxes) {
  Editor t("RunTitle=x\n251PNRMaxDen=25000\n251FGRule=2\n251StrictFreq=T\n");
  ASSERT_EQ(t.status, -1);
  auto& pnr = *t.e.dialog108;
  auto& cal = *t.e.dialog109;
  // A number from the file is formatted to four decimals and just fills the ten columns, whereas a
  // missing key shows the marker text -99.99 unformatted.
  EXPECT_EQ(pnr.text(1102), "25000.0000");
  EXPECT_EQ(pnr.text(1131), "-99.99");
  EXPECT_EQ(cal.text(1158), "-99.99");  // hidden fields carry their values too
  EXPECT_FALSE(pnr.checked(1119));
  EXPECT_TRUE(cal.checked(1101));
  EXPECT_FALSE(cal.checked(1104));
  EXPECT_FALSE(cal.visible(1102));
  // The two tables drive the dialogs' numeric fields; a field added or dropped changes these
  // counts.
  EXPECT_EQ(parmpad::pnr_fields().size(), 28u);
  EXPECT_EQ(parmpad::calib_fields().size(), 44u);
}

TEST(EditorSettings, OpenedModelessKeepingTypedValuesFromOneOpeningToTheNext) {
  // Each scripted line goes to the dialog open at that moment: 6 opens the park-and-ride settings,
  // 1100 leaves them, and 7 opens the calibration settings, where 1168 is set.
  Editor t("RunTitle=x\n", "click 6\nset 1102 123456789012\ncheck 1119 on\nclick 1100\nclick 7\nset 1168 2\n");
  ASSERT_EQ(t.status, -1);
  t.show();
  EXPECT_EQ(t.e.dialog108->title(), "More TARVO Settings - v2.51/2.52 Park and Ride Parameters");
  EXPECT_EQ(t.e.dialog109->title(), "More TARVO Settings - v2.51/2.52 Constant Calibration and Misc.");
  EXPECT_EQ(t.e.dialog108->text(1102), "123456789012");
  EXPECT_EQ(t.e.parm.PARM251PNRMAXDEN, common::pad("-99.99", 10));  // not read back yet
  // Typing changes only the dialog. This call copies both dialogs into the parameter set, where
  // each value is ten characters wide, so the twelve typed digits lose their last two.
  parmpad::read_settings_dialogs(t.e);
  EXPECT_EQ(t.e.parm.PARM251PNRMAXDEN, "1234567890");
  EXPECT_EQ(t.e.parm.PARM251AUTOTIMEPNRRULE, 1);
  EXPECT_EQ(t.e.parm.PARM251G4GFACTORLIMITBOUND, common::pad("2", 10));
  // A field nobody touched comes back as the padded marker, not as a number.
  EXPECT_EQ(t.e.parm.PARM251PNRDENSITY[0][1], common::pad("-99.99", 10));
}

TEST(EditorSettings, TheParkAndRideLoaderAsksOnlyOnceTheSetLeftTheOldState) {
  {
    Editor t("RunTitle=x\n", "", "no,no,yes");
    ASSERT_EQ(t.status, -1);
    auto& pnr = *t.e.dialog108;
    // The question depends on the parameter set and not on the fields, so this text is replaced by
    // -2.0000 without a warning.
    pnr.set_text(1124, "typed");
    parmpad::LOADDEFAULTMORESETTINGS(t.e);  // no question: the set is in the old state
    EXPECT_EQ(t.boxes(), "");
    EXPECT_EQ(pnr.text(1102), "20000.0000");
    EXPECT_EQ(pnr.text(1124), "   -2.0000");
    EXPECT_EQ(pnr.text(1107), "   15.0000");
    EXPECT_TRUE(pnr.checked(1130));
    // The loader gives some array elements the fixed text 99.00, without the four decimals and
    // leading blanks of the other defaults.
    EXPECT_EQ(t.e.parm.PARM251PNRDENSITY[6][0], common::pad("99.00", 10));
    EXPECT_EQ(t.e.parm.PARM251PNRSHORTIVTT[3][0], common::pad("99.00", 10));
    // The loader fills the set as well as the dialog, which is why a second call finds the set
    // changed and asks.
    EXPECT_EQ(t.e.parm.PARM251PNRMAXSHR, "    0.2500");

    // Now it asks; No changes nothing, neither the set nor what was typed.
    pnr.set_text(1102, "typed");
    // A full copy lets one comparison cover every parameter after the answer No.
    const auto before = t.e.parm;
    parmpad::LOADDEFAULTMORESETTINGS(t.e);
    EXPECT_EQ(t.boxes(),
              "Question: PNR Parameters already changed from v2.50 default.  Are you sure you want to "
              "reset to v2.51/2.52 default?\n");
    EXPECT_TRUE(t.e.parm == before);
    EXPECT_EQ(pnr.text(1102), "typed");
    // The other dialog is untouched by this one's loader.
    EXPECT_EQ(t.e.dialog109->text(1132), "-99.99");
  }
  // Only a switch on counts as well.
  Editor u("251FUTUREAUTOPNRRULE=1\n", "", "no");
  parmpad::LOADDEFAULTMORESETTINGS(u.e);
  EXPECT_NE(u.boxes().find("Question: PNR Parameters"), std::string::npos);
  // After No the fields keep the marker, even though the set differed from the old state by one
  // switch alone.
  EXPECT_EQ(u.e.dialog108->text(1102), "-99.99");
}

TEST(EditorSettings, TheCalibrationLoaderSetsAllFortyFourAndItsFourSwitches) {
  {
    // This switch is on, yet the loader must run without a question, as only certain switches
    // count as a change.
    Editor t("251FGPathType=1\n");  // a switch it does not test
    ASSERT_EQ(t.status, -1);
    parmpad::LOADDEFAULTMORESETTINGS2(t.e);
    EXPECT_EQ(t.boxes(), "");
    auto& cal = *t.e.dialog109;
    EXPECT_EQ(cal.text(1132), "   -2.4000");
    EXPECT_EQ(cal.text(1134), "    0.0700");
    EXPECT_EQ(cal.text(1164), "   15.0000");
    EXPECT_EQ(cal.text(1166), "    1.2500");
    // The loader ticks these four boxes, and the check below shows that it sets the parameter at
    // the same time.
    for (int box : {1101, 1102, 1103, 1104}) EXPECT_TRUE(cal.checked(box)) << box;
    EXPECT_EQ(t.e.parm.PARM251IGNORPCONSTANTSPNR, 1);
    // Each loader keeps to its own dialog, so the park-and-ride fields still show the marker.
    EXPECT_EQ(t.e.dialog108->text(1102), "-99.99");
  }
  // The same loader asks here, because this switch is one of those it tests.
  Editor u("251IGNORPCONSTANTSPNR=1\n", "", "no");
  parmpad::LOADDEFAULTMORESETTINGS2(u.e);
  EXPECT_EQ(u.boxes(),
            "Question: Constant/Misc. Parameters already changed from v2.50 default.  Are you sure you "
            "want to reset to v2.51/2.52 default?\n");
  EXPECT_EQ(u.e.dialog109->text(1132), "-99.99");
}

}  // namespace
