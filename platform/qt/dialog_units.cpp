/*
 * Turns template measurements into pixels. template_font() picks the font, base_units() measures
 * it, and the units_to_ functions scale by that result, so a window's size follows its font.
 */
#include "platform/qt/dialog_units.h"

#include <QApplication>
#include <QFontMetrics>
#include <cmath>

namespace platform::ui::qt {

// With letters 320 pixels wide in all, x is (320 / 26 + 1) / 2 = 13 / 2 = 6, in whole numbers.
BaseUnits base_units(const QFont& font) {
  const QFontMetrics m(font);
  const int letters = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  BaseUnits b;
  // A font without glyphs (a bare machine) keeps the classic 8-point values.
  if (letters > 0) b.x = (letters / 26 + 1) / 2;
  if (m.height() > 0) b.y = m.height();
  return b;
}

// Rounded to the nearest pixel, halves away from zero.
int units_to_x(int units, const BaseUnits& b) { return static_cast<int>(std::lround(units * b.x / 4.0)); }
int units_to_y(int units, const BaseUnits& b) { return static_cast<int>(std::lround(units * b.y / 8.0)); }

QRect units_to_rect(int x, int y, int cx, int cy, const BaseUnits& b) {
  return QRect(units_to_x(x, b), units_to_y(y, b), units_to_x(cx, b), units_to_y(cy, b));
}

QFont template_font(const DialogTemplate& tmpl) {
  QFont f = QApplication::font();
  const std::string& family = tmpl.font;
  // These names, like an empty one, leave the application font's family in place; only the point
  // size below may change.
  if (!family.empty() && family != "MS Sans Serif" && family != "MS Shell Dlg" && family != "MS Shell Dlg 2") {
    f.setFamily(QString::fromStdString(family));
    f.setStyleHint(QFont::SansSerif);
  }
  if (tmpl.font_points > 0) f.setPointSize(tmpl.font_points);
  return f;
}

}  // namespace platform::ui::qt
