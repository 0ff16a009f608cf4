// Read access to shapefile sets (.shp main file, .shx index, .dbf attribute
// table) by record number, for the zone tools, the menu and the path builder.
//
// State: one SHAPEREADER per program run, owned by the caller and passed by
// reference. It holds up to `limits.slots` numbered slots (1..10, the path
// builder 1 only), the single "current record" that GETSHAPEREC fills for all
// slots, and the sample grid of GENERATESAMPLEPOINTS (point_in_polygon.h).
//
// Errors: every failure (missing file, inconsistent or corrupt file, a limit
// passed, a record number out of range) throws ShapeError, whose what() is the
// reader's message text. The reader never shows a box or ends the program by
// itself; a batch program catches ShapeError and hands it to SHAPEERROR
// (shape_error.h), which shows the "Error" box and ends the program. Code
// that must go on (the menu) catches it and shows its own box.
//
// Indexing: slot, record, field, part and point numbers in calls are counted
// from 1, as everywhere in the suite. The vectors below are 0-based: field f
// of a slot is element f - 1 of its field vectors, part p is element p - 1 of
// SHAPERECPARTINDEX, point i is element i - 1 of SHAPERECPOINTS.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace common::shapefile {

// The reader's one error type; what() is the message for the "Error" box.
class ShapeError : public std::runtime_error {
 public:
  explicit ShapeError(const std::string& message) : std::runtime_error(message) {}
};

// Capacities and variants of one deliverable's copy of the reader. Each count
// limit is tested with "greater than": a count equal to the limit is accepted.
struct ShapeLimits {
  std::string program;                  // "CATCHMAP", "SKEDNET", ...
  int unit1 = 21;                       // ISHAPEUNIT1 the deliverable uses
  int slots = 10;                       // slots 1..slots
  std::int64_t max_records = 50000;     // records per set
  std::int64_t max_fields = 1000;       // dBASE fields per table
  std::int64_t max_parts = 100000;      // parts per shape record
  std::int64_t max_points = 1000000;    // points per shape record
  int sample_grid = 150;                // GENERATESAMPLEPOINTS grid size per side
  bool read_polylines = false;          // PolyLine records read (path builder only)
  bool real_result_64bit = false;       // GETDBFFIELDR not rounded to a 32-bit real
  bool nul_to_blank_in_numbers = false; // NULs count as blanks in number fields
  bool lonlat_degrees = false;          // x, y must be longitude/latitude degrees (the zone tools)
  // A dBASE file longer than its header counts is refused at opening (the
  // menu, whose own count check gives its message, leaves it to that).
  bool check_dbf_end = true;
  // A number field holding text that is no number (not blanks, NULs or the
  // overflow asterisks, which read as 0) ends the run; programs opt in.
  bool strict_numbers = false;
};

// The settings of "CATCHMAP", "AREATAB", "ZONEMATCH", "WALKFIELD", "TARVOMENU"
// or "SKEDNET"; throws std::invalid_argument for any other name.
const ShapeLimits& shape_limits(std::string_view program);

// Shape types read. Z and M variants are read for their X and Y only.
enum ShapeType : std::int32_t {
  kNullShape = 0,
  kPoint = 1,
  kPolyLine = 3,
  kPolygon = 5,
  kMultiPoint = 8,
  kPointZ = 11,
  kPolyLineZ = 13,
  kPolygonZ = 15,
  kMultiPointZ = 18,
  kPointM = 21,
  kPolyLineM = 23,
  kPolygonM = 25,
  kMultiPointM = 28,
};

// One .shx entry, as stored: the record header's place and the content length,
// both in 16-bit words from the start of the .shp.
struct ShapeIndexEntry {
  std::uint32_t offset_words = 0;
  std::uint32_t length_words = 0;
};

struct ShapePoint {
  double x = 0.0;  // longitude in this system's shapefiles
  double y = 0.0;  // latitude
};

// A shape record as GETSHAPEREC leaves it. A point record, and a multipoint
// record of one point, gives the box (X, Y, X, Y) and no parts or points; a
// null record, and a multipoint record without points, gives a zero box and
// no parts or points.
struct ShapeRecord {
  std::int32_t SHAPERECTYPE = 0;                 // shape type of the record as stored
  std::array<double, 4> SHAPERECBOX{};           // Xmin, Ymin, Xmax, Ymax
  std::int32_t SHAPERECNPARTS = 0;
  std::int32_t SHAPERECNPOINTS = 0;
  std::vector<std::int32_t> SHAPERECPARTINDEX;   // part p: first point of the part, from 1
  std::vector<ShapePoint> SHAPERECPOINTS;        // point i: element i - 1
};

