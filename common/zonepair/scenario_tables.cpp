/*
 * Compares the record count of one scenario table with those of its siblings in the same folder
 * and form, and describes the first difference found. Names are filtered first, then records are
 * counted by file size or by lines. An empty result means no difference was found, which includes
 * a name that does not fit or a table or folder that cannot be read.
 */
#include "common/zonepair/scenario_tables.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

#include "common/zonepair/zone2zone_record.h"

namespace common::zonepair {

namespace {

constexpr std::string_view kStem = "_Zone2Zone";
constexpr std::size_t kLabelLength = 4;

// True for "<prefix>_Zone2Zone<label>.bin" (or .asc): the scenario tables,
// not the grown year tables ("..._Zone2ZoneY2028BLD-").
bool is_scenario_table(std::string_view name, std::string_view extension) {
  // Keeps the unsigned subtractions below from wrapping on a short name.
  if (name.size() < kStem.size() + kLabelLength + extension.size()) return false;
  if (name.substr(name.size() - extension.size()) != extension) return false;
  // Counted from the end: "A_Zone2ZoneBASE.bin" has 19 characters, so the stem must start at 19 -
  // 4 - 4 - 10 = 1. A longer label shifts the stem and the name is refused.
  const std::size_t stem_at = name.size() - extension.size() - kLabelLength - kStem.size();
  return name.substr(stem_at, kStem.size()) == kStem;
}

// Records of a table: binary by size, text by lines; -1 when it cannot be read.
long long records_of(const std::string& path, bool binary) {
  if (binary) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    // Whole division drops a partial last record, so a table cut inside a record counts one fewer.
    return static_cast<long long>(st.st_size) / static_cast<long long>(kBinaryRecordLength);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  // A text table holding the placeholder of the binary form is not counted.
  char head[20] = {};
  in.read(head, sizeof head);
  if (is_placeholder_prefix(std::string_view(head, static_cast<std::size_t>(in.gcount())))) return -1;
  // A file shorter than the 20-byte probe leaves the stream failed, and the seek would then do
  // nothing.
  in.clear();
  in.seekg(0);
  long long lines = 0;
  // A last line without a line end is counted too.
  for (std::string l; std::getline(in, l);) ++lines;
  return lines;
}

}  // namespace

std::string scenario_table_mismatch(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const bool binary = name.size() > 4 && (name.compare(name.size() - 4, 4, ".bin") == 0);
  const std::string_view extension = binary ? ".bin" : ".asc";
  if (!is_scenario_table(name, extension)) return "";
  const long long mine = records_of(path, binary);
  if (mine < 0) return "";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return "";
  std::string message;
  while (dirent* e = ::readdir(dir)) {
    const std::string other = e->d_name;
    if (other == name || !is_scenario_table(other, extension)) continue;
    const long long theirs = records_of(folder + "/" + other, binary);
    if (theirs < 0 || theirs == mine) continue;
    message = "Zone-to-zone table " + path + " holds " + std::to_string(mine) + " records where the scenario table " +
              folder + "/" + other + " holds " + std::to_string(theirs) +
              ": the scenarios' tables hold the same zone pairs, so one of them is cut or from another run";
    // One difference is enough; which sibling is named depends on the order the folder is read in.
    // Leaving by break still closes the folder.
    break;
  }
  ::closedir(dir);
  return message;
}

}  // namespace common::zonepair
