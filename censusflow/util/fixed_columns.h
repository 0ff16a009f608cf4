// Cutting fields from fixed-column lines. A short line reads as padded with
// blanks. A numeric field that does not hold a number ends the run with a
// message naming the file, the line and the columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace censusflow {

struct CenflowRun;

// Columns first..last (from 1) of line, blank-padded to their width.
std::string column_text(std::string_view line, int first, int last);

// Where a line came from, for the conversion-error message.
struct LinePlace {
  std::string_view file;
  long line_number = 0;
};

std::int32_t column_int(CenflowRun& run, const LinePlace& at, std::string_view line, int first,
                        int last);
float column_real(CenflowRun& run, const LinePlace& at, std::string_view line, int first, int last);
// A real with `decimals` implied decimals when written without a point.
double column_double(CenflowRun& run, const LinePlace& at, std::string_view line, int first,
                     int last, int decimals = 0);

// Census tables count workers (and their minutes of travel): no count is
// negative, and none comes near this (the largest county of the country
// counts a few million workers).
inline constexpr double kMaxCensusCount = 99999999.0;

// A census number: a number (column_double) from 0 to `limit`; one outside
// ends the run with a message naming the file, the line, the columns and what
// the number is.
double census_number(CenflowRun& run, const LinePlace& at, std::string_view line, int first, int last,
                     std::string_view what, int decimals = 0, double limit = kMaxCensusCount);
// The message of a number outside its range.
std::string range_error_text(const LinePlace& at, int first, int last, std::string_view text, std::string_view what,
                             double limit);

// A data line cut short (a file cut inside a line, a line shortened in the
// middle) would read as blanks and lose its flows: it ends the run with a
// message naming the file and the line.
// Ends the run when the input unit's last line had no line end: the tables
// the zone tools write end every line, so such a file was cut short.
void require_ended_last_line(CenflowRun& run, const std::string& file, long line_number);
// Ends the run when a table that another program writes held no record.
void require_records(CenflowRun& run, const std::string& file, long records, const std::string& what);
void require_line_length(CenflowRun& run, const LinePlace& at, std::string_view line, int needed);

// A table whose layout is the whole record (the zone and district tables the
// zone tools write): text past its last column is a number run on past its
// field or a second record whose line end was lost. Ends the run naming the
// file and the line.
void require_nothing_past(CenflowRun& run, const LinePlace& at, std::string_view line, int last_column);

// The census tables carry more columns than are read, but every record of a
// file has one length: the first record's. A later line whose text runs past
// it holds a number run on past its field, or a second record whose line end
// was lost; it ends the run naming the file and both lines.
struct RecordLength {
  std::size_t length = 0;
  long line_number = 0;  // the line that set it; 0 before the first record
};
void require_within_record(CenflowRun& run, const LinePlace& at, std::string_view line, RecordLength& record);

// Keys of a file read so far, each with its line. A key given twice ends the
// run naming the file, both lines and the key; where the tables' rules take
// repeats (flows add up, the last line counts), the repeats are counted and
// `tell` warns of them, naming the first.
class KeyLines {
 public:
  explicit KeyLines(bool repeats_taken = false) : repeats_taken_(repeats_taken) {}
  void add(CenflowRun& run, const LinePlace& at, const std::string& key, std::string_view what);
  // The warning of the repeats taken, with what they do ("their flows add up").
  void tell(CenflowRun& run, const std::string& file, std::string_view effect) const;

 private:
  bool repeats_taken_;
  std::unordered_map<std::string, long> first_;
  long repeats_ = 0;
  std::string first_repeat_;  // the message of the first repeat
};

// The conversion-error message.
std::string conversion_error_text(const LinePlace& at, int first, int last, std::string_view text);
[[noreturn]] void conversion_error(CenflowRun& run, const LinePlace& at, int first, int last,
                                   std::string_view text);

// Right-aligned integer in w columns (asterisks when too wide).
std::string fmt_i(long long v, int w);
// Fixed point, d decimals, right-aligned in w columns (asterisks when too wide).
std::string fmt_f(double v, int w, int d);

}  // namespace censusflow
