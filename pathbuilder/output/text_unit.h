// One sequential output file of the run (the report, the information file,
// the skim CSV file, the path listing): opened replacing an existing file,
// written a line at a time, closed at the end of the run or by an error exit.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pathbuilder {

class TextUnit {
 public:
  TextUnit() = default;
  TextUnit(const TextUnit&) = delete;
  TextUnit& operator=(const TextUnit&) = delete;
  ~TextUnit() { close(); }

  // Creates or replaces the file; false when it cannot be opened.
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // Writes the text and a line end.
  void line(std::string_view text);
  // False once a write failed (a full disk): the file is not complete.
  bool good() const { return !failed_; }
  // False when a write or the final flush failed.
  bool close();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
};

// A binary skim file of one access type: a byte stream of fixed records.
class BinaryUnit {
 public:
  BinaryUnit() = default;
  BinaryUnit(const BinaryUnit&) = delete;
  BinaryUnit& operator=(const BinaryUnit&) = delete;
  ~BinaryUnit() { close(); }

  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  bool write(const void* data, std::size_t size);
  bool good() const { return !failed_; }
  // False when a write or the final flush failed.
  bool close();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
};

}  // namespace pathbuilder
