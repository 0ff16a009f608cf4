// A report written to a temporary file and read back as lines, with a small
// set of summary classes and scenario names for the table writers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/report/district_tables.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace tarvo_test {

struct ReportCapture {
  TempFolder dir;
  tarvo::model::TextFile out;
  tarvo::model::ReportHead head;
  std::vector<std::array<std::string, tarvo::model::kDistrictOther + 2>> names;
  tarvo::model::report::ReportContext rc;

  // Classes 1..3 labelled "Dst1 ".."Dst3 " (rows) and "Col1 ".."Col3 "
  // (columns) in every scenario slot; ranges 1..3 both.
  ReportCapture() {
    out.open(dir / "report.txt");
    names.resize(3);
    for (auto& slot : names) {
      for (auto& s : slot) s.assign(10, ' ');
      for (int c = 1; c <= 3; ++c) slot[static_cast<std::size_t>(c)] = "Dst" + std::to_string(c) + " Col" + std::to_string(c) + " ";
    }
    rc.out = &out;
    rc.head = &head;
    rc.CITYNAME = {"Existing", "No-Build", "Build"};
    rc.SUMMARYNAME = &names;
    rc.rows = {1, 3};
    rc.cols = {1, 3};
    head.TABLENUMBER = 4;
  }
  std::vector<std::string> lines() {
    out.close();
    return read_lines(dir / "report.txt");
  }
};

// The lines that follow the n-th table header (counted from 1), up to the
// next rule of a table header or the end.
inline std::vector<std::string> table_body(const std::vector<std::string>& lines, int n) {
  std::vector<std::string> body;
  int seen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("Table ", 0) == 0 && ++seen == n) {
      for (std::size_t k = i + 2; k < lines.size(); ++k) {
        if (lines[k] == std::string(133, '-')) {
          // The blank lines that open the next table are not this one's.
          if (!body.empty() && body.back().empty()) body.pop_back();
          if (!body.empty() && body.back() == " ") body.pop_back();
          break;
        }
        body.push_back(lines[k]);
      }
      break;
    }
  }
  return body;
}

// The "Table n.mm" lines in order.
inline std::vector<std::string> table_numbers(const std::vector<std::string>& lines) {
  std::vector<std::string> t;
  for (const std::string& l : lines)
    if (l.rfind("Table ", 0) == 0) t.push_back(l);
  return t;
}

}  // namespace tarvo_test
