/*
 * Keeps a table of open files by unit number and does the line and byte transfers on them. A
 * failed write is not reported where it happens: the unit remembers the first error and close
 * returns it, so callers must look at the result of close to know that a file is complete. Staged
 * files get their final name in that same call.
 */
#include "censusflow/files/file_units.h"

#include "common/line_check.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace censusflow {

namespace fs = std::filesystem;

FileUnits::~FileUnits() {
  for (auto& [unit, u] : units_) {
    // A staged file still open was not finished: its temporary goes.
    if (u.file && !u.staged) std::fclose(u.file);
  }
  // getline allocates this buffer with malloc, so it must be released with free.
  std::free(line_buffer_);
}

int FileUnits::open_read(int unit, const std::string& path, std::string& message) {
  // The unit's former file is closed before the new one is tried, so a failed open leaves the unit
  // closed.
  close(unit);
  // The name found is the one stored, so path() and the damaged-line messages show the file really
  // read.
  const std::string actual = platform::find_input(path);
  std::FILE* f = std::fopen(actual.c_str(), "rb");
  if (!f) {
    // Saved at once, because later calls may change errno.
    const int err = errno;
    message = platform::error_cause(err);
    return err == ENOENT || err == ENOTDIR ? kStatusMissing : kStatusOpenFailed;
  }
  std::error_code ec;
  // On Linux fopen can open a directory for reading, and only the reads fail. Without this test it
  // would look like an empty file.
  if (fs::is_directory(actual, ec)) {
    std::fclose(f);
    message = platform::error_cause(EISDIR);
    return kStatusOpenFailed;
  }
  units_[unit] = Unit{f, actual, nullptr};
  return 0;
}

int FileUnits::open_write(int unit, const std::string& path, std::string& message, bool staged) {
  close(unit);
  if (staged) {
    auto file = std::make_unique<platform::StagedFile>();
    if (!file->open(path)) {
      message = platform::error_cause(file->error() ? file->error() : EIO);
      return kStatusOpenFailed;
    }
    std::FILE* f = file->get();
    units_[unit] = Unit{f, path, std::move(file)};
    units_[unit].written = true;
    return 0;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    message = platform::error_cause(errno ? errno : EIO);
    return kStatusOpenFailed;
  }
  static constexpr std::size_t kBuffer = 1 << 16;
  // The buffer is attached once the unit is in the map, whose entries do not move when others are
  // added or removed.
  Unit& u = units_[unit] = Unit{f, path, nullptr};
  u.written = true;
  u.buffer.attach(f, kBuffer);
  return 0;
}

int FileUnits::close(int unit) {
  auto it = units_.find(unit);
  if (it == units_.end()) return 0;
  Unit& u = it->second;
  // An earlier write error takes precedence over one met while closing. fclose is checked too,
  // because buffered data may reach the disk only then.
  int error = u.error;
  if (u.staged) {
    // A failed write leaves the previous file.
    if (error != 0) u.staged->discard();
    else if (!u.staged->commit()) error = u.staged->error() ? u.staged->error() : EIO;
  } else if (u.file && std::fclose(u.file) != 0 && u.written && error == 0) {
    error = errno ? errno : EIO;
  }
  // Erased last: this destroys the stream's buffer, which fclose still needs for its final flush.
  units_.erase(it);
  return error;
}

bool FileUnits::is_open(int unit) const { return units_.count(unit) != 0; }

const std::string& FileUnits::path(int unit) const {
  static const std::string none;
  auto it = units_.find(unit);
  return it == units_.end() ? none : it->second.path;
}

void FileUnits::write_line(int unit, std::string_view text) {
  // Standard error gets a bare line feed, unlike the CR LF of the files.
  if (unit == 0) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    return;
  }
  auto it = units_.find(unit);
  // Text for a unit that is not open is dropped without notice.
  if (it == units_.end()) return;
  std::FILE* f = it->second.file;
  if ((std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fputs("\r\n", f) < 0) &&
      it->second.error == 0)
    it->second.error = errno ? errno : EIO;
}

void FileUnits::write_bytes(int unit, const void* data, std::size_t size) {
  auto it = units_.find(unit);
  if (it != units_.end() && std::fwrite(data, 1, size, it->second.file) != size && it->second.error == 0)
    it->second.error = errno ? errno : EIO;
}

bool FileUnits::read_line(int unit, std::string& line) {
  auto it = units_.find(unit);
  if (it == units_.end()) return false;
  const ssize_t n = ::getline(&line_buffer_, &line_capacity_, it->second.file);
  if (n < 0) return false;
  std::size_t len = static_cast<std::size_t>(n);
  // Set before the line end is cut off. A read at the end of the file returns earlier, so after a
  // read loop the mark still describes the last line.
  it->second.unended = len == 0 || line_buffer_[len - 1] != '\n';
  if (!it->second.unended) --len;
  // Copied by length, so a NUL byte stays in the line for clean_line to find. The buffer is shared
  // by all units and overwritten by the next read.
  line.assign(line_buffer_, len);
  // The count goes up before the check, so messages number lines from 1.
  const std::string fault = common::clean_line(line, ++it->second.lines_read);
  if (!fault.empty()) throw DamagedLine{common::line_message(it->second.path, it->second.lines_read, fault)};
  return true;
}

bool FileUnits::last_line_unended(int unit) const {
  auto it = units_.find(unit);
  return it != units_.end() && it->second.unended;
}

}  // namespace censusflow
