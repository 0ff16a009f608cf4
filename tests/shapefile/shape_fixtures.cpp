/*
 * Builds the bytes of .shp, .shx and .dbf files in memory and writes each file in one go. The put_
 * helpers append to a growing vector, so the order of calls is the order of fields in the file.
 * content makes a record's body, write_shp frames the bodies and derives the index from the same
 * sizes, and main_header is made last because it needs the total length. write_dbf works apart
 * from these, and TempFolder gives the files a place to live.
 */
#include "shape_fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace shapefile_test {

namespace {

// A shapefile mixes byte orders: the file code, lengths, offsets and record numbers are
// big-endian, while the types, counts and coordinates are little-endian.
void put_be32(std::vector<char>& b, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>(u >> s));
}
void put_le32(std::vector<char>& b, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int s = 0; s <= 24; s += 8) b.push_back(static_cast<char>(u >> s));
}
void put_le16(std::vector<char>& b, int v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Shifting the copied bit pattern gives little-endian output whatever the byte order of the host.
void put_f64(std::vector<char>& b, double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  for (int s = 0; s < 64; s += 8) b.push_back(static_cast<char>(u >> s));
}

bool has_z(std::int32_t t) { return t == 11 || t == 13 || t == 15; }
bool has_m(std::int32_t t) { return t == 21 || t == 23 || t == 25; }
bool is_poly(std::int32_t t) { return t == 3 || t == 5 || t == 13 || t == 15 || t == 23 || t == 25; }

// Returns the record without its 8-byte header, which write_shp adds. A null record is the type
// alone, 4 bytes.
std::vector<char> content(const TestShape& s) {
  std::vector<char> c;
  put_le32(c, s.type);
  if (s.type == 0) return c;
  std::vector<std::pair<double, double>> pts;
  for (const Ring& r : s.parts) pts.insert(pts.end(), r.begin(), r.end());
  if (s.type == 1 || s.type == 11 || s.type == 21) {
    // at() makes a point record without any point throw instead of reading past the end.
    put_f64(c, pts.at(0).first);
    put_f64(c, pts.at(0).second);
    if (has_z(s.type)) put_f64(c, 7.0);
    // A Z point carries a measure as well, so the contents are 20 bytes for type 1, 28 for type 21
    // and 36 for type 11.
    if (has_z(s.type) || has_m(s.type)) put_f64(c, 0.0);
    return c;
  }
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!pts.empty()) {
    // Starting from the first point keeps the origin out of the box unless a point lies there;
    // with no points the box stays all zeros.
    x0 = x1 = pts[0].first;
    y0 = y1 = pts[0].second;
  }
  for (auto [x, y] : pts) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  put_f64(c, x0), put_f64(c, y0), put_f64(c, x1), put_f64(c, y1);
  if (is_poly(s.type)) put_le32(c, static_cast<std::int32_t>(s.parts.size()));
  put_le32(c, static_cast<std::int32_t>(pts.size()));
  if (is_poly(s.type)) {
    std::int32_t start = 0;
    // Each part is given as the index of its first point: two rings of 5 points give 0 and 5.
    for (const Ring& r : s.parts) put_le32(c, start), start += static_cast<std::int32_t>(r.size());
  }
  for (auto [x, y] : pts) put_f64(c, x), put_f64(c, y);
  // Z and M blocks: a range and one value per point.
  const int blocks = has_z(s.type) ? 2 : has_m(s.type) ? 1 : 0;
  // Two rings of 5 points take 212 bytes as type 5; as type 15 each block adds 16 + 80, which
  // makes 404.
  for (int b = 0; b < blocks; ++b) {
    put_f64(c, 1.0), put_f64(c, 2.0);
    for (std::size_t i = 0; i < pts.size(); ++i) put_f64(c, 1.5);
  }
  return c;
}