// An open read-only file of a slot (closed when the slot is reopened or closed).
class ShapeFile {
 public:
  ShapeFile() = default;
  ~ShapeFile();
  ShapeFile(ShapeFile&& other) noexcept;
  ShapeFile& operator=(ShapeFile&& other) noexcept;
  ShapeFile(const ShapeFile&) = delete;
  ShapeFile& operator=(const ShapeFile&) = delete;

  // Opens an existing file; false when it cannot be opened. With read_ahead,
  // small reads are served from a window of the file read in one go, for the
  // record-by-record passes over large sets; writes made to the file by
  // others while it is open may then go unseen.
  bool open(const std::string& path, bool read_ahead = false);
  void close();
  bool is_open() const { return fd_ >= 0; }
  std::int64_t size() const { return size_; }
  const std::string& path() const { return path_; }
  // Reads exactly n bytes at offset; false when the file holds fewer.
  bool read_at(std::int64_t offset, void* out, std::size_t n) const;

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::string path_;
  bool read_exactly(std::int64_t offset, void* out, std::size_t n) const;

  bool read_ahead_ = false;
  mutable std::vector<char> window_;
  mutable std::int64_t window_at_ = 0;
};

// One slot: the set's name, headers, index and dBASE field table.
struct SHAPESLOT {
  std::string SHAPEFILENAME;                     // path without extension; set by the caller

  std::array<std::int32_t, 2> SHAPETYPE{};       // from the .shp (0) and .shx (1) headers
  std::array<std::int32_t, 2> SHAPESIZE{};       // file length in 16-bit words, .shp and .shx
  std::array<double, 4> SHAPEFILEBOX{};          // the .shp header's box: Xmin, Ymin, Xmax, Ymax
  // Shape records that callers see: those of the .shx less the ones whose
  // dBASE record is marked deleted. Record r of the calls is stored record
  // SHAPELIVE[r - 1] (r itself when SHAPELIVE is empty, no record deleted).
  std::int32_t SHAPENREC = 0;
  std::int32_t SHAPEDELETED = 0;                 // records left out as deleted
  std::vector<std::int32_t> SHAPELIVE;
  std::vector<ShapeIndexEntry> SHAPEINDEX;       // stored record r: element r - 1

  std::array<unsigned char, 68> SHAPEDBFHEADER{};
  std::int32_t SHAPEDBFNREC = 0;                 // dBASE record count as stored, deleted ones included
  std::int32_t SHAPEDBFNFIELD = 0;               // dBASE fields
  std::int32_t SHAPEDBFRECL = 0;                 // record length, deletion flag included
  std::int32_t SHAPEDBFHEADERLENGTH = 0;         // where the records begin (stored header length)
  std::int64_t SHAPEDBFLASTRECORD = 0;           // the stored record GETDBFRECORD read last, for messages
  // Field table; field f: element f - 1. Names are 11 characters, blank-padded,
  // case kept. A caller may rename a field here for later lookups.
  std::vector<std::string> SHAPEDBFFIELDNAME;
  std::vector<char> SHAPEDBFFIELDTYPE;
  std::vector<std::int16_t> SHAPEDBFFIELDLENGTH;
  std::vector<std::int16_t> SHAPEDBFFIELDDECIMAL;
  // First and last column in the record, from 1 (column 1 is the deletion
  // flag); 32-bit, as a record may be up to 65535 bytes long.
  std::vector<std::int32_t> SHAPEDBFFIELDCOLBEG;
  std::vector<std::int32_t> SHAPEDBFFIELDCOLEND;

  // The open files: .shp, .shx, .dbf (closed by SHAPECLOSE or the next SHAPEOPEN).
  std::array<ShapeFile, 3> SHAPEUNIT;
};

// The sample grid of GENERATESAMPLEPOINTS (point_in_polygon.h): N x N cell
// centres over the current record's box, column i along x, row k along y.
struct SampleGrid {
  int N = 0;
  std::vector<double> SAMPCOORD;      // x, y of cell (i, k) at 2 * ((i - 1) * N + (k - 1))
  std::vector<std::uint8_t> SAMPIN;   // cell (i, k) at (i - 1) * N + (k - 1): 1 inside, else 0
  std::int32_t SAMPNIN = 0;           // cells inside

  double x(int i, int k) const { return SAMPCOORD[2 * cell(i, k)]; }
  double y(int i, int k) const { return SAMPCOORD[2 * cell(i, k) + 1]; }
  bool in(int i, int k) const { return SAMPIN[cell(i, k)] != 0; }
  std::size_t cell(int i, int k) const {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(N) + static_cast<std::size_t>(k - 1);
  }
};

