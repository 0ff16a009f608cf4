// Texts cross between the suite (bytes, UTF-8 or Latin-1 from old project
// files) and Qt (Unicode) without losing a byte: a text that is not valid
// UTF-8 is shown as Latin-1 and read back as it was set when unchanged.
#pragma once

#include <QString>
#include <string>

namespace platform::ui::qt {

QString to_qt(const std::string& text);
// The widget's text as bytes: `as_set` itself when the widget still shows it,
// otherwise UTF-8, or Latin-1 when `as_set` was Latin-1 and every character fits.
std::string from_qt(const QString& shown, const std::string& as_set);

// A label's text: "&&" shows one "&", a single "&" marks a mnemonic and is dropped.
QString label_text(const std::string& text);

// Trailing blanks of fixed-length texts are not shown.
std::string rtrimmed(const std::string& text);

}  // namespace platform::ui::qt
