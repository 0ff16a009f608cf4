#include "censusflow/files/file_units.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace censusflow {

namespace fs = std::filesystem;

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string find_input_file(const std::string& path) {
  std::error_code ec;
  if (path.empty() || fs::exists(path, ec)) return path;
  const fs::path p(path);
  fs::path built = p.is_absolute() ? p.root_path() : fs::path();
  for (const fs::path& part : p.relative_path()) {
    const fs::path exact = built / part;
    if (fs::exists(exact, ec)) {
      built = exact;
      continue;
    }
    const fs::path folder = built.empty() ? fs::path(".") : built;
    bool found = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (same_ignoring_case(name, part.string())) {
        built = built / name;
        found = true;
        break;
      }
    }
    if (!found) return path;
  }
  return built.string();
}

FileUnits::~FileUnits() {
  for (auto& [unit, u] : units_) {
    if (u.file) std::fclose(u.file);
    // A staged file still open was not finished.
    if (!u.staged_path.empty()) std::remove(u.staged_path.c_str());
  }
  std::free(line_buffer_);
}

int FileUnits::open_read(int unit, const std::string& path, std::string& message) {
  close(unit);
  const std::string actual = find_input_file(path);
  std::FILE* f = std::fopen(actual.c_str(), "rb");
  if (!f) {
    const int err = errno;
    message = std::strerror(err);
    return err == ENOENT || err == ENOTDIR ? kStatusMissing : kStatusOpenFailed;
  }
  std::error_code ec;
  if (fs::is_directory(actual, ec)) {
    std::fclose(f);
    message = "Is a directory";
    return kStatusOpenFailed;
  }
  units_[unit] = Unit{f, actual, {}};
  return 0;
}

int FileUnits::open_write(int unit, const std::string& path, std::string& message, bool staged) {
  close(unit);
  const std::string target = staged ? path + ".part" : path;
  std::FILE* f = std::fopen(target.c_str(), "wb");
  if (!f) {
    message = std::strerror(errno);
    return kStatusOpenFailed;
  }
  static constexpr std::size_t kBuffer = 1 << 16;
  std::setvbuf(f, nullptr, _IOFBF, kBuffer);
  units_[unit] = Unit{f, path, staged ? target : std::string()};
  return 0;
}

void FileUnits::close(int unit) {
  auto it = units_.find(unit);
  if (it == units_.end()) return;
  Unit& u = it->second;
  const bool written = u.file && std::fclose(u.file) == 0;
  if (!u.staged_path.empty()) {
    if (written) std::rename(u.staged_path.c_str(), u.path.c_str());
    else std::remove(u.staged_path.c_str());
  }
  units_.erase(it);
}

bool FileUnits::is_open(int unit) const { return units_.count(unit) != 0; }

const std::string& FileUnits::path(int unit) const {
  static const std::string none;
  auto it = units_.find(unit);
  return it == units_.end() ? none : it->second.path;
}

void FileUnits::write_line(int unit, std::string_view text) {
  if (unit == 0) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    return;
  }
  auto it = units_.find(unit);
  if (it == units_.end()) return;
  std::FILE* f = it->second.file;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputs("\r\n", f);
}

void FileUnits::write_bytes(int unit, const void* data, std::size_t size) {
  auto it = units_.find(unit);
  if (it != units_.end()) std::fwrite(data, 1, size, it->second.file);
}

bool FileUnits::read_line(int unit, std::string& line) {
  auto it = units_.find(unit);
  if (it == units_.end()) return false;
  const ssize_t n = ::getline(&line_buffer_, &line_capacity_, it->second.file);
  if (n < 0) return false;
  std::size_t len = static_cast<std::size_t>(n);
  while (len > 0 && (line_buffer_[len - 1] == '\n' || line_buffer_[len - 1] == '\r')) --len;
  line.assign(line_buffer_, len);
  return true;
}

}  // namespace censusflow
