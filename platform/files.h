// File-system services: copy, delete, rename, folders, status, path parts,
// whole-line reading and outputs that appear only when complete.
#pragma once

#include <cstdint>
#include <ctime>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>

namespace platform {

// Each returns false on failure and leaves errno set.
bool copy_file(const std::string& from, const std::string& to);  // replaces `to`
bool delete_file(const std::string& path);  // true also when it did not exist
// Deletes the files of one folder whose names match a wildcard ('*', '?',
// "[...]"); the folder part of `pattern` is taken literally. With any_case the
// names match without regard to case. Returns the count deleted, or -1 when
// the folder cannot be read.
int delete_matching(const std::string& pattern, bool any_case = false);
bool rename_file(const std::string& from, const std::string& to);  // replaces `to`
bool make_folder(const std::string& path);  // with parents; true if it exists
bool file_exists(const std::string& path);  // a regular file (or link to one)
bool folder_exists(const std::string& path);
// True when this process may create files in the folder.
bool folder_writable(const std::string& path);

// Clears the way for a program that writes `path` under its exclusive lock:
// every file of the folder whose name equals the file's name in any case is
// tried with that lock, without waiting. Held: another process holds one of
// them (nothing is removed); otherwise all of them are removed (Removed, or
// Absent when there was none; Failed, errno set, when one would not go).
enum class ClearResult { Removed, Absent, Held, Failed };
ClearResult remove_unless_locked(const std::string& path);

// The file that writing `path` must replace: the final target of a symbolic
// link (so the link stays a link and the target gets the new contents),
// otherwise `path` itself. A relative link is taken from the link's folder.
std::string write_target(const std::string& path);

// Whether an existing file may be rewritten. A file whose permission bits
// grant writing to nobody counts as read-only even for a user the system
// would let write it, since the planner marked it so; a missing file is
// writable when its folder is.
bool file_writable(const std::string& path);

struct FileStatus {
  bool exists = false;
  std::int64_t size = 0;
  std::time_t modified = 0;  // seconds since the epoch
};
FileStatus file_status(const std::string& path);

// A path cut as the Windows run-time's splitpath does: drive (always empty
// here), folder (with its trailing '/'), name, extension (with its '.').
struct PathParts {
  std::string drive;
  std::string folder;
  std::string name;
  std::string extension;
};
PathParts split_path(std::string_view path);

// std::getline that also drops a trailing CR, so files written with CR LF
// read the same as files written with LF.
bool read_line(std::istream& in, std::string& line);

// What a failed open or write tells of its cause, for a message: the system's
// text for the error number ("no space left on device", "permission
// denied", "not a directory"), begun in lower case; empty for 0.
std::string error_cause(int error_number);
// The cause appended to a message: ": " and the cause, or nothing for 0.
std::string with_cause(std::string message, int error_number);

// An output written under a temporary name in the target's folder and renamed
// onto the target by commit(); destroyed without commit() (an error, an
// exception, Cancel) it removes the temporary and leaves any previous file.
class AtomicOutput {
 public:
  explicit AtomicOutput(std::string target, bool binary = false);
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  bool is_open() const { return out_.is_open(); }
  // The error number of the first failure (create, write or rename); 0 when none.
  int error() const { return error_; }
  std::ofstream& stream() { return out_; }
  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temp_; }
  // Keeps the cause of a write to stream() that just failed (errno, EIO when
  // it holds none), so that error() and commit() tell it.
  void note_failure();
  // Flushes, closes and renames; false (temporary removed, errno set) when
  // any write or the rename failed.
  bool commit();
  // Gives up: removes the temporary.
  void discard();

 private:
  std::string target_;
  std::string temp_;
  std::ofstream out_;
  bool done_ = false;
  int error_ = 0;
};

}  // namespace platform
