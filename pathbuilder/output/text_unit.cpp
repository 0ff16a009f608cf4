#include "pathbuilder/output/text_unit.h"

namespace pathbuilder {

bool TextUnit::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  path_ = path;
  failed_ = false;
  return file_ != nullptr;
}

void TextUnit::line(std::string_view text) {
  if (!file_) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fputc('\n', file_) == EOF)
    failed_ = true;
}

bool TextUnit::close() {
  if (file_ && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool BinaryUnit::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  path_ = path;
  failed_ = false;
  return file_ != nullptr;
}

bool BinaryUnit::write(const void* data, std::size_t size) {
  if (!file_ || std::fwrite(data, 1, size, file_) != size) failed_ = true;
  return !failed_;
}

bool BinaryUnit::close() {
  if (file_ && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace pathbuilder
