/*
 * Does file work through POSIX calls and reports failure through the return value, with the cause
 * in errno. ErrnoKeeper carries that cause across cleanup calls such as close and unlink.
 * AtomicOutput has a fixed course: the constructor creates a temporary beside the target, the
 * caller writes to stream(), and commit() flushes, closes and renames it into place. Its done_
 * flag marks the end of that course, be it by commit, discard or a failed creation, and turns
 * later discards into no-ops.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// Restores errno after cleanup calls that may change it.
struct ErrnoKeeper {
  // Read at construction, so a keeper must be declared after the failing call and before the
  // cleanup. Assigning to saved changes what is restored.
  int saved = errno;
  ~ErrnoKeeper() { errno = saved; }
};

// Loops because write may take fewer bytes than asked: with n = 10 and a first write of 4, p moves
// on by 4 and 6 remain. An interrupted call is repeated; any other error ends the loop with errno
// set.
bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

bool copy_file(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0) {
    ErrnoKeeper k;
    ::close(in);
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ErrnoKeeper k;
    ::close(in);
    return false;
  }
  std::vector<char> buf(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (r == 0) break;
    if (!write_all(out, buf.data(), static_cast<std::size_t>(r))) {
      ok = false;
      break;
    }
  }
  ErrnoKeeper k;
  ::close(in);
  // Some write errors are reported only by close, so a failing close fails the copy too. Its errno
  // goes into k.saved, or the keeper would put back the older value. When ok is already false, the
  // first cause stands.
  if (::close(out) != 0 && ok) {
    ok = false;
    k.saved = errno;
  }
  return ok;
}

bool delete_file(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

int delete_matching(const std::string& pattern, bool any_case) {
  const std::size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return -1;
  // Names are gathered first and unlinked after closedir, so the folder does not change while
  // readdir walks it.
  std::vector<std::string> victims;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // With FNM_PERIOD a leading dot is matched only by a literal dot, so "*" leaves ".hidden"
    // alone.
    if (::fnmatch(name.c_str(), e->d_name, FNM_PERIOD | (any_case ? FNM_CASEFOLD : 0)) == 0) victims.push_back(folder + e->d_name);
  }
  ::closedir(dir);
  int count = 0;
  for (const auto& v : victims) {
    struct stat st;
    // lstat looks at the entry itself: a symbolic link to a folder is removed as a link, while a
    // real folder is skipped. An entry that will not go is just not counted.
    if (::lstat(v.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(v.c_str()) == 0) ++count;
  }
  return count;
}

bool rename_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool make_folder(const std::string& path) {
  if (path.empty()) return true;
  std::string partial;
  std::size_t pos = 0;
  // Makes each prefix in turn: "a/b/c" gives "a", "a/b", "a/b/c". An absolute path yields an empty
  // first prefix, which is skipped.
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    if (!partial.empty() && ::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
    pos = slash + 1;
  }
  // mkdir reports EEXIST for a plain file of that name as well, so the end result must still prove
  // to be a folder.
  if (!folder_exists(path)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

std::string write_target(const std::string& path) {
  std::string target = path;
  // The same bound on links followed as the system's own.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    // One byte more than the reported length: a link that grew since lstat then fills the buffer
    // and is caught by the size test below, instead of being cut short unnoticed.
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) return target;
    std::string next(buf.data(), static_cast<std::size_t>(n));
    if (next.empty()) return target;
    if (next.front() != '/') {
      // For example, "data/cur" linking to "v2/x" leads to "data/v2/x".
      const std::size_t slash = target.rfind('/');
      if (slash != std::string::npos) next = target.substr(0, slash + 1) + next;
    }
    target = next;
  }
  return target;
}

bool file_writable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    const std::size_t slash = path.rfind('/');
    // A bare name lies in "."; for "/x" the folder is "/", where cutting at the slash would leave
    // an empty string.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::access(folder.c_str(), W_OK) == 0;
  }
  if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return false;
  return ::access(path.c_str(), W_OK) == 0;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folder_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool folder_writable(const std::string& path) {
  // Creating an entry takes search permission (X_OK) on the folder as well as write permission.
  return folder_exists(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

ClearResult remove_unless_locked(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return errno == ENOENT ? ClearResult::Absent : ClearResult::Failed;
  std::vector<std::string> found;
  while (dirent* e = ::readdir(dir))
    if (::strcasecmp(e->d_name, name.c_str()) == 0) found.push_back(folder + e->d_name);
  ::closedir(dir);
  // Each is opened and locked first: the locks are held until every one has
  // been tested, so none is removed while another copy still writes one.
  std::vector<int> held;
  // The loop below can only worsen this to Held or Failed, and nothing is unlinked unless it is
  // still Removed at the end.
  ClearResult result = found.empty() ? ClearResult::Absent : ClearResult::Removed;
  for (const auto& f : found) {
    const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // A name gone since the scan is no obstacle; the unlink loop passes over ENOENT likewise.
      if (errno == ENOENT) continue;
      result = ClearResult::Failed;
      break;
    }
    held.push_back(fd);
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      result = errno == EWOULDBLOCK ? ClearResult::Held : ClearResult::Failed;
      break;
    }
  }
  if (result == ClearResult::Removed)
    for (const auto& f : found)
      if (::unlink(f.c_str()) != 0 && errno != ENOENT) result = ClearResult::Failed;
  // Closing a descriptor drops its lock, so this comes after the unlinks. The keeper holds errno
  // across the closes.
  ErrnoKeeper k;
  for (int fd : held) ::close(fd);
  return result;
}

FileStatus file_status(const std::string& path) {
  FileStatus s;
  struct stat st;
  // When stat fails for whatever reason, the defaults stay: exists false, size and modified 0.
  if (::stat(path.c_str(), &st) == 0) {
    s.exists = true;
    s.size = static_cast<std::int64_t>(st.st_size);
    s.modified = st.st_mtime;
  }
  return s;
}

PathParts split_path(std::string_view path) {
  PathParts p;
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view file = path;
  if (slash != std::string_view::npos) {
    p.folder = std::string(path.substr(0, slash + 1));
    file = path.substr(slash + 1);
  }
  // Searched in the file part only, so a dot in a folder name does not count. "a/list.tar.gz"
  // gives "a/", "list.tar" and ".gz"; ".profile" gives an empty name and the extension ".profile".
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) {
    p.name = std::string(file);
  } else {
    p.name = std::string(file.substr(0, dot));
    p.extension = std::string(file.substr(dot));
  }
  return p;
}

bool read_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

AtomicOutput::AtomicOutput(std::string target, bool binary) : target_(std::move(target)) {
  const PathParts parts = split_path(target_);
  // The same folder means the same file system, which rename needs. "dir/out.txt" gives
  // "dir/.out.txt.XXXXXX"; mkstemp overwrites the X's in place, hence the writable,
  // null-terminated copy below.
  std::string tmpl = parts.folder + "." + parts.name + parts.extension + ".XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) {
    error_ = errno;
    // No temporary exists, so discard() must have nothing to unlink, and commit() must fail with
    // error_.
    done_ = true;
    return;
  }
  // mkstemp makes the file private; give it the permissions of a plain new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  temp_ = buf.data();
  out_.open(temp_, std::ios::out | std::ios::trunc | (binary ? std::ios::binary : std::ios::openmode{}));
  if (!out_.is_open()) {
    error_ = errno ? errno : EIO;
    ErrnoKeeper k;
    ::unlink(temp_.c_str());
    done_ = true;
    return;
  }
  // So that a write failing later is told by its own cause, not an older one.
  errno = 0;
}

std::string error_cause(int error_number) {
  if (error_number == 0) return {};
  std::string text = std::strerror(error_number);
  // A second capital suggests an abbreviation, so "Permission denied" is lowered but a text
  // beginning "RPC" stays as it is.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z')))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::string with_cause(std::string message, int error_number) {
  if (error_number != 0) message += ": " + error_cause(error_number);
  return message;
}

AtomicOutput::~AtomicOutput() { discard(); }

void AtomicOutput::note_failure() {
  // The first cause is kept, since later failures often just follow from it.
  if (error_ == 0) error_ = errno ? errno : EIO;
}

bool AtomicOutput::commit() {
  if (done_) {
    errno = error_ ? error_ : (errno ? errno : EIO);
    return false;
  }
  // A write that failed while the stream was written left its cause in errno
  // (cleared when the file was opened); the flush's own failure leaves it now.
  out_.flush();
  // Read before close(), which can fail on its own; the test below covers both.
  const bool written = static_cast<bool>(out_);
  if (!written && errno && !error_) error_ = errno;
  out_.close();
  if (!written || out_.fail()) {
    if (!error_) error_ = errno ? errno : EIO;
    // error_ may hold an earlier cause than errno does now; the caller gets the earlier one.
    const int e = error_;
    discard();
    errno = e;
    return false;
  }
  // rename replaces the target in one step, so a reader finds either the whole old file or the
  // whole new one. It must follow the close, when the stream's buffer has been written out.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
    const int e = errno;
    discard();
    errno = e;
    return false;
  }
  done_ = true;
  return true;
}

void AtomicOutput::discard() {
  if (done_) return;
  // Callers discard while handling an error, so errno must come through unchanged.
  ErrnoKeeper k;
  if (out_.is_open()) out_.close();
  ::unlink(temp_.c_str());
  done_ = true;
}

}  // namespace platform
