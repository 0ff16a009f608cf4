/*
 * Finds the files of each transit skim set and readies them for the merge, leaving names, record
 * lengths and the kind of each set in run.sets. prepare_skim_sets goes through the sets twice: the
 * first pass opens each SKIM.CSV, reads the record counts and tells a native binary set by the
 * file's first line. The second pass has convert_set turn comma-separated sets into three binary
 * tables, for walk, KNR and PNR access, in the layout of pack_converted. The counts must be read
 * before the listings and the conversion, as both are checked against them.
 */
#include "skimmerge/skims/skim_sets.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>

#include "common/fortran_format.h"
#include "common/table_dictionary.h"
#include "common/line_check.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/stream_buffer.h"
#include "platform/ui.h"
#include "skimmerge/parse/parseit.h"
#include "skimmerge/skims/listings.h"

namespace skimmerge {

namespace {

// A SKIM.CSV whose first line begins with this text stands for a native set, whose records are in
// its SKIM.BIN files.
constexpr std::string_view kNativeMarker = " Skims contained in binary";
constexpr std::array<std::string_view, kAccessTypes> kCreateErrors = {
    " Could not create Walk Skim Scratch :", " Could not create KNR Skim Scratch :",
    " Could not create PNR Skim Scratch :"};

std::string set_prefix(const LOSMERGE& run, int s) {
  return common::rtrim(run.names.SKIMPATH) + common::rtrim(run.names.SKIMROOT) +
         std::string(kSetCodes[static_cast<std::size_t>(s)]);
}

std::string set_file(const LOSMERGE& run, int s, std::string_view suffix) {
  return set_prefix(run, s) + common::rtrim(common::pad(run.names.BASEBUILD + std::string(suffix), 20));
}

// The record counts beside set s. A set without them is merged, but a skim
// file of it cut at a record or line end cannot be told: that is said.
void read_set_counts(LOSMERGE& run, int s) {
  namespace counts = common::listings::skim_counts;
  const auto si = static_cast<std::size_t>(s);
  const std::string name = set_file(run, s, counts::kSuffix);
  const std::string path = input_path(name);
  run.sets.counts_file[si] = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    message(run, " *** Warning--- skim set " + std::string(kSetCodes[si]) + " has no record counts " + name +
                     ": a skim file of it cut short at a record end cannot be told");
    return;
  }
  counts::Counts c = counts::read(in);
  // Damaged counts stop the run, unlike absent ones, and nothing is stored until this check has
  // passed.
  if (!c.fault.empty())
    fail(run, " " + (c.fault_line > 0 ? common::line_message(path, c.fault_line, c.fault)
                                      : "File " + path + ": " + c.fault));
  run.sets.counts[si] = std::move(c);
}

std::optional<std::int64_t> read_int_slot(const std::string& FIELDC, std::size_t k) {
  return common::read_i(slot(FIELDC, k));
}

void convert_set(LOSMERGE& run, int s) {
  auto& sets = run.sets;
  const std::string stem = set_prefix(run, s);
  // Dictionaries first, then the tables, walk / KNR / PNR.
  const std::string dictionary = converted_dictionary_text();
  for (int a = 0; a < kAccessTypes; ++a) {
    const std::string name = stem + std::string(kAccessCodes[static_cast<std::size_t>(a)]) + "-CONVERT.dcb";
    // Cleared so that a failure here is not reported with the cause of an earlier one. A stream
    // need not set errno, hence EIO when it is still 0. The flush brings out a failed write before
    // the stream is tested.
    errno = 0;
    std::ofstream out(output_path(name), std::ios::binary | std::ios::trunc);
    if (out) out << dictionary << std::flush;
    if (!out) fail(run, platform::with_cause(std::string(kCreateErrors[static_cast<std::size_t>(a)]) + name, errno ? errno : EIO));
  }
  std::ifstream in(input_path(sets.SKIMFILENAME[static_cast<std::size_t>(s)]), std::ios::binary);
  if (!in) fail(run, " Skim input file not found :" + sets.SKIMFILENAME[static_cast<std::size_t>(s)]);
  std::array<platform::BufferedFile, kAccessTypes> tables;
  for (int a = 0; a < kAccessTypes; ++a) {
    // A reference into run.sets: setting it also records the table's name where native sets keep
    // theirs.
    auto& name = sets.SKIMSCRATCHFILENAME[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)];
    name = stem + std::string(kAccessCodes[static_cast<std::size_t>(a)]) + "-CONVERT.bin";
    tables[static_cast<std::size_t>(a)] =
        platform::BufferedFile(std::fopen(output_path(name).c_str(), "wb"), 1000 * kConvertedLength);
    if (!tables[static_cast<std::size_t>(a)])
      fail(run, platform::with_cause(std::string(kCreateErrors[static_cast<std::size_t>(a)]) + name, errno ? errno : EIO));
  }
  const std::string set_digit = std::to_string(s + 1);
  message(run, " File " + set_digit + " of 6, initial skim read... record:");
  std::string line, FIELDC;
  long count = 0;
  // count numbers the lines read, for progress and messages. skim_lines leaves out headings and
  // blank lines but takes in the egress lines, because it is the number compared with the path
  // builder's count for skim.csv.
  std::int64_t egress = 0, skim_lines = 0;
  SkimRecord rec;
  std::array<std::uint8_t, kConvertedLength> bytes{};
  const std::string& skim_name = sets.SKIMFILENAME[static_cast<std::size_t>(s)];
  while (read_input_line(run, in, line, skim_name, count)) {
    if (count % 10000 == 0)
      message(run, "+File " + set_digit + " of 6, initial skim read... record:" + iw(count, 8));
    if (line.compare(0, 10, "AccessType") == 0) continue;
    if (common::trim(line).empty()) continue;  // a blank line carries no skim
    ++skim_lines;
    PARSEIT(line, FIELDC);
    if (!convert_skim_fields(FIELDC, rec)) {
      platform::ui::backend().message_box("Error", " Error reading string", platform::ui::Icon::Error,
                                          platform::ui::Buttons::Ok);
      message(run, " " + common::line_message(skim_name, count, "a skim value is not a number, or the line is cut short"));
      fail(run, ">" + FIELDC.substr(0, 1000));
    }
    // Fields read run to the fifth leg's daily trips, field 56: a shorter
    // line is cut short, and its missing fields would have read as 0.
    const auto fields = std::count(line.begin(), line.begin() + std::min(line.size(), kParseLineLength), ',') + 1;
    if (fields < 56)
      fail(run, " " + common::line_message(skim_name, count, std::to_string(fields) +
                                                                   " fields where a skim line holds at least 56: the line is cut short"));
    // The egress access types have no table of their own: they are not merged.
    if (rec.access == 4 || rec.access == 5) {
      ++egress;
      continue;
    }
    // Types 1, 2 and 3 pick tables 0, 1 and 2, so this test also keeps the index below inside the
    // array.
    if (rec.access < 1 || rec.access > 3) fail(run, " unrecognized access type " + iw(rec.access, 10));
    pack_converted(rec, bytes);
    if (std::fwrite(bytes.data(), 1, bytes.size(), tables[static_cast<std::size_t>(rec.access - 1)].get()) !=
        bytes.size())
      fail(run, platform::with_cause(std::string(kCreateErrors[static_cast<std::size_t>(rec.access - 1)]) +
                                         sets.SKIMSCRATCHFILENAME[static_cast<std::size_t>(rec.access - 1)][static_cast<std::size_t>(s)],
                                     errno ? errno : EIO));
  }
  // Buffered records may reach the disk as late as the close, so a write that fwrite accepted can
  // still fail here.
  for (int a = 0; a < kAccessTypes; ++a) {
    errno = 0;
    if (tables[static_cast<std::size_t>(a)].close() != 0)
      fail(run, platform::with_cause(std::string(kCreateErrors[static_cast<std::size_t>(a)]) +
                                         sets.SKIMSCRATCHFILENAME[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)],
                                     errno ? errno : EIO));
  }
  if (egress > 0) message(run, " egress skim lines not merged: " + iw(egress, 10));
  check_skim_count(run, s, "skim.csv", skim_lines, skim_name);
}

}  // namespace

