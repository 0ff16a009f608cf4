/*
 * Cuts numbers and text out of fixed-column lines and ends the run through fatal_box when a line,
 * a field or a whole file breaks its layout. Real fields go through column_double, which tries a
 * quick exact parse before the general reader; census_number and column_real add their range
 * checks on top. The require_ functions test line lengths, stray text and file ends, and KeyLines
 * remembers which line first gave each key. Callers pass a LinePlace so that a message can name
 * the file and line.
 */
#include "censusflow/util/fixed_columns.h"

#include <cmath>
#include <limits>

#include "censusflow/files/fileop.h"
#include "common/fortran_format.h"
#include "common/key_twice.h"
#include "common/text.h"

namespace censusflow {

std::string column_text(std::string_view line, int first, int last) {
  const std::size_t width = static_cast<std::size_t>(last - first + 1);
  std::string out(width, ' ');
  const std::size_t begin = static_cast<std::size_t>(first - 1);
  // A field that starts past the line's end stays all blank. For a 12-character line, columns 11
  // to 20 give begin 10 and n 2: two characters and eight blanks.
  if (begin < line.size()) {
    const std::size_t n = std::min(width, line.size() - begin);
    out.replace(0, n, line.substr(begin, n));
  }
  return out;
}

std::string conversion_error_text(const LinePlace& at, int first, int last, std::string_view text) {
  return "Error reading " + std::string(at.file) + ": line " + std::to_string(at.line_number) +
         ", columns " + std::to_string(first) + "-" + std::to_string(last) + " (\"" +
         common::trim(text) + "\") do not hold a number. Abnormal Stop!";
}

// Call it after the read loop, when the unit's last line is the file's last. A file without lines
// passes here and is left to require_records.
void require_ended_last_line(CenflowRun& run, const std::string& file, long line_number) {
  if (line_number == 0 || !run.units.last_line_unended(kInput)) return;
  const std::string msg = "Error reading " + file + ": line " + std::to_string(line_number) +
                          " has no line end: the file is cut short. Abnormal Stop!";
  fatal_box(run, msg);
}

void require_records(CenflowRun& run, const std::string& file, long records, const std::string& what) {
  if (records > 0) return;
  const std::string msg = "Error reading " + file + ": it holds no " + what + ". Abnormal Stop!";
  fatal_box(run, msg);
}

// Counts every character, trailing blanks included. Fields past the line's end would otherwise
// read as blanks, and column_double turns those into 0 without an error.
void require_line_length(CenflowRun& run, const LinePlace& at, std::string_view line, int needed) {
  if (line.size() >= static_cast<std::size_t>(needed)) return;
  const std::string msg = "Error reading " + std::string(at.file) + ": line " + std::to_string(at.line_number) +
                          " is " + std::to_string(line.size()) + " characters long; its layout needs " +
                          std::to_string(needed) + ". Abnormal Stop!";
  fatal_box(run, msg);
}

void require_nothing_past(CenflowRun& run, const LinePlace& at, std::string_view line, int last_column) {
  const std::size_t end = line.find_last_not_of(' ');
  // The position counts from 0 and last_column from 1, so with last_column 76 text ending in
  // column 76 has end 75 and passes, while column 77 has end 76 and stops the run. Only blanks are
  // ignored; a tab counts as text.
  if (end == std::string_view::npos || end < static_cast<std::size_t>(last_column)) return;
  fatal_box(run, "Error reading " + std::string(at.file) + ": line " + std::to_string(at.line_number) +
                     " holds text in column " + std::to_string(end + 1) + ", past column " +
                     std::to_string(last_column) +
                     " where its record ends: a number run on past its field, or two records on one line. "
                     "Abnormal Stop!");
}

void require_within_record(CenflowRun& run, const LinePlace& at, std::string_view line, RecordLength& record) {
  // The first line only sets the length, with its trailing blanks counted, so pass the same
  // RecordLength for all lines of one file and a fresh one for the next. Later lines may be
  // shorter, or longer by blanks alone.
  if (record.line_number == 0) {
    record.length = line.size();
    record.line_number = at.line_number;
    return;
  }
  const std::size_t end = line.find_last_not_of(' ');
  if (end == std::string_view::npos || end < record.length) return;
  fatal_box(run, "Error reading " + std::string(at.file) + ": line " + std::to_string(at.line_number) +
                     " holds text in column " + std::to_string(end + 1) + ", past column " +
                     std::to_string(record.length) + " where the file's records end (line " +
                     std::to_string(record.line_number) +
                     "): a number run on past its field, or two records on one line. Abnormal Stop!");
}

void KeyLines::add(CenflowRun& run, const LinePlace& at, const std::string& key, std::string_view what) {
  // An insert that finds the key present leaves the stored line alone, so a third occurrence is
  // still reported against the first. Keys are compared as given, blanks included; trimming is for
  // the message only.
  const auto [it, added] = first_.emplace(key, at.line_number);
  if (added) return;
  const std::string twice = common::key_twice_message(std::string(at.file), it->second, at.line_number,
                                                      std::string(what) + " " + common::trim(key));
  if (!repeats_taken_) fatal_box(run, "Error: " + twice + ". Abnormal Stop!");
  // Just the first repeat's message is kept for tell; later ones only raise the count.
  if (repeats_++ == 0) first_repeat_ = twice;
}

void KeyLines::tell(CenflowRun& run, const std::string& file, std::string_view effect) const {
  if (repeats_ == 0) return;
  run.warn("WARNING: " + std::to_string(repeats_) + " line(s) of " + file + " repeat what an earlier line gives (" +
           first_repeat_ + "); " + std::string(effect));
}

void conversion_error(CenflowRun& run, const LinePlace& at, int first, int last,
                      std::string_view text) {
  const std::string msg = conversion_error_text(at, first, last, text);
  fatal_box(run, msg);
}

std::int32_t column_int(CenflowRun& run, const LinePlace& at, std::string_view line, int first,
                        int last) {
  const std::string text = column_text(line, first, last);
  const auto v = common::read_i(text);
  // The range is tested on the wider value before narrowing. Because conversion_error does not
  // return, the cast below sees only a value that was read and fits 32 bits.
  if (!v || *v > std::numeric_limits<std::int32_t>::max() ||
      *v < std::numeric_limits<std::int32_t>::min())
    conversion_error(run, at, first, last, text);
  return static_cast<std::int32_t>(*v);
}

namespace {

// The plain forms ([sign] digits [. digits], blanks anywhere) without a
// detour through text: digits kept as a whole number below 2^53 and divided
// by an exact power of ten, which rounds correctly. Anything else is left to
// the general reader.
bool fast_decimal(std::string_view field, int implied, double& value) {
  // Powers of ten up to 1e22 are exact in a double, so the division is the only step that rounds.
  // The table also bounds implied, which must be from 0 to 22.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::int64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool negative = false, sign = false, point = false;
  for (char c : field) {
    // Blanks are passed over even between digits, so "1 2" reads as 12.
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') {
      // Fifteen digits stay below 2^53, about 9.007e15, so the mantissa converts to double
      // exactly. Leading zeros count towards the limit too.
      if (++digits > 15) return false;
      mantissa = mantissa * 10 + (c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else if ((c == '-' || c == '+') && !sign && digits == 0 && !point) {
      sign = true;
      negative = c == '-';
    } else {
      return false;
    }
  }
  // A blank field is 0, but a lone sign or point is not a number this parser accepts.
  if (digits == 0) {
    if (sign || point) return false;
    value = 0.0;
    return true;
  }
  // A written point overrides the implied decimals. With implied 2, "1234" gives 1234 / 100 =
  // 12.34, while "123.4" has one decimal of its own and gives 1234 / 10 = 123.4.
  if (!point) decimals = implied;
  value = static_cast<double>(mantissa) / kPow10[decimals];
  if (negative) value = -value;
  return true;
}

}  // namespace

double column_double(CenflowRun& run, const LinePlace& at, std::string_view line, int first,
                     int last, int decimals) {
  const std::size_t begin = static_cast<std::size_t>(first - 1);
  if (begin < line.size()) {
    double fast = 0.0;
    // substr stops at the line's end, so a field cut short arrives without its padding; that
    // changes nothing here because blanks are skipped.
    if (fast_decimal(line.substr(begin, static_cast<std::size_t>(last - first + 1)), decimals, fast))
      return fast;
  } else {
    // The whole field lies past the line's end and counts as blank, hence 0.
    return 0.0;
  }
  const std::string text = column_text(line, first, last);
  const auto v = common::read_f(text, decimals);
  if (!v) conversion_error(run, at, first, last, text);
  return *v;
}

// The limit prints as a whole number, so a fraction in it would not show.
std::string range_error_text(const LinePlace& at, int first, int last, std::string_view text, std::string_view what,
                             double limit) {
  return "Error reading " + std::string(at.file) + ": line " + std::to_string(at.line_number) + ", columns " +
         std::to_string(first) + "-" + std::to_string(last) + " (\"" + common::trim(text) + "\") hold no " +
         std::string(what) + " (0 to " + std::to_string(static_cast<long long>(limit)) + "). Abnormal Stop!";
}

double census_number(CenflowRun& run, const LinePlace& at, std::string_view line, int first, int last,
                     std::string_view what, int decimals, double limit) {
  const double v = column_double(run, at, line, first, last, decimals);
  // Written as a negated test so that a NaN, which fails both comparisons, is refused as well.
  // Both 0 and the limit itself are accepted.
  if (!(v >= 0.0 && v <= limit)) fatal_box(run, range_error_text(at, first, last, column_text(line, first, last), what, limit));
  return v;
}

float column_real(CenflowRun& run, const LinePlace& at, std::string_view line, int first, int last) {
  const double d = column_double(run, at, line, first, last, 0);
  // Checked while still a double, because converting a value beyond float's range is undefined. A
  // field holding 1E39 ends the run here.
  if (std::fabs(d) > std::numeric_limits<float>::max())
    conversion_error(run, at, first, last, column_text(line, first, last));
  return static_cast<float>(d);
}

std::string fmt_i(long long v, int w) { return common::format_i(v, w); }
std::string fmt_f(double v, int w, int d) { return common::format_f(v, w, d); }

}  // namespace censusflow
