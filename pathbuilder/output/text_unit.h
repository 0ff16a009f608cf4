// One sequential output file of the run (the report, the information file,
// the skim CSV file, the path listing): opened replacing an existing file,
// written a line at a time, closed at the end of the run or by an error exit.
// The skim files are staged: written under a temporary name beside the final
// one and put in place only by commit(), so a failed or killed run leaves
// the previous skims.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/staged_file.h"

namespace pathbuilder {

class TextUnit {
 public:
  TextUnit() = default;
  TextUnit(const TextUnit&) = delete;
  TextUnit& operator=(const TextUnit&) = delete;
  ~TextUnit() { close(); }

  // Creates or replaces the file; false when it cannot be opened.
  bool open(const std::string& path);
  // Creates the file under a temporary name; commit() puts it in place.
  bool open_staged(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  bool staged() const { return staged_ != nullptr; }
  const std::string& path() const { return path_; }
  // Writes the text and a line end.
  void line(std::string_view text);
  // Lines written since the file was opened.
  std::int64_t lines() const { return lines_; }
  // False once a write failed (a full disk): the file is not complete.
  bool good() const { return !failed_; }
  // False when a write or the final flush failed. A staged file stays under
  // its temporary name (and is removed unless committed).
  bool close();
  // Closes and, for a staged file, renames it over its final name.
  bool commit();

 private:
  std::FILE* file_ = nullptr;
  std::unique_ptr<platform::StagedFile> staged_;
  std::string path_;
  std::int64_t lines_ = 0;
  bool failed_ = false;
};

// A binary skim file of one access type: a byte stream of fixed records.
class BinaryUnit {
 public:
  BinaryUnit() = default;
  BinaryUnit(const BinaryUnit&) = delete;
  BinaryUnit& operator=(const BinaryUnit&) = delete;
  ~BinaryUnit() { close(); }

  // Creates or replaces the file.
  bool open(const std::string& path);
  // Creates the file under a temporary name; commit() checks and puts it in place.
  bool open_staged(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  bool staged() const { return staged_ != nullptr; }
  const std::string& path() const { return path_; }
  bool write(const void* data, std::size_t size);
  // Bytes written since the file was opened.
  std::uint64_t written() const { return written_; }
  bool good() const { return !failed_; }
  // False when a write or the final flush failed, or the closed file does
  // not hold every byte written.
  bool close();
  // Closes, checks and renames the file over its final name.
  bool commit();

 private:
  std::FILE* file_ = nullptr;
  std::unique_ptr<platform::StagedFile> staged_;
  std::string path_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
};

}  // namespace pathbuilder