// The reader's whole state.
struct SHAPEREADER {
  explicit SHAPEREADER(const ShapeLimits& limits);

  ShapeLimits limits;
  int ISHAPEUNIT1 = 0;                 // starts as limits.unit1; SHAPEOPEN refuses a value below 1
  std::vector<SHAPESLOT> slots;        // slot s: element s - 1 (use slot(s))
  ShapeRecord current;                 // the record GETSHAPEREC read last, from any slot
  SampleGrid grid;                     // GENERATESAMPLEPOINTS' output, N = limits.sample_grid

  // Slot s (1..limits.slots); throws ShapeError "illegal unit number" otherwise.
  SHAPESLOT& slot(int s);
  const SHAPESLOT& slot(int s) const;

  std::vector<unsigned char> scratch;  // raw bytes of the last record, reused between reads
};

// Opens the set named by slot(s).SHAPEFILENAME (".shp", ".shx", ".dbf" added),
// reads both headers, the whole index, the dBASE field table and every
// record's deletion flag (deleted records are left out of the numbering and
// counted in SHAPEDELETED). Refuses a dBASE header whose length, terminator,
// record length and field lengths disagree, and, where the limits ask for
// degrees, a file box outside longitude/latitude. Reopening a slot closes its
// previous files first.
void SHAPEOPEN(SHAPEREADER& reader, int s);

// Closes the slot's three files (the caller's "close the units").
void SHAPECLOSE(SHAPEREADER& reader, int s);

// Reads shape record rec (1..SHAPENREC) of slot s into reader.current.
// Points, multipoints of at most one point, polygons (and Z/M variants) are
// read, polylines where the limits allow them; any other type, or a
// multipoint of several points, throws a ShapeError naming the record.
void GETSHAPEREC(SHAPEREADER& reader, int s, std::int64_t rec);

// Replaces buffer by the SHAPEDBFRECL bytes of dBASE record rec (1..SHAPENREC,
// numbered as GETSHAPEREC numbers them), deletion flag first.
void GETDBFRECORD(SHAPEREADER& reader, std::string& buffer, int s, std::int64_t rec);

// Byte offset of stored dBASE record rec (deleted records counted) in the .dbf, for callers that rewrite a
// record in place through their own handle on slot.SHAPEUNIT[2].path(): the
// stored header length plus (rec - 1) record lengths. The slot reads ahead and
// does not see such writes: reopen it (SHAPEOPEN) before reading them back.
std::int64_t dbf_record_offset(const SHAPESLOT& slot, std::int64_t rec);

// Field number (from 1) whose name matches name (cut at its first NUL, compared
// on 11 characters without regard to case or trailing blanks), or 0.
int dbf_field_number(const SHAPESLOT& slot, std::string_view name);

// A field the caller cannot do without: throws a ShapeError naming the slot's
// .dbf and the field when its table has no field by any of the names given
// (alternatives, the first the usual one). An absent field would otherwise
// read as blanks or 0 in every record.
void require_dbf_field(const SHAPEREADER& reader, int s, std::initializer_list<std::string_view> names);

// Text of the named field in a record read by GETDBFRECORD from slot s: the
// field's columns as stored (no padding to a fixed length); "" when no field
// has that name. Columns beyond the buffer's end read as blanks.
std::string GETDBFFIELDC(const SHAPEREADER& reader, std::string_view name,
                         std::string_view buffer, int s);

// The first 20 characters of the field read as an integer (blanks ignored).
// A blank or absent field, or a text that is not an integer, gives 0.
std::int32_t GETDBFFIELDI(const SHAPEREADER& reader, std::string_view name,
                          std::string_view buffer, int s);

// The first 20 characters of the field read as a real (blanks ignored; without
// a decimal point a whole number). A blank or absent field, or a text that is
// not a number, gives 0. Rounded to a 32-bit real unless the limits say 64-bit.
double GETDBFFIELDR(const SHAPEREADER& reader, std::string_view name,
                    std::string_view buffer, int s);

// True when a finite coordinate of box (Xmin, Ymin, Xmax, Ymax) lies outside
// longitude -180..180 or latitude -90..90.
bool outside_lonlat_degrees(const std::array<double, 4>& box);
// The message naming the file whose box is not in degrees.
std::string not_degrees_message(const std::string& path, const std::array<double, 4>& box);

// The 4 bytes of in in reverse order: the big-endian form of a header word
// for writing, and back.
std::array<char, 4> REVORDER4(std::int32_t in);
std::int32_t REVORDER4(const std::array<char, 4>& in);

}  // namespace common::shapefile