// Compares the records found in a file of set s with the number written beside the set. A set
// without counts passes unchecked. Once there are counts, a file they do not list is an error, and
// so is a difference either way, too many records as well as too few.
void check_skim_count(LOSMERGE& run, int s, std::string_view file, std::int64_t records, const std::string& path) {
  const auto si = static_cast<std::size_t>(s);
  const auto& counts = run.sets.counts[si];
  if (!counts) return;
  const std::optional<std::int64_t> written = counts->find(file);
  if (!written)
    fail(run, " File " + run.sets.counts_file[si] + ": no record count for " + std::string(file) +
                  ", which the skim set holds: the file is left from another run, or the counts are damaged");
  if (*written != records)
    fail(run, " Skim file holds " + std::to_string(records) + " records where the path builder wrote " +
                  std::to_string(*written) + ": it is cut short or altered: " + input_path(common::rtrim(path)));
}

// Describes the converted record, so the fields must be added in the byte order and sizes of
// pack_converted: 2 + 12 + 12 + 32 + 80 + 8 + 40 gives 186.
std::string converted_dictionary_text() {
  common::TableDictionary d;
  d.title = "  ";
  d.add("MODE", 'I', 2, 10);
  d.add("ITAZ", 'C', 12, 10);
  d.add("JTAZ", 'C', 12, 10);
  for (const char* n : {"ACC_TIME", "XFW_TIME", "EGR_TIME", "WT1_TIME", "WTX_TIME", "FG__TIME", "BUS_TIME",
                        "N__BOARD"})
    d.add(n, 'F', 4, 8, 2);
  for (int k = 1; k <= 4; ++k) {
    d.add("ISTOP-0" + std::to_string(k), 'C', 10, 10);
    d.add("JSTOP-0" + std::to_string(k), 'C', 10, 10);
  }
  for (int k = 1; k <= 4; ++k) d.add("MODE-0" + std::to_string(k), 'I', 2, 2);
  for (int k = 1; k <= 4; ++k) d.add("TRIP-0" + std::to_string(k), 'C', 10, 10);
  d.record_length = d.end();
  return common::format_table_dictionary(d);
}

