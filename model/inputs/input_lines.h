// The lines of a text input, read whole and checked before any reader takes
// a value from them: a damaged file ends the run with a message naming the
// file and the line, never with its records silently fewer or shifted.
//   - a NUL byte, a line longer than the line buffer: an error;
//   - the last line without its line end (a file cut short): an error, for
//     files that a program of the suite writes (every line ended);
//   - no record at all (empty, or only a header): an error where the run
//     needs the file's records;
//   - a byte-order mark before the first line and any run of CRs before a
//     line end (CR CR LF from a copy through two conversions) are dropped, so
//     the columns stay where the writer put them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/inputs/input_error.h"

namespace platform {
class StagingSet;
}

namespace tarvo::model {

// Where the run reads a file it may have written itself: while staged, under
// its temporary name; otherwise looked up as an input.
std::string staged_or_input(const platform::StagingSet& staged, const std::string& name);

inline constexpr std::size_t kInputLineLimit = 5000;  // the run's line buffer

struct InputLine {
  int number = 0;  // 1-based line number in the file
  std::string text;
};

struct InputLinesRule {
  bool header = false;            // the first line is a header, not a record
  bool records_required = true;   // a file without a record is an error
  bool program_written = true;    // its writer ends every line
  // A planner's file of fixed columns (program_written false): a last line
  // without its line end is whole unless it is shorter than every line
  // before it, which shows the cut.
  bool fixed_columns = false;
};

// A table of fixed columns a planner may keep in an editor: the survey, and
// the district, zone, growth-factor and station tables the zone tools write
// and a planner edits (names, groups, new stations). Editors and
// spreadsheet exports often leave the last line without its line end.
inline constexpr InputLinesRule kEditedTableRule{false, true, false, true};

// The lines of the file (the header, when there is one, is left out);
// nullopt when the file cannot be opened (the caller has its own message).
// Throws InputError naming the file and line.
std::optional<std::vector<InputLine>> read_input_lines(const std::string& name, const InputLinesRule& rule = {});

// A fixed-column record must reach the last column its writer always fills
// (the end of its last number: text after it may have lost its trailing
// blanks to an editor or a copy). A shorter line was cut, and the fields it
// lost would read as blanks, that is as zeros. Throws InputError naming the
// file and the line.
void need_columns(const InputLine& line, std::size_t width, const std::string& name);

// The file name as a message can hold it: the message list keeps 113
// characters, so a long path keeps its end (the file's own name).
std::string name_for_message(const std::string& name, std::size_t room);

// Throws InputError: what, then the file's name in the room the message
// list leaves it.
[[noreturn]] void refuse_input(const std::string& what, const std::string& name);

}  // namespace tarvo::model

namespace tarvo::model {

// The keys of a file's records, each with its line; refused when one key
// stands on two lines (a zone listed twice would be taken once, with
// whichever values the reader met last).
class KeyLines {
 public:
  void add(std::string key, int line) { keys_.push_back({std::move(key), line}); }
  // Throws InputError "<what> <key> is given twice in <file>: lines a and b"
  // for the first key met twice, in key order.
  void refuse_repeats(const std::string& what, const std::string& file);

 private:
  std::vector<std::pair<std::string, int>> keys_;
};

}  // namespace tarvo::model
