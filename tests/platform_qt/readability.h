// Whether a window of the Qt backend can be read: every label, check box,
// radio button, push button and choice box shows its whole text in the font
// in use, and an editable choice box shows its entry from the start. The
// window is saved as a picture for a reviewer.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <filesystem>
#include <string>

#include "platform/qt/qt_dialog.h"
#include "platform/qt/test_api.h"

namespace qt_test {

// Button and label texts without their mnemonic marks ("&&" is one "&").
inline QString shown_text(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// The texts of `window` that do not fit their controls, one line each; the
// window is saved as `name`.png in the tests' picture folder.
inline std::string unreadable(QWidget* window, const std::string& name) {
  std::string faults;
  auto fault = [&](const QWidget* w, const QString& text, const char* why) {
    faults += name + ": \"" + text.toStdString() + "\" " + why + " (" + std::to_string(w->width()) + "x" +
              std::to_string(w->height()) + ")\n";
  };
  for (QLabel* l : window->findChildren<QLabel*>()) {
    if (!l->isVisibleTo(window) || l->text().trimmed().isEmpty() || !l->pixmap().isNull()) continue;
    const QFontMetrics fm(l->font());
    const QString text = shown_text(l->text());
    if (l->wordWrap()) {
      const QRect need = fm.boundingRect(QRect(0, 0, l->width(), 100000), Qt::TextWordWrap, text);
      if (need.height() > l->height() || need.width() > l->width()) fault(l, text, "is cut");
    } else if (fm.horizontalAdvance(text) > l->width()) {
      fault(l, text, "is cut");
    }
  }
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(window) || b->text().isEmpty()) continue;
    const QFontMetrics fm(b->font());
    int room = b->width();
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
      const bool check = qobject_cast<QCheckBox*>(b) != nullptr;
      room -= b->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth) +
              b->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing);
    } else {
      room -= 6;  // the frame around a push button's text
    }
    if (fm.horizontalAdvance(shown_text(b->text())) > room) fault(b, shown_text(b->text()), "is cut");
  }
  for (QComboBox* cb : window->findChildren<QComboBox*>()) {
    if (!cb->isVisibleTo(window) || cb->currentText().isEmpty()) continue;
    if (cb->lineEdit() && cb->lineEdit()->cursorPosition() != 0 &&
        cb->lineEdit()->fontMetrics().horizontalAdvance(cb->currentText()) > cb->lineEdit()->width())
      fault(cb, cb->currentText(), "is not shown from its start");
  }
  const std::filesystem::path folder = std::filesystem::path(TARVO_PROGRAM_DIR) / ".." / "tests" / "readability";
  std::filesystem::create_directories(folder);
  const std::string png = (folder / (name + ".png")).string();
  if (!window->grab().save(QString::fromStdString(png), "PNG")) faults += name + ": no picture\n";
  return faults;
}

inline std::string unreadable(platform::ui::Dialog& dialog, const std::string& name) {
  return unreadable(platform::ui::qt::as_qt(dialog).window(), name);
}

}  // namespace qt_test
