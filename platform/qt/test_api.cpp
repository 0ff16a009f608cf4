/*
 * Plays user actions on a dialog. Each action casts the dialog to the Qt backend's class, finds
 * its target widget and delivers the click, keys or close synchronously between the backend's pump
 * calls. Taking the picture needs no such bracket.
 */
#include "platform/qt/test_api.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <stdexcept>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/text_codec.h"

namespace platform::ui::qt {

namespace {

// Runs an action as the pump would run an event.
template <class F>
void as_event(QtDialog& d, F&& action) {
  QtBackend& b = d.backend();
  b.enter_pump();
  action();
  b.leave_frame();
  b.settle_event();
}

void send_key(QWidget* target, int key, const QString& text = QString()) {
  // sendEvent delivers before it returns and takes no ownership, so both events can live on the
  // stack.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

}  // namespace

QtDialog& as_qt(Dialog& dialog) {
  auto* d = dynamic_cast<QtDialog*>(&dialog);
  if (!d) throw std::invalid_argument("not a dialog of the Qt backend");
  return *d;
}

void click(Dialog& dialog, int id) {
  QtDialog& d = as_qt(dialog);
  auto* b = qobject_cast<QAbstractButton*>(d.widget(id));
  // The cast passes null through, so an unknown identifier ends here just like a control that is
  // no button.
  if (!b || b->isHidden()) return;
  as_event(d, [b] { b->click(); });
}

void press_escape(Dialog& dialog) {
  QtDialog& d = as_qt(dialog);
  as_event(d, [&d] { send_key(d.window(), Qt::Key_Escape); });
}

void close_window(Dialog& dialog) {
  QtDialog& d = as_qt(dialog);
  as_event(d, [&d] { d.window()->close(); });
}

void type_text(Dialog& dialog, int id, const std::string& text) {
  QtDialog& d = as_qt(dialog);
  QWidget* target = d.widget(id);
  // A combo box that is not editable has no line edit; target then becomes null and nothing is
  // typed.
  if (auto* cb = qobject_cast<QComboBox*>(target)) target = cb->lineEdit();
  if (!target) return;
  as_event(d, [&] {
    // The key code can be 0 because edit fields insert the event's text.
    for (QChar c : to_qt(text)) send_key(target, 0, QString(c));
  });
}

QImage grab(Dialog& dialog) { return as_qt(dialog).window()->grab().toImage(); }

}  // namespace platform::ui::qt
