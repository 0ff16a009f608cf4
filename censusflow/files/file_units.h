// Files addressed by unit number, as the census extraction addresses them.
// Text lines are written with CR LF and read whole, with a trailing CR
// removed. Unit 0 is standard error.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/staged_file.h"
#include "platform/stream_buffer.h"

namespace censusflow {

// Status codes of a failed open.
inline constexpr int kStatusMissing = 29;  // the file does not exist
inline constexpr int kStatusOpenFailed = 30;

struct DamagedLine {
  std::string message;  // "File <path> line <n>: <fault>"
};

class FileUnits {
 public:
  FileUnits() = default;
  FileUnits(const FileUnits&) = delete;
  FileUnits& operator=(const FileUnits&) = delete;
  ~FileUnits();

  // 0, or kStatusMissing / kStatusOpenFailed with the system's text in message.
  int open_read(int unit, const std::string& path, std::string& message);
  // Creates the file or replaces its content. A staged file is written under
  // a temporary name beside it and takes its own name only when closed, so
  // that an interrupted run leaves the previous file, never a partial one.
  int open_write(int unit, const std::string& path, std::string& message, bool staged = false);
  // Closing a unit that is not open does nothing. Returns 0, or the error
  // number of the first write, close or rename of a written unit that
  // failed: the file was not completely written (a staged one is then not
  // put in place, and the previous file stays).
  int close(int unit);
  bool is_open(int unit) const;
  const std::string& path(int unit) const;

  void write_line(int unit, std::string_view text);
  void write_bytes(int unit, const void* data, std::size_t size);
  // The next whole line without its line end (a byte-order mark and extra
  // CRs read past); false at the end of the file. A NUL byte or an overlong
  // line throws DamagedLine naming the file and line.
  bool read_line(int unit, std::string& line);
  // True when the last line read had no line end: a file that another
  // program wrote, cut short.
  bool last_line_unended(int unit) const;

 private:
  struct Unit {
    std::FILE* file = nullptr;
    std::string path;
    std::unique_ptr<platform::StagedFile> staged;  // put in place when closed
    long lines_read = 0;
    bool unended = false;
    bool written = false;  // opened for writing
    int error = 0;         // errno of the first write that failed
    platform::StreamBuffer buffer{};  // a plain written file's, until it is closed
  };
  std::map<int, Unit> units_;
  char* line_buffer_ = nullptr;
  std::size_t line_capacity_ = 0;
};

}  // namespace censusflow
