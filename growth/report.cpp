/*
 * Writes report lines through one stdio stream and keeps the first error's cause until close()
 * reports it, so callers need not check each line.
 */
#include "growth/report.h"

#include <cerrno>

namespace growth {

bool Report::open(const std::string& path) {
  close();
  failed_ = false;
  error_ = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) error_ = errno;
  // So that a write failing later is told by its own cause.
  errno = 0;
  return file_ != nullptr;
}

void Report::line(std::string_view text) {
  // Without an open report, lines are dropped silently and no failure is recorded.
  if (!file_) return;
  if ((!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) ||
      std::fputc('\n', file_) == EOF) {
    if (!failed_) error_ = errno ? errno : EIO;
    failed_ = true;
  }
}

bool Report::close() {
  if (file_) {
    if (std::fclose(file_) != 0 && !failed_) {
      error_ = errno ? errno : EIO;
      failed_ = true;
    }
    file_ = nullptr;
  }
  return !failed_;
}

}  // namespace growth
