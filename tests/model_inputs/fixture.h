// Shared pieces of the model input tests: files written into a temporary
// folder, fixed-column lines built field by field, and a sink that keeps
// what a reader reported.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "model/inputs/input_error.h"
#include "tests/support/temp_folder.h"

namespace model_inputs_test {

inline void write_file(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& l : lines) out << l << "\r\n";
}

// A line with text placed at 1-based columns.
struct LineBuilder {
  std::string s;
  LineBuilder& at(std::size_t col, const std::string& text) {
    if (s.size() < col - 1 + text.size()) s.resize(col - 1 + text.size(), ' ');
    s.replace(col - 1, text.size(), text);
    return *this;
  }
  // Right-aligned in width columns.
  LineBuilder& num(std::size_t col, std::size_t width, const std::string& text) {
    return at(col, std::string(width > text.size() ? width - text.size() : 0, ' ') + text);
  }
  operator std::string() const { return s; }
};

struct Captured {
  std::vector<std::string> messages, boxes, report;
  tarvo::model::InputSink sink() {
    tarvo::model::InputSink s;
    s.message = [this](const std::string& t) { messages.push_back(t); };
    s.box = [this](const std::string& t) { boxes.push_back(t); };
    s.report = [this](const std::string& t) { report.push_back(t); };
    return s;
  }
  bool reported(const std::string& text) const {
    for (const auto& l : report)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// The message of the InputError the call throws; "" when none.
template <class F>
std::string input_error(F&& f, tarvo::model::InputEnd* end = nullptr) {
  try {
    f();
  } catch (const tarvo::model::InputError& e) {
    if (end) *end = e.end;
    return e.what();
  }
  return "";
}

}  // namespace model_inputs_test
