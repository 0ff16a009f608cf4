// Reading one text file of a feed: the whole file at once, split into lines
// (a trailing CR is dropped, lines are never cut at a buffer length), with
// the header's column names matched by name.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"

namespace pathbuilder::gtfs {

class TextFile {
 public:
  // Reads path; when it does not exist, a file of the same name in any case
  // in the same folder. nullopt when neither can be opened.
  static std::optional<TextFile> open(const std::string& path);
  // A file from text already in memory (tests).
  static TextFile from_text(std::string text, std::string path = "");

  const std::string& path() const { return path_; }
  std::size_t line_count() const { return lines_.size(); }
  std::string_view line(std::size_t i) const { return lines_[i]; }  // from 0
  const std::vector<std::string_view>& lines() const { return lines_; }
  // NUL bytes found in the file; each reads as a blank.
  std::size_t nul_count() const { return nul_count_; }
  // The file begins with a UTF-16 byte-order mark (FF FE or FE FF).
  bool utf16() const { return utf16_; }
  // Line (from 1) of the first NUL byte, of the first line longer than any
  // record (common::kMaxLineLength); 0 when none.
  std::size_t first_nul_line() const { return first_nul_line_; }
  std::size_t overlong_line() const { return overlong_line_; }
  // The text ends with a line end (an empty file does too).
  bool ends_with_line_end() const { return text_->empty() || text_->back() == '\n'; }

 private:
  std::string path_;
  // On the heap, so that the line views stay valid when the file is moved.
  std::unique_ptr<std::string> text_ = std::make_unique<std::string>();
  std::vector<std::string_view> lines_;
  std::size_t nul_count_ = 0;
  std::size_t first_nul_line_ = 0;
  std::size_t overlong_line_ = 0;
  bool utf16_ = false;
  void split();
};

// Opens a feed file as TextFile::open does, then refuses a UTF-16 file or an
// overlong line with a message naming it and warns of NUL bytes read as
// blanks, naming the first one's line. A last line without its line end is
// judged by the reader, which knows its columns (require_columns).
std::optional<TextFile> open_text_file(GtfsIo& io, const std::string& path);

// The last line of a file that has no line end is a line like any other
// when it is whole. It is cut when a quoted field is left open, or when it
// has fewer fields than the header and every row before it and one of the
// fields in `every_row` (field numbers; 0 ignored) is missing or blank: the
// run ends naming the file and line.
void refuse_cut_last_row(GtfsIo& io, const TextFile& f, const std::vector<int>& every_row);

// A column a reader needs: its field number (0 when the header lacks it),
// the message that says it is missing, and whether every row must fill it.
struct NeededColumn {
  int field = 0;
  std::string missing_message;
  bool in_every_row = true;
};

// The header check of a feed reader: the message of every missing column,
// in order, to the message list, log and report, then the file named; the
// run ends when one is missing. Then refuse_cut_last_row with the columns
// every row fills.
void require_columns(GtfsIo& io, const TextFile& f, const std::vector<NeededColumn>& needed);

// A fault of a line for the message list and the report: the fault first,
// then the line and the file, so that a long path cut at the list's width
// loses its folders and never the cause: "<fault> (line <n> of <path>)".
std::string fault_at(std::string_view fault, const std::string& path, std::size_t line_no);

// Why a file cannot be opened, its name before its folder:
// "<name> cannot be opened (<reason>) in <folder>".
std::string cannot_open(const std::string& path);

// A name field kept in `width` bytes: cut at a UTF-8 letter's boundary
// (never half a letter), trailing blanks removed.
std::string name_field(std::string_view text, std::size_t width);

// Names of a file that are not UTF-8 (a file saved as Windows-1252, say):
// they are copied on as they are, and told once per file with their count
// and the first records' ids.
struct NotUtf8Names {
  std::size_t count = 0;
  std::string first;  // ids of the first few
  // Counts the record when any of its names is not UTF-8.
  void check(std::string_view id, std::initializer_list<std::string_view> names);
  // The warning, when there was one: "<count> <what> ... (first ...): <path>".
  void tell(GtfsIo& io, std::string_view what, const std::string& path) const;
};

// Feed file name: the trimmed root followed by the file name.
std::string feed_file_path(const FeedSettings& feed, std::string_view file_name);

// The header field names of a line: the first `count` fields, upper-cased
// with every blank removed.
std::vector<std::string> header_names(std::string_view header, int count);

// Field number (from 1) of the column whose cleaned name equals `key`
// (exact) or begins with it (prefix); the first match for exact, the last
// match for prefix columns; 0 when absent.
int find_column_exact(const std::vector<std::string>& names, std::string_view key);
int find_column_prefix_first(const std::vector<std::string>& names, std::string_view key);
int find_column_prefix_last(const std::vector<std::string>& names, std::string_view key);

// The kept part of an id: characters beg..end (from 1) of the text, empty
// when end is before beg.
std::string kept_id(std::string_view id, int beg, int end);

// Opens a feed file: the progress message (msg_prefix + path) first; when it
// opens, the report line (report_prefix + path). nullopt when it cannot be opened.
std::optional<TextFile> open_feed_file(GtfsIo& io, const FeedSettings& feed,
                                       std::string_view file_name, std::string_view msg_prefix,
                                       std::string_view report_prefix);
// The header listing of the report: "header:" line "<", and "field" I2 ":" name per field.
void report_header(GtfsIo& io, std::string_view header, const std::vector<std::string>& names);
// "fieldindex " with each known column's number and its field number (I5, I5).
void report_field_index(GtfsIo& io, const std::vector<int>& fields);

// Text without trailing blanks.
std::string_view rtrim(std::string_view s);
std::string_view trim(std::string_view s);
bool is_blank(std::string_view s);

}  // namespace pathbuilder::gtfs
