#include "common/parmfile/read_parameter_file.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/control_line.h"
#include "common/parmfile/code_tables.h"
#include "common/parmfile/feed_keys.h"
#include "common/parmfile/index_families.h"
#include "common/parmfile/key_table.h"
#include "common/parmfile/text_fields.h"
#include "common/parmfile/validation.h"

namespace parmfile {

ParmFileLock& ParmFileLock::operator=(ParmFileLock&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void ParmFileLock::close() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the descriptor drops its lock
    fd_ = -1;
  }
}

namespace {

std::int64_t switch_value(std::string_view value, std::int64_t lowest, std::int64_t highest) {
  const std::optional<std::int64_t> n = read_whole_number(value.substr(0, 10));
  return n && *n >= lowest && *n <= highest ? *n : 0;
}

void apply_key(PARAMETERSET& p, const KeyEntry& e, std::string_view value) {
  switch (e.action) {
    case KeyAction::Text: {
      std::string& member = p.*(e.text);
      member = fit(value, member.size());
      break;
    }
    case KeyAction::GeographyList:
      p.*(e.text) =
          look_up_code(OPTIONALGEOGRAPHYTYPES(), kGeographyCodeLength, kGeographyWidth, value);
      break;
    case KeyAction::StateList:
      p.PARMSTATECODE[static_cast<std::size_t>(e.index)] =
          look_up_code(OPTIONALSTATECODES(), kStateCodeLength, kStateWidth, value);
      break;
    case KeyAction::MpoList:
      p.*(e.text) = look_up_code(OPTIONALMPOCODES(), kMpoCodeLength, kMpoWidth, value);
      break;
    case KeyAction::Switch:
      p.*(e.flag) = static_cast<std::int8_t>(switch_value(value, INT8_MIN, INT8_MAX));
      break;
    case KeyAction::SuburbSwitch:
      p.PARMSUBURBCBDFLAG = static_cast<std::int32_t>(switch_value(value, INT32_MIN, INT32_MAX));
      break;
    case KeyAction::FgFactor:
      p.PARMFGFACTOR = fit(value, kNumberWidth);
      p.PARMFGTYPE0FACTOR = fit(value, kNumberWidth);
      p.PARMFGOTHERFACTOR = fit("1.0", kNumberWidth);
      break;
  }
}

// Hands every line of the file to `line_sink`, the last one also without a
// line end; false on a read error. Lines are read whole, whatever their length.
// A line ends at any CR or LF, so CR LF, LF, CR alone and the CR CR LF that a
// text copied between systems may carry all give the same lines (the empty
// ones between them hold no key).
template <typename Sink>
bool read_lines(int fd, Sink&& line_sink) {
  std::string pending;
  bool at_start = true;
  auto hand_on_complete_lines = [&] {
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending.find_first_of("\r\n", start)) != std::string::npos; start = nl + 1)
      line_sink(std::string_view(pending).substr(start, nl - start));
    pending.erase(0, start);
  };
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    pending.append(buf, static_cast<std::size_t>(n));
    if (at_start) {
      if (pending.size() < 3) continue;
      // A byte-order mark from a text editor would hide the first key.
      if (pending.compare(0, 3, "\xEF\xBB\xBF") == 0) pending.erase(0, 3);
      at_start = false;
    }
    hand_on_complete_lines();
  }
  hand_on_complete_lines();
  if (!pending.empty()) line_sink(std::string_view(pending));
  return true;
}

ReadOutcome fail(ReadStatus status, std::string_view path, const ReaderReporter& report) {
  std::string text = "ERROR -- TARVO Control file: " + std::string(path);
  text += status == ReadStatus::Missing ? " does not exist, Hit OK to exit."
                                        : " appears to be open in another process, Hit OK to exit.";
  if (report) report({"CTLFileRead Error", text, true});
  ReadOutcome outcome;
  outcome.status = status;
  return outcome;
}

}  // namespace

void apply_parameter_line(PARAMETERSET& p, std::string_view line, const ReaderReporter& report,
                          Positions positions) {
  const std::optional<common::ControlLine> c = common::parse_control_line(line);
  if (!c) return;  // comment, or no key
  const std::string& key = c->key;
  const std::string_view value = trim_right(c->value);
  if (const KeyEntry* e = find_key(key)) {
    apply_key(p, *e, value);
    return;
  }
  if (apply_index_family(p, key, value, report)) return;
  apply_feed_key(p, key, value, positions);  // anything else is not ours and is skipped
}

ReadOutcome TARVOREADCTLSUB(PARAMETERSET& p, std::string_view CTLSUBFILENAME,
                            const ReaderReporter& report, Positions positions) {
  const std::string path(trim_right(CTLSUBFILENAME));

  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ParmFileLock lock(fd);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return fail(ReadStatus::Missing, path, report);

  // The programs and the editor take this lock while they use the file.
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno == EWOULDBLOCK) return fail(ReadStatus::Locked, path, report);

  // Presets first, so an earlier project's values never show through.
  PARAMETERSET read;
  preset_parameter_set(read, positions);
  if (!read_lines(fd, [&](std::string_view line) { apply_parameter_line(read, line, report, positions); }))
    return fail(ReadStatus::Missing, path, report);
  validate_parameter_set(read);
  p = std::move(read);

  ReadOutcome outcome;
  outcome.lock = std::move(lock);
  return outcome;
}

}  // namespace parmfile