std::vector<char> main_header(std::int32_t type, std::int64_t bytes) {
  std::vector<char> h;
  put_be32(h, 9994);
  for (int i = 0; i < 5; ++i) put_be32(h, 0);
  // The format counts lengths in 16-bit words, hence the halving. The header is 100 bytes, and its
  // box is left at zero.
  put_be32(h, static_cast<std::int32_t>(bytes / 2));
  put_le32(h, 1000);
  put_le32(h, type);
  for (int i = 0; i < 8; ++i) put_f64(h, 0.0);
  return h;
}

}  // namespace

void write_bytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_shp(const std::string& stem, std::int32_t file_type, const std::vector<TestShape>& shapes) {
  std::vector<char> body, index;
  // Records start right after the 100-byte header, so the first index entry is 50 words. After a
  // record of 212 bytes the next starts at 100 + 8 + 212 = 320, entered as 160.
  std::int64_t offset = 100;
  std::int32_t number = 1;
  for (const TestShape& s : shapes) {
    const std::vector<char> c = content(s);
    put_be32(index, static_cast<std::int32_t>(offset / 2));
    put_be32(index, static_cast<std::int32_t>(c.size() / 2));
    put_be32(body, number++);
    put_be32(body, static_cast<std::int32_t>(c.size() / 2));
    body.insert(body.end(), c.begin(), c.end());
    offset += 8 + static_cast<std::int64_t>(c.size());
  }
  std::vector<char> shp = main_header(file_type, 100 + static_cast<std::int64_t>(body.size()));
  shp.insert(shp.end(), body.begin(), body.end());
  std::vector<char> shx = main_header(file_type, 100 + static_cast<std::int64_t>(index.size()));
  shx.insert(shx.end(), index.begin(), index.end());
  write_bytes(stem + ".shp", shp);
  write_bytes(stem + ".shx", shx);
}

void write_dbf(const std::string& stem, const std::vector<TestField>& fields,
               const std::vector<std::vector<std::string>>& rows, const DbfOptions& options) {
  // The first byte of a record is its deletion flag, written below as a blank, meaning not
  // deleted.
  int record_length = 1;
  for (const TestField& f : fields) record_length += f.width;
  const int header_length = 32 + 32 * static_cast<int>(fields.size()) + 1 + options.extra_header_bytes;
  std::vector<char> b;
  b.push_back(3);
  b.push_back(126), b.push_back(1), b.push_back(1);
  put_le32(b, static_cast<std::int32_t>(rows.size()));
  put_le16(b, header_length);
  put_le16(b, record_length);
  b.resize(32, 0);
  for (const TestField& f : fields) {
    std::vector<char> d(32, 0);
    std::memcpy(d.data(), f.name.data(), std::min<std::size_t>(f.name.size(), 11));
    // With a name under 10 characters, byte 9 at the latest is NUL, so the Q at byte 10 shows
    // whether a reader stops at the first NUL.
    if (options.garbage_after_name_nul && f.name.size() < 10) d[10] = 'Q';
    d[11] = f.type;
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
    b.insert(b.end(), d.begin(), d.end());
  }
  b.push_back(0x0D);
  b.resize(static_cast<std::size_t>(header_length), 'X');  // extra room holds junk, never a record
  for (const auto& row : rows) {
    b.push_back(' ');
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::string v = i < row.size() ? row[i] : "";
      const auto w = static_cast<std::size_t>(fields[i].width);
      // The cut must come before the padding: a value longer than the field would make w -
      // v.size() wrap round to a huge count. Cells missing from a short row become blanks.
      v = v.substr(0, w);
      const bool right = fields[i].type == 'N' || fields[i].type == 'F';
      const std::string pad(w - v.size(), ' ');
      const std::string cell = right ? pad + v : v + pad;
      b.insert(b.end(), cell.begin(), cell.end());
    }
  }
  b.push_back(0x1A);
  write_bytes(stem + ".dbf", b);
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "shapefile_test_XXXXXX").string();
  // mkdtemp replaces the X's in pattern itself, so dir_ can be taken from it only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

// The outer ring runs clockwise and the hole counter-clockwise, as the format tells them apart,
// and each ring repeats its first point to close.
TestShape square_with_hole() {
  return {5,
          {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
           {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}}}};
}

}  // namespace shapefile_test
