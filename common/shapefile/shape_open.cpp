// Opening a slot: both shape headers, the whole index and the dBASE field table.
#include <algorithm>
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

void read_main_header(const ShapeFile& file, std::int32_t& type, std::int32_t& size) {
  unsigned char header[kMainHeaderBytes];
  if (!file.read_at(0, header, sizeof header))
    throw ShapeError("Shapefile header too short: " + file.path());
  size = detail::load_i32_be(header + 24);
  type = detail::load_i32_le(header + 32);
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
    throw ShapeError("Shapefile index shorter than its header says: " + shx.path());
  slot.SHAPEINDEX.resize(static_cast<std::size_t>(slot.SHAPENREC));
  for (std::size_t k = 0; k < slot.SHAPEINDEX.size(); ++k) {
    slot.SHAPEINDEX[k].offset_words = detail::load_u32_be(&raw[8 * k]);
    slot.SHAPEINDEX[k].length_words = detail::load_u32_be(&raw[8 * k + 4]);
  }
}

// The field table ends at the 0x0D terminator; the records begin at the stored
// header length, which may leave room after the terminator.
void read_dbf_table(SHAPEREADER& reader, SHAPESLOT& slot, int s) {
  const ShapeFile& dbf = slot.SHAPEUNIT[2];
  const std::string corrupt = "Corrupt dBASE header: " + dbf.path();
  unsigned char head[kDbfHeaderBytes];
  if (!dbf.read_at(0, head, sizeof head)) throw ShapeError(corrupt);

  const std::uint32_t nrec = detail::load_u32_le(head + 4);
  const std::int32_t header_length = detail::load_u16_le(head + 8);
  const std::int32_t record_length = detail::load_u16_le(head + 10);
  if (nrec > static_cast<std::uint32_t>(INT32_MAX) || header_length < kDbfHeaderBytes + 1)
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
    slot.SHAPEDBFFIELDNAME.push_back(std::move(name));
    slot.SHAPEDBFFIELDTYPE.push_back(static_cast<char>(d[11]));
    slot.SHAPEDBFFIELDLENGTH.push_back(static_cast<std::int16_t>(width));
    slot.SHAPEDBFFIELDDECIMAL.push_back(static_cast<std::int16_t>(d[17]));
    slot.SHAPEDBFFIELDCOLBEG.push_back(column);
    slot.SHAPEDBFFIELDCOLEND.push_back(column + width - 1);
    column += width;
  }
  // Every field must lie inside the record, or lookups would read past it.
  if (column - 1 > record_length) throw ShapeError(corrupt);
}

void clear_tables(SHAPESLOT& slot) {
  for (ShapeFile& f : slot.SHAPEUNIT) f.close();
  slot.SHAPETYPE = {};
  slot.SHAPESIZE = {};
  slot.SHAPENREC = 0;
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
    read_main_header(slot.SHAPEUNIT[0], slot.SHAPETYPE[0], slot.SHAPESIZE[0]);
    open_file(slot.SHAPEUNIT[1], stem, ".shx", false);
    read_main_header(slot.SHAPEUNIT[1], slot.SHAPETYPE[1], slot.SHAPESIZE[1]);
    read_index(reader, slot, s);
    open_file(slot.SHAPEUNIT[2], stem, ".dbf", true);
    read_dbf_table(reader, slot, s);
  } catch (...) {
    // A half-opened slot must not be read as if it were complete.
    clear_tables(slot);
    throw;
  }
}

void SHAPECLOSE(SHAPEREADER& reader, int s) { clear_tables(reader.slot(s)); }

}  // namespace common::shapefile
