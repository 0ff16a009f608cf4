// The checked lines of a text input: damage that would shift or lose records
// ends the run naming the file and line; a byte-order mark and doubled CRs
// read as the clean file.
#include <gtest/gtest.h>

#include "model/inputs/input_lines.h"
#include "tests/model_inputs/fixture.h"
#include "tests/support/test_files.h"

using namespace tarvo::model;
using namespace model_inputs_test;

namespace {

std::string texts(const std::vector<InputLine>& lines) {
  std::string s;
  for (const InputLine& l : lines) s += std::to_string(l.number) + ":" + l.text + "|";
  return s;
}

}  // namespace

TEST(InputLines, DamageEndsTheRunNamingTheLineAndHarmlessBytesAreDropped) {
  TempFolder tmp;
  const std::string f = tmp / "in.txt";
  InputLinesRule listing;  // a program's listing with a header
  listing.header = true;
  listing.records_required = false;
  InputLinesRule planner;  // a planner's file: the last line may lack its end
  planner.program_written = false;
  InputLinesRule columns = planner;  // a planner's file of fixed columns
  columns.fixed_columns = true;
  struct Case {
    std::string bytes;
    InputLinesRule rule;
    std::string lines;  // read lines, or
    std::string error;  // the message's start
  };
  const Case cases[] = {
      {"a\nb\n", {}, "1:a|2:b|", ""},
      {"\xEF\xBB\xBF" "a\r\r\nb\r\n", {}, "1:a|2:b|", ""},
      {"head\r\n", listing, "", ""},
      {"head\nrec\n", listing, "2:rec|", ""},
      {"a\nb", planner, "1:a|2:b|", ""},
      {"a\nb", {}, "", "Input file cut short (line 2 has no line end): "},
      {"aaa\nbbbb\nccc", columns, "1:aaa|2:bbbb|3:ccc|", ""},
      {"ccc", columns, "1:ccc|", ""},
      {"aaa\nbbbb\ncc", columns, "",
       "Input file cut short (line 3, no line end, shorter than the lines before): "},
      {std::string("a\nb\0c\n", 6), {}, "", "Input file holds a NUL byte in line 2: "},
      {"a\n" + std::string(5001, 'x') + "\n", {}, "", "Input file line 2 is longer than 5000 characters: "},
      {"", listing, "", "Input file is empty: "},
      {"", {}, "", "Input file has no records: "},
      {"\n \n", {}, "", "Input file has no records: "},
  };
  for (const Case& c : cases) {
    tarvo_test::write_file(f, c.bytes);
    std::string got;
    const std::string e = input_error([&] { got = texts(*read_input_lines(f, c.rule)); });
    if (c.error.empty()) {
      EXPECT_EQ(e, "") << c.bytes;
      EXPECT_EQ(got, c.lines) << c.bytes;
    } else {
      EXPECT_EQ(e, c.error + f) << c.bytes;
    }
  }
  EXPECT_FALSE(read_input_lines(tmp / "absent.txt").has_value());
  EXPECT_FALSE(read_input_lines(tmp.path).has_value());  // a folder is no input
}

TEST(InputLines, ALongNameKeepsItsEndInTheMessage) {
  const std::string name = "/" + std::string(150, 'd') + "/Stations.asc";
  const std::string shown = name_for_message(name, 40);
  EXPECT_EQ(shown.size(), 40u);
  EXPECT_EQ(shown.substr(0, 3), "...");
  EXPECT_EQ(shown.substr(shown.size() - 13), "/Stations.asc");
  EXPECT_EQ(name_for_message("  short.txt ", 40), "short.txt");
}
