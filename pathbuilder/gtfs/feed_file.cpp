/*
 * Loads a feed's text files whole, splits them into lines and checks their form before any row is
 * used. Opening tries the exact name and then the same name in another case, and an absent file is
 * handed back to the caller as an empty optional instead of ending the run. Encoding, line length
 * and stray NULs are dealt with while opening; missing columns and a last row cut short are judged
 * later, once the caller knows the header. The rest turns header names into column numbers,
 * counted from 1 with 0 for absent, and trims or cuts the text of fields.
 */
#include "pathbuilder/gtfs/feed_file.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/csv/field_text.h"
#include "common/line_check.h"
#include "common/text.h"
#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::gtfs {

namespace {

bool read_whole(const std::string& path, std::string& out) {
  // Opening at the end makes tellg give the file's size, so the text can be read in one call.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(out.data(), size)) || size == 0;
}

// The same name in another case, in the same folder; empty when none.
std::string find_any_case(const std::string& path) {
  auto slash = path.find_last_of('/');
  // For a name directly under the root, such as /stops.txt, the folder has to stay "/" and not
  // become empty.
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    // The first match in directory order is taken, so which one is found is not fixed when several
    // names differ only in case.
    if (common::equal_ignoring_case(e->d_name, name)) {
      found = slash == std::string::npos ? std::string(e->d_name)
                                         : path.substr(0, slash + 1) + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

void split_lines(const std::string& text, std::vector<std::string_view>& lines) {
  std::string_view all(text);
  std::size_t pos = 0;
  // A final line end starts no further line: "a\nb\n" gives two lines, as does "a\nb". Blank lines
  // in between are kept, so an index + 1 is the line number in the file. The views point into
  // text, which must outlive them unchanged.
  while (pos < all.size()) {
    std::size_t nl = all.find('\n', pos);
    std::size_t end = nl == std::string_view::npos ? all.size() : nl;
    std::string_view line = all.substr(pos, end - pos);
    // Every CR before the line end goes: a file passed twice through a
    // text-mode copy ends its lines CR CR LF.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An editor's UTF-8 byte-order mark before the first line is read past.
    if (lines.empty() && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
}

// Fields of a comma-separated line as the field readers count them: commas
// inside double quotes do not split, and a comma at the line's end (blanks
// aside) starts no field.
std::size_t csv_field_count(std::string_view line) {
  // Trailing blanks go first so that a comma before them is seen as the last character: "a,b, "
  // counts 2 fields, "a,,c" counts 3, and an empty line counts 1.
  line = rtrim(line);
  std::size_t n = 1;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ',' && !quoted && i + 1 < line.size()) ++n;
  }
  return n;
}

// A field that opens with a double quote and is not closed by the line's
// end: the quote a cut took the rest of the field, and the line, from.
bool quoted_field_open(std::string_view line) {
  bool quoted = false, at_field_start = true, opened_at_start = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // Only a quote that opens a field counts. A lone inch mark as in 12" pipe leaves quoted set
      // too, but does not make the line look cut.
      if (quoted) opened_at_start = at_field_start;
      at_field_start = false;
    } else if (c == ',' && !quoted) {
      at_field_start = true;
    } else if (c != ' ') {
      at_field_start = false;
    }
  }
  return quoted && opened_at_start;
}

}  // namespace

void TextFile::split() {
  std::string& text = *text_;
  // Tested before the NUL pass, because plain Latin text in UTF-16 has a NUL in every other byte
  // and would otherwise be turned into blanks.
  utf16_ = text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'));
  // A NUL inside a field would travel into every listing and export.
  if (!utf16_)
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\0') {
        // One byte replaces one byte, so lengths and line numbers stay true. This has to be
        // finished before split_lines hands out views of the text.
        text[i] = ' ';
        if (nul_count_++ == 0) first_nul_line_ = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i), '\n');
      }
  split_lines(text, lines_);
  // Stops at the first line that is too long and keeps its number from 1; 0 means there is none.
  for (std::size_t i = 0; i < lines_.size() && overlong_line_ == 0; ++i)
    if (lines_[i].size() > common::kMaxLineLength) overlong_line_ = i + 1;
}

std::optional<TextFile> TextFile::open(const std::string& path) {
  TextFile f;
  f.path_ = path;
  if (!read_whole(path, *f.text_)) {
    // The other case is tried only after the exact name fails. path_ keeps the name that was asked
    // for, so messages show that one.
    std::string other = find_any_case(path);
    if (other.empty() || !read_whole(other, *f.text_)) return std::nullopt;
  }
  f.split();
  return f;
}

TextFile TextFile::from_text(std::string text, std::string path) {
  TextFile f;
  f.path_ = std::move(path);
  *f.text_ = std::move(text);
  f.split();
  return f;
}

