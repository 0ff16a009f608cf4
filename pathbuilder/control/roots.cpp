/*
 * Turns file roots into path prefixes, and fills in defaults and values derived from other
 * settings. Prefixes and names are joined by plain concatenation, so the control folder has to
 * arrive with its closing separator or be blank. The defaults overwrite whatever is there and so
 * must be set before any resolved root is stored.
 */
#include "pathbuilder/control/control_file.h"
#include "pathbuilder/control/control_values.h"

namespace pathbuilder {

namespace {
bool is_separator(char c) { return c == '/' || c == '\\'; }
}  // namespace

PathParts split_path(std::string_view path) {
  PathParts p;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    p.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  std::size_t slash = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (is_separator(path[i])) slash = i;
  std::string_view rest = path;
  if (slash != std::string_view::npos) {
    p.folder = std::string(path.substr(0, slash + 1));
    rest = path.substr(slash + 1);
  }
  // Searched after the last separator only, so a dot in a folder name starts no extension:
  // "v1.2/run.a.txt" gives name "run.a" and extension ".txt".
  const std::size_t dot = rest.rfind('.');
  if (dot != std::string_view::npos) {
    p.name = std::string(rest.substr(0, dot));
    p.ext = std::string(rest.substr(dot));
  } else {
    p.name = std::string(rest);
  }
  // Folders written with the other system's separator are the same folders here.
  for (char& c : p.folder)
    if (c == '\\') c = '/';
  return p;
}

std::string resolve_root(const std::string& root, const std::string& controldir) {
  const PathParts p = split_path(control_values::rtrim(root));
  std::string folder = std::string(control_values::rtrim(p.drive)) + p.folder;
  folder = std::string(control_values::rtrim(folder));
  const std::string name(control_values::rtrim(p.name));
  // "C:\data\run1.txt" becomes "C:/data/run1", while "run1.txt" with "cfg/" becomes "cfg/run1"; a
  // blank root gives the control folder itself.
  if (!folder.empty()) return folder + name;
  return controldir + name;
}

void set_default_roots(RUNSETTINGS& s, const std::string& controldir) {
  for (auto& f : s.FEED) f.FEEDROOT = controldir;
  s.EXPORTPREFIX = controldir;
  s.IMPORTPREFIX = controldir;
  s.GTFEXPORTPREFIX = controldir + "outputgtf/";
  s.TAZPREFIX = controldir;
  s.OUTPUTPREFIX = controldir + "skednet_";
}

void set_derived_values(RUNSETTINGS& s) {
  // A start of 6:30 with 120 trip minutes gives 390 and 510.
  s.PERIODSTART = s.STARTHR * 60 + s.STARTMIN;
  s.PERIODEND = s.PERIODSTART + s.MAXTRIPMIN;
  // -99 means no separate start was given; it has to be replaced before HWSTART is computed.
  if (s.HWSTARTHR == -99) {
    s.HWSTARTHR = s.STARTHR;
    s.HWSTARTMIN = s.STARTMIN;
  }
  s.HWSTART = s.HWSTARTHR * 60 + s.HWSTARTMIN;
  s.ARRIVALTIME = s.ARRIVALHR >= 1 ? s.ARRIVALHR * 60 + s.ARRIVALMIN : -99;
  // Out-of-range speeds are pulled to the nearest bound without a message, so 0 becomes 0.5.
  auto limit = [](float& v, float lo, float hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
  };
  limit(s.WALKSPEED, 0.5f, 10.0f);
  limit(s.KNRSPEED, 0.5f, 100.0f);
  limit(s.PNRSPEED, 0.5f, 100.0f);
  for (auto& d : s.DAYTYPE)
    for (char& c : d)
      if (c == '\0') c = ' ';
}

}  // namespace pathbuilder
