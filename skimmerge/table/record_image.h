// One zone-to-zone record in memory, in the table's own form: the 2632
// characters of a text record, or the 1756 bytes of a binary one. The skim
// merge changes single fields in place and writes everything else back as
// it was read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/binary_record.h"
#include "common/zonepair/zone2zone_record.h"

namespace skimmerge {

using common::zonepair::TableForm;

struct RecordImage {
  TableForm form = TableForm::Text;
  std::string text;                             // text form: 2632 characters
  common::zonepair::BinaryRecordBytes bin{};    // binary form

  // Zone keys, columns/bytes 9-20 and 25-36 in both forms.
  std::string_view p_zone() const;
  std::string_view a_zone() const;

  // Binary fields by first byte (counted from 1).
  float f32(std::size_t byte) const { return common::get_f32(bin, byte - 1); }
  void set_f32(std::size_t byte, float v) { common::put_f32(bin, byte - 1, v); }
  void set_i32(std::size_t byte, std::int32_t v) { common::put_i32(bin, byte - 1, v); }
  void set_i16(std::size_t byte, std::int16_t v) { common::put_i16(bin, byte - 1, v); }
  // Text columns (from 1).
  std::string_view columns(std::size_t first, std::size_t width) const {
    return std::string_view(text).substr(first - 1, width);
  }
  void put(std::size_t first, std::string_view s) { text.replace(first - 1, s.size(), s); }
};

// An 8-column value with 2 decimals (asterisks when too wide).
std::string f8_2(double v);

}  // namespace skimmerge
