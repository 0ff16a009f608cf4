/*
 * Converts between the program's bytes and Qt's strings. The encoding is not stored anywhere: each
 * conversion tests the bytes again, and reading back tests the text as it was set to choose the
 * encoding of an edited one. Label and padding cleanup work on top of this.
 */
#include "platform/qt/text_codec.h"

namespace platform::ui::qt {

namespace {

bool valid_utf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int more = 0;
    // 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 could only encode ASCII the long
    // way.
    if (c < 0x80) more = 0;
    else if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c >= 0xE0 && c <= 0xEF) more = 2;
    else if (c >= 0xF0 && c <= 0xF4) more = 3;
    else return false;
    // The last continuation byte must exist: a lone 0xC3 at the end gives 0 + 1 >= 1 and fails.
    if (more > 0 && i + static_cast<std::size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

}  // namespace

QString to_qt(const std::string& text) {
  if (valid_utf8(text)) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string from_qt(const QString& shown, const std::string& as_set) {
  if (shown == to_qt(as_set)) return as_set;
  if (!valid_utf8(as_set)) {
    // With "\xE4" set, an edit to "äb" returns the bytes E4 62; adding "€" (U+20AC) turns the
    // whole text into UTF-8.
    bool fits = true;
    for (QChar c : shown)
      if (c.unicode() > 0xFF) fits = false;
    if (fits) return shown.toLatin1().toStdString();
  }
  return shown.toUtf8().toStdString();
}

QString label_text(const std::string& text) {
  const QString in = to_qt(text);
  QString out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == u'&') {
      // Skipping the second "&" keeps it from starting another pair: "A && &B" becomes "A & B".
      if (i + 1 < in.size() && in[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += in[i];
  }
  return out;
}

std::string rtrimmed(const std::string& text) {
  const std::size_t e = text.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : text.substr(0, e + 1);
}

}  // namespace platform::ui::qt
