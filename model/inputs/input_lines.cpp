/*
 * Turns a text file into numbered, checked lines and stops with an InputError when the file looks
 * damaged. read_input_lines loads the whole file, then cleans and tests one line at a time under
 * the caller's InputLinesRule. need_columns and KeyLines are further checks a reader can apply to
 * the lines it gets back. The messages pass the file name through name_for_message so that it fits
 * the message list.
 */
#include "model/inputs/input_lines.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/line_check.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace tarvo::model {

namespace {

constexpr std::size_t kMessageRoom = 113;

[[noreturn]] void damaged(const std::string& what, const std::string& name) { refuse_input(what, name); }

}  // namespace

// The name gets what the text leaves of 113 characters, but at least 20: a text of 50 leaves 63,
// and one of 200 still leaves 20.
void refuse_input(const std::string& what, const std::string& name) {
  throw InputError(what + name_for_message(name, kMessageRoom - std::min(what.size(), kMessageRoom - 20)));
}

// With room 10, a longer name becomes "..." and its last 7 characters. Below 8 there is too little
// left to be useful, so the whole name is returned.
std::string name_for_message(const std::string& name, std::size_t room) {
  const std::string n = common::trim(name);
  if (n.size() <= room || room < 8) return n;
  return "..." + n.substr(n.size() - (room - 3));
}

std::optional<std::vector<InputLine>> read_input_lines(const std::string& name, const InputLinesRule& rule) {
  const std::string trimmed = common::trim(name);
  const std::string path = trimmed.empty() ? std::string() : platform::find_input(trimmed);
  // A folder opens as a stream on Linux but is no input.
  if (path.empty() || !platform::file_exists(path)) return std::nullopt;
  // Binary mode keeps the platform from translating line ends before clean_line sees them.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) damaged("Input file cannot be read: ", trimmed);

  std::vector<InputLine> lines;
  std::size_t at = 0;
  int number = 0;
  bool records = false;
  std::size_t shortest = std::string::npos;  // of the lines with more than blanks

  while (at < bytes.size()) {
    ++number;
    std::size_t end = bytes.find('\n', at);
    const bool ended = end != std::string::npos;
    // The last line may lack a newline and then runs to the end of the data. A file ending in a
    // newline gives no extra empty line: "a\nb\n" and "a\nb" both give two.
    if (!ended) end = bytes.size();
    std::string text = bytes.substr(at, end - at);
    at = ended ? end + 1 : end;
    // A NUL byte is named first: it says the file is no text at all.
    const common::LineFault fault = common::clean_line(text, number, kInputLineLimit);
    if (fault != common::LineFault::none && text.find('\0') != std::string::npos)
      damaged("Input file holds a NUL byte in line " + std::to_string(number) + ": ", trimmed);
    if (fault == common::LineFault::overlong)
      damaged("Input file line " + std::to_string(number) + " is longer than " + std::to_string(kInputLineLimit) +
                  " characters: ",
              trimmed);
    // Trailing blanks without a line end are no cut record, so the two checks below let them pass.
    const bool blank = common::trim(text).empty();
    if (!ended && rule.program_written && !blank)
      damaged("Input file cut short (line " + std::to_string(number) + " has no line end): ", trimmed);
    // After lines of 80 and 78 characters, an unended last line of 60 is refused and one of 79 is
    // accepted. shortest is updated after this test, so a line is compared with earlier ones only.
    if (!ended && rule.fixed_columns && !blank && shortest != std::string::npos && text.size() < shortest)
      damaged("Input file cut short (line " + std::to_string(number) + ", no line end, shorter than the lines before): ",
              trimmed);
    if (!blank && !(rule.header && number == 1)) shortest = std::min(shortest, text.size());
    // The header is left out but still counted, so the first record keeps line number 2.
    if (rule.header && number == 1) continue;
    // Blank lines are returned as well; they just do not count as records, and callers must skip
    // them.
    if (!common::trim(text).empty()) records = true;
    lines.push_back({number, std::move(text)});
  }
  if (rule.header && number == 0) damaged("Input file is empty: ", trimmed);
  if (rule.records_required && !records) damaged("Input file has no records: ", trimmed);
  return lines;
}

void need_columns(const InputLine& line, std::size_t width, const std::string& name) {
  if (line.text.size() >= width) return;
  damaged("Input file line " + std::to_string(line.number) + " is shorter than its record (" +
              std::to_string(line.text.size()) + " of " + std::to_string(width) + " columns): ",
          common::trim(name));
}

std::string staged_or_input(const platform::StagingSet& staged, const std::string& name) {
  const std::string native = platform::native_path(name);
  // read_path giving back the same name is taken to mean that the file is not staged, and the
  // ordinary input search follows.
  std::string path = staged.read_path(native);
  return path != native ? path : platform::find_input(name);
}

}  // namespace tarvo::model

namespace tarvo::model {

void KeyLines::refuse_repeats(const std::string& what, const std::string& file) {
  std::sort(keys_.begin(), keys_.end());
  for (std::size_t i = 1; i < keys_.size(); ++i) {
    if (keys_[i].first != keys_[i - 1].first) continue;
    const std::string text = what + " " + common::trim(keys_[i].first) + " is given twice, lines " +
                             std::to_string(keys_[i - 1].second) + " and " + std::to_string(keys_[i].second) + ": ";
    throw InputError(text + name_for_message(file, 112 - std::min<std::size_t>(text.size(), 80)));
  }
}

}  // namespace tarvo::model
