#include "platform/staged_file.h"

#include <dirent.h>
#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

// The writer thread of a file staged in the background. stdio hands over
// each full buffer through the stream's cookie; the bytes are copied into a
// piece of the queue and the thread writes the pieces in the order given.
// Only a few pieces wait at a time: a slow disk holds the writing thread
// back rather than filling memory.
class BackgroundWriter {
 public:
  // fd: the temporary file; replaced: the file it is to be put in place of.
  BackgroundWriter(int fd, std::string replaced) : fd_(fd), replaced_(std::move(replaced)), thread_([this] { run(); }) {}
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter() { close_file(true); }

  int fd() const { return fd_; }
  // stdio's write: the bytes queued, or -1 (errno set) once a write has
  // failed or the file is being closed.
  ssize_t put(const char* data, std::size_t n);
  // Ends the thread once every queued piece is written (or, dropping, thrown
  // away) and closes the file, forced to disk first with `sync`; true when
  // every byte reached it.
  bool close_file(bool drop, bool sync = false);
  // errno of the first write that failed; 0 when none did.
  int error() {
    std::lock_guard lock(m_);
    return error_;
  }

 private:
  static constexpr std::size_t kWaiting = 3;
  void run();

  int fd_;
  const std::string replaced_;
  std::mutex m_;
  // Signalled outside the lock, so that the woken thread does not at once
  // wait for it.
  std::condition_variable ready_, room_;
  std::deque<std::vector<char>> queue_;
  std::vector<std::vector<char>> spare_;
  bool stopping_ = false, drop_ = false;
  int error_ = 0;  // errno of the first write that failed
  std::thread thread_;
};

