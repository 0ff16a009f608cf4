// An output written under a temporary name in its own folder and renamed
// over the real name only once it is complete, so a failed run leaves the
// previous file in place. The C-stream sibling of AtomicOutput, for outputs
// written as byte records or read back before they are put in place.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream_buffer.h"

namespace platform {

// Removes the temporary files that a killed run left beside final_path, under
// either staging scheme (this class's and AtomicOutput's): only names made
// from final_path's own name, only in its folder. Returns how many went.
int remove_staged_leftovers(const std::string& final_path);

class BackgroundWriter;

class StagedFile {
 public:
  StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  // Creates the temporary file beside final_path; false when it cannot be
  // created. In the background, the stream's full buffers are written by a
  // thread of the file's own, so that the write system calls leave the
  // writing thread; the file is then write-only until it is closed, and a
  // write that fails is reported by a later write or by close().
  bool open(const std::string& final_path, bool background = false);
  bool is_open() const { return file_ != nullptr; }
  std::FILE* get() const { return file_; }
  const std::string& final_path() const { return final_; }
  const std::string& temp_path() const { return temp_; }
  // Changes the name the file will be put in place under.
  void set_final_path(const std::string& path) { final_ = path; }
  // Reopens the closed temporary file for reading from its start.
  std::FILE* reopen_for_reading();

  // Writes a text line ended by CR LF.
  bool write_line(std::string_view line);
  // Closes the file (checking the writes) without putting it in place.
  bool close();
  // Gives the file these permission bits (those of the file it replaces).
  bool set_mode(unsigned mode);
  // Closes (if open) and renames over the final name; false on any failure.
  bool commit();
  // As commit(), forcing the data to disk before the rename and the folder
  // entry after it, so that a crash leaves the old file or the new one whole.
  bool commit_durably();
  // Closes and removes the temporary file, if any.
  void discard();
  // The error number of the first failure (create, write, close or rename);
  // 0 when none. A caller that writes through get() and sees a write fail
  // notes errno with note_error().
  int error() const { return error_; }
  void note_error(int error_number) {
    if (error_ == 0) error_ = error_number;
  }

 private:
  std::FILE* file_ = nullptr;
  StreamBuffer buffer_;
  std::unique_ptr<BackgroundWriter> writer_;  // in the background only
  std::string final_, temp_;
  bool failed_ = false;
  bool sync_ = false;
  int error_ = 0;
};

// Every output of one run, staged together: each is written under its
// temporary name and commit_all() puts them all in place once the run is
// complete. Destroyed without that (an error, an exception), it puts none in
// place and removes the temporary files, so the previous outputs stay whole.
class StagingSet {
 public:
  StagingSet() = default;
  StagingSet(const StagingSet&) = delete;
  StagingSet& operator=(const StagingSet&) = delete;
  ~StagingSet() { discard_all(); }

  // A new, empty temporary file for final_path (what a killed run left
  // beside it removed first). Staging the same name again starts it afresh.
  // Null when the file cannot be created. `background` as StagedFile::open.
  StagedFile* open(const std::string& final_path, bool background = false);
  // As open(), for a writer that opens the file itself: the file is closed
  // and its temporary name returned (empty when it cannot be created).
  std::string open_path(const std::string& final_path);
  // The staged file of final_path, null when this run has not staged it.
  StagedFile* find(const std::string& final_path) const;
  // The error number of the first failure of final_path's file (its
  // creation among them, and a name a folder has taken), for the message
  // that names it; EIO when it failed without one, 0 when never staged.
  int error_of(const std::string& final_path) const;
  // Where this run's data for final_path is read before it is put in place:
  // the temporary name while staged, else final_path itself.
  std::string read_path(const std::string& final_path) const;
  // Takes over a staged file written apart (closed), in place of what the
  // set held for its name; it is put in place after every other file.
  void adopt(std::unique_ptr<StagedFile> file);
  // A file of an earlier run to remove when the set is put in place (one
  // the new outputs replace by leaving it out); kept when they are not.
  void remove_on_commit(const std::string& path) { removals_.push_back(path); }
  // Puts one staged file in place now, for a reader outside the run that
  // knows it by its final name only; false on any failure.
  bool commit(const std::string& final_path);
  // Puts every staged file in place, in the order first staged. Returns the
  // names that could not be; their temporary files are removed. A name that
  // a folder has taken is found before anything is put in place, and then
  // nothing is.
  std::vector<std::string> commit_all();
  // Removes every temporary file; nothing is put in place.
  void discard_all();
  std::size_t size() const { return files_.size(); }

 private:
  std::vector<std::unique_ptr<StagedFile>> files_;
  std::map<std::string, StagedFile*> by_name_;
  std::vector<std::string> removals_;
};

// Appends the whole of the file `from` to the open staged file; false when
// it cannot be read or written.
bool copy_into(const std::string& from, StagedFile& to);

// Stages final_path in the set with `text` as its whole content (closed);
// false when it cannot be created or written.
bool write_staged_text(StagingSet& set, const std::string& final_path, std::string_view text);

}  // namespace platform
