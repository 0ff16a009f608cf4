// Temporary folders and whole-file reads and writes for tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tarvo_test {

// A fresh folder under /tmp, removed with everything in it afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "tarvo_test") {
    std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes the bytes, creating the file's folders first.
inline void write_file(const std::string& path, const std::string& text) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream(path, std::ios::binary) << text;
}

// The whole file as bytes ("" when it cannot be read).
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines without their line ends; *crlf counts those that ended in CR LF.
inline std::vector<std::string> read_lines(const std::string& path, int* crlf = nullptr) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (crlf) *crlf = 0;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') {
      l.pop_back();
      if (crlf) ++*crlf;
    }
    lines.push_back(l);
  }
  return lines;
}

#ifdef TARVO_SOURCE_DIR
// Writes the sample project's parameter file as its generator does; false
// when python3 is not there to write it.
inline bool write_sample_parameter_file(const std::string& ctl) {
  const std::string make = "python3 -c \"import sys; sys.path.insert(0, '" + std::string(TARVO_SOURCE_DIR) +
                           "/examples/sample'); import parameters; parameters.write_parameter_file('" + ctl +
                           "')\"";
  return std::system(make.c_str()) == 0;
}
#endif

// The same, expecting every line to end in CR LF.
inline std::vector<std::string> read_crlf_lines(const std::string& path) {
  int crlf = 0;
  std::vector<std::string> lines = read_lines(path, &crlf);
  EXPECT_EQ(static_cast<std::size_t>(crlf), lines.size()) << path << ": lines without CR LF";
  return lines;
}

}  // namespace tarvo_test