std::optional<TextFile> open_text_file(GtfsIo& io, const std::string& path) {
  auto f = TextFile::open(path);
  // Whether a missing file matters is for the caller to decide; the faults below end the run
  // whichever file it is.
  if (!f) return f;
  if (f->utf16())
    fail(io, "***Error: saved as UTF-16 (it begins with a UTF-16 byte-order mark); feed files must be UTF-8: " + path);
  if (f->overlong_line() > 0)
    fail(io, "***Error: " + fault_at("line longer than " + std::to_string(common::kMaxLineLength) + " characters",
                                     path, f->overlong_line()));
  if (f->nul_count() > 0) {
    const std::string msg = "***Warning: " + std::to_string(f->nul_count()) +
                            " NUL byte(s) read as blanks (the first in line " + std::to_string(f->first_nul_line()) +
                            ") in " + path;
    io.message(msg);
    io.to_report(msg);
  }
  return f;
}

void refuse_cut_last_row(GtfsIo& io, const TextFile& f, const std::vector<int>& every_row) {
  const std::size_t n = f.line_count();
  // A line end after the last row shows it was written out in full. A file with only a header has
  // no row to judge.
  if (f.ends_with_line_end() || n < 2 || is_blank(f.line(n - 1))) return;
  const std::string_view last = f.line(n - 1);
  const long line_no = static_cast<long>(n);
  auto cut = [&](const std::string& why) {
    fail(io, "***Error: the last line has no line end and " + why + ": the file is cut short (line " +
                 std::to_string(line_no) + " of " + f.path() + ")");
  };
  if (quoted_field_open(last)) cut("a quoted field is left open");
  // Feeds may leave off a row's empty trailing fields; a row is cut only
  // where it has fewer fields than the header and every row before it, and
  // a field every row must fill is among those lost.
  const std::size_t header = csv_field_count(f.line(0));
  const std::size_t fields = csv_field_count(last);
  if (fields >= header) return;
  for (std::size_t i = 1; i + 1 < n; ++i)
    if (!is_blank(f.line(i)) && csv_field_count(f.line(i)) <= fields) return;
  for (int col : every_row) {
    // Column numbers of 0 stand for columns the header lacks, and a field with text in it has not
    // been lost.
    if (col <= 0 || !is_blank(csvfields::field_text(last, col).view())) continue;
    cut("no " + std::string(trim(csvfields::field_text(f.line(0), col).view())) + " (" + std::to_string(fields) +
        (fields == 1 ? " field" : " fields") + " where the header has " + std::to_string(header) + ")");
  }
}

void require_columns(GtfsIo& io, const TextFile& f, const std::vector<NeededColumn>& needed) {
  std::string first;
  for (const NeededColumn& c : needed) {
    // Field 0 is what the find_column functions return for a name they do not find. All missing
    // columns are reported before the run ends with the first one's message.
    if (c.field != 0) continue;
    io.message(c.missing_message);
    io.to_report(c.missing_message);
    if (first.empty()) first = c.missing_message;
  }
  if (!first.empty()) {
    const std::string where = fault_at("the header names no such column", f.path(), 1);
    io.message(where);
    io.to_report(where);
    abort_run(io, first);
  }
  // Reached only when every needed column was found, so the numbers passed on are real fields.
  std::vector<int> every_row;
  for (const NeededColumn& c : needed)
    if (c.in_every_row) every_row.push_back(c.field);
  refuse_cut_last_row(io, f, every_row);
}

std::string name_field(std::string_view text, std::size_t width) {
  // A name that fits only loses its trailing blanks; a longer one is first brought to the width by
  // pad_utf8.
  if (text.size() <= width) return std::string(rtrim(text));
  return std::string(rtrim(common::pad_utf8(text, width)));
}

void NotUtf8Names::check(std::string_view id, std::initializer_list<std::string_view> names) {
  // At most three bytes are taken off a field of full length, the most that a cut can leave of a
  // four-byte UTF-8 letter.
  for (std::string_view n : names) {
    // A field read is cut at 100 bytes, maybe inside a letter: that cut is ours.
    if (n.size() >= csvfields::kFieldTextLength)
      while (!n.empty() && static_cast<unsigned char>(n.back()) >= 0x80 && n.size() > csvfields::kFieldTextLength - 3)
        n.remove_suffix(1);
    if (common::is_utf8(n)) continue;
    // Every row at fault is counted, but only the first three ids are listed. The return below
    // makes a row with several bad names count once.
    if (count++ < 3) first += (first.empty() ? "" : ", ") + std::string(id.substr(0, 40));
    return;
  }
}