// Fills r from the slots of a parsed line, numbered from 1, and returns false when a numeric field
// cannot be read or the access or a leg type does not fit 16 bits. On false r may be untouched or
// partly filled, so its content must not be used.
bool convert_skim_fields(const std::string& FIELDC, SkimRecord& r) {
  const auto access = read_int_slot(FIELDC, 1);
  if (!access || *access < INT16_MIN || *access > INT16_MAX) return false;
  std::array<float, 17> c{};  // columns 4..19 at c[4..19-1]... indexed by column - 3
  for (std::size_t col = 4; col <= 19; ++col) {
    const auto v = common::read_f(slot(FIELDC, col));
    if (!v) return false;
    c[col - 3] = static_cast<float>(*v);
  }
  // Lets the lines below use the file's column numbers: col(4) is c[1] and col(19) is c[16], the
  // last entry.
  auto col = [&](std::size_t n) { return c[n - 3]; };
  // Back to blanks and zeros, because convert_set passes the same record for each line and nothing
  // of the line before may remain.
  r = SkimRecord();
  r.access = static_cast<std::int16_t>(*access);
  r.itaz = std::string(slot(FIELDC, 2).substr(0, 12));
  r.jtaz = std::string(slot(FIELDC, 3).substr(0, 12));
  r.times[0] = col(4);
  r.times[1] = col(5);
  r.times[2] = col(6);
  r.times[3] = col(7);
  r.times[4] = col(8);
  float fg = 0.0f;
  // Column 13 is left out of the sum: it is the bus time, kept by itself in times[6].
  for (std::size_t n : {10, 11, 12, 14, 15, 16, 17, 18}) fg += col(n);
  r.times[5] = fg;
  r.times[6] = col(13);
  r.times[7] = col(19);
  for (std::size_t k = 0; k < 5; ++k) {
    // A leg takes seven columns, from 22 on: for k = 1 the type is in 29, the trip in 31, the
    // stops in 32 and 33, and 34 and 35 hold whole numbers that are checked but not kept. The
    // fifth leg starts at 50 and ends at 56, the field count convert_set asks for.
    const std::size_t base = 22 + 7 * k;
    const auto type = read_int_slot(FIELDC, base);
    if (!type || *type < INT16_MIN || *type > INT16_MAX) return false;
    if (!read_int_slot(FIELDC, base + 5) || !read_int_slot(FIELDC, base + 6)) return false;
    if (k == 4) break;  // the fifth leg is checked, not kept
    r.mode_in[k] = static_cast<std::int16_t>(*type < 0 ? 0 : *type);
    r.trip_in[k] = std::string(slot(FIELDC, base + 2).substr(0, 10));
    const std::string istop(slot(FIELDC, base + 3).substr(0, 10));
    // An istop id that begins with Z is replaced by blanks, while jstop keeps its text.
    r.istop_in[k] = istop[0] == 'Z' ? std::string(10, ' ') : istop;
    r.jstop_in[k] = std::string(slot(FIELDC, base + 4).substr(0, 10));
  }
  return true;
}

