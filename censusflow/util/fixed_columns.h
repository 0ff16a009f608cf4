// Cutting fields from fixed-column lines. A short line reads as padded with
// blanks. A numeric field that does not hold a number ends the run with a
// message naming the file, the line and the columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The conversion-error message.
std::string conversion_error_text(const LinePlace& at, int first, int last, std::string_view text);
[[noreturn]] void conversion_error(CenflowRun& run, const LinePlace& at, int first, int last,
                                   std::string_view text);

// Right-aligned integer in w columns (asterisks when too wide).
std::string fmt_i(long long v, int w);
// Fixed point, d decimals, right-aligned in w columns (asterisks when too wide).
std::string fmt_f(double v, int w, int d);

}  // namespace censusflow
