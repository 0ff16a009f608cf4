// Reading text lines whole, without their CR LF.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace growth {

// The next line without its line end (a byte-order mark and extra CRs read
// past); false at the end of the file. line_no counts the lines read; a NUL
// byte or an overlong line ends the run with a message naming file and line.
bool read_line(std::FILE* f, std::string& line, const std::string& file, long& line_no);
// True when the file's last byte ends a line (or the file is empty); moves
// the file's position.
bool ends_its_last_line(std::FILE* f);
// A copy without trailing blanks.
std::string rtrimmed(std::string_view s);
// A copy without leading and trailing blanks.
std::string trimmed(std::string_view s);
// Characters first..first+width-1 (from 1), blank-padded when the line is short.
std::string cols(std::string_view line, std::size_t first, std::size_t width);

}  // namespace growth
