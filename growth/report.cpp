#include "growth/report.h"

namespace growth {

bool Report::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  failed_ = false;
  return file_ != nullptr;
}

void Report::line(std::string_view text) {
  if (!file_) return;
  if ((!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) ||
      std::fputc('\n', file_) == EOF)
    failed_ = true;
}

bool Report::close() {
  if (file_) {
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
  }
  return !failed_;
}

}  // namespace growth
