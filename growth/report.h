// The growth report: a plain text file rewritten by each run, to which every
// phase appends its sections in run order.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace growth {

class Report {
 public:
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
  ~Report() { close(); }

  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  void line(std::string_view text = {});
  // False when a write failed.
  bool close();
  // The error number of the first failure (open, write or close); 0 when none.
  int error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace growth
