/*
 * Translates a bar-separated filter string into the name filters of a Qt file dialog. Both public
 * functions go through shown_filters(), which splits the string, walks it in pairs and builds the
 * displayed text, so an entry reads the same in either result. That lets a caller look up the
 * chosen filter in the list of program filters.
 */
#include "platform/qt/file_filter.h"

#include <vector>

#include "platform/qt/text_codec.h"
#include "platform/ui.h"

namespace platform::ui::qt {

namespace {

// Keeps empty parts, since shown_filters() finds the end of the list by them: "A|*.a||" gives "A",
// "*.a", "" and "".
std::vector<std::string> split_bars(const std::string& s) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t bar = s.find('|', pos);
    parts.push_back(s.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
    if (bar == std::string::npos) break;
    pos = bar + 1;
  }
  return parts;
}

QString patterns_of(const std::string& pattern) {
  QStringList out;
  for (const QString& p : to_qt(pattern).split(u';', Qt::SkipEmptyParts)) {
    const QString t = p.trimmed();
    if (t.isEmpty()) continue;
    const bool every = t == QStringLiteral("*.*") || t == QLatin1String(kExecutableFiles);
    out << (every ? QStringLiteral("*") : t);
  }
  return out.join(u' ');
}

// The shown name without a trailing "(...)" of its own, which Qt would
// otherwise take for the patterns.
QString bare_name(const std::string& name) {
  QString n = to_qt(name).trimmed();
  if (n.endsWith(u')')) {
    const qsizetype open = n.lastIndexOf(u'(');
    // A name that starts with its parenthesis is kept whole, as cutting there would leave nothing.
    if (open > 0) n = n.left(open).trimmed();
  }
  return n;
}

// Each pair as the dialog shows it, with whether it lists programs only.
std::vector<std::pair<QString, bool>> shown_filters(const std::string& filter) {
  std::vector<std::pair<QString, bool>> out;
  const std::vector<std::string> parts = split_bars(filter);
  // A last name with no pattern part after it is never read.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    const QString patterns = patterns_of(parts[i + 1]);
    if (patterns.isEmpty()) continue;
    QString name = bare_name(parts[i]);
    if (name.isEmpty()) name = patterns;
    // The raw pattern is compared, because patterns_of() has already turned it into "*", which
    // looks the same as "*.*".
    out.emplace_back(name + QStringLiteral(" (") + patterns + u')', parts[i + 1] == kExecutableFiles);
  }
  return out;
}

}  // namespace

QStringList name_filters(const std::string& filter) {
  QStringList out;
  for (const auto& [shown, programs] : shown_filters(filter)) out << shown;
  if (out.isEmpty()) out << QStringLiteral("All files (*)");
  return out;
}

QStringList executable_name_filters(const std::string& filter) {
  QStringList out;
  for (const auto& [shown, programs] : shown_filters(filter))
    if (programs) out << shown;
  return out;
}

}  // namespace platform::ui::qt
