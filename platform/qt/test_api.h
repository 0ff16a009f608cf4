// Test hooks of the windowed backend: the planner's actions on a dialog of
// the Qt backend, as Qt delivers them, and the window as a picture.
// Each action runs like an event handled by the pump: a callback's exception
// comes out of the call.
#pragma once

#include <QImage>
#include <string>

#include "platform/ui.h"

class QWidget;

namespace platform::ui::qt {

class QtDialog;

// The dialog as the Qt backend made it; throws std::invalid_argument for another backend's.
QtDialog& as_qt(Dialog& dialog);

// A click on a button, check box or radio button (nothing when it is disabled or hidden).
void click(Dialog& dialog, int id);
// The Esc key, and the window's close box.
void press_escape(Dialog& dialog);
void close_window(Dialog& dialog);
// Text typed into an edit field or an editable combo box, character by character.
void type_text(Dialog& dialog, int id, const std::string& text);

// The dialog's client area as drawn now.
QImage grab(Dialog& dialog);

}  // namespace platform::ui::qt
