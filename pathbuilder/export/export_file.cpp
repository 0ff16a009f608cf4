/*
 * Writes CR LF text files through an atomic output that exists only between a successful open and
 * the commit releasing it, and shapes the values put on their lines. Callers open, add lines and
 * commit, and must check both bool results, because line drops its text silently when nothing is
 * open.
 */
#include "pathbuilder/export/export_file.h"

#include <cmath>
#include <cstdio>

namespace pathbuilder::exports {

bool ExportFile::open(const std::string& path) {
  out_ = std::make_unique<platform::AtomicOutput>(path, true);
  if (!out_->is_open()) {
    out_.reset();
    return false;
  }
  return true;
}

void ExportFile::line(std::string_view text) {
  if (!is_open()) return;
  auto& s = out_->stream();
  const std::string_view t = rtrim(text);
  s.write(t.data(), static_cast<std::streamsize>(t.size()));
  s.write("\r\n", 2);
}

bool ExportFile::commit() {
  if (!out_) return false;
  const bool ok = out_->commit();
  out_.reset();
  return ok;
}

std::string_view rtrim(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : rtrim(text)) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// The unquoted path keeps trailing blanks; the quoted path trims them.
std::string csv_value(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  return quoted(text);
}

std::string xml_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string degrees(double value, int width) {
  // NaN and infinity become a field of `width` asterisks.
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
  char buf[64];
  // At width 10, 40.5 gives one blank and 40.500000, while -100.5 takes 11 characters.
  std::snprintf(buf, sizeof buf, "%*.6f", width, value);
  return buf;
}

}  // namespace pathbuilder::exports
