#include "model/report/text_file.h"

namespace tarvo::model {

bool TextFile::open(const std::string& path) {
  close();
  failed_ = false;
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

void TextFile::write(std::string_view text) {
  if (!file_) {
    failed_ = true;
    return;
  }
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

void TextFile::line(std::string_view text) {
  write(text);
  write(crlf ? std::string_view("\r\n") : std::string_view("\n"));
}

void TextFile::flush() {
  if (file_ && std::fflush(file_) != 0) failed_ = true;
}

long TextFile::position() { return file_ ? std::ftell(file_) : -1; }

void TextFile::overwrite(long at, std::string_view text) {
  if (!file_ || at < 0) return;
  if (std::fseek(file_, at, SEEK_SET) != 0) {
    failed_ = true;
    return;
  }
  write(text);
  if (std::fseek(file_, 0, SEEK_END) != 0) failed_ = true;
}

bool TextFile::close() {
  if (!file_) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace tarvo::model
