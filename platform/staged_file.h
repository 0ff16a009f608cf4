// An output written under a temporary name in its own folder and renamed
// over the real name only once it is complete, so a failed run leaves the
// previous file in place. The C-stream sibling of AtomicOutput, for outputs
// written as byte records or read back before they are put in place.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Removes the temporary files that a killed run left beside final_path, under
// either staging scheme (this class's and AtomicOutput's): only names made
// from final_path's own name, only in its folder. Returns how many went.
int remove_staged_leftovers(const std::string& final_path);

class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile() { discard(); }

  // Creates the temporary file beside final_path; false when it cannot be created.
  bool open(const std::string& final_path);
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

 private:
  std::FILE* file_ = nullptr;
  std::string final_, temp_;
  bool failed_ = false;
  bool sync_ = false;
};

}  // namespace platform
