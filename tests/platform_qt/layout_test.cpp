// Dialog units become pixels from the font, and the window keeps the
// template's proportions; the drawn window is checked as a picture.
#include <QDialog>
#include <QImage>
#include <set>

#include "platform/qt/dialog_units.h"
#include "qt_fixture.h"
#include "resources/batch_window.h"

namespace {

using namespace platform::ui;
using qt::BaseUnits;

// Checks how dialog units become pixels, first as plain arithmetic, then from real fonts, and last
// on a drawn window. A horizontal unit is a quarter of the font's base width and a vertical unit
// an eighth of its base height. With a base of 6 x 13, 14 units give 21 pixels across and 22.75,
// rounded to 23, down. The window test takes its base units from the dialog itself, so its
// expectations follow whatever font the machine supplies.
TEST(DialogUnits, QuarterCharacterWideAndEighthCharacterHighRoundedToNearest) {
  const BaseUnits classic{6, 13};  // the 8-point dialog font
  struct Case {
    int units;
    int x, y;
  } cases[] = {{0, 0, 0}, {1, 2, 2}, {4, 6, 7}, {8, 12, 13}, {14, 21, 23}, {554, 831, 900}, {310, 465, 504}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(qt::units_to_x(c.units, classic), c.x);
    EXPECT_EQ(qt::units_to_y(c.units, classic), c.y);
  }
  const BaseUnits wide{7, 16};
  EXPECT_EQ(qt::units_to_rect(29, 52, 492, 214, wide), QRect(51, 104, 861, 428));
}

TEST(DialogUnits, ComeFromTheTemplateFont) {
  // Called for its effect alone: Qt needs an application object before fonts can be measured.
  qt_test::backend();
  DialogTemplate small = resources::batch_window();
  DialogTemplate large = small;
  // Only the point size differs between the two templates, so a larger base can come from nothing
  // but the font.
  large.font_points = 16;
  const BaseUnits s = qt::base_units(qt::template_font(small));
  const BaseUnits l = qt::base_units(qt::template_font(large));
  EXPECT_GT(s.x, 0);
  EXPECT_GT(s.y, s.x);
  EXPECT_GT(l.x, s.x);
  EXPECT_GT(l.y, s.y);
}

TEST(BatchWindowPicture, GrabbedWindowHasTheTemplatesSizeAndShowsSomething) {
  auto dialog = qt_test::backend().create_dialog(resources::batch_window());
  dialog->set_title("Cenflow");
  dialog->show_modeless();
  for (int i = 1; i <= 30; ++i) dialog->list_add(resources::kBatchMessageList, "     " + std::to_string(i) + ". message");
  qt_test::backend().pump();

  const auto& d = qt::as_qt(*dialog);
  const BaseUnits u = d.units();
  EXPECT_EQ(d.widget(resources::kBatchMessageList)->geometry(), qt::units_to_rect(29, 52, 492, 214, u));
  EXPECT_EQ(d.widget(resources::kBatchCancel)->geometry(), qt::units_to_rect(234, 285, 85, 14, u));

  qt_test::TempFolder dir;
  const std::string png = dir / "batch_window.png";
  ASSERT_TRUE(qt::grab(*dialog).save(QString::fromStdString(png), "PNG"));
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png)));
  EXPECT_EQ(image.width(), qt::units_to_x(554, u));
  EXPECT_EQ(image.height(), qt::units_to_y(310, u));
  // The proportions of 554 x 310 dialog units, whatever the font.
  const double designed = (554.0 * u.x / 4) / (310.0 * u.y / 8);
  // Width and height are rounded separately, so the ratio may drift a little: with a base of 6 x
  // 13 the picture is 831 x 504, a ratio of 1.6488 against 1.6496 designed.
  EXPECT_NEAR(static_cast<double>(image.width()) / image.height(), designed, 0.01);
  // Not a blank surface: frames, buttons and text give many colours.
  std::set<QRgb> colours;
  // Every second pixel of every second row is enough to find the colours and keeps the scan to a
  // quarter of the picture.
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 8u);
}

}  // namespace
