/*
 * Moves one skim record between its SkimRecord form and two fixed byte layouts, a converted one
 * that holds stops and trips as 10-character ids and a native one that holds them as numbers. Each
 * pack function writes at the offsets its unpack partner reads, so a field moved in one must move
 * in the other. The first 58 bytes, with access type, zones and times, are laid out alike in both.
 */
#include "skimmerge/skims/skim_record.h"

#include <span>

namespace skimmerge {

// The sums tie the two lengths to the field sizes, but not to the hand-written offsets below,
// which must be kept in step by hand.
static_assert(2 + 12 + 12 + 8 * 4 + 8 * 10 + 4 * 2 + 4 * 10 == kConvertedLength);
static_assert(2 + 12 + 12 + 8 * 4 + 8 * 4 + 4 * 2 + 4 * 4 + 2 == kNativeLength);

SkimRecord::SkimRecord() {
  for (int k = 0; k < 4; ++k) {
    istop_in[k] = jstop_in[k] = trip_in[k] = std::string(10, ' ');
  }
}

void pack_converted(const SkimRecord& r, std::array<std::uint8_t, kConvertedLength>& out) {
  common::Bytes b(out);
  common::put_i16(b, 0, r.access);
  common::put_text(b, 2, 12, r.itaz);
  common::put_text(b, 14, 12, r.jtaz);
  for (std::size_t m = 0; m < 8; ++m) common::put_f32(b, 26 + 4 * m, r.times[m]);
  // The two stop ids of a leg sit side by side, 20 bytes a leg: for k = 3 they start at 118 and
  // 128 and end at 138, where the modes begin. The last trip id starts at 176 and ends the record
  // at 186.
  for (std::size_t k = 0; k < 4; ++k) {
    common::put_text(b, 58 + 20 * k, 10, r.istop_in[k]);
    common::put_text(b, 68 + 20 * k, 10, r.jstop_in[k]);
    common::put_i16(b, 138 + 2 * k, r.mode_in[k]);
    common::put_text(b, 146 + 10 * k, 10, r.trip_in[k]);
  }
}

void unpack_converted(const std::uint8_t* in, SkimRecord& r) {
  common::ConstBytes b(in, kConvertedLength);
  r.access = common::get_i16(b, 0);
  r.itaz = common::get_text(b, 2, 12);
  r.jtaz = common::get_text(b, 14, 12);
  for (std::size_t m = 0; m < 8; ++m) r.times[m] = common::get_f32(b, 26 + 4 * m);
  for (std::size_t k = 0; k < 4; ++k) {
    r.istop_in[k] = common::get_text(b, 58 + 20 * k, 10);
    r.jstop_in[k] = common::get_text(b, 68 + 20 * k, 10);
    r.mode_in[k] = common::get_i16(b, 138 + 2 * k);
    r.trip_in[k] = common::get_text(b, 146 + 10 * k, 10);
    // Converted records carry ids, not numbers.
    r.istop_no[k] = r.jstop_no[k] = r.trip_no[k] = 0;
  }
  r.project_flag = 0;
  r.fare = 0.0f;
}

// The id strings of r are left as they were, so a caller that reuses r must not take them for this
// record's.
void unpack_native(const std::uint8_t* in, SkimRecord& r) {
  common::ConstBytes b(in, kNativeLength);
  r.access = common::get_i16(b, 0);
  r.itaz = common::get_text(b, 2, 12);
  r.jtaz = common::get_text(b, 14, 12);
  for (std::size_t m = 0; m < 8; ++m) r.times[m] = common::get_f32(b, 26 + 4 * m);
  for (std::size_t k = 0; k < 4; ++k) {
    r.istop_no[k] = common::get_i32(b, 58 + 8 * k);
    r.jstop_no[k] = common::get_i32(b, 62 + 8 * k);
    r.mode_in[k] = common::get_i16(b, 90 + 2 * k);
    r.trip_no[k] = common::get_i32(b, 98 + 4 * k);
  }
  r.project_flag = common::get_i16(b, 114);
  r.fare = 0.0f;
}

void pack_native(const SkimRecord& r, std::uint8_t* out, bool with_fare) {
  common::Bytes b(out, with_fare ? kNativeFareLength : kNativeLength);
  common::put_i16(b, 0, r.access);
  common::put_text(b, 2, 12, r.itaz);
  common::put_text(b, 14, 12, r.jtaz);
  for (std::size_t m = 0; m < 8; ++m) common::put_f32(b, 26 + 4 * m, r.times[m]);
  for (std::size_t k = 0; k < 4; ++k) {
    common::put_i32(b, 58 + 8 * k, r.istop_no[k]);
    common::put_i32(b, 62 + 8 * k, r.jstop_no[k]);
    common::put_i16(b, 90 + 2 * k, r.mode_in[k]);
    common::put_i32(b, 98 + 4 * k, r.trip_no[k]);
  }
  common::put_i16(b, 114, r.project_flag);
  if (with_fare) common::put_f32(b, 116, r.fare);
}

}  // namespace skimmerge
