#include "platform/qt/file_filter.h"

#include <vector>

#include "platform/qt/text_codec.h"

namespace platform::ui::qt {

namespace {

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
    out << (t == QStringLiteral("*.*") ? QStringLiteral("*") : t);
  }
  return out.join(u' ');
}

// The shown name without a trailing "(...)" of its own, which Qt would
// otherwise take for the patterns.
QString bare_name(const std::string& name) {
  QString n = to_qt(name).trimmed();
  if (n.endsWith(u')')) {
    const qsizetype open = n.lastIndexOf(u'(');
    if (open > 0) n = n.left(open).trimmed();
  }
  return n;
}

}  // namespace

QStringList name_filters(const std::string& filter) {
  QStringList out;
  const std::vector<std::string> parts = split_bars(filter);
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    const QString patterns = patterns_of(parts[i + 1]);
    if (patterns.isEmpty()) continue;
    QString name = bare_name(parts[i]);
    if (name.isEmpty()) name = patterns;
    out << name + QStringLiteral(" (") + patterns + u')';
  }
  if (out.isEmpty()) out << QStringLiteral("All files (*)");
  return out;
}

}  // namespace platform::ui::qt
