/*
 * Builds a table of fixed 16-byte records in a hidden temporary file and gives it the target's
 * name on commit. The calls go open, check_space, prefill, any number of writes, then commit.
 * prefill writes at the file position that open leaves at zero, so it comes before anything else
 * is written; write addresses records by offset and may go in any order. A method that fails
 * returns false and leaves the reason in error_.
 */
#include "zonetools/zonematch/skim_table_file.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/binary_record.h"
#include "platform/files.h"

namespace zonetools::zonematch {

void pack_skim_record(const SkimRecord& r, unsigned char* out) {
  common::Bytes b(out, kSkimRecordLength);
  common::put_i16(b, 0, r.P_MPO);
  common::put_i16(b, 2, r.A_MPO);
  common::put_f32(b, 4, r.X_Y_DIST);
  common::put_f32(b, 8, r.SKIMDIST);
  common::put_f32(b, 12, r.SKIMTIME);
}

SkimRecord unpack_skim_record(const unsigned char* in) {
  common::ConstBytes b(in, kSkimRecordLength);
  return {common::get_i16(b, 0), common::get_i16(b, 2), common::get_f32(b, 4), common::get_f32(b, 8),
          common::get_f32(b, 12)};
}

SkimTableFile::SkimTableFile(std::string target) : target_(std::move(target)) {
  const platform::PathParts parts = platform::split_path(target_);
  // Hidden, beside the target, so the rename stays on one file system.
  temp_ = parts.folder;
  // A target skim.bin written by process 123 becomes .skim.bin.tmp123; the process id keeps two
  // simultaneous runs from sharing a temporary.
  temp_ += '.';
  temp_ += parts.name;
  temp_ += parts.extension;
  temp_ += ".tmp";
  temp_ += std::to_string(::getpid());
}

SkimTableFile::~SkimTableFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool SkimTableFile::fail(const std::string& what) {
  // Reads errno, so it must be called before any other system call can change it.
  error_ = what + " (" + std::strerror(errno) + ")";
  return false;
}

bool SkimTableFile::open() {
  fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd_ >= 0 || fail("cannot create");
}

bool SkimTableFile::check_space(std::uint64_t bytes) {
  struct statvfs fs {};
  if (::fstatvfs(fd_, &fs) != 0) return true;  // unknown: the writes themselves are checked
  // f_bavail counts blocks of f_frsize bytes open to ordinary users; widening first keeps the
  // product in 64 bits.
  const std::uint64_t free_bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  if (free_bytes >= bytes) return true;
  error_ = "not enough disk space: " + std::to_string(bytes) + " bytes needed, " + std::to_string(free_bytes) +
           " available";
  return false;
}

bool SkimTableFile::prefill(std::int32_t n) {
  if (n <= 0) return true;
  // One row holds all records of a single p, so each write covers n records: 48 bytes for n = 3.
  std::vector<unsigned char> row(static_cast<std::size_t>(n) * kSkimRecordLength);
  for (std::int32_t p = 1; p <= n; ++p) {
    for (std::int32_t a = 1; a <= n; ++a)
      pack_skim_record({static_cast<std::int16_t>(p), static_cast<std::int16_t>(a), 0.0f, 0.0f, 0.0f},
                       row.data() + static_cast<std::size_t>(a - 1) * kSkimRecordLength);
    const unsigned char* at = row.data();
    std::size_t left = row.size();
    while (left > 0) {
      const ssize_t w = ::write(fd_, at, left);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // A write of zero bytes sets no errno, so one is supplied for the message.
        if (w == 0) errno = ENOSPC;
        return fail("write failed");
      }
      at += w;
      left -= static_cast<std::size_t>(w);
    }
  }
  return true;
}

bool SkimTableFile::write(std::uint64_t rec, const SkimRecord& r) {
  unsigned char buf[kSkimRecordLength];
  pack_skim_record(r, buf);
  // Records count from 1: record 1 starts at byte 0 and record 5 at byte 64. A rec of 0 is not
  // valid.
  const off_t at = static_cast<off_t>((rec - 1) * kSkimRecordLength);
  std::size_t done = 0;
  while (done < kSkimRecordLength) {
    const ssize_t w = ::pwrite(fd_, buf + done, kSkimRecordLength - done, at + static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return fail("write failed");
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

bool SkimTableFile::commit() {
  const int fd = fd_;
  // Cleared before the close, so the destructor cannot close the descriptor a second time even if
  // this close fails.
  fd_ = -1;
  // A close can report a delayed write error, so it is checked before the rename replaces the
  // target.
  if (::close(fd) != 0) return fail("write failed");
  if (!platform::rename_file(temp_, target_)) return fail("cannot rename");
  committed_ = true;
  return true;
}

}  // namespace zonetools::zonematch
