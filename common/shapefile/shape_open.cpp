// Opening a slot: both shape headers, the whole index and the dBASE field table.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/shapefile/shape_bytes.h"
#include "common/shapefile/shapefile.h"
#include "platform/paths.h"

namespace common::shapefile {

namespace {

constexpr std::int64_t kMainHeaderBytes = 100;
constexpr std::int64_t kDbfHeaderBytes = 32;
constexpr std::int64_t kDbfDescriptorBytes = 32;
constexpr unsigned char kDbfHeaderTerminator = 0x0D;
constexpr unsigned char kDbfEndOfFile = 0x1A;

std::string rtrim(std::string_view s) {
  std::size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(0, n + 1));
}

void open_file(ShapeFile& file, const std::string& stem, const char* extension, bool read_ahead) {
  // Sets written elsewhere often carry ".SHP", ".DBF": another case of the
  // name is taken when the exact one is missing.
  const std::string path = stem + extension;
  if (!file.open(platform::find_input(path), read_ahead)) throw ShapeError("Error opening: " + path);
}

void read_main_header(const ShapeFile& file, std::int32_t& type, std::int32_t& size,
                      std::array<double, 4>& box) {
  unsigned char header[kMainHeaderBytes];
  if (!file.read_at(0, header, sizeof header))
    throw ShapeError("Shapefile header too short: " + file.path());
  size = detail::load_i32_be(header + 24);
  type = detail::load_i32_le(header + 32);
  for (int i = 0; i < 4; ++i) box[static_cast<std::size_t>(i)] = detail::load_f64_le(header + 36 + 8 * i);
}

void read_index(SHAPEREADER& reader, SHAPESLOT& slot, int s) {
  const ShapeFile& shx = slot.SHAPEUNIT[1];
  if (slot.SHAPESIZE[1] < 50) throw ShapeError("Corrupt shapefile index: " + shx.path());
  slot.SHAPENREC = (slot.SHAPESIZE[1] - 50) / 4;

  if (slot.SHAPETYPE[0] != slot.SHAPETYPE[1])
    throw ShapeError("Shapetype mismatch: " + format_i(slot.SHAPETYPE[0], 15) +
                     format_i(slot.SHAPETYPE[1], 15));
  if (slot.SHAPENREC > reader.limits.max_records)
    throw ShapeError("No. of shape records exeeds limit: " + format_i(s, 3) +
                     format_i(slot.SHAPENREC, 15) + format_i(reader.limits.max_records, 15));

  const std::size_t bytes = static_cast<std::size_t>(slot.SHAPENREC) * 8;
  std::vector<unsigned char> raw;
  if (kMainHeaderBytes + static_cast<std::int64_t>(bytes) <= shx.size()) raw.resize(bytes);
  if (raw.size() != bytes || !shx.read_at(kMainHeaderBytes, raw.data(), bytes))
    throw ShapeError("Shapefile index shorter than its header says: " + shx.path() + " (" +
                     std::to_string(std::max<std::int64_t>(0, shx.size() - kMainHeaderBytes) / 8) + " whole records of " +
                     std::to_string(slot.SHAPENREC) + ")");
  slot.SHAPEINDEX.resize(static_cast<std::size_t>(slot.SHAPENREC));
  for (std::size_t k = 0; k < slot.SHAPEINDEX.size(); ++k) {
    slot.SHAPEINDEX[k].offset_words = detail::load_u32_be(&raw[8 * k]);
    slot.SHAPEINDEX[k].length_words = detail::load_u32_be(&raw[8 * k + 4]);
  }
}

// Every record the index names must lie inside the main file: a file cut
// short is told when it is opened, not only by the reader of that record
// (a program that reads only the attributes would never see it).
void check_index_fits(const SHAPESLOT& slot) {
  const ShapeFile& shp = slot.SHAPEUNIT[0];
  for (std::size_t k = 0; k < slot.SHAPEINDEX.size(); ++k) {
    const std::int64_t end = 2 * static_cast<std::int64_t>(slot.SHAPEINDEX[k].offset_words) + 8 +
                             2 * static_cast<std::int64_t>(slot.SHAPEINDEX[k].length_words);
    if (end > shp.size())
      throw ShapeError("Shapefile shorter than its index says: " + shp.path() + " (record " + std::to_string(k + 1) +
                       " of " + std::to_string(slot.SHAPEINDEX.size()) + " ends past the file)");
  }
}

// The field table ends at the 0x0D terminator right after the last
// descriptor; the records begin at the stored header length, which may leave
// room after the terminator. A header whose length, terminator and record
// length disagree would shift every field of every record, so it is refused.
void read_dbf_table(SHAPEREADER& reader, SHAPESLOT& slot, int s) {
  const ShapeFile& dbf = slot.SHAPEUNIT[2];
  const std::string corrupt = "Corrupt dBASE header: " + dbf.path();
  unsigned char head[kDbfHeaderBytes];
  if (!dbf.read_at(0, head, sizeof head)) throw ShapeError(corrupt);

  const std::uint32_t nrec = detail::load_u32_le(head + 4);
  const std::int32_t header_length = detail::load_u16_le(head + 8);
  const std::int32_t record_length = detail::load_u16_le(head + 10);
  if (nrec > static_cast<std::uint32_t>(INT32_MAX) || header_length < kDbfHeaderBytes + 1 ||
      record_length < 1)
    throw ShapeError(corrupt);

  std::vector<unsigned char> header(static_cast<std::size_t>(header_length));
  if (!dbf.read_at(0, header.data(), header.size())) throw ShapeError(corrupt);
  std::copy_n(header.begin(), std::min<std::size_t>(header.size(), slot.SHAPEDBFHEADER.size()),
              slot.SHAPEDBFHEADER.begin());

  const std::int64_t room = (header_length - kDbfHeaderBytes - 1) / kDbfDescriptorBytes;
  std::int64_t nfield = 0;
  while (nfield < room &&
         header[static_cast<std::size_t>(kDbfHeaderBytes + kDbfDescriptorBytes * nfield)] !=
             kDbfHeaderTerminator)
    ++nfield;
  if (header[static_cast<std::size_t>(kDbfHeaderBytes + kDbfDescriptorBytes * nfield)] !=
      kDbfHeaderTerminator)
    throw ShapeError(corrupt + " (the field descriptors do not end where the header length says)");

  slot.SHAPEDBFNREC = static_cast<std::int32_t>(nrec);
  slot.SHAPEDBFRECL = record_length;
  slot.SHAPEDBFHEADERLENGTH = header_length;
  slot.SHAPEDBFNFIELD = static_cast<std::int32_t>(nfield);
  if (nfield > reader.limits.max_fields)
    throw ShapeError("No. of shape fields exeeds limit: " + format_i(s, 3) + format_i(nfield, 15) +
                     format_i(reader.limits.max_fields, 15));

  std::int32_t column = 2;  // column 1 is the deletion flag
  for (std::int64_t f = 0; f < nfield; ++f) {
    const unsigned char* d = &header[static_cast<std::size_t>(kDbfHeaderBytes + kDbfDescriptorBytes * f)];
    // The name ends at its first NUL; bytes after it may be left-over garbage.
    std::string name(11, ' ');
    for (int i = 0; i < 11 && d[i] != 0; ++i) name[static_cast<std::size_t>(i)] = static_cast<char>(d[i]);
    const std::int32_t width = d[16];
    if (width == 0)
      throw ShapeError(corrupt + " (field " + rtrim(name) + " has length 0)");
    slot.SHAPEDBFFIELDNAME.push_back(std::move(name));
    slot.SHAPEDBFFIELDTYPE.push_back(static_cast<char>(d[11]));
    slot.SHAPEDBFFIELDLENGTH.push_back(static_cast<std::int16_t>(width));
    slot.SHAPEDBFFIELDDECIMAL.push_back(static_cast<std::int16_t>(d[17]));
    slot.SHAPEDBFFIELDCOLBEG.push_back(column);
    slot.SHAPEDBFFIELDCOLEND.push_back(column + width - 1);
    column += width;
  }
  // The record is the deletion flag and the fields, nothing more or less.
  if (column - 1 != record_length)
    throw ShapeError(corrupt + " (the record length is not 1 + the sum of the field lengths)");
  const std::int64_t records_end = header_length + static_cast<std::int64_t>(nrec) * record_length;
  if (records_end > dbf.size())
    throw ShapeError("dBASE file shorter than its header says: " + dbf.path() + " (" +
                     std::to_string(std::max<std::int64_t>(0, dbf.size() - header_length) / record_length) +
                     " whole records of " + std::to_string(nrec) + ")");
  // Room after the terminator is allowed, but a header length that reaches
  // into the first record shows at the end: the last record would take the
  // end-of-file mark (0x1A) as its last byte.
  const std::int64_t terminator_at = kDbfHeaderBytes + kDbfDescriptorBytes * nfield;
  unsigned char last = 0;
  if (nrec > 0 && header_length > terminator_at + 1 && records_end == dbf.size() &&
      dbf.read_at(records_end - 1, &last, 1) && last == kDbfEndOfFile)
    throw ShapeError(corrupt + " (the header length reaches into the first record)");
}

// Reads every record's deletion flag: records marked deleted ('*') are left
// out of the slot's record numbering, and a flag that is neither blank nor
// '*' means the records do not start where the header says.
void index_live_records(SHAPESLOT& slot) {
  const ShapeFile& dbf = slot.SHAPEUNIT[2];
  const std::int64_t nrec = slot.SHAPEDBFNREC;
  const std::int64_t recl = slot.SHAPEDBFRECL;
  const std::int64_t nshape = slot.SHAPENREC;
  std::vector<std::int32_t> live;
  std::int32_t deleted = 0;
  // Whole records per read, about 4 MB at a time.
  const std::int64_t per_read = std::max<std::int64_t>(1, (std::int64_t{4} << 20) / recl);
  std::vector<unsigned char> chunk;
  for (std::int64_t first = 0; first < nrec; first += per_read) {
    const std::int64_t n = std::min(per_read, nrec - first);
    chunk.resize(static_cast<std::size_t>(n * recl));
    if (!dbf.read_at(slot.SHAPEDBFHEADERLENGTH + first * recl, chunk.data(), chunk.size()))
      throw ShapeError("dBASE file shorter than its header says: " + dbf.path());
    for (std::int64_t k = 0; k < n; ++k) {
      const unsigned char flag = chunk[static_cast<std::size_t>(k * recl)];
      const std::int64_t rec = first + k + 1;
      if (flag != ' ' && flag != '*')
        throw ShapeError("Corrupt dBASE record " + std::to_string(rec) + " in " + dbf.path() +
                         " (its deletion flag is neither blank nor '*': the header length may be wrong)");
      if (rec > nshape) continue;
      if (flag == '*') {
        if (deleted == 0) {
          live.reserve(static_cast<std::size_t>(nshape));
          for (std::int64_t r = 1; r < rec; ++r) live.push_back(static_cast<std::int32_t>(r));
        }
        ++deleted;
      } else if (deleted > 0) {
        live.push_back(static_cast<std::int32_t>(rec));
      }
    }
  }
  if (deleted == 0) return;
  // Shape records without a dBASE record stay, for GETDBFRECORD to refuse.
  for (std::int64_t r = nrec + 1; r <= nshape; ++r) live.push_back(static_cast<std::int32_t>(r));
  slot.SHAPELIVE = std::move(live);
  slot.SHAPEDELETED = deleted;
  slot.SHAPENREC = static_cast<std::int32_t>(slot.SHAPELIVE.size());
}

// After the records only the end-of-file mark may follow: more is a record
// the header does not count, or bytes that put every later record off. (Run
// after the deletion flags, which name a misplaced start more closely.)
void check_dbf_end(const SHAPESLOT& slot) {
  const ShapeFile& dbf = slot.SHAPEUNIT[2];
  const std::int64_t records_end =
      slot.SHAPEDBFHEADERLENGTH + static_cast<std::int64_t>(slot.SHAPEDBFNREC) * slot.SHAPEDBFRECL;
  unsigned char after = 0;
  if (dbf.size() > records_end + 1 ||
      (dbf.size() == records_end + 1 && (!dbf.read_at(records_end, &after, 1) || after != kDbfEndOfFile)))
    throw ShapeError("dBASE file longer than its header says (" + std::to_string(dbf.size() - records_end) +
                     " bytes after record " + std::to_string(slot.SHAPEDBFNREC) + "): " + dbf.path());
}

// The zone tools take x and y as longitude and latitude in degrees: a file
// box beyond them means a projected file (feet or metres) that would
// otherwise give meaningless distances and shares.
void check_degree_box(const SHAPESLOT& slot) {
  if (outside_lonlat_degrees(slot.SHAPEFILEBOX))
    throw ShapeError(not_degrees_message(slot.SHAPEUNIT[0].path(), slot.SHAPEFILEBOX));
}

void clear_tables(SHAPESLOT& slot) {
  for (ShapeFile& f : slot.SHAPEUNIT) f.close();
  slot.SHAPETYPE = {};
  slot.SHAPESIZE = {};
  slot.SHAPEFILEBOX = {};
  slot.SHAPENREC = 0;
  slot.SHAPEDELETED = 0;
  slot.SHAPELIVE.clear();
  slot.SHAPEINDEX.clear();
  slot.SHAPEDBFHEADER = {};
  slot.SHAPEDBFNREC = 0;
  slot.SHAPEDBFNFIELD = 0;
  slot.SHAPEDBFRECL = 0;
  slot.SHAPEDBFHEADERLENGTH = 0;
  slot.SHAPEDBFFIELDNAME.clear();
  slot.SHAPEDBFFIELDTYPE.clear();
  slot.SHAPEDBFFIELDLENGTH.clear();
  slot.SHAPEDBFFIELDDECIMAL.clear();
  slot.SHAPEDBFFIELDCOLBEG.clear();
  slot.SHAPEDBFFIELDCOLEND.clear();
}

}  // namespace

