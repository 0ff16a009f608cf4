#include "pathbuilder/output/text_unit.h"

namespace pathbuilder {

bool TextUnit::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  path_ = path;
  return file_ != nullptr;
}

void TextUnit::line(std::string_view text) {
  if (!file_) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
}

void TextUnit::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool BinaryUnit::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  path_ = path;
  return file_ != nullptr;
}

bool BinaryUnit::write(const void* data, std::size_t size) {
  return file_ && std::fwrite(data, 1, size, file_) == size;
}

void BinaryUnit::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace pathbuilder
