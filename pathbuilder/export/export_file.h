// A text file of the exports: lines end with CR LF, trailing blanks removed;
// written under a temporary name and renamed when complete, so a failed run
// never leaves a half-written file under the final name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace pathbuilder::exports {

class ExportFile {
 public:
  // False when the file cannot be created.
  bool open(const std::string& path);
  bool is_open() const { return out_ && out_->is_open(); }
  void line(std::string_view text);
  // Closes and renames into place; false on a write or rename failure.
  bool commit();

 private:
  std::unique_ptr<platform::AtomicOutput> out_;
};

// Text without trailing blanks.
std::string_view rtrim(std::string_view text);
// q(x) of a GTFS file: x without trailing blanks in double quotes, inner quotes doubled.
std::string quoted(std::string_view text);
// A value written unquoted unless it holds a comma, a quote or a line break.
std::string csv_value(std::string_view text);
// Text with the five XML special characters escaped.
std::string xml_escaped(std::string_view text);
// Fixed notation with 6 decimals right-aligned in `width` characters; a value
// that needs more (longitudes west of -100) widens the field instead of
// turning into asterisks.
std::string degrees(double value, int width);

}  // namespace pathbuilder::exports