bool outside_lonlat_degrees(const std::array<double, 4>& box) {
  // A NaN compares false: an unknown coordinate is not taken as projected.
  for (int i : {0, 2})
    if (box[static_cast<std::size_t>(i)] < -180.0 || box[static_cast<std::size_t>(i)] > 180.0) return true;
  for (int i : {1, 3})
    if (box[static_cast<std::size_t>(i)] < -90.0 || box[static_cast<std::size_t>(i)] > 90.0) return true;
  return false;
}

std::string not_degrees_message(const std::string& path, const std::array<double, 4>& box) {
  std::string b;
  for (double v : box) {
    char text[32];
    std::snprintf(text, sizeof text, " %.10g", v);
    b += text;
  }
  return path + " holds coordinates that are not longitude/latitude degrees (box" + b +
         "). The zone tools expect longitude -180..180 and latitude -90..90 in degrees: reproject the file, "
         "for example with ogr2ogr -t_srs EPSG:4326";
}

SHAPEREADER::SHAPEREADER(const ShapeLimits& l)
    : limits(l), ISHAPEUNIT1(l.unit1), slots(static_cast<std::size_t>(std::max(l.slots, 0))) {
  grid.N = l.sample_grid;
}

SHAPESLOT& SHAPEREADER::slot(int s) {
  if (s < 1 || s > static_cast<int>(slots.size())) throw ShapeError("illegal unit number");
  return slots[static_cast<std::size_t>(s - 1)];
}