// Takes the record length from the dictionary beside the table, named by replacing the last four
// characters: xSKIM.BIN gives xSKIM.dcb. The length stands in the first 10 columns of the second
// line, 116 for records without a fare and 120 with one.
int native_record_length(LOSMERGE& run, const std::string& table_path) {
  const std::string trimmed = common::rtrim(table_path);
  const std::string name = trimmed.substr(0, trimmed.size() >= 4 ? trimmed.size() - 4 : 0) + ".dcb";
  std::ifstream in(input_path(name));
  std::string line1, line2;
  long line_no = 0;
  const bool have = in && read_input_line(run, in, line1, name, line_no) && read_input_line(run, in, line2, name, line_no);
  const std::string kept = common::pad(line2, 20);
  const auto length = have ? common::read_i(std::string_view(kept).substr(0, 10)) : std::nullopt;
  // The messages below cut or leave out the name: the whole one goes first.
  if (!length || (*length != 116 && *length != 120))
    message(run, " " + common::line_message(input_path(name), 2,
                                             !in ? "cannot be opened"
                                             : !have ? "the record length line is missing"
                                                     : "the record length is not 116 or 120: " + common::rtrim(kept)));
  // This relies on fail not returning: the next test reads *length, which holds nothing when the
  // dictionary could not be read.
  if (!length) fail(run, " Skim dictionary file counld not be opened:" + common::pad(name, 50));
  if (*length != 116 && *length != 120) fail(run, " Skim dictionary file has unrecognized file size:" + kept);
  return static_cast<int>(*length);
}

void prepare_skim_sets(LOSMERGE& run) {
  auto& sets = run.sets;
  std::array<bool, kSkimSets> absent{};
  for (int s = 0; s < kSkimSets; ++s) {
    const auto si = static_cast<std::size_t>(s);
    sets.SKIMFILENAME[si] = set_file(run, s, "SKIM.CSV");
    std::ifstream in(input_path(sets.SKIMFILENAME[si]), std::ios::binary);
    if (!in) {
      // Off-peak sets may be absent; their streams then start exhausted.
      if (s % 2 == 1) {
        absent[si] = true;
        // Neither native (2) nor to be converted (1), so the conversion pass below leaves the set
        // alone.
        sets.SCRATCHORNATIVE[si] = 0;
        message(run, " Skim set not found, skipped :" + sets.SKIMFILENAME[si]);
        continue;
      }
      fail(run, " Skim input file not found :" + sets.SKIMFILENAME[si]);
    }
    std::string first;
    long line_no = 0;
    // An empty set would merge as a network without a single path.
    if (!read_input_line(run, in, first, sets.SKIMFILENAME[si], line_no))
      fail(run, " Skim input file is empty :" + sets.SKIMFILENAME[si]);
    // Must come before read_listings, which compares the stop and trip listings with these counts
    // and, without them, does no more than warn of a missing or empty listing.
    read_set_counts(run, s);
    if (first.compare(0, kNativeMarker.size(), kNativeMarker) != 0) continue;
    in.close();
    read_listings(run, s);
    sets.SCRATCHORNATIVE[si] = 2;
    for (int a = 0; a < kAccessTypes; ++a)
      sets.SKIMSCRATCHFILENAME[static_cast<std::size_t>(a)][si] =
          set_file(run, s, std::string(kAccessCodes[static_cast<std::size_t>(a)]) + "SKIM.BIN");
    for (int a = 0; a < kAccessTypes; ++a)
      sets.SKIMFILESIZE[static_cast<std::size_t>(a)][si] =
          native_record_length(run, sets.SKIMSCRATCHFILENAME[static_cast<std::size_t>(a)][si]);
  }
  // Conversion waits until all sets have been looked at, so that a missing peak set or a damaged
  // listing stops the run before any converted table is overwritten.
  for (int s = 0; s < kSkimSets; ++s)
    if (sets.SCRATCHORNATIVE[static_cast<std::size_t>(s)] == 1) convert_set(run, s);
}

}  // namespace skimmerge
