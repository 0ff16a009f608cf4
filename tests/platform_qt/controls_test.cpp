// Every control kind the templates use, set by the program and changed by
// the planner, read back through the one interface.
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "qt_fixture.h"

namespace {

using namespace platform::ui;

// Describes one dialog holding the control kinds under test, from which each test creates a fresh
// dialog, so no state passes between tests. The tests act as the program through the Dialog
// interface, by control id, and as the planner through qt::click and qt::type_text. Where the
// screen may differ from what the interface reports, as with sorted lists, they also look at the
// Qt widget behind the id.
DialogTemplate all_kinds() {
  DialogTemplate t;
  t.caption = "Forecast Year Parameters";
  t.cx = 400;
  t.cy = 300;
  // "group" marks the first button of a radio group: 1097 starts one that 1098 joins, and 1102
  // starts the next. The first of the two flags is visibility, false only for 1014. A combo box's
  // height, 145 here, is that of its dropped list.
  t.controls = {
      {1, ControlKind::DefPushButton, "OK", 300, 280, 50, 14, true, true, {}},
      {-1, ControlKind::GroupBox, "Growth Factor Geography", 5, 5, 200, 60, true, true, {}},
      {1097, ControlKind::RadioButton, "Zone", 10, 15, 80, 10, true, true, {"group"}},
      {1098, ControlKind::RadioButton, "District", 10, 27, 80, 10, true, true, {}},
      {1102, ControlKind::RadioButton, "Fixed Guideway Time", 10, 40, 80, 10, true, true, {"group"}},
      {1103, ControlKind::RadioButton, "Bus Time", 10, 52, 80, 10, true, true, {}},
      {1000, ControlKind::CheckBox, "Skip smoothing", 10, 70, 150, 10, true, true, {}},
      {1009, ControlKind::Edit, "", 10, 85, 100, 13, true, true, {"number"}},
      {1010, ControlKind::Edit, "", 10, 100, 100, 13, true, true, {"hscroll"}},
      {1007, ControlKind::Edit, "", 10, 115, 100, 13, true, true, {"readonly"}},
      {1099, ControlKind::ComboBox, "", 210, 10, 150, 145, true, true, {"sorted", "vscroll"}},
      {1062, ControlKind::ComboBox, "", 210, 30, 150, 145, true, true, {}},
      {1063, ControlKind::ComboBox, "", 210, 150, 150, 145, true, true, {"dropdownlist"}},
      {1028, ControlKind::ListBox, "", 210, 50, 150, 80, true, true, {"sorted", "notify"}},
      {1047, ControlKind::Static, "Fixed Guidway&&Bus", 10, 130, 150, 10, true, true, {}},
      {1058, ControlKind::DatePicker, "", 10, 145, 80, 13, true, true, {}},
      {1014, ControlKind::Edit, "0", 10, 160, 100, 13, false, true, {}},
  };
  return t;
}

TEST(Controls, RadioGroupsRunToTheNextGroupStartAndCanAllBeClear) {
  auto d = qt_test::backend().create_dialog(all_kinds());
  d->set_checked(1097, true);
  d->set_checked(1102, true);
  qt::click(*d, 1098);
  EXPECT_FALSE(d->checked(1097));
  EXPECT_TRUE(d->checked(1098));
  EXPECT_TRUE(d->checked(1102));  // another group
  // No button of a group checked, as some dialogs open.
  d->set_checked(1102, false);
  // Qt itself refuses to uncheck the checked button of an exclusive group, so clearing the last
  // one needs care in the backend.
  EXPECT_FALSE(d->checked(1102));
  EXPECT_FALSE(d->checked(1103));
  int fired = 0;
  d->on(1000, [&](int) { ++fired; });
  qt::click(*d, 1000);
  EXPECT_TRUE(d->checked(1000));
  d->set_checked(1000, false);  // the program's own change fires nothing
  EXPECT_EQ(fired, 1);
}

TEST(Controls, EditFieldsKeepTheirBytesAndTheirLimits) {
  auto d = qt_test::backend().create_dialog(all_kinds());
  // The "number" style drops the letter and keeps the typing going, so "12a3" leaves 123.
  qt::type_text(*d, 1009, "12a3");
  EXPECT_EQ(d->text(1009), "123");  // digits only
  EXPECT_EQ(d->get_int(1009), 123);
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // "a" of "al" would become part of the escape.
  const std::string latin1 = "Caf\xe9 Montr\xe9" "al";  // an old project file's text
  d->set_text(1010, latin1);
  EXPECT_EQ(d->text(1010), latin1);
  qt::type_text(*d, 1010, "!");
  EXPECT_EQ(d->text(1010), latin1 + "!");
  // The same field now takes UTF-8, where the two bytes c3 bc are one letter. Neither encoding may
  // be converted to the other on the way through, whatever the field held before.
  d->set_text(1010, "Z\xc3\xbcrich");
  EXPECT_EQ(d->text(1010), "Z\xc3\xbcrich");
  d->set_text(1007, "C:/Projects/run.ctl");
  EXPECT_TRUE(static_cast<QLineEdit*>(qt::as_qt(*d).widget(1007))->isReadOnly());
  EXPECT_EQ(d->text(1007), "C:/Projects/run.ctl");
  EXPECT_FALSE(d->visible(1014));
  EXPECT_EQ(d->text(1014), "0");
  // A doubled ampersand is shown as one, since a single one would mark a shortcut key, yet text()
  // gives back the template's own spelling.
  EXPECT_EQ(static_cast<QLabel*>(qt::as_qt(*d).widget(1047))->text().toStdString(), "Fixed Guidway&Bus");
  EXPECT_EQ(d->text(1047), "Fixed Guidway&&Bus");
}

TEST(Controls, ListsAndCombosAddressEntriesInTableOrderAndSortedOnesShowThemSorted) {
  // Indexes passed to the interface follow the order of adding: TZ is 0, A2 is 1, BG is 2. A
  // sorted control shows A2, BG, TZ, so an index and a shown row must be translated both ways.
  auto d = qt_test::backend().create_dialog(all_kinds());
  for (const char* s : {"TZ (CTPP Zones)", "A2 (ACS 2016)", "BG (Block Grps)"}) {
    d->list_add(1099, s);  // sorted
    d->list_add(1062, s);  // table order
    d->list_add(1028, s);
  }
  EXPECT_EQ(d->list_selection(1099), -1);  // filling a list selects nothing
  EXPECT_EQ(d->text(1099), "");
  EXPECT_EQ(d->list_item(1099, 0), "TZ (CTPP Zones)");
  EXPECT_EQ(d->list_item(1062, 0), "TZ (CTPP Zones)");
  EXPECT_EQ(d->list_item(1028, 2), "BG (Block Grps)");
  auto* combo = static_cast<QComboBox*>(qt::as_qt(*d).widget(1099));
  EXPECT_EQ(combo->itemText(0).toStdString(), "A2 (ACS 2016)");  // shown sorted
  EXPECT_EQ(combo->itemText(2).toStdString(), "TZ (CTPP Zones)");
  auto* view = static_cast<QListView*>(qt::as_qt(*d).widget(1028));
  EXPECT_EQ(view->model()->index(0, 0).data().toString().toStdString(), "A2 (ACS 2016)");
  // The box itself is one line high, not the dropped list's height.
  EXPECT_LT(combo->height(), qt::units_to_y(145, qt::as_qt(*d).units()) / 2);

  d->set_list_selection(1099, 2);
  EXPECT_EQ(d->list_selection(1099), 2);
  EXPECT_EQ(d->text(1099), "BG (Block Grps)");
  // Entry 2, BG, is the middle one of the sorted rows, hence row 1.
  EXPECT_EQ(combo->currentIndex(), 1);
  // The rows become A2, TZ, ZZ: the entry moves from row 1 to row 2 while its index stays 2, and
  // the selection must follow the entry, not the row.
  d->list_set(1099, 2, "ZZ (moved)");  // a sorted box moves it and keeps the choice
  EXPECT_EQ(combo->itemText(2).toStdString(), "ZZ (moved)");
  EXPECT_EQ(d->list_selection(1099), 2);
  EXPECT_EQ(d->text(1099), "ZZ (moved)");
  qt::type_text(*d, 1099, "x");  // typed over: no entry is selected any more
  EXPECT_EQ(d->list_selection(1099), -1);
  EXPECT_EQ(d->text(1099), "ZZ (moved)x");
  d->set_text(1062, "YR20POP");  // a text that is no entry
  EXPECT_EQ(d->text(1062), "YR20POP");
  EXPECT_EQ(d->list_selection(1062), -1);

  // A list without an edit field: a text selects its entry.
  d->list_add(1063, "01");
  d->list_add(1063, "02");
  EXPECT_EQ(d->list_selection(1063), -1);
  d->set_text(1063, "02");
  EXPECT_EQ(d->list_selection(1063), 1);
  EXPECT_EQ(d->text(1063), "02");

  d->set_list_selection(1028, 1);
  EXPECT_EQ(d->text(1028), "A2 (ACS 2016)");
  // Entry 1 is A2, which sorts first and so sits in row 0.
  EXPECT_EQ(view->currentIndex().row(), 0);
  d->list_set(1028, 1, "UA (changed)");  // moves to the end of the shown list
  EXPECT_EQ(d->list_item(1028, 1), "UA (changed)");
  // With A2 replaced, the rows are BG, TZ, UA. Entry 1 is now in row 2 and is still the selected
  // one.
  EXPECT_EQ(view->model()->index(2, 0).data().toString().toStdString(), "UA (changed)");
  EXPECT_EQ(d->list_selection(1028), 1);
  d->set_text(1028, "TZ (CTPP Zones)");
  EXPECT_EQ(d->list_selection(1028), 0);
  d->list_clear(1028);
  EXPECT_EQ(d->list_count(1028), 0);
  EXPECT_EQ(d->list_selection(1028), -1);
}

TEST(Controls, AListBoxTakesManyThousandLines) {
  auto d = qt_test::backend().create_dialog(all_kinds());
  d->show_modeless();
  char line[32];
  for (int i = 1; i <= 20000; ++i) {
    // Padding to six places keeps text order equal to number order, because a space sorts before a
    // digit: "     9" comes before "    10".
    std::snprintf(line, sizeof line, "%6d. message", i);
    d->list_add(1028, line);
    // Events are handled 20 times during the filling, so the visible list has to keep up while it
    // grows.
    if (i % 1000 == 0) qt_test::backend().pump();
  }
  ASSERT_EQ(d->list_count(1028), 20000);
  EXPECT_EQ(d->list_item(1028, 19999), " 20000. message");  // numbered lines stay in order
  EXPECT_EQ(d->list_item(1028, 9), "    10. message");
}

TEST(Controls, DatePickersHoldOnlyRealDates) {
  auto d = qt_test::backend().create_dialog(all_kinds());
  int y = 0, m = 0, day = 0;
  d->date(1058, y, m, day);
  const QDate today = QDate::currentDate();
  EXPECT_EQ(QDate(y, m, day), today);  // a new picker shows today
  EXPECT_TRUE(d->set_date(1058, 2024, 1, 5));
  EXPECT_EQ(static_cast<QDateEdit*>(qt::as_qt(*d).widget(1058))->text().toStdString(), "1/05/2024");
  // A refused date returns false and leaves the picker as it was, so 5 January is still there
  // after both attempts.
  EXPECT_FALSE(d->set_date(1058, 2023, 2, 31));
  EXPECT_FALSE(d->set_date(1058, 2023, 13, 1));
  EXPECT_EQ(d->text(1058), "20240105");  // unchanged
  d->set_text(1058, "20240229");
  d->date(1058, y, m, day);
  // Packs the parts into one number: 20240000 + 200 + 29. 2024 is a leap year, so 29 February is
  // accepted.
  EXPECT_EQ(y * 10000 + m * 100 + day, 20240229);
}

TEST(Controls, DisabledAndHiddenControlsIgnoreClicks) {
  auto d = qt_test::backend().create_dialog(all_kinds());
  int fired = 0;
  d->on(1000, [&](int) { ++fired; });
  d->set_enabled(1000, false);
  qt::click(*d, 1000);
  // Enabled again before hiding, so that the next click is stopped by the hidden state alone.
  d->set_enabled(1000, true);
  d->set_visible(1000, false);
  qt::click(*d, 1000);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(d->checked(1000));
  d->set_visible(1000, true);
  qt::click(*d, 1000);
  // Shows that the handler was attached all along, so the zero count above came from the ignored
  // clicks.
  EXPECT_EQ(fired, 1);
  // Frames never stand in the way of the controls they surround.
  QWidget* frame = qt::as_qt(*d).window()->findChild<QGroupBox*>();
  ASSERT_NE(frame, nullptr);
  // The group box's rectangle covers the radio buttons inside it; with this attribute mouse events
  // pass through the frame to them.
  EXPECT_TRUE(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