void NotUtf8Names::tell(GtfsIo& io, std::string_view what, const std::string& path) const {
  // Meant to be called once after the rows have been checked; a file with no such names adds
  // nothing to the messages or the report.
  if (count == 0) return;
  for (const std::string& msg :
       {"***Warning: " + std::to_string(count) + " " + std::string(what) +
            " not written in UTF-8, copied on as they are (first " + first + ")",
        "in " + path}) {
    io.message(msg);
    io.to_report(msg);
  }
}

std::string fault_at(std::string_view fault, const std::string& path, std::size_t line_no) {
  return std::string(fault) + " (line " + std::to_string(line_no) + " of " + path + ")";
}

std::string cannot_open(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "the current folder" : path.substr(0, slash + 1);
  // The error_code forms are used so that a failing lookup yields false instead of throwing while
  // a message is being built.
  std::error_code ec;
  const char* reason = "not found";
  if (std::filesystem::is_directory(path, ec)) reason = "a folder";
  else if (std::filesystem::exists(path, ec)) reason = "not readable";
  else if (slash != std::string::npos && !std::filesystem::is_directory(folder, ec)) reason = "no such folder";
  return name + " cannot be opened (" + reason + ") in " + folder;
}

std::string feed_file_path(const FeedSettings& feed, std::string_view file_name) {
  // No separator is put in between, so FEEDROOT must bring its own: "feeds/x" would give
  // feeds/xstops.txt.
  return std::string(trim(feed.FEEDROOT)) + std::string(file_name);
}

std::optional<TextFile> open_feed_file(GtfsIo& io, const FeedSettings& feed,
                                       std::string_view file_name, std::string_view msg_prefix,
                                       std::string_view report_prefix) {
  std::string path = feed_file_path(feed, file_name);
  // The message goes out before the attempt, so it names the file even when opening fails; the
  // report line below is written only for a file that was opened.
  io.message(std::string(msg_prefix) + path);
  auto f = open_text_file(io, path);
  if (f && !report_prefix.empty()) io.to_report(std::string(report_prefix) + path);
  return f;
}

void report_header(GtfsIo& io, std::string_view header, const std::vector<std::string>& names) {
  io.to_report("header:" + std::string(header) + "<");
  for (std::size_t i = 0; i < names.size(); ++i)
    io.to_report("field" + fmt_i(static_cast<std::int64_t>(i) + 1, 2) + ":" + names[i]);
}

void report_field_index(GtfsIo& io, const std::vector<int>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    io.to_report("fieldindex " + fmt_i(static_cast<std::int64_t>(i) + 1, 5) + fmt_i(fields[i], 5));
}

std::vector<std::string> header_names(std::string_view header, int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    csvfields::FieldText f = csvfields::field_text(header, i);
    std::string n;
    // Dropping blanks and raising case lets " stop_id " match STOP_ID. Keys given to the
    // find_column functions must therefore be in upper case and free of blanks.
    for (char c : f.view()) {
      if (c == ' ' || c == '\0') continue;
      n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    names.push_back(std::move(n));
  }
  return names;
}

int find_column_exact(const std::vector<std::string>& names, std::string_view key) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == key) return static_cast<int>(i) + 1;
  return 0;
}

// Takes the first name that begins with key, where find_column_prefix_last takes the last: with
// ROUTE_ID and ROUTE_ID2 as the names, key ROUTE_ID gives 1 here and 2 there.
int find_column_prefix_first(const std::vector<std::string>& names, std::string_view key) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].compare(0, key.size(), key) == 0) return static_cast<int>(i) + 1;
  return 0;
}

int find_column_prefix_last(const std::vector<std::string>& names, std::string_view key) {
  int found = 0;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].compare(0, key.size(), key) == 0) found = static_cast<int>(i) + 1;
  return found;
}

std::string kept_id(std::string_view id, int beg, int end) {
  // beg and end count from 1 and both are included: positions 4 to 6 of ABC123 give 123. An end
  // past the id is clipped, so 3 to 20 gives C123, while a start past it or a reversed range gives
  // an empty text.
  if (end < beg || beg < 1) return {};
  std::size_t b = static_cast<std::size_t>(beg - 1);
  if (b >= id.size()) return {};
  std::size_t n = std::min(id.size(), static_cast<std::size_t>(end)) - b;
  std::string k(id.substr(b, n));
  // left-justified
  std::size_t first = k.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  k.erase(0, first);
  return std::string(rtrim(k));
}

// Only blanks are cut, not tabs, although is_blank takes a line of tabs as blank too. The result
// is a view, so it lasts only as long as the text it was cut from.
std::string_view rtrim(std::string_view s) {
  std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string_view trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return rtrim(s.substr(b));
}

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace pathbuilder::gtfs
