// The direct-access auto skim table: fixed 16-byte records written under a
// temporary name beside the target. Every write is checked and the free
// space is checked before the pre-fill, so a full disk ends the run with a
// clear message instead of leaving a short table behind.
#pragma once

#include <cstdint>
#include <string>

namespace zonetools::zonematch {

inline constexpr std::size_t kSkimRecordLength = 16;

struct SkimRecord {
  std::int16_t P_MPO = 0;
  std::int16_t A_MPO = 0;
  float X_Y_DIST = 0.0f;
  float SKIMDIST = 0.0f;
  float SKIMTIME = 0.0f;
};

void pack_skim_record(const SkimRecord& r, unsigned char* out);  // 16 bytes, little-endian
SkimRecord unpack_skim_record(const unsigned char* in);

class SkimTableFile {
 public:
  explicit SkimTableFile(std::string target);
  ~SkimTableFile();  // removes the temporary unless committed
  SkimTableFile(const SkimTableFile&) = delete;
  SkimTableFile& operator=(const SkimTableFile&) = delete;

  // Each returns false with error() set.
  bool open();
  // Room for `bytes` more on the file's disk.
  bool check_space(std::uint64_t bytes);
  // All n x n records of zones 1..n with zeros, in record order.
  bool prefill(std::int32_t n);
  // Record number rec (from 1).
  bool write(std::uint64_t rec, const SkimRecord& r);
  bool commit();

  const std::string& target() const { return target_; }
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what);
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
  std::string error_;
};

}  // namespace zonetools::zonematch