const SHAPESLOT& SHAPEREADER::slot(int s) const {
  if (s < 1 || s > static_cast<int>(slots.size())) throw ShapeError("illegal unit number");
  return slots[static_cast<std::size_t>(s - 1)];
}

void SHAPEOPEN(SHAPEREADER& reader, int s) {
  SHAPESLOT& slot = reader.slot(s);
  if (reader.ISHAPEUNIT1 < 1) throw ShapeError("ishapeunit1 not defined");
  clear_tables(slot);
  try {
    const std::string stem = rtrim(slot.SHAPEFILENAME);
    open_file(slot.SHAPEUNIT[0], stem, ".shp", true);
    read_main_header(slot.SHAPEUNIT[0], slot.SHAPETYPE[0], slot.SHAPESIZE[0], slot.SHAPEFILEBOX);
    if (reader.limits.lonlat_degrees) check_degree_box(slot);
    std::array<double, 4> index_box{};
    open_file(slot.SHAPEUNIT[1], stem, ".shx", false);
    read_main_header(slot.SHAPEUNIT[1], slot.SHAPETYPE[1], slot.SHAPESIZE[1], index_box);
    read_index(reader, slot, s);
    check_index_fits(slot);
    open_file(slot.SHAPEUNIT[2], stem, ".dbf", true);
    read_dbf_table(reader, slot, s);
    index_live_records(slot);
    if (reader.limits.check_dbf_end) check_dbf_end(slot);
  } catch (...) {
    // A half-opened slot must not be read as if it were complete.
    clear_tables(slot);
    throw;
  }
}

void SHAPECLOSE(SHAPEREADER& reader, int s) { clear_tables(reader.slot(s)); }

}  // namespace common::shapefile
