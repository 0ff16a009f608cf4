// The buffer of a stdio stream, of a size chosen by its user. glibc's setvbuf
// given no buffer keeps a buffer of the file system's block (4 KiB) whatever
// size it is asked for, so a large one is made here and handed over. The
// stream uses it until it is closed: release() only after fclose.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace platform {

class StreamBuffer {
 public:
  // Before the stream's first read or write; nothing when f is null.
  void attach(std::FILE* f, std::size_t size) {
    if (!f) return;
    if (size != size_) {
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

}  // namespace platform
