/*
 * Writes the record counts of a skim set as text, reads them back strictly, and computes the
 * checksum of a listing. What format writes, read accepts: heading, one name and count per line,
 * end line. Reading stops at the first fault, and the entries gathered so far are returned with
 * it, so fault has to be looked at before the counts are used.
 */
#include "common/listings/skim_counts.h"

#include <charconv>
#include <fstream>

#include "common/line_check.h"
#include "common/text.h"

namespace common::listings::skim_counts {

std::string format(const std::vector<Entry>& entries) {
  std::string text = std::string(kHeading) + "\n";
  for (const Entry& e : entries) text += e.file + "," + std::to_string(e.records) + "\n";
  return text + std::string(kEnd) + "\n";
}

std::optional<std::int64_t> Counts::find(std::string_view file) const {
  // read accepts a repeated name, and the first entry then wins.
  for (const Entry& e : entries)
    if (equal_ignoring_case(e.file, file)) return e.records;
  return std::nullopt;
}

Counts read(std::istream& in) {
  Counts c;
  std::string line, fault;
  long line_no = 0;
  bool ended = false;
  const auto bad = [&](std::string why) {
    c.fault = std::move(why);
    c.fault_line = line_no;
    return c;
  };
  while (read_line(in, line, line_no, fault)) {
    if (!fault.empty()) return bad(fault);
    const std::string text = rtrim(line);
    // Tested before anything else, so even a blank line or a second end line is a fault.
    if (ended) return bad("a line after the end line");
    if (line_no == 1) {
      if (text != kHeading) return bad("the first line is not \"" + std::string(kHeading) + "\"");
      continue;
    }
    if (text == kEnd) {
      ended = true;
      continue;
    }
    // Splitting at the last comma lets a name hold commas: "a,b.bin,12" is file "a,b.bin" with 12
    // records.
    const std::size_t comma = text.rfind(',');
    Entry e;
    const char* first = comma == std::string::npos ? nullptr : text.data() + comma + 1;
    const char* last = text.data() + text.size();
    const auto [end, ec] = first ? std::from_chars(first, last, e.records) : std::from_chars_result{nullptr, {}};
    // The number must fill the rest of the line: "12x" stops short of last, and an empty or
    // negative count fails too.
    if (!first || comma == 0 || first == last || ec != std::errc() || end != last || e.records < 0)
      return bad("not a skim file name and its record count: " + text.substr(0, 60));
    e.file = text.substr(0, comma);
    c.entries.push_back(std::move(e));
  }
  if (line_no == 0) return bad("the file is empty");
  if (!ended) return bad("the end line \"" + std::string(kEnd) + "\" is missing: the file is cut short");
  return c;
}

std::string check_entry(std::string_view listing) { return std::string(listing) + " check"; }

std::optional<std::int64_t> listing_check(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  ListingCheck check;
  std::string line, fault;
  long line_no = 0;
  while (read_line(in, line, line_no, fault)) {
    // A damaged line gives no checksum at all, never one over the lines before it.
    if (!fault.empty()) return std::nullopt;
    check.add(line);
  }
  return check.value();
}

}  // namespace common::listings::skim_counts
