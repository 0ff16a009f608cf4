// The station shapefile written from a station list: point shapes, their
// index and the dBASE table, written under temporary names and put in place
// as a whole, with the set there before kept as the one backup.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/shapefile/shapefile.h"
#include "common/text.h"
#include "mainmenu/menu/stations.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvomenu::stations {

namespace {

constexpr const char* kListLabel = "Station Inputs File";
constexpr int kHeaderFieldsLooked = 30;
// Shape type of a plain x, y point. It stands in the file header and again in every record, and
// the two must agree.
constexpr std::int32_t kPoint = 1;

// The shapefile format mixes byte orders: file code, lengths, offsets and record numbers are
// big-endian, while version, shape type and coordinates are little-endian.
void put_be32(std::string& out, std::int32_t v) {
  const auto b = common::shapefile::REVORDER4(v);
  out.append(b.data(), b.size());
}

// Shifting instead of copying memory gives the same bytes on any host. The unsigned cast keeps the
// shifts well defined for negative values.
void put_le32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int shift = 0; shift <= 24; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

// Takes the bit pattern of the double and writes it low byte first: 1.0 becomes six zero bytes,
// then F0 and 3F.
void put_f64(std::string& out, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  for (int shift = 0; shift <= 56; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

// The 100-byte header shared by .shp and .shx. length_words is the size of the whole file in
// 16-bit words, header included, so the header itself counts 50. box is min x, min y, max x, max
// y; the four zeros after it are the unused Z and M ranges.
std::string main_header(std::int32_t length_words, const std::array<double, 4>& box) {
  std::string h;
  put_be32(h, 9994);
  for (int i = 0; i < 5; ++i) put_be32(h, 0);
  put_be32(h, length_words);
  put_le32(h, 1000);
  put_le32(h, kPoint);
  for (double v : box) put_f64(h, v);
  for (int i = 0; i < 4; ++i) put_f64(h, 0.0);
  return h;
}

void write(platform::AtomicOutput& out, const std::string& bytes) {
  out.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The cast matters: tolower is undefined for negative values, which a plain char may hold for
// accented letters.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The files of the set base.* (the name in any case), hidden ones left out.
std::vector<std::string> set_files(const std::string& base) {
  const platform::PathParts parts = platform::split_path(base);
  const std::string folder = parts.drive + parts.folder;
  // The closing dot separates a set from its backup: stations. matches stations.shp but not
  // stations_backup.shp. Name and extension are joined again because the base may contain a dot of
  // its own.
  const std::string stem = lower(parts.name + parts.extension) + ".";
  std::vector<std::string> found;
  std::error_code ec;
  // With the error code a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > stem.size() && lower(name.substr(0, stem.size())) == stem && e.is_regular_file(ec))
      found.push_back(folder + name);
  }
  return found;
}

// Column numbers of the 20 list names among header fields 1 to 30 (0: none).
std::array<int, kStationFields> list_columns(const std::string& header) {
  std::array<int, kStationFields> col{};
  const auto& table = station_fields();
  for (int n = 1; n <= kHeaderFieldsLooked; ++n) {
    // Both sides are brought to ten characters in upper case before they are compared, so the case
    // used in the list does not matter. If a name occurs twice in the header, the later column
    // wins.
    const std::string name = common::pad(common::NOBLANK(common::UPPER(READFIELDC(n, header))), 10);
    for (int k = 0; k < kStationFields; ++k)
      if (name == common::pad(table[static_cast<std::size_t>(k)].name, 10)) col[static_cast<std::size_t>(k)] = n;
  }
  return col;
}

bool has_value(const std::string& line, int n) { return !common::trim(READFIELDC(n, line)).empty(); }

// The numbers of a list are read from the field as the text reader finds it
// (quotes respected), so a quoted name with a comma, as a spreadsheet writes
// it, does not shift the numbers after it. Unreadable: the field readers'
// box, and 0.
void report(bool real, const std::string& field) {
  error_box("Error", std::string("*** Error Reading ") + kListLabel + (real ? ", Real field" : ", Integer field") +
                         common::pad(field, 20) + "*** Replacing with 0");
}

// Reads the first 20 characters of the field. single marks values that go into a float: anything
// beyond the float range is reported and replaced by 0, since converting it would be undefined.
// Infinity and NaN are refused in both cases.
double list_real(const std::string& line, int n, bool single) {
  const std::string field = READFIELDC(n, line);
  const auto v = common::read_f(common::pad(field, 20).substr(0, 20), 0);
  if (v && std::isfinite(*v) && (!single || std::abs(*v) <= std::numeric_limits<float>::max())) return *v;
  report(true, field);
  return 0.0;
}

std::int32_t list_integer(const std::string& line, int n) {
  const std::string field = READFIELDC(n, line);
  const auto v = common::read_i(common::pad(field, 10).substr(0, 10));
  // The range is checked on the wider value before the cast, so a number that does not fit is
  // reported rather than wrapped.
  if (v && *v >= std::numeric_limits<std::int32_t>::min() && *v <= std::numeric_limits<std::int32_t>::max())
    return static_cast<std::int32_t>(*v);
  report(false, field);
  return 0;
}

// Fills one station from a list line, whatever the order of its columns. The numbers passed to the
// helpers are positions from 1 in station_fields(), so that table and the calls below must change
// together. A column absent from the header has number 0 and leaves the member at its default.
StationValues read_station(const std::string& line, const std::array<int, kStationFields>& col) {
  StationValues v;
  auto c = [&](int k) { return col[static_cast<std::size_t>(k - 1)]; };
  auto real8 = [&](int k, double& out) { if (c(k)) out = list_real(line, c(k), false); };
  auto real4 = [&](int k, float& out) { if (c(k)) out = static_cast<float>(list_real(line, c(k), true)); };
  auto integer = [&](int k, std::int32_t& out) { if (c(k)) out = list_integer(line, c(k)); };
  auto text = [&](int k, std::string& out) { if (c(k)) out = READFIELDC(c(k), line); };
  real8(1, v.LATITUDE);
  real8(2, v.LONGITUDE);
  integer(3, v.STATIONSEQ);
  text(4, v.STATION);
  text(5, v.STAT_CODE);
  integer(6, v.STAT_GRP);
  text(7, v.GRP_NAME);
  integer(8, v.DAILYBOARD);
  for (int i = 0; i < 4; ++i) text(9 + i, v.STOP_ID[static_cast<std::size_t>(i)]);
  integer(13, v.TARVOTYPE);
  integer(14, v.NEWSTATION);
  real4(15, v.WALK_PEN);
  real4(16, v.KNR_PEN);
  real4(17, v.PNR_PEN);
  real4(18, v.SAMEGTFX);
  real4(19, v.DIFFGTFX);
  integer(20, v.FAREZONE);
  return v;
}

}  // namespace

// Fixed name, so there is one backup set, replaced at each successful rebuild.
std::string station_backup_base(const TARVOMENUGLOBALS& m) { return common::trim(m.STATIONFILENAME3) + "_backup"; }

// Swaps in a new set in three steps: clear the old backup, rename the current files to backup
// names, commit the outputs in the order given. False means that a rename or commit failed and
// that the current files were moved back.
bool replace_station_set(const std::string& base, const std::string& backup_base,
                         const std::vector<platform::AtomicOutput*>& outputs) {
  // Goes first because the current files are about to take these names.
  for (const auto& f : set_files(backup_base)) platform::delete_file(f);
  // The current set moves aside whole, whatever its files (.prj, .cpg,
  // spatial indexes), so nothing stale stays beside the new set.
  std::vector<std::pair<std::string, std::string>> moved;  // backup name, original name
  // Can work only when the original names are free, so the commit failure below deletes the newly
  // placed files before calling it.
  auto put_back = [&]() {
    for (const auto& [backup, original] : moved) platform::rename_file(backup, original);
  };
  // Everything after the base name counts as extension, so double ones survive: stations.shp.xml
  // becomes stations_backup.shp.xml.
  const std::size_t stem = platform::split_path(base).name.size() + platform::split_path(base).extension.size();
  for (const auto& f : set_files(base)) {
    const platform::PathParts p = platform::split_path(f);
    const std::string extension = (p.name + p.extension).substr(stem);
    const std::string backup = backup_base + extension;
    if (!platform::rename_file(f, backup)) {
      put_back();
      return false;
    }
    moved.emplace_back(backup, f);
  }
  std::vector<std::string> placed;
  for (platform::AtomicOutput* out : outputs) {
    if (!out->commit()) {
      for (const auto& t : placed) platform::delete_file(t);
      for (platform::AtomicOutput* o : outputs) o->discard();
      put_back();
      return false;
    }
    // Noted after a successful commit only, so that a later failure deletes new files and nothing
    // else.
    placed.push_back(out->target());
  }
  return true;
}

// Reads the list once and writes the three files side by side under temporary names. Each return
// before replace_station_set leaves the present set untouched. Every failure shows its own box, so
// a caller may ignore the outcome.
BuildOutcome build_station_shapefile(TARVOMENUGLOBALS& m, const std::string& list_path) {
  const std::string list_name = common::trim(list_path);
  std::ifstream in(platform::find_input(list_name), std::ios::binary);
  std::string header;
  if (!in || !platform::read_line(in, header)) {
    error_box("Error", cut("Station list " + list_name +
                               " is empty or cannot be read. The station shape file was not rebuilt. Hit OK to "
                               "continue",
                           kBoxTextLength));
    return BuildOutcome::NoList;
  }
  // col[0] and col[1] are latitude and longitude, the two columns that a list cannot do without.
  // Both are tested before returning, so a header that lacks both gets both messages.
  const auto col = list_columns(header);
  if (col[0] == 0)
    error_box("Error", "***Error: No latitude field in input station file. Station file will not be read");
  if (col[1] == 0) error_box("Error", "***Error: No longitude field in input file. Station file will not be read");
  if (col[0] == 0 || col[1] == 0) return BuildOutcome::NoColumns;

  const std::string base = common::trim(m.STATIONFILENAME3);
  WRITEMESSAGE(m, cut("Creating output statopm shape file: " + base + ".shp", kMessageLength));
  platform::AtomicOutput shp(base + ".shp", true);
  if (!shp.is_open()) {
    error_box("Error", cut("Could not create output station shape file: " + base + ".shp", kBoxTextLength));
    return BuildOutcome::NotWritten;
  }
  platform::AtomicOutput shx(base + ".shx", true);
  if (!shx.is_open()) {
    error_box("Error", cut("Could not create output station shape index file: " + base + ".shx", kBoxTextLength));
    return BuildOutcome::NotWritten;
  }
  platform::AtomicOutput dbf(base + ".dbf", true);
  if (!dbf.is_open()) {
    error_box("Error", cut("Could not create output station shape database file: " + base + ".dbf", kBoxTextLength));
    return BuildOutcome::NotWritten;
  }
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // Starts inside out, so the first station replaces all four limits.
  std::array<double, 4> box{1000000.0, 1000000.0, -1000000.0, -1000000.0};
  // Headers are written first as placeholders and completed at the end, so
  // the list is read once.
  write(shp, main_header(0, box));
  write(shx, main_header(0, box));
  write(dbf, station_dbf_header(0, today));

  std::int32_t n = 0;
  std::string line;
  for (int line_number = 2; platform::read_line(in, line); ++line_number) {
    if (common::rtrim(line).size() <= 5) continue;
    // A station without a position would be placed at 0,0 without a word.
    if (!has_value(line, col[0]) || !has_value(line, col[1])) {
      error_box("Error", cut("Station list " + list_name + " line " + std::to_string(line_number) +
                                 " has no latitude or longitude. The station shape file was not rebuilt. Hit OK to "
                                 "continue",
                             kBoxTextLength));
      return BuildOutcome::BadLine;
    }
    const StationValues v = read_station(line, col);
    // Record numbers start at 1 and count stations, not list lines.
    ++n;
    box[0] = std::min(box[0], v.LONGITUDE);
    box[1] = std::min(box[1], v.LATITUDE);
    box[2] = std::max(box[2], v.LONGITUDE);
    box[3] = std::max(box[3], v.LATITUDE);
    std::string rec;
    put_be32(rec, n);
    // Content length in 16-bit words: 4 bytes of type and 16 of coordinates make 20 bytes, or 10
    // words. The 8 bytes of record header are not counted.
    put_be32(rec, 10);
    put_le32(rec, kPoint);
    put_f64(rec, v.LONGITUDE);
    put_f64(rec, v.LATITUDE);
    write(shp, rec);
    std::string idx;
    // Offset of the record in the .shp in words: 50 for the file header and 14 for each record
    // before it. The third record is at 50 + 28 = 78 words, byte 156.
    put_be32(idx, 50 + 14 * (n - 1));
    put_be32(idx, 10);
    write(shx, idx);
    write(dbf, station_record(v));
  }
  // The loop ends on a read error as well as at the end of the list; without this test a half-read
  // list would replace the full set.
  if (in.bad()) {
    error_box("Error", cut("Station list " + list_name +
                               " could not be read to its end. The station shape file was not rebuilt. Hit OK to "
                               "continue",
                           kBoxTextLength));
    return BuildOutcome::NotWritten;
  }
  // The final header has the same size as the placeholder, so it covers just that and no record.
  // Three stations give 50 + 42 = 92 words here and 50 + 12 = 62 in the index.
  shp.stream().seekp(0);
  write(shp, main_header(50 + 14 * n, box));
  shx.stream().seekp(0);
  write(shx, main_header(50 + 4 * n, box));
  // The dBASE end mark belongs after the last record, so it is put before the stream goes back to
  // the start.
  dbf.stream().put('\x1A');
  dbf.stream().seekp(0);
  write(dbf, station_dbf_header(n, today));
  // Asked before the swap, as afterwards the new .shp answers to this name.
  const bool had_previous = file_present(base + ".shp");
  // The .shp is committed last, once its table and index are in place.
  if (!replace_station_set(base, station_backup_base(m), {&dbf, &shx, &shp})) {
    error_box("Error", cut("Could not create output station shape file: " + base +
                               ".shp (the files could not be written or put in place). The station file there "
                               "before is unchanged",
                           kBoxTextLength));
    return BuildOutcome::NotWritten;
  }
  if (had_previous) WRITEMESSAGE(m, cut("Previous station file kept as " + station_backup_base(m) + ".shp", kMessageLength));
  return BuildOutcome::Written;
}

}  // namespace tarvomenu::stations
