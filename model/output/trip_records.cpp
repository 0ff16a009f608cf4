/*
 * Turns trip records into fixed-length byte images and back, and streams them through one open
 * file at a time. A record's head is laid out as text first, then pack appends the reals and
 * unpack reverses it. TripFile keeps its failure state from one open to the next, so a failed
 * write still shows in the result of close.
 */
#include "model/output/trip_records.h"

#include <algorithm>
#include <cerrno>

#include "common/binary_record.h"
#include "common/fortran_format.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model {

namespace {
constexpr std::size_t kStreamBuffer = 1 << 20;
}

bool TRIPRECORD::head_blank() const {
  // A default-constructed head holds NULs, so they count as blank along with spaces.
  return std::all_of(head.begin(), head.end(), [](char c) { return c == ' ' || c == '\0'; });
}

std::array<char, kTripHeadLength> trip_record_head(std::string_view city_code, std::string_view p_zone,
                                                   std::string_view a_zone, int PDIST, int ADIST, float auto_dist) {
  // Written field by field into the record: this runs once per pair.
  std::array<char, kTripHeadLength> out;
  out.fill(' ');
  const std::size_t code = std::min<std::size_t>(city_code.size(), 3);
  // Right-aligned in columns 0..2: "AB" lands in 1 and 2, and a longer code keeps its first three
  // characters. Column 3 stays blank.
  std::copy_n(city_code.begin(), code, out.begin() + static_cast<std::ptrdiff_t>(3 - code));
  std::copy_n(p_zone.begin(), std::min<std::size_t>(p_zone.size(), 12), out.begin() + 4);
  std::copy_n(a_zone.begin(), std::min<std::size_t>(a_zone.size(), 12), out.begin() + 16);
  // I3: right-aligned, '*'s when it does not fit (-99..999).
  const auto put_i3 = [&](std::size_t at, int v) {
    char* c = out.data() + at;
    if (v < -99 || v > 999) {
      std::fill_n(c, 3, '*');
      return;
    }
    const bool minus = v < 0;
    int u = minus ? -v : v, i = 2;
    // Digits go in from the right, and the loop runs once even for 0. For -7, '7' goes to c[2] and
    // '-' to c[1].
    do {
      c[i--] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u > 0);
    if (minus) c[i--] = '-';
  };
  put_i3(28, PDIST);
  put_i3(31, ADIST);
  const std::string dist = common::format_f(auto_dist, 8, 2);
  std::copy_n(dist.begin(), std::min<std::size_t>(dist.size(), 8), out.begin() + 34);
  return out;
}

void pack(const TRIPRECORD& r, std::span<unsigned char, kTripRecordLength> out) {
  const common::Bytes b(out.data(), out.size());
  std::copy(r.head.begin(), r.head.end(), out.begin());
  std::size_t at = kTripHeadLength;
  // The expression yields the offset before the advance: trips start at byte 42 and persons at
  // 362, ending at 378.
  for (float v : r.trips) common::put_f32(b, (at += 4) - 4, v);
  for (float v : r.persons) common::put_f32(b, (at += 4) - 4, v);
}

void unpack(std::span<const unsigned char, kTripRecordLength> in, TRIPRECORD& r) {
  const common::ConstBytes b(in.data(), in.size());
  std::copy_n(in.begin(), kTripHeadLength, r.head.begin());
  std::size_t at = kTripHeadLength;
  for (float& v : r.trips) v = common::get_f32(b, (at += 4) - 4);
  for (float& v : r.persons) v = common::get_f32(b, (at += 4) - 4);
}

void TripFile::fail(int error) {
  failed_ = true;
  // Keeps the first error; EIO stands in for a zero errno, so a failed file never reports 0.
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool TripFile::create(const std::string& path) {
  close();
  path_ = path;
  failed_ = false;
  error_ = 0;
  records_ = 0;
  f_ = std::fopen(platform::native_path(path).c_str(), "wb");
  if (!f_) fail(errno);
  buffer_.attach(f_, kStreamBuffer);
  return f_ != nullptr;
}

bool TripFile::open_read(const std::string& path) {
  close();
  path_ = path;
  failed_ = false;
  error_ = 0;
  records_ = 0;
  const std::string native = platform::native_path(path);
  // A missing file is not recorded as a failure: error() stays 0.
  f_ = platform::file_exists(native) ? std::fopen(native.c_str(), "rb") : nullptr;
  buffer_.attach(f_, kStreamBuffer);
  return f_ != nullptr;
}

bool TripFile::write(const TRIPRECORD& r) {
  if (!f_) return false;
  std::array<unsigned char, kTripRecordLength> buf;
  pack(r, buf);
  if (std::fwrite(buf.data(), 1, buf.size(), f_) != buf.size()) fail(errno);
  else ++records_;
  return !failed_;
}

TripFile::Status TripFile::read(TRIPRECORD& r) {
  if (!f_) return Status::End;
  std::array<unsigned char, kTripRecordLength> buf;
  const std::size_t got = std::fread(buf.data(), 1, buf.size(), f_);
  if (got == 0) return Status::End;
  // A partial record leaves r and the count untouched.
  if (got != buf.size()) return Status::Short;
  unpack(buf, r);
  ++records_;
  return Status::Ok;
}

bool TripFile::close() {
  // Closing again repeats the earlier outcome.
  if (!f_) return !failed_;
  if (std::fclose(f_) != 0) fail(errno);
  f_ = nullptr;
  buffer_.release();
  return !failed_;
}

}  // namespace tarvo::model
