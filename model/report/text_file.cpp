/*
 * Writes a text file either directly or through a staging set, and remembers failures instead of
 * throwing. Writes after a failure are still attempted, and the caller learns the outcome from
 * close or finish. For a staged file, finish can put head lines before the body and swap one
 * stretch of it for other lines, by writing a second file that takes the body's place in the set.
 * The order is open, write, replace_when_finished if needed, then finish, which closes the body
 * itself.
 */
#include "model/report/text_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace tarvo::model {

// Keeps the first cause, since later errors often just follow from it. A zero errno is stored as
// EIO, so a failure recorded here has a nonzero code.
void TextFile::fail(int error) {
  failed_ = true;
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool TextFile::open(const std::string& path, platform::StagingSet* staging) {
  close();
  failed_ = false;
  error_ = 0;
  path_ = path;
  set_ = staging;
  // Cleared so that a value left by some earlier call is not reported as the cause of this open.
  errno = 0;
  stage_ = staging ? staging->open(path) : nullptr;
  // When a set was given but could not create the file, there is no fallback to writing the path
  // directly. Binary mode keeps the line ends exactly as `line` writes them.
  file_ = stage_ ? stage_->get() : staging ? nullptr : std::fopen(path.c_str(), "wb");
  if (!file_) {
    // The set keeps the file it could not create, with its cause.
    const platform::StagedFile* tried = staging ? staging->find(path) : nullptr;
    fail(tried && tried->error() ? tried->error() : errno);
  }
  return file_ != nullptr;
}

void TextFile::write(std::string_view text) {
  if (!file_) {
    failed_ = true;
    return;
  }
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail(errno);
}

void TextFile::line(std::string_view text) {
  write(text);
  write(crlf ? std::string_view("\r\n") : std::string_view("\n"));
}

void TextFile::flush() {
  if (file_ && std::fflush(file_) != 0) fail(errno);
}

// The -1 given without a file can be passed on to `overwrite`, which ignores negative positions.
long TextFile::position() { return file_ ? std::ftell(file_) : -1; }

// Replaces bytes in place and moves nothing, so the text must be as long as what it covers or it
// runs into what follows. The seek back to the end lets later writes append again.
void TextFile::overwrite(long at, std::string_view text) {
  if (!file_ || at < 0) return;
  if (std::fseek(file_, at, SEEK_SET) != 0) {
    fail(errno);
    return;
  }
  write(text);
  if (std::fseek(file_, 0, SEEK_END) != 0) fail(errno);
}

// Only notes the request. `at` and `length` are byte positions in the body as written, not
// counting the head; a negative `at` means no replacement.
void TextFile::replace_when_finished(long at, long length, std::vector<std::string> lines) {
  replace_ = {at, length, std::move(lines)};
}

namespace {

// Bytes [begin, end) of the file at `from` (end -1: to its end) onto `to`.
bool copy_range(const std::string& from, long begin, long end, std::FILE* to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  bool ok = std::fseek(in, begin, SEEK_SET) == 0;
  char buf[1 << 16];
  long left = end < 0 ? -1 : end - begin;
  while (ok && left != 0) {
    // A bounded range is read in buffer-sized pieces: 100000 bytes go as 65536 and then 34464.
    const std::size_t want =
        left < 0 || left > static_cast<long>(sizeof buf) ? sizeof buf : static_cast<std::size_t>(left);
    const std::size_t n = std::fread(buf, 1, want, in);
    if (n == 0) {
      // Short of the range's end: the part to replace lay beyond what was written.
      ok = left < 0 && !std::ferror(in);
      break;
    }
    ok = std::fwrite(buf, 1, n, to) == n;
    if (left > 0) left -= static_cast<long>(n);
  }
  std::fclose(in);
  return ok;
}

}  // namespace

// May be called again: without an open file it just repeats the outcome so far. A staged handle is
// closed through its own object, which holds it, and not by fclose.
bool TextFile::close() {
  if (!file_) return !failed_;
  if (stage_ && file_ == stage_->get()) {
    if (!stage_->close()) fail(stage_->error());
  } else if (std::fclose(file_) != 0) {
    fail(errno);
  }
  file_ = nullptr;
  return !failed_;
}

bool TextFile::finish(const std::vector<std::string>& head) {
  // The body must be closed first, because it is read back by path below and buffered text would
  // be absent.
  if (!close()) return false;
  if (!stage_ || stage_->temp_path().empty()) {
    fail(EIO);
    return false;
  }
  const bool replace = replace_.at >= 0;
  // With nothing to add or swap, the staged body stays in the set as it is.
  if (head.empty() && !replace) return true;
  // Written again whole, the head first, and handed to the set in place of the body.
  auto whole = std::make_unique<platform::StagedFile>();
  if (!whole->open(path_)) {
    fail(whole->error());
    return false;
  }
  const std::string_view end = crlf ? "\r\n" : "\n";
  bool ok = true;
  // Once `ok` is false the remaining writes are skipped.
  const auto lines = [&](const std::vector<std::string>& text) {
    for (const std::string& l : text)
      ok = ok && std::fwrite(l.data(), 1, l.size(), whole->get()) == l.size() &&
           std::fwrite(end.data(), 1, end.size(), whole->get()) == end.size();
  };
  lines(head);
  if (replace) {
    // With at 100 and length 20, bytes 0 to 99 are copied, then the new lines, then everything
    // from byte 120.
    ok = ok && copy_range(stage_->temp_path(), 0, replace_.at, whole->get());
    lines(replace_.lines);
    ok = ok && copy_range(stage_->temp_path(), replace_.at + replace_.length, -1, whole->get());
  } else {
    ok = ok && platform::copy_into(stage_->temp_path(), *whole);
  }
  if (!ok) {
    fail(errno);
    return false;
  }
  if (!whole->close()) {
    fail(whole->error());
    return false;
  }
  // Adopted only after a successful close, so an incomplete file never replaces the body. The
  // stage pointer is dropped with it, and a second finish fails with EIO.
  set_->adopt(std::move(whole));
  stage_ = nullptr;
  return true;
}

}  // namespace tarvo::model
