// Step 13: the trips and travel times of the market the planner chose,
// written into the TRIPS, TIME and DEST_ZONE fields of the district-zone
// table for a thematic map.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/binary_record.h"
#include "common/fortran_format.h"
#include "common/line_check.h"
#include "common/listings/skim_counts.h"
#include "common/shapefile/shapefile.h"
#include "common/text.h"
#include "mainmenu/menu/qgis.h"
#include "mainmenu/menu/results.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvomenu {

namespace {

namespace sf = common::shapefile;

// Limit on the records load_zone_table accepts. Its refusal message prints this number five
// characters wide, so a larger limit needs a wider format there.
constexpr int kMaxZones = 30000;
// PURPNAME, ACCNAME, AUTONAME and SUBMODENAME are joined in that order by add_trips into the name
// of a trip column. Purpose 1, access 4, car 0 and submode 5 give "HBWALL0TR", which must match
// the output dictionary letter for letter.
constexpr const char* PURPNAME[4] = {"HBW", "HBO", "NHB", "TOT"};
constexpr const char* ACCNAME[4] = {"WLK", "KNR", "PNR", "ALL"};
constexpr const char* AUTONAME[4] = {"0", "1", "2", "T"};
constexpr const char* SUBMODENAME[5] = {"RO", "RB", "BO", "FG", "TR"};
// Access option to the 1-based access code of the skim records. Option 4, all access, has no skims
// of its own and takes code 1, so its times come from the WLK records.
constexpr int MAPACCESSMODEI[4] = {1, 2, 3, 1};
// Indexed by purpose: HBW and TOT read the PK_ skims, HBO and NHB the OP_ ones. TimePasses::run
// tests just the first letter, while trip_time_skim_name prints the whole prefix.
constexpr const char* MAPTIMEPERIODC[4] = {"PK_", "OP_", "OP_", "PK_"};
// Indexed by submode. Three of the five options share the TR_ path set, so the submode separates
// their trips but not their times.
constexpr const char* MAPSUBMODEC[5] = {"FG_", "TR_", "BS_", "TR_", "TR_"};
constexpr const char* kAccessCode[3] = {"WLK", "KNR", "PNR"};
// The longer MAP... names below appear in the map title alone; changing them does not affect which
// data is read.
constexpr const char* MAPPURPNAME[4] = {"HBW", "HBO", "NHB", "AllPurp"};
constexpr const char* MAPACCNAME[4] = {"Walk", "KNR", "PNR", "AllAcc"};
constexpr const char* MAPAUTONAME[4] = {"0CarHH", "1CarHH", "2CarHH", "AllHH"};
constexpr const char* MAPSUBMODENAME[5] = {"RailOnly", "Rail&BusB", "BusOnly", "TotalFG", "AllTransit"};

// The options as table indexes (0-based), kept inside their tables.
int purpose(const TARVOMENUGLOBALS& m) { return std::clamp(m.MAPPURPOSE, 1, 4) - 1; }
int access(const TARVOMENUGLOBALS& m) { return std::clamp(m.MAPACCESSMODE, 1, 4) - 1; }
// MAPCAR already counts from 0, so unlike its neighbours it is not lowered by one; 3 selects "T"
// and "AllHH".
int car(const TARVOMENUGLOBALS& m) { return std::clamp(m.MAPCAR, 0, 3); }
int submode(const TARVOMENUGLOBALS& m) { return std::clamp(m.MAPSUBMODE, 1, 5) - 1; }

// Brings a zone key to exactly 12 characters. Keys reach the lookups both trimmed and
// blank-padded, and would not compare equal without this.
std::string key12(std::string_view key) { return common::pad(cut(key, 12), 12); }

// Shows the error and returns false in every case, so a failing step can report and give up in one
// statement: return box(...).
bool box(const std::string& text) {
  error_box("Error", cut(text, kBoxTextLength));
  return false;
}

// One zone of the table with the totals gathered for it. The trip and skim passes fill the numbers
// in memory, and rewrite_table puts them into the record found at offset.
struct ZoneRow {
  std::string key;          // ST-CO-TAZ, 12 characters
  std::int64_t offset = 0;  // where the record lies in the .dbf
  std::string record;       // the record's first 150 bytes as read
  int district = 0;
  double trips = 0;
  std::array<double, 5> times{};  // sums and counts of both passes; [4] the mapped time
  // 1 for the row of the key zone MAPZONE, else 0; written to DEST_ZONE.
  int key_zone = 0;
};

// The district-zone table: one row per live record, in record order, and
// the rows sorted by zone key for the lookups of every trip and skim line.
struct ZoneTable {
  std::vector<ZoneRow> rows;
  // Zone key and index into rows. The indexes hold only while rows is neither reordered nor
  // shortened, and a row added later would not be found until this is rebuilt and sorted again.
  std::vector<std::pair<std::string, std::size_t>> sorted;

