// The checks every text-line reader makes: a byte-order mark and extra CRs
// from an editor or a transfer are read past, while a NUL byte or a line far
// longer than any record means a damaged file, named with its line.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace common {

// No record of any input comes near this; a longer line is damage (or not text).
constexpr std::size_t kMaxLineLength = 65536;

// What is wrong with a line once cleaned.
enum class LineFault { none, overlong, nul };

// Cleans a line as read without its '\n': drops a UTF-8 byte-order mark from
// line 1 and every trailing CR; then a line longer than `limit` or holding a
// NUL byte is damage.
LineFault clean_line(std::string& line, long line_no, std::size_t limit);

// clean_line at kMaxLineLength, with what is wrong said in words ("" when
// nothing).
std::string clean_line(std::string& line, long line_no);

// "File <file> line <n>: <fault>", the one form of a damaged-line message.
std::string line_message(const std::string& file, long line_no, const std::string& fault);

// Reads the next line whole and cleans it as clean_line; line_no counts the
// lines read and fault gets what is wrong with this one ("" when nothing).
// False at the end of the input.
bool read_line(std::istream& in, std::string& line, long& line_no, std::string& fault);

// "" when the line holds columns 1..width; otherwise the fault of a line cut
// short (a fixed-width record whose last field read is past its end).
std::string short_line_fault(const std::string& line, std::size_t width);

}  // namespace common