namespace {

int write_all(int fd, const std::vector<char>& piece) {
  const char* at = piece.data();
  std::size_t left = piece.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

ssize_t background_write(void* writer, const char* data, std::size_t n) {
  return static_cast<BackgroundWriter*>(writer)->put(data, n);
}

// mkstemp's six-character suffix.
bool temp_suffix(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

ssize_t BackgroundWriter::put(const char* data, std::size_t n) {
  std::vector<char> piece;
  {
    std::unique_lock lock(m_);
    room_.wait(lock, [&] { return queue_.size() < kWaiting || error_ != 0 || stopping_; });
    if (error_ != 0 || stopping_) {
      errno = error_ != 0 ? error_ : EBADF;
      return -1;
    }
    if (!spare_.empty()) {
      piece = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  // The one writing thread is the only one that queues: the copy needs no lock.
  piece.assign(data, data + n);
  {
    std::lock_guard lock(m_);
    queue_.push_back(std::move(piece));
  }
  ready_.notify_one();
  return static_cast<ssize_t>(n);
}

void BackgroundWriter::run() {
  // The older file's pages leave the cache now, here: else the rename over
  // it frees them on the committing thread. Its content is not touched.
  const int old = ::open(replaced_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (old >= 0) {
    struct stat st {};
    if (::fstat(old, &st) == 0 && S_ISREG(st.st_mode)) ::posix_fadvise(old, 0, 0, POSIX_FADV_DONTNEED);
    ::close(old);
  }
  off_t written = 0;
  for (;;) {
    std::unique_lock lock(m_);
    ready_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    if (queue_.empty()) return;
    std::vector<char> piece = std::move(queue_.front());
    queue_.pop_front();
    const bool write = !drop_ && error_ == 0;
    lock.unlock();
    room_.notify_one();
    const int err = write ? write_all(fd_, piece) : 0;
    if (write && err == 0) {
      // The piece's way to the disk starts here, not when the finished file
      // is renamed over an older one (which would wait for it on the
      // committing thread). Only a hint: the data is checked by the writes.
      ::sync_file_range(fd_, written, static_cast<off_t>(piece.size()), SYNC_FILE_RANGE_WRITE);
      written += static_cast<off_t>(piece.size());
    }
    piece.clear();
    lock.lock();
    if (err != 0 && error_ == 0) error_ = err;
    spare_.push_back(std::move(piece));
  }
}

bool BackgroundWriter::close_file(bool drop, bool sync) {
  {
    std::lock_guard lock(m_);
    stopping_ = true;
    drop_ = drop_ || drop;
  }
  ready_.notify_all();
  room_.notify_all();
  if (thread_.joinable()) thread_.join();
  bool ok = error_ == 0 && !drop_;
  if (ok && sync && ::fsync(fd_) != 0) {
    ok = false;
    error_ = errno;
  }
  if (fd_ >= 0 && ::close(fd_) != 0) {
    if (ok) error_ = errno;
    ok = false;
  }
  fd_ = -1;
  return ok;
}

int remove_staged_leftovers(const std::string& final_path) {
  if (final_path.empty() || final_path.back() == '/') return 0;
  const std::size_t slash = final_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : final_path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
  const std::string staged = base + ".tmp-", atomic = "." + base + ".";
  int removed = 0;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    const bool ours = (name.size() == staged.size() + 6 && name.substr(0, staged.size()) == staged &&
                       temp_suffix(name.substr(staged.size()))) ||
                      (name.size() == atomic.size() + 6 && name.substr(0, atomic.size()) == atomic &&
                       temp_suffix(name.substr(atomic.size())));
    if (!ours) continue;
    const std::string path = (slash == std::string::npos ? std::string() : folder) + std::string(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

StagedFile::StagedFile() = default;
StagedFile::~StagedFile() { discard(); }

bool StagedFile::open(const std::string& final_path, bool background) {
  discard();
  final_ = final_path;
  error_ = 0;
  std::string tmpl = final_path + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  // mkstemp creates the file private; the output gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  if (background) {
    writer_ = std::make_unique<BackgroundWriter>(fd, final_path);
    file_ = ::fopencookie(writer_.get(), "w", cookie_io_functions_t{nullptr, background_write, nullptr, nullptr});
  } else {
    file_ = ::fdopen(fd, "w+b");
  }
  if (!file_) {
    error_ = errno ? errno : EIO;
    if (writer_) writer_.reset();
    else ::close(fd);
    ::unlink(tmpl.c_str());
    return false;
  }
  temp_ = tmpl;
  failed_ = false;
  // So that a write failing later is told by its own cause, not an older one.
  errno = 0;
  // Tables run to gigabytes; large buffers keep the system calls few.
  buffer_.attach(file_, 1 << 20);
  return true;
}

bool StagedFile::write_line(std::string_view line) {
  if (!file_) return false;
  if ((!line.empty() && std::fwrite(line.data(), 1, line.size(), file_) != line.size()) ||
      std::fputs("\r\n", file_) < 0) {
    failed_ = true;
    note_error(errno ? errno : EIO);
    return false;
  }
  return true;
}

bool StagedFile::set_mode(unsigned mode) {
  return file_ && ::fchmod(writer_ ? writer_->fd() : ::fileno(file_), static_cast<mode_t>(mode & 07777)) == 0;
}

bool StagedFile::close() {
  if (!file_) return !failed_;
  // A write through get() that failed earlier left its cause in errno.
  if (std::ferror(file_)) {
    failed_ = true;
    note_error(errno ? errno : EIO);
  }
  if (std::fflush(file_) != 0) {
    failed_ = true;
    note_error(errno ? errno : EIO);
  }
  // Every byte written by the thread before the file is closed and checked.
  if (writer_ && !writer_->close_file(false, sync_ && !failed_)) {
    failed_ = true;
    note_error(writer_->error() ? writer_->error() : EIO);
  } else if (!writer_ && sync_ && !failed_ && ::fsync(::fileno(file_)) != 0) {
    failed_ = true;
    note_error(errno);
  }
  // The stream goes before its writer: what a failed flush left in its
  // buffer is refused by the stopped writer.
  if (std::fclose(file_) != 0) {
    if (!failed_) note_error(errno ? errno : EIO);
    failed_ = true;
  }
  file_ = nullptr;
  writer_.reset();
  buffer_.release();
  return !failed_;
}

bool StagedFile::commit() {
  if (temp_.empty()) return false;
  if (!close()) return false;
  if (std::rename(temp_.c_str(), final_.c_str()) != 0) {
    note_error(errno);
    return false;
  }
  temp_.clear();
  return true;
}

bool StagedFile::commit_durably() {
  sync_ = true;
  const bool ok = commit();
  sync_ = false;
  if (!ok) return false;
  const std::size_t slash = final_.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : final_.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);  // the rename itself; some file systems refuse this, which costs nothing
    ::close(fd);
  }
  return true;
}

std::FILE* StagedFile::reopen_for_reading() {
  if (file_ || temp_.empty()) return nullptr;
  return std::fopen(temp_.c_str(), "rb");
}

void StagedFile::discard() {
  // A writer thread throws away what waits: the file is removed.
  if (writer_) writer_->close_file(true);
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  buffer_.release();
  writer_.reset();
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

StagedFile* StagingSet::open(const std::string& final_path, bool background) {
  StagedFile* f = find(final_path);
  if (!f) {
    remove_staged_leftovers(final_path);
    files_.push_back(std::make_unique<StagedFile>());
    f = files_.back().get();
    by_name_[final_path] = f;
  }
  return f->open(final_path, background) ? f : nullptr;
}

void StagingSet::adopt(std::unique_ptr<StagedFile> file) {
  const std::string name = file->final_path();
  if (StagedFile* held = find(name))
    for (auto it = files_.begin(); it != files_.end(); ++it)
      if (it->get() == held) {
        held->discard();
        files_.erase(it);
        break;
      }
  by_name_[name] = file.get();
  files_.push_back(std::move(file));
}

std::string StagingSet::open_path(const std::string& final_path) {
  StagedFile* f = open(final_path);
  if (!f || !f->close()) return {};
  return f->temp_path();
}

StagedFile* StagingSet::find(const std::string& final_path) const {
  const auto it = by_name_.find(final_path);
  return it == by_name_.end() ? nullptr : it->second;
}

int StagingSet::error_of(const std::string& final_path) const {
  const StagedFile* f = find(final_path);
  if (!f) return 0;
  return f->error() != 0 ? f->error() : EIO;
}

std::string StagingSet::read_path(const std::string& final_path) const {
  const StagedFile* f = find(final_path);
  return f && !f->temp_path().empty() ? f->temp_path() : final_path;
}

bool StagingSet::commit(const std::string& final_path) {
  StagedFile* f = find(final_path);
  if (!f || f->temp_path().empty()) return false;
  if (f->commit()) return true;
  f->discard();
  return false;
}

std::vector<std::string> StagingSet::commit_all() {
  std::vector<std::string> failed;
  // A name a folder has taken cannot be replaced: found before the first
  // rename, so that nothing is put in place.
  for (const auto& f : files_) {
    struct stat st {};
    if (!f->temp_path().empty() && ::stat(f->final_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      f->note_error(EISDIR);
      failed.push_back(f->final_path());
    }
  }
  if (!failed.empty()) {
    discard_all();
    return failed;
  }
  for (const auto& f : files_) {
    // A file committed early, or started and given up, has no temporary.
    if (f->temp_path().empty()) continue;
    if (!f->commit()) {
      failed.push_back(f->final_path());
      f->discard();
    }
  }
  for (const std::string& r : removals_) ::unlink(r.c_str());
  removals_.clear();
  return failed;
}

void StagingSet::discard_all() {
  for (const auto& f : files_) f->discard();
  removals_.clear();
}

bool copy_into(const std::string& from, StagedFile& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in || !to.is_open()) {
    if (in) std::fclose(in);
    return false;
  }
  char buf[1 << 16];
  bool ok = true;
  for (std::size_t n; ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
    ok = std::fwrite(buf, 1, n, to.get()) == n;
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return ok;
}

bool write_staged_text(StagingSet& set, const std::string& final_path, std::string_view text) {
  StagedFile* f = set.open(final_path);
  if (!f) return false;
  const bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), f->get()) == text.size();
  return f->close() && written;
}

}  // namespace platform