  // The zone's row (the first in record order when a key repeats), or null.
  ZoneRow* find(std::string_view zone) {
    const std::string key = key12(zone);
    // lower_bound stops at the first entry not below the key, which is a match only if the key is
    // equal; hence the second test before the row is returned.
    auto at = std::lower_bound(sorted.begin(), sorted.end(), key,
                               [](const auto& e, const std::string& k) { return e.first < k; });
    return at != sorted.end() && at->first == key ? &rows[at->second] : nullptr;
  }
  int district_of(std::string_view zone) {
    const ZoneRow* r = find(zone);
    // -999 stands for an unknown zone. Callers compare only with districts above 0, so such a zone
    // never passes a district filter.
    return r ? r->district : -999;
  }
};

// Where the three map fields lie in each record of the .dbf.
struct DbfField {
  std::size_t column = 0;  // from 0, the deletion flag being column 0
  int width = 0, decimals = 0;
};
// Collected while the table is open in the shapefile reader and used by rewrite_table, which edits
// the .dbf as plain bytes without that reader.
struct DbfTarget {
  std::string path;  // the .dbf
  std::size_t record_length = 0;
  DbfField trips, time, dest;
};

bool load_zone_table(TARVOMENUGLOBALS& m, ZoneTable& z, DbfTarget& t) {
  const std::string name = common::trim(m.DISTRICTZONENAME);
  const std::string stem = common::trim(m.DISTRICTZONESTEM);
  // All three parts are checked before the reader starts, so a missing one gives the same message
  // naming the planner's file.
  for (const char* ext : {".shp", ".shx", ".dbf"})
    if (!file_present(stem + ext))
      return box("Input district zone cannot be opened: " + name + ". Hit OK to return to menu");
  try {
    sf::SHAPEREADER reader(sf::shape_limits("TARVOMENU"));
    sf::SHAPESLOT& slot = reader.slot(1);
    slot.SHAPEFILENAME = stem;
    sf::SHAPEOPEN(reader, 1);
    // Checked before any row is read. As on the other early exits inside the try block, the slot
    // is closed before the message box waits for an answer.
    if (slot.SHAPENREC > kMaxZones) {
      sf::SHAPECLOSE(reader, 1);
      return box("Too many records in zone district file " + common::format_i(kMaxZones, 5) +
                 ". Hit OK to return to menu");
    }
    // The three map fields are rewritten in place of their bytes only: a
    // table without them is not one the map can use.
    for (auto [field_name, field] :
         {std::pair<const char*, DbfField*>{"TRIPS", &t.trips}, {"TIME", &t.time}, {"DEST_ZONE", &t.dest}}) {
      // Field numbers count from 1 and 0 means the table lacks the field, so the subtraction below
      // is reached only with a number that exists.
      const int number = sf::dbf_field_number(slot, field_name);
      if (number == 0) {
        sf::SHAPECLOSE(reader, 1);
        return box("The district zone table " + stem + ".dbf has no " + field_name +
                   " field, so no map data can be written into it. Hit OK to return to menu");
      }
      const auto f = static_cast<std::size_t>(number - 1);
      // The reader's columns count from 1. Less one, the value can be added directly to a record's
      // byte offset when the field is overwritten.
      field->column = static_cast<std::size_t>(slot.SHAPEDBFFIELDCOLBEG[f] - 1);
      field->width = slot.SHAPEDBFFIELDLENGTH[f];
      field->decimals = slot.SHAPEDBFFIELDDECIMAL[f];
    }
    t.record_length = static_cast<std::size_t>(slot.SHAPEDBFRECL);
    std::string rec;
    for (std::int32_t r = 1; r <= slot.SHAPENREC; ++r) {
      sf::GETDBFRECORD(reader, rec, 1, r);
      ZoneRow row;
      std::string key = sf::GETDBFFIELDC(reader, "ST-CO-TAZ", rec, 1);
      // The key field may be spelt with hyphens or underscores; the second spelling is tried when
      // the first yields only blanks.
      if (common::trim(key).empty()) key = sf::GETDBFFIELDC(reader, "ST_CO_TAZ", rec, 1);
      row.key = key12(key);
      // r counts live records, while the offset needs the physical one. With SHAPELIVE {1, 3}, r =
      // 2 lies in physical record 3; an empty SHAPELIVE means both numbers agree. Using r alone
      // would write into the wrong rows once a record is deleted.
      row.offset =
          sf::dbf_record_offset(slot, slot.SHAPELIVE.empty() ? r : slot.SHAPELIVE[static_cast<std::size_t>(r - 1)]);
      // Kept only for the trace file, where rewrite_table prints it after the row's totals.
      row.record = cut(rec, 150);
      row.district = sf::GETDBFFIELDI(reader, "DISTRICT", rec, 1);
      z.rows.push_back(std::move(row));
    }
    t.path = slot.SHAPEUNIT[2].path();
    sf::SHAPECLOSE(reader, 1);
  } catch (const sf::ShapeError& e) {
    return box(std::string(e.what()) + ". Hit OK to return to menu");
  }
  // The table is replaced at the end; one the planner marked read-only stays as it is.
  if (!platform::file_writable(t.path))
    return box("The district zone table " + t.path +
               " is read-only, so no map data can be written into it. Hit OK "
               "to return to menu");
  // Built once rows is complete, because the entries refer to rows by index.
  z.sorted.reserve(z.rows.size());
  for (std::size_t i = 0; i < z.rows.size(); ++i) z.sorted.emplace_back(z.rows[i].key, i);
  // The sort must be stable: rows with the same key keep their record order, and that is what lets
  // find return the first of them.
  std::stable_sort(z.sorted.begin(), z.sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

// ---- travel times ----------------------------------------------------------

struct Times {
  // Times of one skim record. The fields split a trip into FG, bus and the remaining parts; all is
  // their plain sum and weighted the sum after the cost factors.
  double fg = 0, bus = 0, acc = 0, all = 0, weighted = 0;
};

// Chooses the time to map by MAPTIMETYPE. The numbers 1 to 5 must stay in step with the labels in
// trip_time_skim_name; any other value means the weighted time in both places.
double measure(int which, const Times& t) {
  switch (which) {
    case 1:
      return t.fg;
    case 2:
      return t.bus;
    case 3:
      return t.acc;
    case 4:
      return t.all;
    case 5:
      return t.fg + t.bus;
    default:
      return t.weighted;
  }
}

// Text that cannot be read as a number counts as 0, so an unreadable factor drops its term from
// the weighted time instead of stopping the map.
double number_of(std::string_view text) { return common::read_f(common::trim(text)).value_or(0.0); }

// One reading of a skim set. A comparison runs two passes, the base with mult -1 and the scenario
// with mult 1, so adding their averages yields the difference.
struct Pass {
  int scenario = 0;  // 1..3
  double mult = 1;
  int index = 1;  // 0 no-build sums, 1 the scenario's
};

// Both passes go through one object so that the averaging question is asked once and its answer
// holds for base and scenario alike. It keeps references only; the menu state, zone table and
// trace must outlive it.
class TimePasses {
 public:
  TimePasses(TARVOMENUGLOBALS& m, ZoneTable& z, std::ofstream& trace) : m_(m), z_(z), trace_(trace) {}

  bool run(const Pass& pass);

 private:
  TARVOMENUGLOBALS& m_;
  ZoneTable& z_;
  std::ofstream& trace_;
  int answer_ = -1;  // 0 average over the district, 1 key zone only

  // The record's mapped zone row when it belongs to the map, else null.
  ZoneRow* select(int rec_access, const std::string& origin, const std::string& destination);
  // Slots 0 and 1 hold the sums of the two passes, 2 and 3 their record counts. Base times 30 and
  // 40 give times[0] = -70 and times[2] = 2; scenario times 25 and 35 give 60 and 2; times[4] is
  // then -35 + 30 = -5 minutes. The max with 1 avoids dividing by zero for a pass without records.
  void add(ZoneRow& row, const Pass& pass, double v) {
    row.times[static_cast<std::size_t>(pass.index)] += v * pass.mult;
    row.times[static_cast<std::size_t>(pass.index + 2)] += 1;
    row.times[4] = row.times[0] / std::max(row.times[2], 1.0) + row.times[1] / std::max(row.times[3], 1.0);
  }
  void progress(std::int64_t count) {
    if (count % 100000 == 0) WRITEMESSAGE(m_, "+ record " + common::format_i(count, 10));
  }
  bool text_pass(std::ifstream& in, const std::string& name, const std::string& stem, const Pass& pass);
  bool binary_pass(const std::string& stem, const Pass& pass);
};

// A skim file cut exactly at a record or line end reads as a network with
// fewer paths, and the map would show times for part of it: the file's
// records are held against the counts the path builder wrote beside the set
// (`file`: the name after the set's prefix). A set without counts, from an
// older run, is read as it is.
bool skim_count_holds(const std::string& stem, std::string_view file, std::int64_t records, const std::string& path) {
  namespace counts = common::listings::skim_counts;
  const std::string name = stem + std::string(counts::kSuffix);
  if (!file_present(name)) return true;
  std::ifstream in(platform::find_input(name), std::ios::binary);
  // A count file that is present but faulty stops the map; only its absence is accepted.
  const counts::Counts c = counts::read(in);
  if (!c.fault.empty())
    return box("Input map skim counts " +
               (c.fault_line > 0 ? common::line_message(name, c.fault_line, c.fault) : name + ": " + c.fault) +
               ". Hit OK to return to menu");
  // No entry for this file means the counts were written for a set that did not include it, so the
  // file cannot belong to that run.
  const std::optional<std::int64_t> written = c.find(file);
  if (!written)
    return box("Input map skim counts " + name + " have no count for " + std::string(file) +
               ", so the file is left from another run. Hit OK to return to menu");
  if (*written != records)
    return box("Input map skim file " + path + " holds " + std::to_string(records) +
               " records where the path builder wrote " + std::to_string(*written) +
               ", so it is cut short or altered. Hit OK to return to menu");
  return true;
}

ZoneRow* TimePasses::select(int rec_access, const std::string& origin, const std::string& destination) {
  // The cheapest test comes first: most lookups are saved for records of another access mode.
  if (rec_access != MAPACCESSMODEI[access(m_)]) return nullptr;
  // Any MAPPRODATTR but 2 maps the productions: the origin's row receives the time and the
  // destination must lie in the target. With 2 the two ends change places.
  const bool productions = m_.MAPPRODATTR != 2;
  const std::string& mapped = productions ? origin : destination;
  const std::string& other = productions ? destination : origin;
  // With answer 1 the far end must be the key zone itself, and the district is not looked at.
  if (answer_ == 1) {
    if (key12(other) != key12(m_.MAPZONE)) return nullptr;
  } else {
    // A district that is 0 or unreadable sets no filter, so records to every destination count.
    const int district = static_cast<int>(common::read_i(common::trim(m_.MAPDISTRICT)).value_or(0));
    if (district > 0 && z_.district_of(other) != district) return nullptr;
  }
  ZoneRow* row = z_.find(mapped);
  // A selected record whose zone is missing from the table adds nothing; the trace names the zone
  // so the gap can be found.
  if (!row) trace_ << " no idbfrec for " << key12(mapped) << "<\r\n";
  return row;
}

bool TimePasses::text_pass(std::ifstream& in, const std::string& name, const std::string& stem, const Pass& pass) {
  std::string line;
  // run has already taken the first line from the stream, so count starts at 1 and follows the
  // line number. records leaves out that line, repeated headers and blank lines, since it is held
  // against the path builder's count.
  std::int64_t count = 1, records = 0;
  const int which = m_.MAPTIMETYPE;
  while (platform::read_line(in, line)) {
    progress(++count);
    if (line.compare(0, 22, "AccessType,TAZ_i,TAZ_j") == 0) continue;
    // Counted before select, because the check at the end concerns the whole file and not just the
    // records mapped.
    if (!common::trim(line).empty()) ++records;
    const int rec_access = READFIELDI(1, line, name);
    const std::string origin = cut(common::trim(READFIELDC(2, line)), 12);
    const std::string destination = cut(common::trim(READFIELDC(3, line)), 12);
    ZoneRow* row = select(rec_access, origin, destination);
    if (!row) continue;
    const auto f = [&](int n) { return static_cast<double>(READFIELDR(n, line, name)); };
    Times t;
    // Field 9 includes the bus time of field 13, so FG is the remainder. With 25 in field 9, 10 in
    // field 13 and 12 in fields 4 to 8 together, fg is 15, all is 37 and weighted is 25 + 1.5 * 12
    // = 43.
    t.bus = f(13);
    t.fg = f(9) - t.bus;
    t.acc = f(4) + f(5) + f(6) + f(7) + f(8);
    t.all = t.fg + t.bus + t.acc;
    t.weighted = t.fg + t.bus + 1.5 * t.acc;
    add(*row, pass, measure(which, t));
  }
  // The loop ends alike at the end of the file and on a read error; bad() tells them apart before
  // the count is checked.
  if (in.bad()) return box("Input map skim file cannot be read: " + name + ". Hit OK to return to menu");
  return skim_count_holds(stem, "skim.csv", records, name);
}

bool TimePasses::binary_pass(const std::string& stem, const Pass& pass) {
  // The binary skims are split into one file per access code, so the code becomes part of the file
  // name. select still checks the code inside each record.
  const std::string code = kAccessCode[MAPACCESSMODEI[access(m_)] - 1];
  const std::string dcb = stem + code + "skim.dcb", bin = stem + code + "skim.bin";
  if (!file_present(dcb)) return box("Input map skim file does not exist: " + dcb + ". Hit OK to return to menu");
  // Line 2 of the dictionary gives the record length: 120 with the fare,
  // else 116 (also when the dictionary has no second line).
  std::size_t length = 116;
  {
    std::ifstream d(platform::find_input(dcb), std::ios::binary);
    std::string line;
    if (platform::read_line(d, line) && platform::read_line(d, line)) {
      const auto n = common::read_i(cut(line, 20));
      if (n && *n == 120) length = 120;
      // Records of another length would be read out of step.
      else if (n && *n != 116)
        return box("Input map skim file " + bin + " has records of " + std::to_string(*n) +
                   " bytes, which the map cannot read. Hit OK to return to menu");
    }
  }
  if (!file_present(bin)) return box("Input map skim file does not exist: " + bin + ". Hit OK to return to menu");
  std::ifstream in(platform::find_input(bin), std::ios::binary);
  WRITEMESSAGE(m_, cut(" Selecting skim records from " + bin, kMessageLength));
  WRITEMESSAGE(m_, "  record ");
  const double fg0 = number_of(m_.parms.PARMFGTYPE0FACTOR), fg_other = number_of(m_.parms.PARMFGOTHERFACTOR);
  const double walk_cost = number_of(m_.WALKCOSTTEXT), wait_cost = 1.0, wait2_cost = 1.0;
  const double boards = number_of(m_.parms.PARMXFRBALANCE);
  const bool walk = m_.MAPACCESSMODE == 1;
  // Sized for the longer record; a 116-byte record fills only the front, and b below covers just
  // the bytes read.
  std::array<std::uint8_t, 120> buf{};
  std::int64_t count = 0;
  for (;;) {
    in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(length));
    // Nothing read is the regular end, while a partial record means a truncated file. gcount is
    // used because the stream also fails on the last, empty read.
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    if (got < length)
      return box("Input map skim file " + bin + " ends inside a record, so it is incomplete. Hit OK to return to menu");
    progress(++count);
    const common::ConstBytes b(buf.data(), length);
    // The record starts with a 2-byte access code and two 12-character zones at 2 and 14; 4-byte
    // reals follow from 26, so f(5) reads at byte 46.
    ZoneRow* row = select(common::get_i16(b, 0), common::get_text(b, 2, 12), common::get_text(b, 14, 12));
    if (!row) continue;
    const auto f = [&](int k) { return static_cast<double>(common::get_f32(b, 26 + 4 * static_cast<std::size_t>(k))); };
    const double acc = f(0), xfw = f(1), egr = f(2), wt1 = f(3), wtx = f(4), fgt = f(5), bust = f(6), nboard = f(7);
    Times t;
    t.fg = fgt;
    t.bus = bust;
    t.acc = acc + egr + xfw + wt1 + wtx;
    t.all = t.fg + t.bus + t.acc;
    // Four leg modes lie at bytes 90 to 96 and four 4-byte values from 98; a leg counts as used
    // when its value is above 0. A single used leg of another mode switches the whole record to
    // fg_other.
    bool all_fg_type0 = true;  // every used leg of mode 0 or 3
    for (std::size_t leg = 0; leg < 4; ++leg) {
      const int mode = common::get_i16(b, 90 + 2 * leg);
      if (common::get_i32(b, 98 + 4 * leg) > 0 && mode != 0 && mode != 3) all_fg_type0 = false;
    }
    const double factor = all_fg_type0 ? fg0 : fg_other;
    const double weight_access = walk ? walk_cost : 1.5;
    double constant = 0;
    // A path with FG time alone carries no constant, and one by bus alone carries 20. With both,
    // factor blends between 20 and 4 (walk) or 15: factor 0.5 with walk gives 10 + 2 = 12.
    if (bust > 0 && fgt == 0)
      constant = 20.0;
    else if (bust > 0 && fgt > 0)
      constant = 20.0 * (1 - factor) + (walk ? 4.0 : 15.0) * factor;
    // The factor also discounts FG minutes, so 0.5 makes each count 0.9. Each unit of nboard adds
    // 5 minutes times boards; with boards at 1, two add 10.
    t.weighted = acc * weight_access + (xfw + egr) * walk_cost + wt1 * wait_cost + wtx * wait2_cost +
                 fgt * (1 - 0.2 * factor) + bust * 1.0 + nboard * 5.0 * boards + constant;
    add(*row, pass, measure(m_.MAPTIMETYPE, t));
  }
  if (in.bad()) return box("Input map skim file cannot be read: " + bin + ". Hit OK to return to menu");
  return skim_count_holds(stem, code + "skim.bin", count, bin);
}

bool TimePasses::run(const Pass& pass) {
  // Without a key zone no times are gathered: the pass succeeds and TIME is written as 0, while
  // trips are still added.
  if (common::trim(m_.MAPZONE) == "none") return true;
  if (answer_ == -1)
    answer_ = ask_yes_no(
                  "OK to average skims over all zones in the target district? (\"No\" will show skims for just "
                  "the target district key zone)")
                  ? 0
                  : 1;
  const int period = MAPTIMEPERIODC[purpose(m_)][0] == 'O' ? 1 : 0;
  const std::string type = MAPSUBMODEC[submode(m_)];
  const int t = type == "TR_" ? 0 : type == "FG_" ? 1 : 2;
  // The names lie in blocks of six per scenario: three path types (TR, FG, BS) of two periods
  // each, peak first. Scenario 2, BS, off-peak is 6 + 4 + 1 = 11.
  const std::string stem =
      common::trim(m_.SKEDNETOUTPUTFILENAME[static_cast<std::size_t>(6 * (pass.scenario - 1) + 2 * t + period)]);
  const std::string csv = stem + "skim.csv";
  if (!file_present(csv)) return box("Input map skim file does not exist: " + csv + ". Hit OK to return to menu");
  std::ifstream in(platform::find_input(csv), std::ios::binary);
  std::string first;
  if (!platform::read_line(in, first)) return true;
  // The CSV is needed even for binary skims: its first line then only announces them, and the
  // records are read from the files named by access code.
  if (first.compare(0, 32, " Skims contained in binary files") == 0) return binary_pass(stem, pass);
  WRITEMESSAGE(m_, cut(" Selecting skim records from " + csv, kMessageLength));
  WRITEMESSAGE(m_, "  record ");
  return text_pass(in, csv, stem, pass);
}

// ---- trips -----------------------------------------------------------------

bool add_trips(TARVOMENUGLOBALS& m, ZoneTable& z) {
  // Trips come from a fixed-column text file whose .dct dictionary tells where each field lies, so
  // the column name built here is first looked up there and the data read afterwards.
  const std::string column =
      std::string(PURPNAME[purpose(m)]) + ACCNAME[access(m)] + AUTONAME[car(m)] + SUBMODENAME[submode(m)];
  const std::string stem = common::trim(m.TARVOOUTPUTDATANAME) + PURPNAME[purpose(m)] + common::trim(m.MAPALT);
  const std::string dct = stem + ".dct", asc = stem + ".asc";
  std::ifstream d;
  if (file_present(dct)) d.open(platform::find_input(dct), std::ios::binary);
  if (!d.is_open()) return box("Could not open output trip file: " + dct + ". Hit OK to return to menu");
  // 0 means not yet found; dictionary columns count from 1, so it cannot be mistaken for a
  // position.
  int pstart = 0, astart = 0, tstart = 0, twidth = 0;
  std::string line;
  while (platform::read_line(d, line)) {
    const std::string name = common::rtrim(cut(READFIELDC(1, line), 20));
    if (name == "PZONE")
      pstart = READFIELDI(3, line, dct);
    else if (name == "AZONE")
      astart = READFIELDI(3, line, dct);
    else if (name == column)
      tstart = READFIELDI(3, line, dct), twidth = READFIELDI(4, line, dct);
  }
  if (pstart <= 0) return box("Could not find PZONE in the output trip file");
  if (astart <= 0) return box("Could not find AZONE in the output trip file");
  if (tstart <= 0) return box("Could not find " + column + " in the output trip file");
  // Keeps the width usable for substr and for need below, whatever the dictionary holds.
  twidth = std::clamp(twidth, 1, 20);

  std::ifstream a;
  if (file_present(asc)) a.open(platform::find_input(asc), std::ios::binary);
  if (!a.is_open()) return box("Could not open output trip file: " + asc + ". Hit OK to return to menu");
  const int district = static_cast<int>(common::read_i(common::trim(m.MAPDISTRICT)).value_or(0));
  // Last column any field reaches. Zones from 1 and 13 and trips from 25, 8 wide, end at 12, 24
  // and 32, so a line needs 32 characters. This check also keeps the substr calls below within the
  // line.
  const auto need = static_cast<std::size_t>(std::max({pstart + 11, astart + 11, tstart + twidth - 1}));
  const bool productions = m.MAPPRODATTR != 2;
  std::int64_t number = 0;
  while (platform::read_line(a, line)) {
    // Counted before blank lines are skipped, so the number in a message is the line number in the
    // file.
    ++number;
    if (line.empty()) continue;
    // A line cut short would give zones or trips from the wrong columns.
    if (line.size() < need)
      return box("Record " + std::to_string(number) + " of the output trip file " + asc +
                 " is shorter than its dictionary says. Hit OK to return to menu");
    const std::string pz = line.substr(static_cast<std::size_t>(pstart - 1), 12);
    const std::string az = line.substr(static_cast<std::size_t>(astart - 1), 12);
    const std::optional<double> trips =
        common::read_f(line.substr(static_cast<std::size_t>(tstart - 1), static_cast<std::size_t>(twidth)));
    if (!trips)
      return box("Record " + std::to_string(number) + " of the output trip file " + asc + " holds no number in " +
                 column + ". Hit OK to return to menu");
    const std::string& mapped = productions ? pz : az;
    const std::string& other = productions ? az : pz;
    // Trips are filtered by district alone; the averaging answer given for the times has no
    // influence here.
    if (district > 0 && z.district_of(other) != district) continue;
    if (ZoneRow* row = z.find(mapped)) row->trips += *trips;
  }
  if (a.bad()) return box("Could not read output trip file: " + asc + ". Hit OK to return to menu");
  return true;
}

// ---- the table rewritten ---------------------------------------------------

std::string number_text(double v, int width, int decimals) {
  // Returns exactly width characters, as the bytes of a fixed-length record require. Without
  // decimals the value is rounded first, so 12.6 becomes 13.
  std::string s = decimals > 0 ? common::format_f(v, width, decimals)
                               : common::format_i(static_cast<std::int64_t>(std::llround(v)), width);
  // A number too long for its field is shown as asterisks, because extra characters would push
  // every later byte of the table out of place.
  if (static_cast<int>(s.size()) != width) s = std::string(static_cast<std::size_t>(width), '*');
  return s;
}

bool rewrite_table(ZoneTable& z, const DbfTarget& t, std::ofstream& trace) {
  std::ifstream in(t.path, std::ios::binary);
  // The whole file is held in memory and only the three fields of live records change; header,
  // other fields and deleted records are carried over byte for byte.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return box("The district zone table " + t.path + " cannot be read. Hit OK to return to menu");
  const std::size_t recl = t.record_length;
  for (ZoneRow& row : z.rows) {
    trace << common::format_f(row.times[4], 10, 2) << common::format_f(row.trips, 10, 2)
          << common::format_i(row.key_zone, 2) << "--" << row.record << "\r\n";
    const auto at = static_cast<std::size_t>(row.offset);
    // The offsets come from the earlier reading, and the file is opened afresh here. A file that
    // has since become shorter is refused before anything is written to it.
    if (at + recl > bytes.size())
      return box("The district zone table " + t.path + " changed while the map was made. Hit OK to return to menu");
    for (auto [field, value] : {std::pair<const DbfField*, double>{&t.trips, row.trips},
                                {&t.time, row.times[4]},
                                {&t.dest, static_cast<double>(row.key_zone)}}) {
      // DEST_ZONE is a 0 or 1 flag, written as a whole number even if the table declares decimals.
      const int decimals = field == &t.dest ? 0 : field->decimals;
      // The text has the same length as the bytes it replaces, so the offsets of the rows still to
      // come stay valid.
      bytes.replace(at + field->column, static_cast<std::size_t>(field->width),
                    number_text(value, field->width, decimals));
    }
    // The trace shows the record after the change, with its position counted from 1 where at
    // counts from 0.
    trace << "          " << common::format_i(static_cast<std::int64_t>(at) + 1, 6)
          << common::format_i(static_cast<std::int64_t>(recl), 6) << "--" << bytes.substr(at, recl) << "\r\n";
  }
  // The table is replaced whole: a write that fails leaves the earlier one.
  platform::AtomicOutput out(platform::write_target(t.path), true);
  if (out.is_open()) out.stream() << bytes;
  // Either failure, opening or committing, is reported the same way.
  if (!out.is_open() || !out.commit())
    return box("The district zone table " + t.path + " cannot be written. Hit OK to return to menu");
  return true;
}

}  // namespace

std::string trip_time_skim_name(const TARVOMENUGLOBALS& m) {
  static const char* const label[5] = {" FG time", " Bus time", "OVTT time", "Total time", "IVTT time"};
  const int which = m.MAPTIMETYPE;
  // MAPTIMETYPE 1 to 5 picks a label, whose leading blank is trimmed, and anything else the
  // weighted text. A comparison adds " vs. NOBL", matching the base pass that
  // write_trip_time_map_data runs for the same option.
  std::string text = common::trim(which >= 1 && which <= 5 ? label[which - 1] : "Weighted total time+cost (minutes)") +
                     " " + m.MAPSKIMALT + (m.MAPTIMEINCR == 1 ? " vs. NOBL" : "");
  // Names the skims actually read, so purpose 1, submode 5 and access 4 end in "PK_TR_WLK" and not
  // in a code for all access.
  text = common::trim(text) + ", time/path/access: " + MAPTIMEPERIODC[purpose(m)] + MAPSUBMODEC[submode(m)] +
         kAccessCode[MAPACCESSMODEI[access(m)] - 1];
  return common::rtrim(cut(text, 60));
}

std::string trip_time_map_title(const TARVOMENUGLOBALS& m) {
  // Gives for example "HBW-0CarHH-Walk-RailOnly" between the alternative's name and " Trips to "
  // with the district's description.
  return common::trim(m.MAPALT) + "-" + MAPPURPNAME[purpose(m)] + "-" + MAPAUTONAME[car(m)] + "-" +
         MAPACCNAME[access(m)] + "-" + MAPSUBMODENAME[submode(m)] + " Trips to " + common::trim(m.MAPDISTRICTDESC);
}

bool write_trip_time_map_data(TARVOMENUGLOBALS& m) {
  ZoneTable z;
  DbfTarget target;
  // The table is loaded first because both the skims and the trips are added to its rows, and
  // rewritten last, so an error in between leaves the .dbf as it was.
  if (!load_zone_table(m, z, target)) return false;

  const std::string trace_name = project_folder(m, "Scratch") + "MAP" + m.MAPSKIMALT + "Skim.CSV";
  std::ofstream trace(platform::write_target(trace_name), std::ios::binary | std::ios::trunc);
  if (!trace) return box("Cannot create output map skim file: " + trace_name + ". Hit OK to return to menu");
  TimePasses passes(m, z, trace);
  // The base is scenario 2, subtracted through mult -1 and kept in index 0. Without a comparison
  // that slot stays 0 and the mapped time is the plain scenario average.
  if (m.MAPTIMEINCR == 1 && !passes.run({2, -1.0, 0})) return false;
  if (!passes.run({std::clamp(m.MAPALTINDEX, 1, 3), 1.0, 1})) return false;

  // Goes through all rows instead of using find, so each row that repeats the key is marked and
  // not only the first.
  for (ZoneRow& row : z.rows)
    if (row.key == key12(m.MAPZONE)) row.key_zone = 1;
  if (!add_trips(m, z)) return false;
  return rewrite_table(z, target, trace);
}

void step_trip_time_map(TARVOMENUGLOBALS& m) {
  if (!m.RESULTSOK) {
    error_box("Error", "Not ready to create results map, Hit OK to return to main menu");
    for (const std::string& line : results_missing(m)) WRITEMESSAGE(m, line);
    return;
  }
  if (!SELECTMAPOPTIONS(m)) return;
  // Set as soon as the options are accepted, so later programs see the new name even when no map
  // is made in this step.
  platform::set_env("TARVOSkimName", trip_time_skim_name(m));
  // Options were accepted but no map is wanted or ready: the menu is only told to refresh.
  if (m.MAPOPTIONSSET != 1) {
    m.REFRESHFLAG = true;
    return;
  }
  WRITEMESSAGE(m, cut("Generating Map:  SubMode#: " + common::format_i(m.MAPSUBMODE, 2) +
                          ", AccessMode#: " + common::format_i(m.MAPACCESSMODE, 2) +
                          "  Purpose#: " + common::format_i(m.MAPPURPOSE, 2) + " to  District: " + m.MAPDISTRICT + "-" +
                          common::trim(m.MAPDISTRICTDESC) + ", Zone:" + m.MAPZONE,
                      kMessageLength));
  // The settings below are published only after the table was written, so they never describe a
  // map whose data failed.
  if (!write_trip_time_map_data(m)) return;

  // The map add-in's interface, kept for every program started later.
  const auto set = [](const char* name, const std::string& value) { platform::set_env(name, common::rtrim(value)); };
  set("MapSubMode", common::format_i(m.MAPSUBMODE, 2));
  set("MapAccessMode", common::format_i(m.MAPACCESSMODE, 2));
  set("MapPurpose", common::format_i(m.MAPPURPOSE, 2));
  set("MapCar", common::format_i(m.MAPCAR, 2));
  set("MapDistrict", m.MAPDISTRICT);
  set("MapDistrictDesc", m.MAPDISTRICTDESC);
  set("MapZone", m.MAPZONE);
  set("MapAlt", m.MAPALT);
  set("MapSkimAlt", m.MAPSKIMALT);
  set("TARVOOutputDataFile", m.TARVOOUTPUTDATANAME);

  // QGIS draws the map when it is usable. If it is not, or if the script reports failure, control
  // reaches the manual instruction below; the table is already complete in both cases.
  if (qgis::usable(m)) {
    const std::string title = trip_time_map_title(m);
    const std::string station_file = common::trim(m.STATIONFILENAME1);
    const std::string zones = platform::find_input(common::trim(m.DISTRICTZONENAME));
    // Values handed to the script by name, each wrapped by qgis::text. A station file that is not
    // present is passed as empty text, so its absence does not stop the map.
    const qgis::Parameters parameters = {
        {"MAP_TITLE", qgis::text(title)},
        {"TIME_TITLE", qgis::text(trip_time_skim_name(m))},
        {"MAP_NOTE", qgis::text("Trips: " + title + ". Transit travel time: " + trip_time_skim_name(m) +
                                ". Fields TRIPS, TIME and DEST_ZONE of " + platform::split_path(zones).name + ".shp")},
        {"OUTPUT_STEM", qgis::text(qgis::report_stem(
                            m, platform::split_path(common::trim(m.TARVOOUTPUTDATANAME)).name + "_TimeTrips"))},
        {"DISTRICT_ZONE_FILE", qgis::text(zones)},
        {"STATION_FILE", qgis::text(file_present(station_file) ? platform::find_input(station_file) : "")},
    };
    if (qgis::run_map_script(m, "makeTimeTripqgis.py", qgis::MapKind::TimeTrips, parameters)) {
      m.REFRESHFLAG = true;
      return;
    }
  }
  // Without QGIS the planner maps the fields just written by hand.
  warning_box("Manual User Step", cut("Use Your GIS to thematically plot times and trips from: " +
                                          common::trim(m.DISTRICTZONENAME) + ". Hit OK to continue",
                                      kBoxTextLength));
  m.REFRESHFLAG = true;
}

}  // namespace tarvomenu
