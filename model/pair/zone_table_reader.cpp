#include "model/pair/zone_table_reader.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "common/listings/listing_layouts.h"
#include "model/inputs/input_lines.h"

namespace tarvo::model {

namespace zp = common::zonepair;

std::string binary_record_fault(const zp::ZONE2ZONERECORD& r) {
  // Stop numbers first (8 a path set), then trip numbers (4 a path set).
  constexpr int kStopNumbers = 144;
  for (int i = 0; i < zp::kIntCount; ++i) {
    const std::int32_t n = r.ININTEGER1[static_cast<std::size_t>(i)];
    if (n < 0 || n > common::listings::kMaxListNumber)
      return "ININTEGER1(" + std::to_string(i + 1) + ") = " + std::to_string(n) + ", a " +
             (i < kStopNumbers ? "stop" : "trip") + " number outside 0 to " +
             std::to_string(common::listings::kMaxListNumber) + ",";
  }
  for (int i = 0; i < zp::kFlagCount; ++i) {
    const std::int16_t f = r.ININTEGER2[static_cast<std::size_t>(i)];
    if (f != 0 && f != 1)
      return "ININTEGER2(" + std::to_string(i + 1) + ") = " + std::to_string(f) + ", a project flag other than 0 or 1,";
  }
  return {};
}

bool ZoneTableReader::open(const std::string& path, bool text) {
  close();
  path_ = path;
  text_ = text;
  records_ = 0;
  lines_ = 0;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  // Large sequential reads: the table is read front to back once per purpose.
  buffer_.attach(file_, 1 << 20);
  return true;
}

void ZoneTableReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  buffer_.release();
  std::free(line_);
  line_ = nullptr;
  line_cap_ = 0;
}

ZoneTableReader::Status ZoneTableReader::next(zp::ZONE2ZONERECORD& r) {
  if (!file_) return Status::End;
  if (!text_) {
    bool partial = false;
    if (zp::read_binary(file_, r, &partial)) {
      ++records_;
      bad_field_ = binary_record_fault(r);
      return bad_field_.empty() ? Status::Record : Status::BadField;
    }
    if (partial || std::ferror(file_)) {
      ++records_;
      return Status::Short;
    }
    return Status::End;
  }
  for (;;) {
    const ssize_t n = ::getline(&line_, &line_cap_, file_);
    if (n < 0) {
      if (std::ferror(file_)) {
        ++records_;
        return Status::Short;
      }
      return Status::End;
    }
    std::string_view line(line_, static_cast<std::size_t>(n));
    ++lines_;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (lines_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // an editor's byte-order mark
    // A blank line carries no pair (editors leave one at the end).
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    ++records_;
    // Every field has its columns: a line short of them lost the record's end
    // (its missing values would read as blanks, that is 0); a NUL byte or a
    // line past the line buffer says the file is no text table, or two
    // records lost the line end between them.
    const bool nul = line.find('\0') != std::string_view::npos;
    if (nul || line.size() > kInputLineLimit || line.size() < zp::kTextRecordLength) {
      const std::string at = "line " + std::to_string(lines_);
      if (nul) bad_line_ = "Input CTPPSkim file holds a NUL byte in " + at + ": ";
      else if (line.size() > kInputLineLimit)
        bad_line_ = "Input CTPPSkim file " + at + " is longer than " + std::to_string(kInputLineLimit) + " characters: ";
      else
        bad_line_ = "Input CTPPSkim file " + at + " is cut short (" + std::to_string(line.size()) + " of " +
                    std::to_string(zp::kTextRecordLength) + " characters): ";
      // The model's message list keeps 112 characters: a long path keeps its end.
      bad_line_ += name_for_message(path_, 112 - std::min<std::size_t>(bad_line_.size(), 92));
      return Status::BadLine;
    }
    r = zp::ZONE2ZONERECORD();
    bad_field_.clear();
    if (!zp::parse_text(line, r, &bad_field_)) return Status::BadField;
    return Status::Record;
  }
}

}  // namespace tarvo::model
