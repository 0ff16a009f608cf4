// Dialog templates are laid out in dialog units, as designed: one horizontal
// unit is a quarter of the font's average character width, one vertical unit
// an eighth of its character height, so windows keep their proportions
// whatever font the desktop gives.
#pragma once

#include <QFont>
#include <QRect>

#include "platform/ui.h"

namespace platform::ui::qt {

struct BaseUnits {
  int x = 6;   // average character width in pixels
  int y = 13;  // character height in pixels
};

// Base units of a font: the average width of the 52 letters, rounded as the
// classic dialog manager does, and the font's line height.
BaseUnits base_units(const QFont& font);

int units_to_x(int units, const BaseUnits& b);
int units_to_y(int units, const BaseUnits& b);
QRect units_to_rect(int x, int y, int cx, int cy, const BaseUnits& b);

// The font a template asks for; the old Windows dialog fonts become the
// desktop's own sans-serif face at the template's size.
QFont template_font(const DialogTemplate& tmpl);

}  // namespace platform::ui::qt
