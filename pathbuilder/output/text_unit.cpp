/*
 * Writes output either straight to its final path or into a staged temporary file that only
 * commit() puts in place. Both units follow one pattern: opening closes what was open and clears
 * the counters, a failed write sets a flag that stays set until the next open, and close() and
 * commit() report that flag. A staged stream is closed through its StagedFile, not with fclose.
 */
#include "pathbuilder/output/text_unit.h"

#include <sys/stat.h>

namespace pathbuilder {

bool TextUnit::open(const std::string& path) {
  close();
  staged_.reset();
  file_ = std::fopen(path.c_str(), "wb");
  path_ = path;
  lines_ = 0;
  failed_ = false;
  return file_ != nullptr;
}

bool TextUnit::open_staged(const std::string& path) {
  close();
  staged_ = std::make_unique<platform::StagedFile>();
  path_ = path;
  lines_ = 0;
  failed_ = false;
  if (!staged_->open(path)) {
    staged_.reset();
    return false;
  }
  file_ = staged_->get();
  return true;
}

void TextUnit::line(std::string_view text) {
  if (!file_) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fputc('\n', file_) == EOF)
    failed_ = true;
  // Counted even when the write failed, so the number can be relied on only while good() holds.
  ++lines_;
}

bool TextUnit::close() {
  if (staged_) {
    if (file_ && !staged_->close()) failed_ = true;
  } else if (file_ && std::fclose(file_) != 0) {
    failed_ = true;
  }
  // Clearing the pointer makes a second close, such as the destructor's, harmless: it just repeats
  // the earlier result.
  file_ = nullptr;
  return !failed_;
}

bool TextUnit::commit() {
  if (!close()) return false;
  // An unstaged file already lies under its final name, so closing it was all there was to do.
  if (!staged_) return true;
  const bool done = staged_->commit();
  staged_.reset();
  if (!done) failed_ = true;
  return done;
}

bool BinaryUnit::open(const std::string& path) {
  close();
  staged_.reset();
  file_ = std::fopen(path.c_str(), "wb");
  path_ = path;
  failed_ = false;
  written_ = 0;
  return file_ != nullptr;
}

bool BinaryUnit::open_staged(const std::string& path) {
  close();
  staged_ = std::make_unique<platform::StagedFile>();
  path_ = path;
  failed_ = false;
  written_ = 0;
  if (!staged_->open(path)) {
    staged_.reset();
    return false;
  }
  file_ = staged_->get();
  return true;
}

bool BinaryUnit::write(const void* data, std::size_t size) {
  // Unlike TextUnit::line, writing with no open file counts as a failure.
  if (!file_ || std::fwrite(data, 1, size, file_) != size) failed_ = true;
  if (!failed_) written_ += size;
  return !failed_;
}

bool BinaryUnit::close() {
  if (!file_) return !failed_;
  if (!staged_) {
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
  }
  file_ = nullptr;
  if (!staged_->close()) failed_ = true;
  // The closed file must hold every record: a short file is never put in place.
  struct stat st {};
  // Three records of 116 bytes make written_ 348, so a closed file of 300 bytes sets the flag and
  // commit() then refuses it.
  if (!failed_ && (::stat(staged_->temp_path().c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != written_))
    failed_ = true;
  return !failed_;
}

bool BinaryUnit::commit() {
  if (!close()) return false;
  if (!staged_) return true;
  const bool done = staged_->commit();
  staged_.reset();
  if (!done) failed_ = true;
  return done;
}

}  // namespace pathbuilder
