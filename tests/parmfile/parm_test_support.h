// Writing small parameter files into a temporary folder and reading them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/parmfile/parmfile.h"

namespace parmfile_test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "parmfileXXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

  // Writes the lines, each ended by CR LF as the editor writes them.
  std::string write(const std::string& name, const std::vector<std::string>& lines) const {
    const std::string file = (path_ / name).string();
    std::ofstream out(file, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
    return file;
  }

 private:
  std::filesystem::path path_;
};

struct Read {
  parmfile::ReadOutcome outcome;
  std::vector<parmfile::ReaderMessage> messages;
};

inline Read read_file(parmfile::PARAMETERSET& p, const std::string& file) {
  Read r;
  r.outcome = parmfile::TARVOREADCTLSUB(
      p, file, [&](const parmfile::ReaderMessage& m) { r.messages.push_back(m); });
  return r;
}

// Reads the lines as a whole parameter file into a fresh set.
inline parmfile::PARAMETERSET read_lines(const std::vector<std::string>& lines,
                                         std::vector<parmfile::ReaderMessage>* messages = nullptr) {
  TempFolder dir;
  parmfile::PARAMETERSET p;
  Read r = read_file(p, dir.write("project.ctl", lines));
  EXPECT_TRUE(r.outcome.ok());
  if (messages) *messages = r.messages;
  return p;
}

// The text padded to the width, for comparing with members.
inline std::string w(const std::string& text, std::size_t width) {
  return parmfile::fit(text, width);
}

}  // namespace parmfile_test
