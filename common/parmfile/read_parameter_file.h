// Reading the project parameter file into a parameter set: under the file's
// exclusive lock, presets first, then every key=value line, then the
// validation pass.
#pragma once

#include <string>
#include <string_view>

#include "common/parmfile/parameter_set.h"
#include "common/parmfile/reader_messages.h"

namespace parmfile {

// The parameter file held open with an exclusive advisory lock. The menu
// closes it right after a read; the editor keeps it until it saves.
class ParmFileLock {
 public:
  ParmFileLock() = default;
  explicit ParmFileLock(int fd) : fd_(fd) {}
  ParmFileLock(ParmFileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ParmFileLock& operator=(ParmFileLock&& other) noexcept;
  ParmFileLock(const ParmFileLock&) = delete;
  ParmFileLock& operator=(const ParmFileLock&) = delete;
  ~ParmFileLock() { close(); }

  bool held() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close();

 private:
  int fd_ = -1;
};

enum class ReadStatus {
  Ok,
  Missing,  // the file cannot be opened (missing, unreadable, not a file)
  Locked,   // another process has it open under its lock
};

struct ReadOutcome {
  ReadStatus status = ReadStatus::Ok;
  ParmFileLock lock;  // held when status is Ok
  bool ok() const { return status == ReadStatus::Ok; }
};

// Applies one line of the file to the set: comments ('!' or '*' first), lines
// without '=' or beginning with it are skipped; known keys fill their members,
// the two indexed families and the feed keys their elements; unknown keys are
// ignored.
void apply_parameter_line(PARAMETERSET& p, std::string_view line, const ReaderReporter& report,
                          Positions positions = Positions::Preset);

// Reads the parameter file named by CTLSUBFILENAME (trailing blanks are not
// part of the path). On failure the reporter gets the fatal
// "CTLFileRead Error" message; the set is then left as it was, and the caller
// is to end the program. On success the set is preset, filled and validated,
// and the returned lock keeps other programs off the file until it is closed.
// Close the lock of an earlier read first: it counts as another holder.
// The editor takes identifier positions that the file does not give, or gives
// empty, as blank (Positions::AsGiven), so its save writes them as the file
// had them.
[[nodiscard]] ReadOutcome TARVOREADCTLSUB(PARAMETERSET& p, std::string_view CTLSUBFILENAME,
                            const ReaderReporter& report, Positions positions = Positions::Preset);

}  // namespace parmfile
