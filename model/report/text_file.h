// A text output of the run (results report, utilities file, utility-detail
// file): lines appended in run order, with every write failure remembered so
// that a report cut short is never passed off as complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tarvo::model {

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() { close(); }

  // Creates (or replaces) the file; false when it cannot be created.
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // Writes the text and a line end ("\r\n" when crlf is set).
  void line(std::string_view text = {});
  // Writes the text without a line end.
  void write(std::string_view text);
  void flush();
  // Where the next write goes; -1 when the file is not open.
  long position();
  // Replaces the text written at `at` (a position taken earlier) by `text`
  // of the same length, then carries on at the end.
  void overwrite(long at, std::string_view text);
  // False when any write or the close failed.
  bool close();
  bool failed() const { return failed_; }
  bool crlf = false;

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
};

}  // namespace tarvo::model
