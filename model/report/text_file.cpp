#include "model/report/text_file.h"

#include <memory>

namespace tarvo::model {

bool TextFile::open(const std::string& path, platform::StagingSet* staging) {
  close();
  failed_ = false;
  path_ = path;
  set_ = staging;
  stage_ = staging ? staging->open(path) : nullptr;
  file_ = stage_ ? stage_->get() : staging ? nullptr : std::fopen(path.c_str(), "wb");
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
  if (stage_ && file_ == stage_->get()) {
    if (!stage_->close()) failed_ = true;
  } else if (std::fclose(file_) != 0) {
    failed_ = true;
  }
  file_ = nullptr;
  return !failed_;
}

bool TextFile::finish(const std::vector<std::string>& head) {
  if (!close() || !stage_ || stage_->temp_path().empty()) return false;
  if (head.empty()) return true;
  // Written again whole, the head first, and handed to the set in place of the body.
  auto whole = std::make_unique<platform::StagedFile>();
  if (!whole->open(path_)) return false;
  const std::string_view end = crlf ? "\r\n" : "\n";
  bool ok = true;
  for (const std::string& l : head)
    ok = ok && std::fwrite(l.data(), 1, l.size(), whole->get()) == l.size() &&
         std::fwrite(end.data(), 1, end.size(), whole->get()) == end.size();
  ok = ok && platform::copy_into(stage_->temp_path(), *whole);
  if (!ok || !whole->close()) return false;
  set_->adopt(std::move(whole));
  stage_ = nullptr;
  return true;
}

}  // namespace tarvo::model
