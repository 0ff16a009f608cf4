#include "platform/staged_file.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool StagedFile::open(const std::string& final_path) {
  discard();
  final_ = final_path;
  std::string tmpl = final_path + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  // mkstemp creates the file private; the output gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  file_ = ::fdopen(fd, "w+b");
  if (!file_) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return false;
  }
  temp_ = tmpl;
  failed_ = false;
  // Tables run to gigabytes; large buffers keep the system calls few.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  return true;
}

bool StagedFile::write_line(std::string_view line) {
  if (!file_) return false;
  if ((!line.empty() && std::fwrite(line.data(), 1, line.size(), file_) != line.size()) ||
      std::fputs("\r\n", file_) < 0) {
    failed_ = true;
    return false;
  }
  return true;
}

bool StagedFile::close() {
  if (!file_) return !failed_;
  if (std::ferror(file_) || std::fflush(file_) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool StagedFile::commit() {
  if (temp_.empty()) return false;
  if (!close()) return false;
  if (std::rename(temp_.c_str(), final_.c_str()) != 0) return false;
  temp_.clear();
  return true;
}

std::FILE* StagedFile::reopen_for_reading() {
  if (file_ || temp_.empty()) return nullptr;
  return std::fopen(temp_.c_str(), "rb");
}

void StagedFile::discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace platform
