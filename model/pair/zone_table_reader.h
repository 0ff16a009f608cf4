// Streamed reading of one scenario's zone-to-zone table, binary or text, one
// record at a time through the shared record codec. Nothing is held beyond
// the current record, so a metropolitan table costs one record of memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/zonepair/zone2zone_record.h"
#include "platform/stream_buffer.h"

namespace tarvo::model {

// What is wrong with a binary record's stop and trip numbers (0 for none,
// else 1..80000, the numbers of the stop and trip lists) and its project
// flags (0 or 1): "" when nothing. A number outside them is damage, never a
// leg without its stop.
std::string binary_record_fault(const common::zonepair::ZONE2ZONERECORD& r);

class ZoneTableReader {
 public:
  enum class Status { Record, End, Short, BadField, BadLine };

  ZoneTableReader() = default;
  ZoneTableReader(const ZoneTableReader&) = delete;
  ZoneTableReader& operator=(const ZoneTableReader&) = delete;
  ~ZoneTableReader() { close(); }

  // text: the table is in text form (one record a line), else binary.
  bool open(const std::string& path, bool text);
  void close();
  // The next record; Short for a binary record cut short or a read failure,
  // BadField for a text field that is not a number, or a binary stop or trip
  // number or project flag outside what it can be (named by bad_field()),
  // BadLine for a text line that is no whole record (said by bad_line()).
  Status next(common::zonepair::ZONE2ZONERECORD& r);
  // Records delivered so far; during an error, the number of the bad record.
  std::int64_t record_number() const { return records_; }
  const std::string& bad_field() const { return bad_field_; }
  // What is wrong with the text line, with its number in the file and the
  // file's name: the message that ends the run.
  const std::string& bad_line() const { return bad_line_; }
  const std::string& path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  platform::StreamBuffer buffer_;  // the stream's, until it is closed
  bool text_ = false;
  std::string path_;
  std::int64_t records_ = 0;
  std::string bad_field_, bad_line_;
  std::int64_t lines_ = 0;  // text lines read, blank ones included
  char* line_ = nullptr;
  std::size_t line_cap_ = 0;
};

}  // namespace tarvo::model
