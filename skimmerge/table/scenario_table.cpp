/*
 * Moves records between the open table and memory by absolute position, so no call depends on the
 * file offset. Single-record calls go through a one-stride buffer and the block calls, while the
 * image functions translate between a raw stride and a RecordImage. The range check against the
 * table's count keeps a write from extending the file.
 */
#include "skimmerge/table/scenario_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace skimmerge {

namespace {

// One pread may return fewer bytes than asked, so the loop goes on until n is used up. End of file
// counts as failure, just as an error does.
bool pread_all(int fd, std::uint8_t* p, std::size_t n, std::int64_t at) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, at);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    at += got;
  }
  return true;
}

bool pwrite_all(int fd, const std::uint8_t* p, std::size_t n, std::int64_t at) {
  while (n > 0) {
    const ssize_t put = ::pwrite(fd, p, n, at);
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
    at += put;
  }
  return true;
}

}  // namespace

void load_image(TableForm form, const std::uint8_t* bytes, RecordImage& rec) {
  rec.form = form;
  if (form == TableForm::Text)
    rec.text.assign(reinterpret_cast<const char*>(bytes), common::zonepair::kTextRecordLength);
  else
    std::memcpy(rec.bin.data(), bytes, kBinaryLength);
}

// `bytes` needs room for two bytes beyond the text: load_image leaves the line end out, so it is
// written anew here.
void store_image(const RecordImage& rec, std::uint8_t* bytes) {
  if (rec.form == TableForm::Text) {
    std::memcpy(bytes, rec.text.data(), common::zonepair::kTextRecordLength);
    bytes[common::zonepair::kTextRecordLength] = '\r';
    bytes[common::zonepair::kTextRecordLength + 1] = '\n';
  } else {
    std::memcpy(bytes, rec.bin.data(), kBinaryLength);
  }
}

bool read_record(const ScenarioTable& t, std::int64_t r, RecordImage& rec) {
  std::vector<std::uint8_t> buf;
  if (!read_records(t, r, 1, buf)) return false;
  load_image(t.form, buf.data(), rec);
  return true;
}

bool write_record(const ScenarioTable& t, std::int64_t r, const RecordImage& rec) {
  std::vector<std::uint8_t> buf(t.stride());
  store_image(rec, buf.data());
  return write_records(t, r, 1, buf);
}

bool read_records(const ScenarioTable& t, std::int64_t first, std::int64_t n, std::vector<std::uint8_t>& buf) {
  // With 10 records, first = 9 and n = 2 gives 8 + 2 = 10 and passes, while n = 3 fails.
  if (first < 1 || n < 0 || first - 1 + n > t.count) return false;
  const std::size_t bytes = static_cast<std::size_t>(n) * t.stride();
  buf.resize(bytes);
  return pread_all(t.fd, buf.data(), bytes, (first - 1) * static_cast<std::int64_t>(t.stride()));
}

bool write_records(const ScenarioTable& t, std::int64_t first, std::int64_t n, const std::vector<std::uint8_t>& buf) {
  if (first < 1 || n < 0 || first - 1 + n > t.count) return false;
  const std::size_t bytes = static_cast<std::size_t>(n) * t.stride();
  if (buf.size() < bytes) return false;
  return pwrite_all(t.fd, buf.data(), bytes, (first - 1) * static_cast<std::int64_t>(t.stride()));
}

}  // namespace skimmerge
