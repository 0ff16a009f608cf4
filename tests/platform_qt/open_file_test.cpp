// The open-file dialog: the filter pairs as Qt name filters, and the
// parameter-file button putting the answer into the file field.
#include <QDialog>
#include <QFileDialog>
#include <fstream>

#include "common/shell.h"
#include "platform/qt/file_filter.h"
#include "qt_fixture.h"
#include "resources/batch_window.h"

namespace {

using namespace platform::ui;

// Follows the open-file dialog from its filter string to the field that receives the answer. A
// filter string holds label and pattern pairs separated by bars, which are checked first as
// converted text and then in a live dialog reached through a hook. The fixture's tests press on to
// the parameter-file routine, once with a file chosen and once cancelled.
TEST(FileFilter, PairsBecomeNameFilters) {
  // A pattern already in the label is not repeated, semicolons become blanks, and *.* becomes * so
  // that names without a dot match in Qt. A label without a pattern is dropped, and an empty pair
  // ends the list: "||Ignored|*.x||" yields only the fallback for all files.
  struct Case {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"Control files (*.ctl)|*.ctl|All files (*.*)|*.*||", {"Control files (*.ctl)", "All files (*)"}},
      {"Shapefiles|*.shp;*.SHP||", {"Shapefiles (*.shp *.SHP)"}},
      {"Python (*.exe)|*.exe|Odd name without pattern", {"Python (*.exe)"}},
      {"", {"All files (*)"}},
      {"||Ignored|*.x||", {"All files (*)"}},
      {"Programs|<executable>|All files (*.*)|*.*||", {"Programs (*)", "All files (*)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(qt::name_filters(c.filter), c.expected);
  }
}

// A filter of programs shows executable files only; the other filters every file.
TEST(FileFilter, ProgramsListsExecutableFilesOnly) {
  bool programs_only = false, all_after = true;
  qt_test::backend().on_next_file_dialog([&](QFileDialog& f) {
    programs_only = f.filter().testFlag(QDir::Executable);
    // The signal is sent by hand, so the test covers the handler that lifts the executable-only
    // restriction when another filter is picked.
    emit f.filterSelected(QStringLiteral("All files (*)"));  // as the planner's choice does
    all_after = !f.filter().testFlag(QDir::Executable);
    f.reject();
  });
  EXPECT_FALSE(qt_test::backend().open_file(nullptr, std::string("Programs|") + kExecutableFiles + "|All files (*.*)|*.*||", ""));
  EXPECT_TRUE(programs_only);
  EXPECT_TRUE(all_after);
  // The text must equal the entry that name_filters gives for the same string, because the
  // selected filter is reported as that text.
  EXPECT_EQ(qt::executable_name_filters("Programs|<executable>|All files (*.*)|*.*||"), QStringList({"Programs (*)"}));
}

// The shell globals only borrow the dialog pointer. Members are destroyed in reverse order, so the
// dialog goes first, before the globals and the folder. The field starts as "old.ctl", which makes
// both a replaced and an emptied field visible.
struct ParameterButton : ::testing::Test {
  qt_test::TempFolder dir;
  common::SHELLGLOBALS g;
  std::unique_ptr<Dialog> dialog;
  void SetUp() override {
    dialog = qt_test::backend().create_dialog(resources::batch_window());
    g.dialog = dialog.get();
    dialog->set_text(resources::kBatchFileField, "old.ctl");
    dialog->show_modeless();
    std::ofstream(dir / "project.ctl") << "RunTitle=Test\n";
  }
};

TEST_F(ParameterButton, TheChosenFileGoesIntoTheField) {
  QStringList filters;
  qt_test::backend().on_next_file_dialog([&](QFileDialog& f) {
    filters = f.nameFilters();
    f.selectFile(QString::fromStdString(dir / "project.ctl"));
    // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog&>(f).accept();  // as the Open button does
  });
  common::OPENPARM(g);
  EXPECT_EQ(dialog->text(resources::kBatchFileField), dir / "project.ctl");
  EXPECT_EQ(filters, QStringList({"Control files (*.ctl)", "All files (*)"}));
  // Choosing a file fills only the dialog's field; the globals' file name is left alone.
  EXPECT_TRUE(g.PARMFILENAME.empty());
}

// Cancelling does not keep the earlier entry: "old.ctl" is replaced by an empty text.
TEST_F(ParameterButton, ACancelledDialogEmptiesTheField) {
  qt_test::backend().on_next_file_dialog([](QFileDialog& f) { f.reject(); });
  common::OPENPARM(g);
  EXPECT_EQ(dialog->text(resources::kBatchFileField), "");
}

}  // namespace
