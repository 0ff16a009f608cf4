// The buffer of a stdio stream, of a size chosen by its user. glibc's setvbuf
// given no buffer keeps a buffer of the file system's block (4 KiB) whatever
// size it is asked for, so a large one is made here and handed over. The
// stream uses it until it is closed: release() only after fclose.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <utility>

namespace platform {

class StreamBuffer {
 public:
  // Before the stream's first read or write; nothing when f is null.
  void attach(std::FILE* f, std::size_t size) {
    if (!f) return;
    if (size != size_ || !data_) {
      data_.reset(new char[size]);
      size_ = size;
    }
    std::setvbuf(f, data_.get(), _IOFBF, size);
  }
  void release() {
    data_.reset();
    size_ = 0;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

// A stream together with its buffer, for a stream handed from place to place:
// on every end (close, a move onto it, an unwinding error) the stream is
// closed before its buffer is freed.
class BufferedFile {
 public:
  BufferedFile() = default;
  // Takes f, which may be null, and gives it a buffer of size bytes.
  BufferedFile(std::FILE* f, std::size_t size) : file_(f) { buffer_.attach(f, size); }
  BufferedFile(BufferedFile&& o) noexcept : file_(std::exchange(o.file_, nullptr)), buffer_(std::move(o.buffer_)) {}
  BufferedFile& operator=(BufferedFile&& o) noexcept {
    if (this != &o) {
      close();
      file_ = std::exchange(o.file_, nullptr);
      buffer_ = std::move(o.buffer_);
    }
    return *this;
  }
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;
  ~BufferedFile() { close(); }

  std::FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // fclose's result, 0 when nothing is open; a failed write shows here.
  int close() {
    const int result = file_ ? std::fclose(file_) : 0;
    file_ = nullptr;
    buffer_.release();
    return result;
  }

 private:
  std::FILE* file_ = nullptr;
  StreamBuffer buffer_;
};

}  // namespace platform
