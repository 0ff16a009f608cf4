#include "model/pair/zone_table_reader.h"

#include <cstdlib>
#include <string_view>

#include "common/listings/listing_layouts.h"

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
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // A blank line carries no pair (editors leave one at the end).
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    ++records_;
    r = zp::ZONE2ZONERECORD();
    bad_field_.clear();
    if (!zp::parse_text(line, r, &bad_field_)) return Status::BadField;
    return Status::Record;
  }
}

}  // namespace tarvo::model
