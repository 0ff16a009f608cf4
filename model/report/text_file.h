// A text output of the run (results report, utilities file, utility-detail
// file): lines appended in run order, with every write failure remembered so
// that a report cut short is never passed off as complete. A staged file is
// written under a temporary name beside its own as one of the run's staged
// outputs, and put in place with them once the run is complete: a run that
// fails or is killed leaves the previous file, and the next run removes what
// a killed one left.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/staged_file.h"

namespace tarvo::model {

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() { close(); }

  // Creates (or replaces) the file; false when it cannot be created. With
  // `staging` the file is staged in that set, and put in place with it.
  bool open(const std::string& path, platform::StagingSet* staging = nullptr);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // Writes the text and a line end ("\r\n" when crlf is set).
  void line(std::string_view text = {});
  // Writes the text without a line end.
  void write(std::string_view text);
  void flush();
  // Where the next write goes; -1 when the file is not open.
  long position();
  // Replaces the text written at `at` (a position taken earlier) by `text`
  // of the same length, then carries on at the end.
  void overwrite(long at, std::string_view text);
  // The `length` bytes written at `at` give way to `lines` when a staged file
  // is finished: for a part written before the run knew how many lines it
  // takes. One such part per file; a later call replaces an earlier one.
  void replace_when_finished(long at, long length, std::vector<std::string> lines);
  // False when any write or the close failed. A staged file stays under its
  // temporary name.
  bool close();
  // A staged file is complete: closed; with `head` lines (or a part to
  // replace), written again with them before everything else, to go in place
  // last of the set's files. False on any failure.
  bool finish(const std::vector<std::string>& head = {});
  bool failed() const { return failed_; }
  // The error number of the first failure (open, write, close, the whole
  // file written again), for the message that names the file; 0 when none.
  int error() const { return error_; }
  bool crlf = false;

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
  int error_ = 0;
  // A failure: failed, and its cause kept (the first one; EIO when errno holds none).
  void fail(int error);
  platform::StagingSet* set_ = nullptr;
  platform::StagedFile* stage_ = nullptr;  // owned by set_
  struct Replacement {
    long at = -1, length = 0;
    std::vector<std::string> lines;
  } replace_;
};

}  // namespace tarvo::model
