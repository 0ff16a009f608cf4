/*
 * Turns Windows-style names into native ones and finds the existing spelling of names that differ
 * in case. find_input() normalizes with native_path() and, if that exact name is missing, rebuilds
 * the path component by component through match_in_folder(). The other functions restore blanks,
 * join parts and name the current and settings folders.
 */
#include "platform/paths.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/env.h"

namespace platform {

std::string native_path(std::string_view path) {
  // "C:\data\x" becomes "/data/x", while "C:x" becomes the relative "x".
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    path.remove_prefix(2);
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    // Tested after the backslash is turned, so a mixed run such as "\/" collapses too.
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

namespace {

// Uses lstat, so a link whose target is missing still counts as existing.
bool exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring ASCII case, or "".
std::string match_in_folder(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  // The first match in readdir order wins, which is no fixed order when several names differ only
  // in case.
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string find_input(std::string_view path) {
  const std::string native = native_path(path);
  if (native.empty() || exists(native)) return native;

  // Walk the components, keeping each exact spelling that exists and
  // otherwise taking a case-insensitive match from the folder.
  std::string built;
  std::size_t pos = 0;
  if (native[0] == '/') {
    built = "/";
    pos = 1;
  }
  // With "/data/in.txt" on disk, "/Data/IN.txt" makes built grow from "/" to "/data", "/data/" and
  // "/data/in.txt".
  while (pos <= native.size()) {
    std::size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    const std::string part = native.substr(pos, slash - pos);
    if (!part.empty()) {
      std::string candidate = built + part;
      if (!exists(candidate)) {
        const std::string folder = built.empty() ? std::string() : built;
        const std::string match = match_in_folder(folder, part);
        if (match.empty()) return native;
        candidate = built + match;
      }
      built = candidate;
    }
    if (slash < native.size()) built += '/';
    pos = slash + 1;
  }
  return built;
}

std::string question_to_blank(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '?') c = ' ';
  return out;
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  // An empty folder gets no '/', which would make a relative name absolute.
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string current_folder() {
  std::vector<char> buf(4096);
  // ERANGE means the buffer is too short, so it is doubled and the call repeated.
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::string user_config_folder() {
  const std::string xdg = get_env("XDG_CONFIG_HOME");
  // The XDG rules call a relative value invalid, so it is treated as unset.
  if (!xdg.empty() && xdg[0] == '/') return join_path(xdg, "tarvo");
  return join_path(join_path(get_env("HOME"), ".config"), "tarvo");
}

}  // namespace platform
