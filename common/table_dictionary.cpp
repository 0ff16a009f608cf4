/*
 * Lays out the fields of a fixed-width record, writes that layout as a text dictionary and reads
 * it back. The text holds a title line, a record length line and one comma-separated line per
 * field. Writer and reader are tied by item position alone, so a change to the field line in one
 * must be matched in the other. Reading stops at the first bad line and gives no partial
 * dictionary.
 */
#include "common/table_dictionary.h"

#include <fstream>
#include <set>

#include "common/fortran_format.h"
#include "common/text.h"
#include "platform/files.h"

namespace common {

DictionaryField& TableDictionary::add(std::string name, char type, int width, int display_width,
                                      int decimals, std::string tail) {
  DictionaryField f;
  f.name = std::move(name);
  f.type = type;
  // Starts count from 1 and fields lie back to back: after a first field of width 4, end() is 4
  // and the next starts at 5. record_length is not updated here.
  f.start = end() + 1;
  f.width = width;
  f.display_width = display_width;
  f.decimals = decimals;
  f.tail = std::move(tail);
  fields.push_back(std::move(f));
  return fields.back();
}

int TableDictionary::end() const {
  return fields.empty() ? 0 : fields.back().start + fields.back().width - 1;
}

std::string format_table_dictionary(const TableDictionary& d) {
  std::string out = d.title + "\r\n" + std::to_string(d.record_length) + "\r\n";
  for (const auto& f : d.fields) {
    // Counted from 0, the reader takes items 0 to 3, 5, 6 and 11 (the tail); the rest are fixed
    // filler that keeps those positions.
    out += "\"" + f.name + "\"," + std::string(1, f.type) + "," + std::to_string(f.start) + "," +
           std::to_string(f.width) + ",0," + std::to_string(f.display_width) + "," +
           std::to_string(f.decimals) + ",,\"\",\"\",," + (f.tail.empty() ? "" : "\"" + f.tail + "\"") +
           ",\r\n";
  }
  return out;
}

bool write_table_dictionary(const std::string& path, const TableDictionary& d) {
  platform::AtomicOutput out(path, true);
  if (!out.is_open()) return false;
  out.stream() << format_table_dictionary(d);
  return out.commit();
}

namespace {

// Splits a field line at commas outside double quotes.
std::vector<std::string> split_items(const std::string& line) {
  // Starting with one item means a closing comma yields a last empty item. Quotes stay in the text
  // for unquote() to remove.
  std::vector<std::string> items(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) items.emplace_back();
    else items.back().push_back(c);
  }
  return items;
}

std::optional<int> number(const std::string& s) {
  auto v = read_i(s);
  // The upper limit also keeps start - 1 + width within an int: at most 1,999,999,999.
  if (!v || *v < 0 || *v > 1000000000) return std::nullopt;
  return static_cast<int>(*v);
}

std::string unquote(std::string s) {
  s = trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

std::optional<TableDictionary> read_table_dictionary(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<TableDictionary> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open " + path);
  TableDictionary d;
  std::string line;
  if (!platform::read_line(in, line)) return fail("empty dictionary " + path);
  d.title = line;
  if (!platform::read_line(in, line)) return fail("no record length in " + path);
  auto len = number(line);
  if (!len || *len == 0 || trim(line).empty()) return fail("bad record length '" + line + "' in " + path);
  d.record_length = *len;
  int number_line = 2;
  while (platform::read_line(in, line)) {
    ++number_line;
    // Blank lines are skipped but still counted, so an error names the line's real place in the
    // file.
    if (trim(line).empty()) continue;
    const auto items = split_items(line);
    if (items.size() < 7) return fail("bad field line " + std::to_string(number_line) + " in " + path);
    DictionaryField f;
    f.name = unquote(items[0]);
    const std::string type = trim(items[1]);
    auto start = number(items[2]), width = number(items[3]), dw = number(items[5]), dec = number(items[6]);
    // A field may end exactly at the record's end: with length 10 and width 3, start 8 passes (7 +
    // 3) and 9 fails.
    if (f.name.empty() || type.size() != 1 || !start || !width || !dw || !dec || *start < 1 ||
        *width < 1 || *start - 1 + *width > d.record_length)
      return fail("bad field line " + std::to_string(number_line) + " in " + path);
    f.type = type[0];
    f.start = *start;
    f.width = *width;
    f.display_width = *dw;
    f.decimals = *dec;
    // Seven items are enough for a field; a shorter line without item 11 gets an empty tail.
    f.tail = items.size() > 11 ? unquote(items[11]) : std::string();
    d.fields.push_back(std::move(f));
  }
  return d;
}

}  // namespace common
