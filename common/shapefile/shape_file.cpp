// Read-only files of a slot, read by offset so that records are fetched
// directly without a shared file position.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/shapefile/shapefile.h"

namespace common::shapefile {

namespace {
// The most that one read ahead fetches. Requests above half of it bypass the window.
constexpr std::int64_t kWindowBytes = 256 * 1024;
}  // namespace

ShapeFile::~ShapeFile() { close(); }

ShapeFile::ShapeFile(ShapeFile&& other) noexcept
    : fd_(other.fd_),
      size_(other.size_),
      path_(std::move(other.path_)),
      read_ahead_(other.read_ahead_),
      window_(std::move(other.window_)),
      window_at_(other.window_at_) {
  // The descriptor has one owner: without this reset, the destructor of other would close the file
  // now held here.
  other.fd_ = -1;
  other.size_ = 0;
  other.window_.clear();
}

ShapeFile& ShapeFile::operator=(ShapeFile&& other) noexcept {
  if (this != &other) {
    // Releases the file already held, whose descriptor would otherwise leak.
    close();
    fd_ = other.fd_;
    size_ = other.size_;
    path_ = std::move(other.path_);
    read_ahead_ = other.read_ahead_;
    window_ = std::move(other.window_);
    window_at_ = other.window_at_;
    other.fd_ = -1;
    other.size_ = 0;
    other.window_.clear();
  }
  return *this;
}

// Whatever was open is closed first, so after a failure the object is closed, not still on the old
// file.
bool ShapeFile::open(const std::string& path, bool read_ahead) {
  close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A directory can be opened read-only too, so anything but a regular file is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  // Taken once at opening; read_at checks its ranges against this size.
  size_ = static_cast<std::int64_t>(st.st_size);
  path_ = path;
  read_ahead_ = read_ahead;
  return true;
}

void ShapeFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  path_.clear();
  read_ahead_ = false;
  window_.clear();
  // clear alone would keep the window's memory for as long as the slot exists.
  window_.shrink_to_fit();
  window_at_ = 0;
}

// Reads all n bytes or returns false; a range that runs past the end is refused before anything is
// read.
bool ShapeFile::read_at(std::int64_t offset, void* out, std::size_t n) const {
  if (fd_ < 0 || offset < 0) return false;
  // Testing n against size_ - offset avoids a sum that could overflow.
  if (static_cast<std::uint64_t>(offset) > static_cast<std::uint64_t>(size_) ||
      n > static_cast<std::uint64_t>(size_ - offset))
    return false;
  if (read_ahead_ && n <= kWindowBytes / 2) {
    const std::int64_t window_end = window_at_ + static_cast<std::int64_t>(window_.size());
    // The window is refilled from the requested offset onwards, which suits reading forwards:
    // 100-byte records from offset 0 need one file read for the first 2621.
    if (offset < window_at_ || offset + static_cast<std::int64_t>(n) > window_end) {
      const auto length = static_cast<std::size_t>(std::min<std::int64_t>(kWindowBytes, size_ - offset));
      window_.resize(length);
      window_at_ = offset;
      if (!read_exactly(offset, window_.data(), length)) {
        // An emptied window makes the next call read again instead of returning partly filled
        // bytes.
        window_.clear();
        return false;
      }
    }
    std::memcpy(out, window_.data() + (offset - window_at_), n);
    return true;
  }
  return read_exactly(offset, out, n);
}

// pread may return fewer bytes than asked, so it loops until n is used up, and starts again when a
// signal interrupts it.
bool ShapeFile::read_exactly(std::int64_t offset, void* out, std::size_t n) const {
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return false;  // the file shrank since it was opened
    p += got;
    offset += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace common::shapefile
