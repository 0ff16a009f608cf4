/*
 * Builds a dBASE table header as a byte string, with the length functions supplying the sizes
 * written into it, so they must agree with the bytes appended.
 */
#include "common/shapefile/dbf_header.h"

namespace common::shapefile {

namespace {

// Lowest byte first: 97 in two bytes is 61 00 in hexadecimal.
void put_le(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

int dbf_record_length(const std::vector<DbfFieldSpec>& fields) {
  // Starts at 1 for the deletion flag ahead of the fields.
  int n = 1;
  for (const DbfFieldSpec& f : fields) n += f.width;
  return n;
}

int dbf_header_length(const std::vector<DbfFieldSpec>& fields) {
  // Two fields give 32 + 64 + 1 = 97.
  return 32 + 32 * static_cast<int>(fields.size()) + 1;
}

std::string dbf_header(std::int64_t records, const std::tm& date, const std::vector<DbfFieldSpec>& fields) {
  std::string h;
  h.reserve(static_cast<std::size_t>(dbf_header_length(fields)));
  h.push_back(3);
  h.push_back(static_cast<char>(date.tm_year & 0xFF));
  h.push_back(static_cast<char>(date.tm_mon + 1));
  h.push_back(static_cast<char>(date.tm_mday));
  put_le(h, static_cast<std::uint32_t>(records), 4);
  put_le(h, static_cast<std::uint32_t>(dbf_header_length(fields)), 2);
  put_le(h, static_cast<std::uint32_t>(dbf_record_length(fields)), 2);
  // Fills the fixed part up to 32 bytes, after the 12 written above.
  h.append(20, '\0');
  for (const DbfFieldSpec& f : fields) {
    // Cutting at 10 and padding to 11 leaves at least one closing NUL.
    std::string name = f.name.substr(0, 10);
    name.resize(11, '\0');
    h += name;
    h.push_back(f.type);
    h.append(4, '\0');
    h.push_back(static_cast<char>(f.width));
    h.push_back(static_cast<char>(f.decimals));
    h.append(14, '\0');
  }
  h.push_back('\x0D');
  return h;
}

}  // namespace common::shapefile
