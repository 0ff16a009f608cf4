// The header of a dBASE III table as the suite's shapefile writers lay it
// out: version 3, the date, record count, header and record lengths, one
// 32-byte descriptor per field and the closing carriage return.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace common::shapefile {

// One dBASE field descriptor.
struct DbfFieldSpec {
  std::string name;  // at most 10 characters
  char type = 'C';
  int width = 1;
  int decimals = 0;  // 0: an integer or text field
};

// Bytes of one record, the deletion flag included.
int dbf_record_length(const std::vector<DbfFieldSpec>& fields);
int dbf_header_length(const std::vector<DbfFieldSpec>& fields);
// date: its year, month and day are written (years since 1900, as std::tm).
std::string dbf_header(std::int64_t records, const std::tm& date, const std::vector<DbfFieldSpec>& fields);

}  // namespace common::shapefile
